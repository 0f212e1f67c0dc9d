// The one-line prompt: its editing from SDL's text and key events as plain functions on the Prompt_t given, the
// line it shows, and its thin drawing in a 2D window and through the 3D renderer. Reads and writes only the
// record given; switches SDL's text input; draws to the window or renderer given.
#include "dravik/prompt.h"

using namespace std;

namespace {

// Whether a byte continues a UTF-8 character (10xxxxxx).
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void openPrompt(Prompt_t& prompt, const string& label) { prompt = Prompt_t{true, label, "", ""}; }

void closePrompt(Prompt_t& prompt) { prompt = Prompt_t{}; }

void typePromptText(Prompt_t& prompt, const string& utf8) {
    prompt.text += utf8;
    prompt.message.clear();
}

void erasePromptCharacter(Prompt_t& prompt) {
    string& text = prompt.text;
    while (!text.empty() && continuationByte(text.back())) text.pop_back();
    if (!text.empty()) text.pop_back();
    prompt.message.clear();
}

PromptOutcome_t promptKey(Prompt_t& prompt, SDL_Keycode key) {
    switch (key) {
        case SDLK_BACKSPACE: erasePromptCharacter(prompt); return PromptOutcome_t::EDITED;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return PromptOutcome_t::SUBMITTED;
        case SDLK_ESCAPE: closePrompt(prompt); return PromptOutcome_t::CANCELLED;
        default: return PromptOutcome_t::IGNORED;
    }
}

void refusePromptEntry(Prompt_t& prompt, const string& message) { prompt.message = message; }

string promptLine(const Prompt_t& prompt) {
    const string line = prompt.label + " " + prompt.text + "|";
    return prompt.message.empty() ? line : line + "   " + prompt.message;
}

string asciiText(const string& utf8) {
    string text;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 1;
        while (i + length < utf8.size() && continuationByte(utf8[i + length])) length++;
        const string character = utf8.substr(i, length);
        // U+00B5 (micro sign) and U+03BC (Greek small mu).
        if (character == "\xc2\xb5" || character == "\xce\xbc")
            text += 'u';
        else
            text += lead < 0x80 ? character : "?";
        i += length;
    }
    return text;
}

void followPromptTextInput(const Prompt_t& prompt) {
    if (prompt.open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// ============================================================================================================
// Drawing
// ============================================================================================================

namespace {

const int bandHeight = 32;  // pixels: one line of the 2D views' 20-point font and a margin
const int textMargin = 6;   // pixels between the band's edges and the text

}  // namespace

SDL_Rect promptBand(int windowWidth, int windowHeight) {
    return SDL_Rect{0, windowHeight - bandHeight, windowWidth, bandHeight};
}

void drawPrompt(const Window2d_t& window, const Prompt_t& prompt, const SDL_Rect& band) {
    if (prompt.open) drawBandLine(window, promptLine(prompt), band);
}

void drawBandLine(const Window2d_t& window, const string& line, const SDL_Rect& band) {
    SDL_SetRenderDrawColor(window.renderer, 40, 40, 40, 255);
    SDL_RenderFillRect(window.renderer, &band);
    drawText(window, band.x + textMargin, band.y + textMargin / 2, line, SDL_Color{255, 255, 255, 255});
}

Text promptTextItem(const Prompt_t& prompt, float fontSize, int windowWidth, int windowHeight) {
    const Text fps = fpsLabel(0, fontSize, windowWidth, windowHeight);
    const float lineStep = 192.0f * fontSize;  // text units between two baselines
    return Text{fps.x, fps.y + 2 * lineStep, asciiText(promptLine(prompt))};
}

void glDrawPrompt(Renderer& renderer, const Prompt_t& prompt) {
    if (!prompt.open) return;
    const pair<int, int> size = renderer.getWindowSize();
    renderer.addText(promptTextItem(prompt, renderer.getFontSize(), size.first, size.second));
}
