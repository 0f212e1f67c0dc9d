// The run summary's background pass of a windowed view: its thread, its end event and its progress line.
#include "dravik/summary_task.h"

#include "dravik/run_index.h"

using namespace std;

namespace {

// A pass shows its progress once it lasted this long, and the line is drawn anew this often (ms).
const int progressDelayMs = 500, progressRedrawMs = 250;

void readInBackground(SummaryTask_t* task, string path) {
    SummaryRules_t rules;
    rules.messages = SummaryMessages_t::DROPPED;
    summarizeRun(path, task->summary, rules, &task->progress);
    task->progress.done = true;
    if (task->eventType == static_cast<uint32_t>(-1)) return;
    SDL_Event event{};
    event.type = task->eventType;
    event.user.data1 = task;
    SDL_PushEvent(&event);
}

}  // namespace

SummaryTask_t::~SummaryTask_t() {
    progress.cancel = true;
    if (thread.joinable()) thread.join();
}

void startSummaryTask(SummaryTask_t& task, const string& path, uint32_t eventType, optional<int32_t> flow) {
    task.eventType = eventType;
    task.summary.flow = flow;
    task.start = chrono::steady_clock::now();
    task.thread = std::thread(readInBackground, &task, path);
}

bool takeSummaryEvent(SummaryTask_t& task, const SDL_Event& event) {
    if (task.eventType == 0 || task.eventType == static_cast<uint32_t>(-1) || event.type != task.eventType ||
        event.user.data1 != &task)
        return false;
    if (task.thread.joinable()) task.thread.join();
    task.taken = true;
    return true;
}

const RunSummary_t* takenSummary(const SummaryTask_t& task) {
    // Without an event type of its own, the pass's end is seen from its progress record alone.
    const bool ended = task.taken || (task.eventType == static_cast<uint32_t>(-1) && task.progress.done);
    return ended ? &task.summary : nullptr;
}

bool summaryLineDue(const SummaryTask_t& task, chrono::steady_clock::time_point now) {
    return task.eventType != 0 && now - task.start >= chrono::milliseconds(progressDelayMs);
}

string summaryProgressLine(const SummaryTask_t& task, chrono::steady_clock::time_point now) {
    if (task.taken || !summaryLineDue(task, now)) return "";
    const int64_t total = task.progress.bytesTotal, done = task.progress.bytesDone;
    const int64_t percent = total > 0 ? min<int64_t>(100, done * 100 / total) : 0;
    return "run summary: " + to_string(percent) + " %";
}

int summaryRedrawWaitMs(const SummaryTask_t& task) {
    if (task.taken || task.eventType == 0) return -1;
    return progressRedrawMs;
}
