// The --steps option's range: parsing of "FIRST:LAST" and "all", and the tests of step numbers against a range.
// Plain functions on values; no shared state.
#include "step_range.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A step number written as decimal digits only, within the range of unsigned long; false otherwise.
bool parseStepNumber(const std::string& text, unsigned long& number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    number = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0;
}

}  // namespace

StepRangeParse_t parseStepRange(const std::string& text) {
    StepRangeParse_t result{false, StepRange_t{}, ""};
    result.range.given = true;
    if (text == "all") {
        result.range.all = true;
        result.valid = true;
        return result;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos || !parseStepNumber(text.substr(0, colon), result.range.first) ||
        !parseStepNumber(text.substr(colon + 1), result.range.last)) {
        result.reason = "the step range must be FIRST:LAST, two step numbers, or all";
        return result;
    }
    if (result.range.first > result.range.last) {
        result.reason = "the first step of the range must not come after its last";
        return result;
    }
    result.valid = true;
    return result;
}

bool inStepRange(const StepRange_t& range, unsigned long number) {
    return range.all || (number >= range.first && number <= range.last);
}

bool pastStepRange(const StepRange_t& range, unsigned long number) { return !range.all && number >= range.last; }
