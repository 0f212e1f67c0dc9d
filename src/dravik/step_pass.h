// One forward pass over the steps of a map, as pressing n from the first step shows them, for the outputs made
// without a window (--stats, --export): the walk through a range of steps with its progress line, and the note
// of a range that reaches past the last step. The pass reads and moves the step model that its caller owns.
#ifndef DRAVIK_STEP_PASS_H
#define DRAVIK_STEP_PASS_H

#include <functional>
#include <string>

#include "dravik/step_model.h"
#include "step_range.h"

// Where a pass stopped: the number of the last step it entered that holds events (0 when even the first holds
// none), and whether the range named steps after it.
struct StepPassEnd_t {
    unsigned long lastStep;
    bool rangeCut;
};

// Enters the first step, then the next ones while they hold events, and calls visit(number) on each step of the
// range, the model's current step being that one; stops once the range's last step is visited. The table keeps
// the last step only. While it runs, a line on standard error starting with `progress` tells how far the log is
// read, when standard error is a terminal.
StepPassEnd_t passSteps(StepModel& model, const StepRange_t& range, const std::string& progress,
                        const std::function<void(unsigned long)>& visit);

// The note of a pass whose range named steps after the run's last one, for standard error.
std::string rangeCutNote(const StepRange_t& range, unsigned long lastStep);

#endif
