// The prompt in a window: SDL's text input following the prompt, its band at the bottom of a 2D window and its
// thin drawing there and through the 3D renderer. The drawing functions write only to the window or renderer
// given.
#ifndef DRAVIK_PROMPT_WINDOW_H
#define DRAVIK_PROMPT_WINDOW_H

#include <SDL2/SDL.h>

#include <string>

#include "dravik/map_window.h"
#include "dravik/prompt.h"
#include "renderer.h"

// Turns SDL's text input on while the prompt is open and off otherwise.
void followPromptTextInput(const Prompt_t& prompt);

// The band of an open prompt in a 2D window of windowWidth x windowHeight pixels: the full width, at the bottom.
SDL_Rect promptBand(int windowWidth, int windowHeight);
// Draws an open prompt on a dark band; a closed one draws nothing.
void drawPrompt(const Window2d_t& window, const Prompt_t& prompt, const SDL_Rect& band);
// Draws one line of white text on the prompt's dark band.
void drawBandLine(const Window2d_t& window, const std::string& line, const SDL_Rect& band);
// The text item of the prompt line in a 3D window of windowWidth x windowHeight pixels whose text is drawn at
// `fontSize`: two lines above the frame-rate label (text space).
Text promptTextItem(const Prompt_t& prompt, float fontSize, int windowWidth, int windowHeight);
// Queues an open prompt's line for the renderer's next frame; a closed one queues nothing.
void glDrawPrompt(Renderer& renderer, const Prompt_t& prompt);

#endif
