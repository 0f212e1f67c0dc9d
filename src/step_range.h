// The range of map steps that the viewer's --steps option names: the record, its parsing from the option's text,
// and the tests of a step number against it. Plain values; no shared state.
#ifndef DRAVIK_STEP_RANGE_H
#define DRAVIK_STEP_RANGE_H

#include <string>

// Steps named by their numbers in the console's step lines: the first step is 0, and each later step with events
// counts one more.
struct StepRange_t {
    bool given = false;       // --steps was on the command line
    bool all = false;         // "all": every step, up to the last that holds events
    unsigned long first = 0;  // first step of the range, inclusive (when not all)
    unsigned long last = 0;   // last step of the range, inclusive (when not all)
};

// What parsing the option's text gave: the range, or the reason of the refusal.
struct StepRangeParse_t {
    bool valid;
    StepRange_t range;   // `given` set
    std::string reason;  // when not valid: what is wrong, for the option's error message
};

// "FIRST:LAST", two decimal step numbers with FIRST <= LAST, or "all".
StepRangeParse_t parseStepRange(const std::string& text);

// Whether step `number` lies in the range (every step does in "all").
bool inStepRange(const StepRange_t& range, unsigned long number);
// Whether no step after `number` lies in the range: a pass may stop there.
bool pastStepRange(const StepRange_t& range, unsigned long number);

#endif
