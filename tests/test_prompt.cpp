// The one-line prompt's editing: UTF-8 typing and erasing whole characters, the keys that submit, cancel or are
// ignored, a refused entry's message and its clearing, the line shown, the ASCII form for the 3D renderer, and
// the band and text item where it is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravik/prompt.h"
#include "dravik/prompt_window.h"

namespace {

Prompt_t openedWith(const std::string& text) {
    Prompt_t prompt;
    openPrompt(prompt, "go to time:");
    typePromptText(prompt, text);
    return prompt;
}

}  // namespace

TEST(Prompt, OpeningShowsTheLabelWithNoTextAndClosingForgetsEverything) {
    Prompt_t prompt;
    EXPECT_FALSE(prompt.open);
    openPrompt(prompt, "go to time:");
    EXPECT_TRUE(prompt.open);
    EXPECT_EQ(prompt.label, "go to time:");
    EXPECT_EQ(prompt.text, "");
    EXPECT_EQ(promptLine(prompt), "go to time: |");
    typePromptText(prompt, "12");
    closePrompt(prompt);
    EXPECT_FALSE(prompt.open);
    EXPECT_EQ(prompt.text, "");
    EXPECT_EQ(prompt.label, "");
}

TEST(Prompt, BackspaceRemovesOneWholeUtf8Character) {
    struct Case_t {
        std::string typed;
        std::string afterOne;  // the text after one Backspace
    };
    const std::vector<Case_t> cases = {
        {"5 \xc2\xb5s", "5 \xc2\xb5"},  // "5 µs": the s
        {"5 \xc2\xb5", "5 "},           // the micro sign's two bytes at once
        {"\xce\xbc", ""},               // Greek mu, two bytes
        {"a\xe2\x82\xac", "a"},         // a euro sign, three bytes
        {"x\xf0\x9f\x98\x80", "x"},     // four bytes
        {"", ""},                       // nothing to erase
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        Prompt_t prompt = openedWith(c.typed);
        EXPECT_EQ(promptKey(prompt, SDLK_BACKSPACE), PromptOutcome_t::EDITED);
        EXPECT_EQ(prompt.text, c.afterOne);
        EXPECT_TRUE(prompt.open);
    }
}

TEST(Prompt, ReturnSubmitsEscapeCancelsAndOtherKeysAreIgnored) {
    struct Case_t {
        SDL_Keycode key;
        PromptOutcome_t outcome;
        bool openAfter;
        std::string textAfter;
    };
    const std::vector<Case_t> cases = {
        {SDLK_RETURN, PromptOutcome_t::SUBMITTED, true, "3 ns"},
        {SDLK_KP_ENTER, PromptOutcome_t::SUBMITTED, true, "3 ns"},
        {SDLK_ESCAPE, PromptOutcome_t::CANCELLED, false, ""},
        {SDLK_g, PromptOutcome_t::IGNORED, true, "3 ns"},  // typed letters arrive as text, not as keys
        {SDLK_F1, PromptOutcome_t::IGNORED, true, "3 ns"},
        {SDLK_LEFT, PromptOutcome_t::IGNORED, true, "3 ns"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        Prompt_t prompt = openedWith("3 ns");
        EXPECT_EQ(promptKey(prompt, c.key), c.outcome);
        EXPECT_EQ(prompt.open, c.openAfter);
        EXPECT_EQ(prompt.text, c.textAfter);
    }
}

TEST(Prompt, ARefusedEntryShowsItsMessageUntilTheTextChanges) {
    Prompt_t prompt = openedWith("3 xs");
    refusePromptEntry(prompt, "unknown unit");
    EXPECT_TRUE(prompt.open);
    EXPECT_EQ(promptLine(prompt), "go to time: 3 xs|   unknown unit");
    erasePromptCharacter(prompt);
    EXPECT_EQ(promptLine(prompt), "go to time: 3 x|");
    refusePromptEntry(prompt, "unknown unit");
    typePromptText(prompt, "\xc2\xb5");
    EXPECT_EQ(prompt.message, "");
    EXPECT_EQ(promptLine(prompt), "go to time: 3 x\xc2\xb5|");
}

TEST(Prompt, TheRendererTextIsAsciiWithMicroAsU) {
    EXPECT_EQ(asciiText("12.00 \xc2\xb5s"), "12.00 us");
    EXPECT_EQ(asciiText("\xce\xbcs"), "us");
    EXPECT_EQ(asciiText("a\xe2\x82\xac b"), "a? b");
    EXPECT_EQ(asciiText("plain text"), "plain text");
    EXPECT_EQ(asciiText(""), "");
}

TEST(Prompt, TheBandSpansTheBottomOfThe2dWindow) {
    const SDL_Rect band = promptBand(1344, 864);
    EXPECT_EQ(band.x, 0);
    EXPECT_EQ(band.y, 864 - 32);
    EXPECT_EQ(band.w, 1344);
    EXPECT_EQ(band.h, 32);
}

TEST(Prompt, The3dTextItemStandsTwoLinesAboveTheFrameRate) {
    // Font size 0.25: the frame rate's baseline at 32 - 864 text units, lines 48 units apart.
    const Text item = promptTextItem(openedWith("1 \xc2\xb5s"), 0.25f, 1536, 864);
    EXPECT_EQ(item.x, 16.0f - 1536.0f);
    EXPECT_EQ(item.y, 32.0f - 864.0f + 96.0f);
    EXPECT_EQ(item.text, "go to time: 1 us|");
}
