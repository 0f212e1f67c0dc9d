// The follow rules of the map views for a log still being written: which step commands wait or follow, and what a
// look at the log changes in the step shown. Changes only the StepFollow_t record and the step model given.
#include "dravik/step_follow.h"

FollowCommand_t followStepCommand(StepFollow_t& follow, const StepModel& model, Command_t command) {
    if (!follow.on) return FollowCommand_t::TAKEN;
    follow.following = command == Command_t::LAST_STEP;
    follow.waiting = command == Command_t::NEXT_STEP && !model.stepComplete();
    return follow.waiting ? FollowCommand_t::WAITS : FollowCommand_t::TAKEN;
}

void followPlaybackToggled(StepFollow_t& follow, bool playing) {
    if (!playing) follow.waiting = false;
}

FollowChange_t followLogChange(StepFollow_t& follow, StepModel& model) {
    if (!follow.on) return FollowChange_t::NONE;
    follow.lastChange = model.refreshLog();
    switch (follow.lastChange) {
        case LogOutput::Change_t::SAME: return FollowChange_t::NONE;
        case LogOutput::Change_t::REPLACED:
            // The model entered the new log's first step.
            follow.following = follow.waiting = false;
            return FollowChange_t::STEP_READ;
        case LogOutput::Change_t::GREW: break;
    }
    if (follow.following) {
        model.last();
        return FollowChange_t::STEP_READ;
    }
    // A complete step stays as it was read: the new lines lie after its end.
    if (model.stepComplete()) return FollowChange_t::NONE;
    model.reload();
    if (!follow.waiting || !model.stepComplete()) return FollowChange_t::STEP_READ;
    follow.waiting = false;
    model.next();
    return FollowChange_t::STEP_FORWARD;
}

std::string followStatusLine(const StepFollow_t& follow, const StepData& step) {
    if (!follow.on) return "";
    const std::string state = follow.following ? "following"
                              : follow.waiting ? "waiting for the step's end"
                                               : "watching the log";
    return step.complete ? state : state + ", still being written";
}
