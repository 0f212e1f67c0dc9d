// The chronogram's overlap marks of trains of one interval, computed as the runs of pulses they form, against the
// walk one pulse at a time: a table of the meetings of two trains (touching ends, pulses skipped on either side,
// pulses as long as their interval, one-pulse trains, trains that wrap), a seeded sweep of random pairs of one
// interval and of two, and the marks of whole runs of packets that all overlap each other, all of them or only
// those a frame's window shows, one per pixel column.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dravik/chronogram.h"
#include "overlap_run.h"
#include "reference_drawing.h"

namespace {

// An event of `size` pulses of 100 fs, `beta` pulse durations apart, starting at `start`.
EventInfo_t packet(int32_t id, simulationTime_t start, int32_t beta, int32_t size) {
    return {id, EventKind_t::RECEPTION, start, start + packetDuration(100, beta, size), beta, size, 0};
}

std::vector<simulationTime_t> pulseByPulse(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp,
                                           bool firstOnly = false) {
    std::vector<simulationTime_t> marks;
    walkPulseTrainsPulseByPulse(e, p, tp, marks, firstOnly);
    return marks;
}

std::vector<simulationTime_t> walked(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp,
                                     bool firstOnly = false) {
    std::vector<simulationTime_t> marks;
    walkPulseTrains(e, p, tp, marks, firstOnly);
    return marks;
}

// The starts of e's pulses of a run.
std::vector<simulationTime_t> runStarts(const EventInfo_t& e, const PulseRun_t& run, simulationTime_t tp) {
    std::vector<simulationTime_t> starts;
    for (int64_t i = run.first; i < run.first + run.count; i++)
        starts.push_back(pulseStart(e.startDate, i, e.beta, tp));
    return starts;
}

std::string describe(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp) {
    return "e at " + std::to_string(e.startDate) + " beta " + std::to_string(e.beta) + " size " +
           std::to_string(e.size) + ", p at " + std::to_string(p.startDate) + " beta " + std::to_string(p.beta) +
           " size " + std::to_string(p.size) + ", pulses of " + std::to_string(tp) + " fs";
}

}  // namespace

