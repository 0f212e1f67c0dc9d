// The text of the map views' step status: the step number, its window in human units and in exact
// femtoseconds, its counts of events and active nodes, the playback state and the hint of the keys overlay.
// Plain functions of the step and the playback record; no state.
#ifndef DRAVIK_STEP_STATUS_H
#define DRAVIK_STEP_STATUS_H

#include <string>
#include <vector>

#include "dravik/playback.h"
#include "dravik/step_model.h"

// The status as the 2D map's panel shows it, one text per line:
//   "step 2"
//   "[5.000 ps, 6.000 ps)"
//   "[5000 fs, 6000 fs)"
//   "sends 1, receptions 2, collisions 0, ignored 0"
//   "active nodes 3"
//   "flow 4", only when the step counts one flow's events
//   "stopped, 5 steps/s" or "playing, 5 steps/s"
//   "F1: keys"
std::vector<std::string> statusLines(unsigned long stepNumber, const StepData& step, const Playback_t& playback);
// The lines of the step alone: the first five, and the flow's.
std::vector<std::string> stepStatusLines(unsigned long stepNumber, const StepData& step);
// The last two lines: the playback's state and speed, and the hint.
std::vector<std::string> playbackStatusLines(const Playback_t& playback);
// Texts on one line, separated by " | ", as the 3D map shows them.
std::string joinedStatus(const std::vector<std::string>& lines);

#endif
