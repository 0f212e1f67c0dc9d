// The input handling that the 2D map, the 3D map and the chronogram share.
#include "dravik/view_input.h"

#include <cstdlib>

#include "dravik/prompt_window.h"
#include "dravik/time_text.h"

void quitView() {
    SDL_Quit();
    endProcess(0);
}

PromptOutcome_t promptKeyOrQuit(Prompt_t& prompt, const SDL_Keysym& key) {
    // Tested before promptKey sees the key, so Ctrl+q never becomes prompt text; quitView does not
    // return.
    if (key.sym == SDLK_q && (key.mod & KMOD_CTRL) != 0) quitView();
    const PromptOutcome_t outcome = promptKey(prompt, key.sym);
    // After SUBMITTED the text input is left alone, because submittedTime updates it itself once
    // the entry is accepted.
    if (outcome != PromptOutcome_t::SUBMITTED) followPromptTextInput(prompt);
    return outcome;
}

// `time` is written only on success: "1.5 ns" gives digits 15 and exponent -1 + 6, so 1500000 fs,
// while "5 xs" is refused and leaves it untouched.
bool submittedTime(Prompt_t& prompt, simulationTime_t& time) {
    const TimeEntry_t entry = parseTimeEntry(prompt.text);
    if (entry.error != TimeEntryError_t::NONE) {
        refusePromptEntry(prompt, timeEntryMessage(entry.error));
        return false;
    }
    closePrompt(prompt);
    followPromptTextInput(prompt);
    time = entry.time;
    return true;
}

bool applyPlaybackCommand(Playback_t& playback, Command_t command, playbackTime_t now) {
    switch (command) {
        case Command_t::TOGGLE_PLAYBACK:
            if (playback.playing)
                stopPlayback(playback);
            else
                startPlayback(playback, now);
            return true;
        case Command_t::FASTER: fasterPlayback(playback); return true;
        case Command_t::SLOWER: slowerPlayback(playback); return true;
        default: return false;
    }
}

bool takePlaybackStep(Playback_t& playback, StepModel& model) {
    const bool entered = model.next();
    // The clock is read after model.next() returns, so the time spent finding the step comes
    // before the instant noted.
    playbackStepTaken(playback, std::chrono::steady_clock::now());
    if (!entered) stopPlayback(playback);
    return entered;
}

void startViewLogWatch(ViewLogWatch_t& watch, const std::string& path) {
    watch.eventType = SDL_RegisterEvents(1);
    if (watch.eventType == static_cast<uint32_t>(-1)) return;
    // The callback holds a reference to `watch`, which must therefore stay in place as long as the
    // watch runs.
    startLogWatch(watch.watch, path, [&watch] {
        // exchange returns the previous value: of five changes before the loop takes one, only the
        // first pushes an event.
        if (watch.pending.exchange(true)) return;
        SDL_Event event{};
        event.type = watch.eventType;
        SDL_PushEvent(&event);
    });
}

bool takeLogChangeEvent(ViewLogWatch_t& watch, const SDL_Event& event) {
    if (watch.eventType == 0 || watch.eventType == static_cast<uint32_t>(-1) || event.type != watch.eventType) return false;
    // Cleared before the caller looks at the log, so a change during that look pushes a new event
    // instead of being lost.
    watch.pending = false;
    return true;
}

bool takeLogChange(StepFollow_t& follow, Playback_t& playback, StepModel& model) {
    const FollowChange_t change = followLogChange(follow, model);
    if (change == FollowChange_t::STEP_FORWARD && playback.playing)
        playbackStepTaken(playback, std::chrono::steady_clock::now());
    return change != FollowChange_t::NONE;
}

namespace {

// Each axis is tested alone: 3 pixels off on both is still within, 4 on one is not.
bool withinSlop(const PressDrag_t& press, int x, int y) {
    return std::abs(x - press.pressX) <= clickSlop && std::abs(y - press.pressY) <= clickSlop;
}

}  // namespace

bool pressStarts(PressDrag_t& press, const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT) return false;
    press = PressDrag_t{true, false, event.button.x, event.button.y};
    return true;
}

bool dragFollows(PressDrag_t& press, int x, int y) {
    // One way only: moving back to the press point does not turn a drag into a click.
    if (press.leftDown && !press.dragging) press.dragging = !withinSlop(press, x, y);
    return press.dragging;
}

bool clickEnds(PressDrag_t& press, const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT || !press.leftDown) return false;
    press.leftDown = false;
    // The distance is tested again because the button may come up far away without dragFollows
    // having seen the move.
    const bool click = !press.dragging && withinSlop(press, event.button.x, event.button.y);
    press.dragging = false;
    return click;
}