// Pulses of 100 fs; beta 10 puts pulses 1000 fs apart unless the case says otherwise.
TEST(ChronoMarks, MeetingsOfTrainsOfOneIntervalFormOneRunOfPulsesOfE) {
    // Three pulses 1000 fs apart from 1500 fs before the largest time: the third one's start wraps.
    const auto nearTheEnd = [](int32_t id) {
        return EventInfo_t{id, EventKind_t::RECEPTION, INT64_MAX - 1500, INT64_MAX, 10, 3, 0};
    };
    struct Case_t {
        std::string name;
        EventInfo_t e, p;
        bool oneInterval;                     // whether the marks are a run of e's pulses
        PulseRun_t run;                       // that run
        std::vector<simulationTime_t> marks;  // fs
    };
    const std::vector<Case_t> cases = {
        {"the same start", packet(0, 0, 10, 3), packet(1, 0, 10, 5), true, {0, 3}, {0, 1000, 2000}},
        {"p's pulses end where e's start", packet(0, 100, 10, 3), packet(1, 0, 10, 3), true, {0, 3}, {100, 1100, 2100}},
        {"e's pulses end where p's start, p the shorter",
         packet(0, 0, 10, 3),
         packet(1, 100, 10, 2),
         true,
         {0, 2},
         {0, 1000}},
        // After e's first pulse both move on, and the offset of 101 fs stays: no pulse ever meets.
        {"one fs farther than touching", packet(0, 0, 10, 3), packet(1, 101, 10, 3), true, {0, 0}, {}},
        {"p's first two pulses passed", packet(0, 2000, 10, 3), packet(1, 0, 10, 5), true, {0, 3}, {2000, 3000, 4000}},
        {"p's first pulse passed, the next one touching",
         packet(0, 1100, 10, 3),
         packet(1, 0, 10, 3),
         true,
         {0, 2},
         {1100, 2100}},
        {"p's first pulse passed, the next one starting where e's ends",
         packet(0, 900, 10, 3),
         packet(1, 0, 10, 3),
         true,
         {0, 2},
         {900, 1900}},
        {"p's pulses passed until one starts 850 fs after e's",
         packet(0, 1150, 10, 3),
         packet(1, 0, 10, 3),
         true,
         {0, 0},
         {}},
        {"e's first two pulses passed", packet(0, 0, 10, 5), packet(1, 2050, 10, 2), true, {2, 2}, {2000, 3000}},
        {"e's first pulse passed, the next one touching",
         packet(0, 0, 10, 4),
         packet(1, 1100, 10, 5),
         true,
         {1, 3},
         {1000, 2000, 3000}},
        {"e's first pulse passed, the next one starting where p's ends",
         packet(0, 0, 10, 4),
         packet(1, 900, 10, 3),
         true,
         {1, 3},
         {1000, 2000, 3000}},
        {"p ends before e's first pulse is reached", packet(0, 5000, 10, 2), packet(1, 0, 10, 3), true, {0, 0}, {}},
        {"e ends before p's first pulse is reached", packet(0, 0, 10, 2), packet(1, 5000, 10, 3), true, {0, 0}, {}},
        // Pulses 100 fs apart, as long as their interval: each touches its neighbours.
        {"beta 1, e's pulses passed", packet(0, 0, 1, 5), packet(1, 250, 1, 4), true, {2, 3}, {200, 300, 400}},
        {"beta 1, p's pulses passed", packet(0, 250, 1, 3), packet(1, 0, 1, 6), true, {0, 3}, {250, 350, 450}},
        {"beta 1, the same start", packet(0, 0, 1, 4), packet(1, 0, 1, 4), true, {0, 4}, {0, 100, 200, 300}},
        // Pulses 200 fs apart: a pulse of e in p's gap always touches or overlaps one of p's.
        {"beta 2, e's pulse in p's gap", packet(0, 150, 2, 3), packet(1, 0, 2, 3), true, {0, 2}, {150, 350}},
        {"beta 2, touching both of p's pulses around it",
         packet(0, 100, 2, 3),
         packet(1, 0, 2, 3),
         true,
         {0, 3},
         {100, 300, 500}},
        {"one pulse each, overlapping", packet(0, 0, 10, 1), packet(1, 50, 10, 1), true, {0, 1}, {0}},
        {"one pulse of e on p's fourth", packet(0, 3000, 10, 1), packet(1, 0, 10, 4), true, {0, 1}, {3000}},
        {"e's fourth pulse on p's only one", packet(0, 0, 10, 4), packet(1, 3000, 10, 1), true, {3, 1}, {3000}},
        {"one pulse of e touching p's last", packet(0, 3100, 10, 1), packet(1, 0, 10, 4), true, {0, 1}, {3100}},
        {"no pulse in e", packet(0, 0, 10, 0), packet(1, 0, 10, 3), true, {0, 0}, {}},
        {"no pulse in p", packet(0, 0, 10, 3), packet(1, 0, 10, -2), true, {0, 0}, {}},
        // E's pulses at 0, 1000, 2000; p's at 150, 350, ..., 1950: two intervals.
        {"two intervals", packet(0, 0, 10, 3), packet(1, 150, 2, 10), false, {}, {1000, 2000}},
        {"beta 0: every pulse at the start", packet(0, 0, 0, 3), packet(1, 50, 0, 2), false, {}, {0, 0}},
        {"a backward train", packet(0, 5000, -10, 3), packet(1, 5000, -10, 3), false, {}, {5000, 4000, 3000}},
        // Starts that wrap past the largest time: walked pulse by pulse, as the rule reads.
        {"trains that wrap",
         nearTheEnd(0),
         nearTheEnd(1),
         false,
         {},
         {INT64_MAX - 1500, INT64_MAX - 500, INT64_MIN + 499}},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(pulseByPulse(c.e, c.p, 100), c.marks) << c.name;
        EXPECT_EQ(walked(c.e, c.p, 100), c.marks) << c.name;
        const std::vector<simulationTime_t> first(c.marks.begin(),
                                                  c.marks.begin() + std::min<size_t>(c.marks.size(), 1));
        EXPECT_EQ(walked(c.e, c.p, 100, true), first) << c.name;
        PulseRun_t run{-1, -1};
        ASSERT_EQ(markRunOfOneInterval(c.e, c.p, 100, run), c.oneInterval) << c.name;
        if (!c.oneInterval) {
            EXPECT_EQ(run.first, -1) << c.name;
            continue;
        }
        EXPECT_EQ(run.count, c.run.count) << c.name;
        if (c.run.count > 0) {
            EXPECT_EQ(run.first, c.run.first) << c.name;
        }
    }
}

