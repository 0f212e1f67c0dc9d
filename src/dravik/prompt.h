// The one-line prompt of every view: a label, the text typed so far and the message of a refused entry, edited
// by plain functions from SDL's text and key events, and drawn by a thin function for the 2D window and one for
// the 3D renderer. Each view's loop holds one Prompt_t; the functions change only the record they are given, and
// the drawing functions write only to the window or renderer given. SDL's text input follows the prompt.
#ifndef DRAVIK_PROMPT_H
#define DRAVIK_PROMPT_H

#include <SDL2/SDL.h>

#include <string>

#include "dravik/map_window.h"
#include "renderer.h"

struct Prompt_t {
    bool open = false;
    std::string label;    // what is asked, such as "go to time:"
    std::string text;     // typed so far, UTF-8
    std::string message;  // why the last entry was refused; empty when none
};

// What a key did to an open prompt: text edited, entry submitted (the prompt stays open with its text until the
// caller closes it or refuses the entry), prompt cancelled (closed), or nothing (a key the prompt does not take).
enum class PromptOutcome_t { EDITED, SUBMITTED, CANCELLED, IGNORED };

// Opens the prompt with `label`, no text and no message.
void openPrompt(Prompt_t& prompt, const std::string& label);
// Closes the prompt and forgets its text and message.
void closePrompt(Prompt_t& prompt);
// Appends typed UTF-8 text (an SDL_TEXTINPUT event's); the message of a refused entry goes.
void typePromptText(Prompt_t& prompt, const std::string& utf8);
// Removes the last whole UTF-8 character of the text, if any; the message goes.
void erasePromptCharacter(Prompt_t& prompt);
// Backspace erases, Return and the keypad's Enter submit, Escape cancels; other keys are ignored.
PromptOutcome_t promptKey(Prompt_t& prompt, SDL_Keycode key);
// Keeps the prompt open on its text and shows why the entry was refused.
void refusePromptEntry(Prompt_t& prompt, const std::string& message);
// The prompt as one line: the label, the text and a bar for the cursor, then the message after three blanks when there
// is one.
std::string promptLine(const Prompt_t& prompt);
// A text for the 3D renderer, whose glyphs are ASCII only: each micro sign becomes "u", any other non-ASCII
// character "?".
std::string asciiText(const std::string& utf8);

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
