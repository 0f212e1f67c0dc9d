// Simulated times as people read and type them: femtoseconds shown in the largest unit (fs, ps, ns, µs, ms, s)
// that keeps the number at least 1, and the time entries of the jump prompts parsed back to femtoseconds.
// Plain functions; no state.
#ifndef DRAVIK_TIME_TEXT_H
#define DRAVIK_TIME_TEXT_H

#include <string>
#include <string_view>

#include "common.h"

// One unit of simulated time: its symbol and its length in fs (a power of ten).
struct TimeUnit_t {
    const char* symbol;
    simulationTime_t femtoseconds;
};

// The unit in which `time` (fs, either sign) reads as a number of at least 1 below 1000: fs for |time| < 1000,
// s from 10^15 fs on.
TimeUnit_t humanUnit(simulationTime_t time);
// `time` (fs) with four significant digits in its human unit, trailing zeros kept: "1.235 ns", "12.00 µs",
// "999.0 fs", "-2.500 ps", "0 fs". A value that rounds up to 1000 moves to the next unit ("1.000 ns").
std::string humanTime(simulationTime_t time);

// Why a typed time was refused; NONE when it was taken.
enum class TimeEntryError_t { NONE, NO_NUMBER, UNKNOWN_UNIT, NEGATIVE, TOO_LARGE };
struct TimeEntry_t {
    TimeEntryError_t error;
    simulationTime_t time;  // fs; 0 unless error is NONE
};
// A typed time: a decimal number ("12", "1.5", "2e3", ".5") with an optional unit among fs, ps, ns, us, µs, ms,
// s (fs when none), spaces allowed around both. Converted exactly; a fraction of a femtosecond is dropped.
TimeEntry_t parseTimeEntry(std::string_view text);
// The message shown in a prompt for a refused entry.
const char* timeEntryMessage(TimeEntryError_t error);

#endif
