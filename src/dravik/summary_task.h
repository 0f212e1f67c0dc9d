// The run summary read in the background of a windowed view: a thread of its own with its own reader of the events
// log (or the log's saved index), started after the view's first frame, whose end comes to the view's loop as one SDL
// event of its own type; its progress as the view's status shows it. The view's record holds the task, which stops and
// joins its thread when it goes.
#ifndef DRAVIK_SUMMARY_TASK_H
#define DRAVIK_SUMMARY_TASK_H

#include <SDL2/SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "dravik/run_summary.h"

struct SummaryTask_t {
    SummaryProgress_t progress;
    RunSummary_t summary;  // the thread's until the loop took the end event
    std::thread thread;
    uint32_t eventType = 0;  // SDL's event type of the end; 0 before the start, (uint32_t)-1 when none could be had
    std::chrono::steady_clock::time_point start;
    bool taken = false;  // the loop took the end: `summary` is the view's to read

    SummaryTask_t() = default;
    SummaryTask_t(const SummaryTask_t&) = delete;
    SummaryTask_t& operator=(const SummaryTask_t&) = delete;
    // Asks the pass to stop and waits for the thread.
    ~SummaryTask_t();
};

// Starts reading the summary of the log at `path`, its end to come as an SDL event of type `eventType` (registered by
// the caller; (uint32_t)-1 for none) naming the task, counting `flow` alone when given, from its saved index when that is the log's
// (summarizeRun, which saves the index of a pass over the whole log); the reader's messages are dropped, the view's
// own reader prints them.
void startSummaryTask(SummaryTask_t& task, const std::string& path, uint32_t eventType,
                      std::optional<int32_t> flow = std::nullopt);
// Whether the event is the task's end (of its event type, naming the task): the thread is then joined and the
// summary taken.
bool takeSummaryEvent(SummaryTask_t& task, const SDL_Event& event);
// The summary once taken, null before.
const RunSummary_t* takenSummary(const SummaryTask_t& task);
// The status line of a pass still reading at `now`, once it has lasted half a second: "run summary: 45 %"; empty
// otherwise (a short pass never shows one).
std::string summaryProgressLine(const SummaryTask_t& task, std::chrono::steady_clock::time_point now);
// Whether the pass has lasted long enough at `now` for its progress line to show.
bool summaryLineDue(const SummaryTask_t& task, std::chrono::steady_clock::time_point now);
// How long a view waiting for input may wait before its progress line must be drawn anew, ms; -1 when no line
// changes without an event.
int summaryRedrawWaitMs(const SummaryTask_t& task);

#endif
