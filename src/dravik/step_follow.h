// Following an events log that the simulator is still writing (--follow), as the two map views do it: End follows
// the newest step as the log grows, a step forward past the newest complete step waits for the log, and the step
// still being written is read again as its lines arrive. Plain functions of a StepFollow_t record and the view's
// step model; no window.
#ifndef DRAVIK_STEP_FOLLOW_H
#define DRAVIK_STEP_FOLLOW_H

#include <string>

#include "dravik/key_table.h"
#include "dravik/step_model.h"

// The follow state of one map view, held by its loop.
struct StepFollow_t {
    bool on = false;         // --follow
    bool following = false;  // End was pressed: each newer step is entered as the log grows
    bool waiting = false;    // a step forward waits for the current step to be complete
    LogOutput::Change_t lastChange = LogOutput::Change_t::SAME;  // what the model's last look at the log found
};

// What a step command does under --follow. TAKEN: the command is carried out as without --follow (End then follows
// the newest step). WAITS: a step forward from a step still being written, held until the step is complete.
enum class FollowCommand_t { TAKEN, WAITS };
// Applies the follow rules to a command that steps the model (stepsTheModel), before the view carries it out: End
// starts following, any other one stops following and a waiting step forward; a step forward (n or the playback)
// from a step still being written waits instead.
FollowCommand_t followStepCommand(StepFollow_t& follow, const StepModel& model, Command_t command);

// After Return: a playback stopped drops the step forward that it waits for, so that the view stays on its step.
void followPlaybackToggled(StepFollow_t& follow, bool playing);

// What the view draws after a look at the log.
enum class FollowChange_t {
    NONE,          // nothing to draw again
    STEP_READ,     // the current step was read again, or another one entered: drawn with its step line
    STEP_FORWARD,  // as STEP_READ, after the waiting step forward was taken (the playback's step, say)
};
// Takes in what the writer added to the log: the followed newest step, or the current step still being written,
// read again; a waiting step forward taken once its step is complete; a log replaced read from its first step.
FollowChange_t followLogChange(StepFollow_t& follow, StepModel& model);

// The status panel's line of the follow state, empty without --follow: what the view follows or waits for, and
// whether the current step is still being written.
std::string followStatusLine(const StepFollow_t& follow, const StepData& step);

#endif
