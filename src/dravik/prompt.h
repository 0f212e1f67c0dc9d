// The one-line prompt of every view: a label, the text typed so far and the message of a refused entry, edited
// by plain functions from SDL's text and key events, and the line it shows. Each view's loop holds one Prompt_t;
// the functions change only the record they are given. Its drawing and SDL's text input are in prompt_window.h.
#ifndef DRAVIK_PROMPT_H
#define DRAVIK_PROMPT_H

#include <SDL2/SDL_keycode.h>

#include <string>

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

#endif
