// The one-line prompt: its editing from SDL's text and key events as plain functions on the Prompt_t given, and
// the line it shows. Reads and writes only the record given.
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
