// The --steps option: the parsing of its text into a range, the tests of step numbers against a range, and the
// real program's refusal of a malformed or reversed range with its message and status 1; the help lines of the
// options that write without a window.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "step_range.h"
#include "test_support.h"

// The cases run as one table, and the exact reason text is compared too, so a reversed range
// cannot pass for a malformed one. That matters for 1:18446744073709551616, whose last step is one
// more than a 64-bit unsigned long holds. Wrapped to 0 it would read as 1:0 and be refused as
// reversed; the expected reason is the malformed one.
TEST(StepRangeParsing, AcceptsFirstColonLastAndAllAndRefusesEverythingElseWithItsReason) {
    const std::string malformed = "the step range must be FIRST:LAST, two step numbers, or all";
    const std::string reversed = "the first step of the range must not come after its last";
    struct Case_t {
        std::string text;
        bool valid;
        bool all;
        unsigned long first, last;
        std::string reason;
    };
    // A single number is a range only when written twice, as in 5:5. Signs, spaces, hexadecimal
    // and capitals are refused, while leading zeros are accepted, so 007 is 7. The numbers in the
    // refused rows are fillers that the loop does not compare.
    const std::vector<Case_t> cases = {
        {"0:0", true, false, 0, 0, ""},
        {"3:17", true, false, 3, 17, ""},
        {"5:5", true, false, 5, 5, ""},
        {"007:10", true, false, 7, 10, ""},
        {"0:18446744073709551615", true, false, 0, ULONG_MAX, ""},
        {"all", true, true, 0, 0, ""},
        {"6:2", false, false, 0, 0, reversed},
        {"1:18446744073709551616", false, false, 0, 0, malformed},
        {"", false, false, 0, 0, malformed},
        {"3", false, false, 0, 0, malformed},
        {"3:", false, false, 0, 0, malformed},
        {":3", false, false, 0, 0, malformed},
        {"1:2:3", false, false, 0, 0, malformed},
        {"-1:3", false, false, 0, 0, malformed},
        {"+1:3", false, false, 0, 0, malformed},
        {" 1:3", false, false, 0, 0, malformed},
        {"1:3 ", false, false, 0, 0, malformed},
        {"1-3", false, false, 0, 0, malformed},
        {"a:b", false, false, 0, 0, malformed},
        {"ALL", false, false, 0, 0, malformed},
        {"0x1:0x2", false, false, 0, 0, malformed},
    };
    for (const Case_t& c : cases) {
        // The quotes make an empty text and a leading or trailing space visible in a failure
        // message.
        SCOPED_TRACE("\"" + c.text + "\"");
        const StepRangeParse_t r = parseStepRange(c.text);
        EXPECT_EQ(r.valid, c.valid);
        // Checked for valid texts as well: an accepted range must leave the reason empty.
        EXPECT_EQ(r.reason, c.reason);
        if (!c.valid) continue;
        EXPECT_TRUE(r.range.given);
        EXPECT_EQ(r.range.all, c.all);
        EXPECT_EQ(r.range.first, c.first);
        EXPECT_EQ(r.range.last, c.last);
    }
}

// Past means that no later step can be inside, so the last step is both inside and past: in 3:5,
// step 5 gives true for both and step 6 is past alone. A forward reader can therefore stop right
// after handling step 5 without loading step 6.
TEST(StepRangeParsing, StepNumbersInsideAndPastARange) {
    const StepRange_t threeToFive{true, false, 3, 5};
    // Differs from the range 0:0 below in the second flag alone. Its zeros must not be used as
    // bounds: step 0 is past 0:0 but not past all, and even ULONG_MAX is inside all.
    const StepRange_t all{true, true, 0, 0};
    const StepRange_t zero{true, false, 0, 0};
    struct Case_t {
        StepRange_t range;
        unsigned long number;
        bool inside, past;
    };
    const std::vector<Case_t> cases = {
        {threeToFive, 0, false, false}, {threeToFive, 2, false, false}, {threeToFive, 3, true, false},
        {threeToFive, 4, true, false},  {threeToFive, 5, true, true},   {threeToFive, 6, false, true},
        {all, 0, true, false},          {all, ULONG_MAX, true, false},  {zero, 0, true, true},
        {zero, 1, false, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.range.first) + ":" + std::to_string(c.range.last) + (c.range.all ? " all" : "") +
                     " step " + std::to_string(c.number));
        EXPECT_EQ(inStepRange(c.range, c.number), c.inside);
        EXPECT_EQ(pastStepRange(c.range, c.number), c.past);
    }
}

TEST(StepRangeOption, AMalformedOrReversedRangeStopsTheProgramWithStatusOneBeforeTheScenarioIsRead) {
    // The refused text is echoed in parentheses as it was typed, so an empty argument leaves a
    // space before the closing one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5:3", "*** ERROR *** the first step of the range must not come after its last (--steps 5:3)\n"},
        {"3-5", "*** ERROR *** the step range must be FIRST:LAST, two step numbers, or all (--steps 3-5)\n"},
        {"", "*** ERROR *** the step range must be FIRST:LAST, two step numbers, or all (--steps )\n"},
        {"every", "*** ERROR *** the step range must be FIRST:LAST, two step numbers, or all (--steps every)\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const ProcessResult_t r = runDravik({"-D", fixturePath("map/grid"), "--steps", text});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
        // The banner alone on standard output shows that the refusal comes before the scenario's
        // summary is printed.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
    }
}

TEST(StepRangeOption, HelpListsTheOptionsThatWriteWithoutAWindow) {
    const ProcessResult_t r = runDravik({"--help"});
    EXPECT_EQ(r.status, 0);
    // Help is wrapped over indented lines; joining them lets the search below ignore where the
    // breaks fall.
    const std::string help = unwrapped(r.out);
    for (const std::string& line :
         {std::string("--steps <FIRST:LAST|all> Steps of the map to export or count: FIRST:LAST (inclusive step "
                      "numbers) or all"),
          std::string("--stats <file> Write the counts of each step of the map to this CSV file and stop, without a "
                      "window"),
          std::string("--export <directory> Write the view as PNG images into this directory and stop, without a "
                      "window or display")})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << r.out;
}
