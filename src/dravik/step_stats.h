// The --stats table: one CSV row of counts per step of the map, from the first step to the last that holds
// events, written without a window. The row's text is computed apart from the pass that writes it. Reads the
// options record; owns the step model and the output file of its pass.
#ifndef DRAVIK_STEP_STATS_H
#define DRAVIK_STEP_STATS_H

#include <string>

#include "dravik/input_files.h"
#include "dravik/view_options.h"
#include "dravik/step_model.h"

// The table's first line.
extern const char* const stepStatsHeader;

// The row of step `number`: its number, its window [start, end) in fs, its sent, received, collision and ignored
// events, and the number of loaded nodes active in it; no line feed.
std::string stepStatsRow(unsigned long number, const StepData& step, size_t activeNodes);

// Writes the table of the run's steps in the range of --steps (every step without it) into the --stats file, and
// ends the process with status 0; a file that cannot be written ends it with its message and status 1, before
// any step is read when it cannot be created.
[[noreturn]] void writeStepStats(const RunInputs_t& inputs, const ViewOptions_t& options);

#endif
