// Input handling shared by the three views: the quit, the keys of an open prompt and the time it takes, the
// playback's keys and its step, and the left button's press, drag and click with one threshold. Each function
// changes only the records it is given (and SDL's text input, which follows the prompt).
#ifndef DRAVIK_VIEW_INPUT_H
#define DRAVIK_VIEW_INPUT_H

#include <SDL2/SDL.h>

#include <atomic>
#include <string>

#include "common.h"
#include "dravik/key_table.h"
#include "dravik/log_watch.h"
#include "dravik/playback.h"
#include "dravik/prompt.h"
#include "dravik/step_follow.h"
#include "dravik/step_model.h"

// Shuts SDL down and ends the process with status 0: the window's close button and q with a modifier.
[[noreturn]] void quitView();

// A key of an open prompt: Ctrl+q quits (q with another modifier is text), the prompt takes the other keys. SDL's
// text input follows the prompt, except after a submission, which the caller closes or refuses.
PromptOutcome_t promptKeyOrQuit(Prompt_t& prompt, const SDL_Keysym& key);
// The time of a submitted prompt: true with `time` (fs) and the prompt closed; false with the prompt showing why
// its text is not a time.
bool submittedTime(Prompt_t& prompt, simulationTime_t& time);

// Applies a playback command (Return, +, -) at `now`; false, nothing changed, for any other command.
bool applyPlaybackCommand(Playback_t& playback, Command_t command, playbackTime_t now);
// The playback's step: the model's next step, true when it holds events; the playback stops at the end of the log.
bool takePlaybackStep(Playback_t& playback, StepModel& model);

// The watch of a followed log as a view's loop sees it: one SDL event of its own type in the queue at a time, pushed
// when the log may have changed since the loop last took one. Held by the loop, which never moves it.
struct ViewLogWatch_t {
    LogWatch_t watch;
    uint32_t eventType = 0;  // SDL's event type; 0 before the start, (uint32_t)-1 when none could be had
    std::atomic<bool> pending{false};
};
// Starts watching the log at `path` (SDL's video started): its changes come as events of watch.eventType.
void startViewLogWatch(ViewLogWatch_t& watch, const std::string& path);
// Whether the event is the watch's: the log is then to be looked at, and the next change pushes a new event.
bool takeLogChangeEvent(ViewLogWatch_t& watch, const SDL_Event& event);
// A map view's look at the followed log (followLogChange): when the step forward that waited was taken, the
// playback's next step is timed from now. True when the step must be drawn with its step line.
bool takeLogChange(StepFollow_t& follow, Playback_t& playback, StepModel& model);

// Pixels the cursor may move from a press of the left button before the press is a drag and no longer a click.
const int clickSlop = 3;
// The left button as a view follows it: where it went down and whether the press became a drag since.
struct PressDrag_t {
    bool leftDown = false;
    bool dragging = false;
    int pressX = 0, pressY = 0;  // pixels from the top-left corner
};
// A left press at (x, y) starts a new press; true when the event is one.
bool pressStarts(PressDrag_t& press, const SDL_Event& event);
// The cursor at (x, y) with the button held: the press becomes a drag once it is more than clickSlop pixels away on
// either axis. True while it is a drag.
bool dragFollows(PressDrag_t& press, int x, int y);
// True when the event is the left release that ends a click: a press in the window, no drag since, and the release
// within clickSlop pixels of the press. Any left release ends the press.
bool clickEnds(PressDrag_t& press, const SDL_Event& event);

#endif
