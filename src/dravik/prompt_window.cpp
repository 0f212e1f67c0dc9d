// The prompt in a window: SDL's text input, the 2D band and its line, and the 3D renderer's text item.
#include "dravik/prompt_window.h"

using namespace std;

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
