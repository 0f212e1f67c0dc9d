// The chronogram's time ruler without a window: the step chosen for a window's width and its labels, the ticks
// with their x (windows of picoseconds to the whole time range, before time 0 and at the largest time), and the
// exact tick labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravik/chrono_ruler.h"

namespace {

const simulationTime_t largest = INT64_MAX, smallest = INT64_MIN;  // fs

}  // namespace

TEST(ChronoRuler, TickLabelBoundCountsTheDecimalsThatTheStepNeedsInTheLargestUnit) {
    struct Case_t {
        std::string name;
        simulationTime_t start, end, step;
        int32_t bound;
    };
    const std::vector<Case_t> cases = {
        {"whole picoseconds", 0, 100000, 20000, 8},                 // "-999 ps" fits in 8
        {"femtoseconds in a picosecond window", 0, 100000, 1, 12},  // three decimals and the point
        {"tenths of a nanosecond", 1000000, 21000000, 500000, 10},
        {"seconds down to the femtosecond", largest - 5000, largest, 1, 24},
        {"the start's unit when it is the larger", -5000000, 2000, 100000, 10},  // ns, not the end's ps
    };
    for (const Case_t& c : cases) EXPECT_EQ(tickLabelBound(c.start, c.end, c.step), c.bound) << c.name;
}

TEST(ChronoRuler, TicksAreTheMultiplesOfTheStepInsideTheWindowAtTheXOfTheirTime) {
    struct Case_t {
        std::string name;
        simulationTime_t start, duration;
        int32_t width;
        simulationTime_t step;
        std::vector<RulerTick_t> ticks;
    };
    const simulationTime_t e18 = 1000000000000000000;
    const std::vector<Case_t> cases = {
        // 0.01 pixel per fs; labels of 8 characters need 112 pixels: 11200 fs at least.
        {"100 ps on 1000 pixels",
         0,
         100000,
         1000,
         20000,
         {{0, 0}, {20000, 200}, {40000, 400}, {60000, 600}, {80000, 800}}},
        // The tick at 100 ps would be at x = 1000, outside.
        {"before time 0",
         -50000,
         100000,
         1000,
         20000,
         {{-40000, 100}, {-20000, 300}, {0, 500}, {20000, 700}, {40000, 900}}},
        // 6.72 x 10^-5 pixel per fs: 2 ns is 134.4 pixels; 6 ns and 14 ns fall just short of a whole column, as
        // events starting at those times do.
        {"20 ns from 1 ns on 1344 pixels",
         1000000,
         20000000,
         1344,
         2000000,
         {{2000000, 67},
          {4000000, 201},
          {6000000, 335},
          {8000000, 470},
          {10000000, 604},
          {12000000, 739},
          {14000000, 873},
          {16000000, 1007},
          {18000000, 1142},
          {20000000, 1276}}},
        // 2^-10 pixel per fs: exact columns.
        {"exact scale",
         1024,
         1048576,
         1024,
         200000,
         {{200000, 194}, {400000, 389}, {600000, 584}, {800000, 780}, {1000000, 975}}},
        // Labels of 21 characters ("9223.372036854775 s") need 268 pixels: 2680 fs at 0.1 pixel per fs. The end
        // saturates at the largest time, and the next multiple of 5000 fs lies beyond it.
        {"at the largest time", largest - 5000, 10000, 1000, 5000, {{9223372036854775000, 419}}},
        {"the negative half of the range",
         smallest,
         largest,
         1000,
         2 * e18,
         {{-8 * e18, 132}, {-6 * e18, 349}, {-4 * e18, 566}, {-2 * e18, 783}}},
        {"one femtosecond", 12345, 1, 1000, 1, {{12345, 0}}},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(rulerStep(c.start, c.duration, c.width), c.step) << c.name;
        const std::vector<RulerTick_t> ticks = rulerTicks(c.start, c.duration, c.width);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.name;
        for (size_t k = 0; k < ticks.size(); k++) {
            EXPECT_EQ(ticks[k].time, c.ticks[k].time) << c.name << " tick " << k;
            EXPECT_EQ(ticks[k].x, c.ticks[k].x) << c.name << " tick " << k;
        }
    }
}

TEST(ChronoRuler, StepGrowsThroughOneTwoAndFiveAsTheWindowWidens) {
    struct Case_t {
        simulationTime_t duration;
        simulationTime_t step;
    };
    // From 0 on 1000 pixels. Whole units need 112 pixels between ticks; one decimal 136, two 148, three 160.
    const std::vector<Case_t> cases = {
        {999, 200},                           // labels in fs, no decimal: 111.9 fs per 112 pixels
        {10000, 2000},                        // 1.12 ps per 112 pixels
        {50000, 10000},                       // 5.6 ps: 10 ps
        {1000000, 200000},                    // ns: 0.2 ns needs a decimal, 136 ps per 136 pixels
        {1000000000000000, 200000000000000},  // 1 s
        {largest, 2000000000000000000},
    };
    for (const Case_t& c : cases) EXPECT_EQ(rulerStep(0, c.duration, 1000), c.step) << c.duration;
}

TEST(ChronoRuler, NoTicksWithoutWidth) {
    EXPECT_TRUE(rulerTicks(0, 1000, 0).empty());
    EXPECT_TRUE(rulerTicks(0, 1000, -5).empty());
}

TEST(ChronoRuler, TickLabelsAreExactInTheHumanUnitWithTrailingZerosDropped) {
    struct Case_t {
        simulationTime_t time, step;
        std::string label;
    };
    const std::vector<Case_t> cases = {
        {0, 20000, "0 fs"},
        {999, 1, "999 fs"},
        {20000, 20000, "20 ps"},
        {2000, 1, "2 ps"},
        {-250000, 50000, "-250 ps"},
        {1500000, 500000, "1.5 ns"},
        {1500000000, 500000000, "1.5 µs"},
        {1000000000000, 20000000, "1 ms"},
        {1000020000000, 20000000, "1.00002 ms"},
        {9223372036854775000, 5000, "9223.372036854775 s"},
        {smallest, 1, "-9223.372036854775808 s"},
    };
    for (const Case_t& c : cases) EXPECT_EQ(tickLabel(c.time, c.step), c.label) << c.time;
}

TEST(ChronoRuler, StripPlacesAtTheBottomOfTheWindow) {
    EXPECT_EQ(rulerTop(864), 808);
    EXPECT_EQ(rulerTop(300), 244);
    EXPECT_EQ(rightAlignedX(1344, 100), 1240);
}
