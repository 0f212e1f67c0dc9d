// Times as text: the human unit and four-digit form of femtosecond counts, and typed times parsed exactly,
// with each kind of refused entry.
#include <gtest/gtest.h>

#include "dravik/time_text.h"

namespace {

// Tables of cases check the conversion between femtosecond counts and text in both directions: a
// count goes through humanTime to its text, and a typed text goes through parseTimeEntry to a
// count and a reason of refusal. The choice of unit and the refusal messages are tested on their
// own. The tests share no state, and a failing row does not stop the rows after it.
struct Shown_t {
    simulationTime_t fs;
    const char* text;
};

// The four digits are rounded, not cut: 1234567 fs is 1.234567 ns and shows as 1.235 ns. Seconds
// are the last unit, so INT64_MAX runs to 9223 of them. INT64_MIN needs its own row because its
// magnitude does not fit in a signed 64-bit count.
TEST(TimeText, HumanTimeUsesTheLargestUnitKeepingTheNumberAtLeastOneWithFourDigits) {
    const Shown_t cases[] = {
        {0, "0 fs"},
        {7, "7.000 fs"},
        {999, "999.0 fs"},
        {1000, "1.000 ps"},
        {1234567, "1.235 ns"},
        {12000000000, "12.00 µs"},
        {999999, "1.000 ns"},  // 999.999 ps rounds to 1000: shown in the next unit
        {500000000000000, "500.0 ms"},
        {1000000000000000, "1.000 s"},
        {INT64_MAX, "9223 s"},
        {-2500, "-2.500 ps"},
        {INT64_MIN, "-9223 s"},
    };
    for (const Shown_t& c : cases) EXPECT_EQ(humanTime(c.fs), c.text) << c.fs;
}

TEST(TimeText, HumanUnitIsChosenByMagnitude) {
    EXPECT_STREQ(humanUnit(999).symbol, "fs");
    EXPECT_STREQ(humanUnit(1000).symbol, "ps");
    // The sign plays no part: -1000000 fs has the magnitude of exactly 1 ns.
    EXPECT_STREQ(humanUnit(-1000000).symbol, "ns");
    EXPECT_EQ(humanUnit(5000000000).femtoseconds, 1000000000);
    EXPECT_STREQ(humanUnit(INT64_MAX).symbol, "s");
}

struct Typed_t {
    const char* text;
    TimeEntryError_t error;
    simulationTime_t fs;
};

// A second is 10^15 fs, so the 15 decimals of 9223.372036854775807 s give exactly INT64_MAX, a
// count that a double would round. In 1.2.3 the number ends at the second point and the rest is
// refused as a unit.
TEST(TimeText, TypedTimesAreConvertedExactlyOrRefusedWithTheirReason) {
    const Typed_t cases[] = {
        {"12", TimeEntryError_t::NONE, 12},
        {"  12 fs ", TimeEntryError_t::NONE, 12},
        {"1.5ns", TimeEntryError_t::NONE, 1500000},
        {"1.5 ns", TimeEntryError_t::NONE, 1500000},
        {"2 us", TimeEntryError_t::NONE, 2000000000},
        {"2 µs", TimeEntryError_t::NONE, 2000000000},
        {"2 \xce\xbcs", TimeEntryError_t::NONE, 2000000000},  // Greek mu
        {"3ms", TimeEntryError_t::NONE, 3000000000000},
        {"1 s", TimeEntryError_t::NONE, 1000000000000000},
        {"7 ps", TimeEntryError_t::NONE, 7000},
        {".5 ps", TimeEntryError_t::NONE, 500},
        {"2e3", TimeEntryError_t::NONE, 2000},
        {"2E-1 ps", TimeEntryError_t::NONE, 200},
        {"1.9", TimeEntryError_t::NONE, 1},  // a fraction of a femtosecond is dropped
        {"0", TimeEntryError_t::NONE, 0},
        {"-0", TimeEntryError_t::NONE, 0},
        {"9223372036854775807", TimeEntryError_t::NONE, INT64_MAX},
        {"123456789012345678", TimeEntryError_t::NONE, 123456789012345678},  // beyond a double's precision
        {"9223.372036854775807 s", TimeEntryError_t::NONE, INT64_MAX},
        {"", TimeEntryError_t::NO_NUMBER, 0},
        {"ns", TimeEntryError_t::NO_NUMBER, 0},
        {".", TimeEntryError_t::NO_NUMBER, 0},
        {"abc", TimeEntryError_t::NO_NUMBER, 0},
        {"5 hours", TimeEntryError_t::UNKNOWN_UNIT, 0},
        {"5 nss", TimeEntryError_t::UNKNOWN_UNIT, 0},
        {"5 n s", TimeEntryError_t::UNKNOWN_UNIT, 0},
        {"1.2.3", TimeEntryError_t::UNKNOWN_UNIT, 0},
        {"-5 ns", TimeEntryError_t::NEGATIVE, 0},
        {"9223372036854775808", TimeEntryError_t::TOO_LARGE, 0},
        {"9224 s", TimeEntryError_t::TOO_LARGE, 0},
        {"1e30", TimeEntryError_t::TOO_LARGE, 0},
        {"1e99999999999", TimeEntryError_t::TOO_LARGE, 0},
    };
    for (const Typed_t& c : cases) {
        const TimeEntry_t entry = parseTimeEntry(c.text);
        EXPECT_EQ(entry.error, c.error) << '"' << c.text << '"';
        // Refused rows expect 0 here, so a refusal must not leave a half-converted time behind.
        EXPECT_EQ(entry.time, c.fs) << '"' << c.text << '"';
    }
}

TEST(TimeText, EveryRefusalHasAMessageAndAnAcceptedEntryNone) {
    EXPECT_STREQ(timeEntryMessage(TimeEntryError_t::NONE), "");
    // A new kind of refusal has to be added to this list by hand to be covered.
    for (TimeEntryError_t error : {TimeEntryError_t::NO_NUMBER, TimeEntryError_t::UNKNOWN_UNIT,
                                   TimeEntryError_t::NEGATIVE, TimeEntryError_t::TOO_LARGE})
        EXPECT_GT(std::string(timeEntryMessage(error)).size(), 10u);
}

}  // namespace