// Random pairs of trains: a quarter of two intervals, the others of one, pulses as long as their interval or
// longer (beta 0, 1, 2) now and then, one-pulse and empty trains, partners a whole number of intervals and exactly
// one pulse duration away (touching ends), one fs nearer or farther, overlapping, or anywhere, and now and then a
// train near either end of the time range or going backwards. The walk and, for trains of one interval, the run
// of e's pulses give the marks of the walk one pulse at a time.
TEST(ChronoMarks, RandomPairsOfOneAndTwoIntervalsGiveTheMarksOfThePulseByPulseWalk) {
    std::mt19937_64 random(4242);
    size_t runs = 0, runsWithMarks = 0, longRuns = 0, twoIntervalsWithMarks = 0, wrapping = 0;
    for (int i = 0; i < 300000; i++) {
        const simulationTime_t tp = 1 + static_cast<simulationTime_t>(random() % 120);
        const auto beta = [&] { return static_cast<int32_t>(random() % 8 == 0 ? random() % 3 : 1 + random() % 25); };
        const auto size = [&] { return static_cast<int32_t>(random() % 5 == 0 ? 1 : random() % 70); };
        EventInfo_t e{0, EventKind_t::RECEPTION, static_cast<simulationTime_t>(random() % 20000), 0, beta(), size(), 0};
        EventInfo_t p{1, EventKind_t::RECEPTION, 0, 0, random() % 4 == 0 ? beta() : e.beta, size(), 0};
        const simulationTime_t whole = (static_cast<simulationTime_t>(random() % 9) - 4) * e.beta * tp;
        const simulationTime_t side = random() % 2 == 0 ? tp : -tp;
        switch (random() % 5) {
            case 0: p.startDate = static_cast<simulationTime_t>(random() % 20000); break;
            case 1: p.startDate = e.startDate + whole + side; break;
            case 2: p.startDate = e.startDate + whole + side + (random() % 2 == 0 ? 1 : -1); break;
            case 3:
                p.startDate = e.startDate + whole + static_cast<simulationTime_t>(random() % (2 * tp + 1)) - tp;
                break;
            default: p.startDate = e.startDate + whole; break;
        }
        if (random() % 40 == 0) {
            EventInfo_t& t = random() % 2 == 0 ? e : p;
            t.startDate = random() % 2 == 0 ? INT64_MAX - static_cast<simulationTime_t>(random() % 100000)
                                            : INT64_MIN + static_cast<simulationTime_t>(random() % 100000);
            wrapping++;
        }
        if (random() % 40 == 0) (random() % 2 == 0 ? e : p).beta *= -1;
        const std::vector<simulationTime_t> expected = pulseByPulse(e, p, tp);
        ASSERT_EQ(walked(e, p, tp), expected) << describe(e, p, tp);
        ASSERT_EQ(walked(e, p, tp, true), pulseByPulse(e, p, tp, true)) << describe(e, p, tp);
        PulseRun_t run;
        if (markRunOfOneInterval(e, p, tp, run)) {
            ASSERT_EQ(e.beta, p.beta) << describe(e, p, tp);
            ASSERT_EQ(runStarts(e, run, tp), expected) << describe(e, p, tp);
            runs++;
            runsWithMarks += run.count > 0;
            longRuns += run.count >= 10;
        } else {
            // Trains of one positive interval well inside the time range always form a run.
            ASSERT_FALSE(e.beta == p.beta && e.beta > 0 && std::abs(e.startDate) < (int64_t{1} << 40) &&
                         std::abs(p.startDate) < (int64_t{1} << 40))
                << describe(e, p, tp);
            twoIntervalsWithMarks += e.beta != p.beta && !expected.empty();
        }
    }
    // Enough of every kind to mean something.
    EXPECT_GT(runs, 150000u);
    EXPECT_GT(runsWithMarks, 60000u);
    EXPECT_GT(longRuns, 20000u);
    EXPECT_GT(twoIntervalsWithMarks, 10000u);
    EXPECT_GT(wrapping, 5000u);
}

namespace {

// The run of packets that all overlap, pulses of 100 fs, of one beta, or with every seventh packet given a
// slightly different beta (two intervals against the others); indexed.
struct MarkedRun_t {
    std::vector<EventInfo_t> events;
    EventIndex_t index;
};
MarkedRun_t overlapRun(size_t count, uint32_t seed, bool otherBetas) {
    MarkedRun_t run;
    run.events = overlappingPackets(count, seed, 100);
    for (size_t k = 0; otherBetas && k < run.events.size(); k += 7) {
        EventInfo_t& e = run.events[k];
        e.beta = overlapRunBeta - 3;
        e.endDate = e.startDate + packetDuration(100, e.beta, e.size);
    }
    buildEventIndex(run.events, run.index);
    return run;
}

// Every mark of e against the events that overlap it, walked one pulse at a time, increasing without repeats.
std::vector<simulationTime_t> allMarksPulseByPulse(const EventInfo_t& e, const std::vector<EventInfo_t>& events) {
    std::vector<simulationTime_t> marks;
    for (const EventInfo_t& p : events)
        if (p.eventId != e.eventId && eventsOverlap(e, p)) walkPulseTrainsPulseByPulse(e, p, 100, marks);
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

}  // namespace

namespace {

// Whether some multiple k x interval lies within tp of d, from the remainder of d in exact 128-bit arithmetic.
bool nearAMultipleExactly(int64_t d, int64_t interval, int64_t tp) {
    const __int128 r = (static_cast<__int128>(d) % interval + interval) % interval;
    return r <= tp || interval - r <= tp;
}

}  // namespace

// Offsets on both sides of the multiples of the interval, touching or one fs past it, both sides of 2^50 fs where
// the nearest multiple stops coming from the product, pulses as long as half the interval or more, and a seeded
// sweep of offsets of every magnitude: the answer of the exact remainder.
TEST(ChronoMarks, StartsOffsetNearAMultipleOfTheIntervalAreThoseWithinAPulseOfOne) {
    struct Case_t {
        int64_t d, interval, tp;
        bool near;
    };
    const int64_t big = int64_t{1} << 50, interval = 100000000;  // fs: beta 1000, pulses of 100 ps
    const int64_t bigMultiple = big / interval * interval;
    const Case_t cases[] = {
        {0, interval, 100000, true},
        {100000, interval, 100000, true},   // touching after
        {-100000, interval, 100000, true},  // touching before
        {100001, interval, 100000, false},  // one fs past
        {-100001, interval, 100000, false},
        {7 * interval + 100000, interval, 100000, true},
        {7 * interval - 100000, interval, 100000, true},
        {7 * interval + 100001, interval, 100000, false},
        {-7 * interval - 99999, interval, 100000, true},
        {-7 * interval + 100001, interval, 100000, false},
        {interval / 2, interval, 100000, false},                    // half way between two multiples
        {bigMultiple + 100000, interval, 100000, true},             // below 2^50
        {bigMultiple + interval + 100000, interval, 100000, true},  // above it
        {bigMultiple + interval + 100001, interval, 100000, false},
        {-bigMultiple - interval - 100000, interval, 100000, true},
        {-bigMultiple - interval - 100001, interval, 100000, false},
        {1000 * big + 5, 1000, 4, false},  // far above 2^50
        {1000 * big + 5, 1000, 5, true},
        {12345, 1, 0, true},    // every fs a multiple
        {123, 200, 100, true},  // pulses half the interval long: always
        {100, 200, 99, false},  // half way, pulses a fs shorter
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(offsetNearAMultiple(c.d, c.interval, 1.0 / static_cast<double>(c.interval), c.tp), c.near)
            << c.d << " against " << c.interval << " fs, pulses of " << c.tp << " fs";

    std::mt19937_64 random(9);
    for (int k = 0; k < 300000; k++) {
        const int64_t interval = 1 + static_cast<int64_t>(random() >> (4 + random() % 60));  // below 2^60
        const int64_t tp = static_cast<int64_t>(random() % static_cast<uint64_t>(interval));
        const int64_t magnitude = static_cast<int64_t>(random() >> (2 + random() % 62));  // below 2^62
        const int64_t d = random() % 2 ? magnitude : -magnitude;
        ASSERT_EQ(offsetNearAMultiple(d, interval, 1.0 / static_cast<double>(interval), tp),
                  nearAMultipleExactly(d, interval, tp))
            << d << " against " << interval << " fs, pulses of " << tp << " fs";
    }
}

// Every event of the run overlaps every other: its marks, found through the index with trains of one interval
// taken as runs of pulses, are the merged marks of the walk one pulse at a time against all the others.
TEST(ChronoMarks, OverlapMarksOfPacketsThatAllOverlapAreThoseOfThePulseByPulseWalk) {
    for (bool otherBetas : {false, true}) {
        const MarkedRun_t run = overlapRun(40, 3, otherBetas);
        OverlapScratch_t scratch;
        OverlapMarks_t marks;
        size_t withMarks = 0;
        for (const EventInfo_t& e : run.events) {
            findOverlapMarks(e, run.events, run.index, 100, MarkDetail_t::ALL, scratch, marks);
            const std::vector<simulationTime_t> expected = allMarksPulseByPulse(e, run.events);
            EXPECT_TRUE(marks.overlapsAnother) << e.eventId;
            EXPECT_EQ(marks.pulsesMeet, !expected.empty()) << e.eventId;
            ASSERT_EQ(marks.pulseCollisions, expected) << e.eventId << ", other betas " << otherBetas;
            withMarks += !expected.empty();
        }
        EXPECT_GT(withMarks, 25u) << "other betas " << otherBetas;
    }
}

namespace {

// The marks of each event of the run in frames of several windows and widths, against all its marks walked pulse
// by pulse: the test below, for one run.
void expectFrameMarksOfEachColumn(const MarkedRun_t& run) {
    simulationTime_t first = INT64_MAX, lastStart = INT64_MIN, last = INT64_MIN;
    for (const EventInfo_t& e : run.events) {
        first = std::min(first, e.startDate);
        lastStart = std::max(lastStart, e.startDate);
        last = std::max(last, e.endDate);
    }
    struct Window_t {
        simulationTime_t start, width;  // fs
    };
    const Window_t windows[] = {
        {lastStart, 1000},         {lastStart, 1000000},       {first, 10000000},
        {first + 12345, 33000000}, {first, last - first},      {0, 100 * last},
        {-last, 2 * last},         {INT64_MIN / 2, INT64_MAX}, {INT64_MIN + 1, INT64_MAX},
    };
    std::vector<std::vector<simulationTime_t>> all;
    for (const EventInfo_t& e : run.events) all.push_back(allMarksPulseByPulse(e, run.events));
    OverlapScratch_t scratch;
    OverlapMarks_t marks;
    size_t thinned = 0, clipped = 0;
    for (const Window_t& w : windows) {
        for (int32_t width : {1000, 777}) {
            const ChronoFrame_t frame = chronoFrame(w.start, w.width, width, 100, true);
            const MarkColumns_t columns{frame.viewStart, frame.zoom, frame.windowWidth};
            for (const EventInfo_t& e : run.events) {
                const std::vector<simulationTime_t>& every = all[static_cast<size_t>(e.eventId)];
                std::vector<simulationTime_t> expected;
                int64_t previous = -1;
                for (simulationTime_t t : every) {
                    const int64_t x = timeToX(t, frame.viewStart, frame.zoom);
                    if (x < 0 || x >= width || x == previous) continue;
                    expected.push_back(t);
                    previous = x;
                }
                findOverlapMarks(e, run.events, run.index, 100, MarkDetail_t::ALL, scratch, marks, &columns);
                ASSERT_EQ(marks.pulseCollisions, expected)
                    << "event " << e.eventId << ", window " << w.start << " + " << w.width << " fs on " << width;
                EXPECT_EQ(marks.pulsesMeet, !every.empty()) << e.eventId;
                OverlapMarks_t everyMark;
                everyMark.overlapsAnother = true;
                everyMark.pulseCollisions = every;
                EventDraw_t fromWindow, fromAll;
                computeEventDraw(e, 0, 0, frame, marks, fromWindow);
                computeEventDraw(e, 0, 0, frame, everyMark, fromAll);
                ASSERT_EQ(fromWindow.collisionXs, fromAll.collisionXs) << e.eventId;
                thinned += expected.size() < every.size() && !expected.empty();
                clipped += expected.empty() && !every.empty();
            }
        }
    }
    EXPECT_GT(thinned, 100u);  // several marks on one column
    EXPECT_GT(clipped, 40u);   // marks, none in the window
}

}  // namespace

// Frames from a window inside every packet to far wider than the run, of two widths, and windows so far left that
// the differences of the times leave the 64-bit range: the marks found for a frame are, of all the marks, those on
// the window's columns, the first of each column; they draw the same collision lines, and whether the pulses meet
// at all is told whatever the window shows.
TEST(ChronoMarks, OverlapMarksOfAFrameAreTheFirstMarkOfEachOfTheWindowsColumns) {
    for (bool otherBetas : {false, true}) expectFrameMarksOfEachColumn(overlapRun(40, 11, otherBetas));
}
