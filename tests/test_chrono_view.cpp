// The chronogram's arithmetic without a window: the visibility rule, overlaps and the pulse-train walk, the
// overlap marks found through the index against the plain scan of every event, time to pixel mapping and its
// bounds, zooming and scrolling, keys, shades and colours, labels, and the draw record of one event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "dravik/chronogram.h"
#include "reference_drawing.h"

namespace {

EventInfo_t event(int32_t id, simulationTime_t start, simulationTime_t end, int32_t beta, int32_t size,
                  std::string type = "r", int32_t transmitter = 0) {
    return {id, eventKindOfKey(type), start, end, beta, size, transmitter};
}

// An event of `size` pulses of 100 fs, `beta` pulse durations apart, starting at `start`.
EventInfo_t packet(int32_t id, simulationTime_t start, int32_t beta, int32_t size) {
    return event(id, start, start + packetDuration(100, beta, size), beta, size);
}

std::vector<simulationTime_t> walk(const EventInfo_t& e, const EventInfo_t& p) {
    std::vector<simulationTime_t> marks;
    walkPulseTrains(e, p, 100, marks);
    return marks;
}

// The marks of `e` as the plain algorithm finds them: every stored event compared in vector order, the pulse trains
// walked one pulse at a time.
OverlapMarks_t marksByScan(const EventInfo_t& e, const std::vector<EventInfo_t>& events) {
    OverlapMarks_t marks;
    for (const EventInfo_t& p : events) {
        if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
        marks.overlapsAnother = true;
        walkPulseTrainsPulseByPulse(e, p, 100, marks.pulseCollisions);
    }
    std::sort(marks.pulseCollisions.begin(), marks.pulseCollisions.end());
    marks.pulseCollisions.erase(std::unique(marks.pulseCollisions.begin(), marks.pulseCollisions.end()),
                                marks.pulseCollisions.end());
    return marks;
}

// A crowded constructed log: packets of several sizes and betas, many overlapping, some touching exactly,
// some without pulses (reversed dates), one very long.
std::vector<EventInfo_t> crowdedEvents() {
    std::mt19937_64 random(2024);
    std::vector<EventInfo_t> events;
    simulationTime_t time = 0;
    for (int32_t i = 0; i < 2500; i++) {
        const int32_t beta = 1 + static_cast<int32_t>(random() % 20);
        int32_t size = 1 + static_cast<int32_t>(random() % 12);
        if (i % 97 == 0) size = 0;
        if (i == 1234) size = 400;
        time += static_cast<simulationTime_t>(random() % 900);
        if (i % 13 == 1) time = events.back().endDate;  // starts where the previous event ends
        events.push_back(packet(i, time, beta, size));
    }
    return events;
}

}  // namespace

TEST(ChronoView, VisibilityRule) {
    struct Case_t {
        std::string name;
        simulationTime_t start, end;
        bool visible;
    };
    // Window [1000, 2000].
    const std::vector<Case_t> cases = {
        {"inside", 1200, 1800, true},
        {"covers the window", 500, 2500, true},
        {"starts inside", 1900, 2600, true},
        {"ends inside", 500, 1100, true},
        {"ends at the left edge", 500, 1000, true},
        {"starts at the right edge", 2000, 2100, true},
        {"left of the window", 500, 999, false},
        {"right of the window", 2001, 2100, false},
        {"no pulse, start inside", 1500, 900, true},
        {"no pulse, around the window", 2500, 500, false},
        {"the window exactly", 1000, 2000, true},
    };
    for (const Case_t& c : cases) EXPECT_EQ(isEventVisible(c.start, c.end, 1000, 2000), c.visible) << c.name;
}

TEST(ChronoView, VisibleEventsThroughTheIndexAreThoseOfThePlainRuleInVectorOrder) {
    const std::vector<EventInfo_t> events = crowdedEvents();
    EventIndex_t index;
    buildEventIndex(events, index);
    std::vector<uint32_t> visible;
    for (simulationTime_t start = -5000; start < events.back().endDate + 5000; start += 7919) {
        for (simulationTime_t width : {1, 500, 20000}) {
            findVisibleEvents(events, index, start, start + width, visible);
            std::vector<uint32_t> expected;
            for (uint32_t p = 0; p < events.size(); p++)
                if (isEventVisible(events[p].startDate, events[p].endDate, start, start + width)) expected.push_back(p);
            ASSERT_EQ(visible, expected) << start << " + " << width;
        }
    }
}

// The visible events are kept for the window they were found for: asked again for that window over the same
// events they come back as kept (a mark put in them stays); another window, or another event vector, finds them
// again.
TEST(ChronoView, VisibleEventsAreKeptForTheirWindowAndFoundAgainForAnother) {
    ChronoData_t data;
    data.vectEventInfo = crowdedEvents();
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    const auto plainRule = [](const std::vector<EventInfo_t>& events, simulationTime_t from, simulationTime_t to) {
        std::vector<uint32_t> expected;
        for (uint32_t p = 0; p < events.size(); p++)
            if (isEventVisible(events[p].startDate, events[p].endDate, from, to)) expected.push_back(p);
        return expected;
    };
    ChronoVisible_t visible;
    const ChronoFrame_t frame = chronoFrame(10000, 30000, 1000, 100, true);
    ASSERT_EQ(visibleEventsOf(visible, data, frame), plainRule(data.vectEventInfo, 10000, 40000));
    ASSERT_FALSE(visible.positions.empty());
    visible.positions.push_back(999999);  // the mark
    EXPECT_EQ(visibleEventsOf(visible, data, frame).back(), 999999u);

    const ChronoFrame_t later = chronoFrame(20000, 30000, 1000, 100, true);
    EXPECT_EQ(visibleEventsOf(visible, data, later), plainRule(data.vectEventInfo, 20000, 50000));
    ChronoData_t fewer = data;
    fewer.vectEventInfo.resize(data.vectEventInfo.size() / 2);
    buildEventIndex(fewer.vectEventInfo, fewer.eventIndex);
    EXPECT_EQ(visibleEventsOf(visible, fewer, later), plainRule(fewer.vectEventInfo, 20000, 50000));
}

TEST(ChronoView, OverlapIncludesTouchingEvents) {
    const EventInfo_t e = event(0, 1000, 2000, 1, 1);
    EXPECT_TRUE(eventsOverlap(e, event(1, 2000, 3000, 1, 1)));  // starts where e ends
    EXPECT_TRUE(eventsOverlap(e, event(1, 0, 1000, 1, 1)));     // ends where e starts
    EXPECT_TRUE(eventsOverlap(e, event(1, 1500, 1600, 1, 1)));
    EXPECT_FALSE(eventsOverlap(e, event(1, 2001, 3000, 1, 1)));
    EXPECT_FALSE(eventsOverlap(e, event(1, 0, 999, 1, 1)));
}

TEST(ChronoView, PulseTrainWalk) {
    struct Case_t {
        std::string name;
        EventInfo_t e, p;
        std::vector<simulationTime_t> marks;
    };
    const std::vector<Case_t> cases = {
        {"the same train", packet(0, 0, 10, 3), packet(1, 0, 10, 3), {0, 1000, 2000}},
        {"pulses that touch", packet(0, 0, 10, 1), packet(1, 100, 10, 1), {0}},
        {"pulses that touch the other way", packet(0, 100, 10, 1), packet(1, 0, 10, 1), {100}},
        {"one fs apart", packet(0, 0, 10, 1), packet(1, 101, 10, 1), {}},
        {"interleaved trains", packet(0, 0, 10, 3), packet(1, 500, 10, 3), {}},
        // E's pulses at 0, 1000, 2000; P's at 150, 350, ..., 1950: after E's first pulse both move on.
        {"faster train", packet(0, 0, 10, 3), packet(1, 150, 2, 10), {1000, 2000}},
        {"no pulse in e", packet(0, 0, 3, 0), packet(1, 0, 10, 3), {}},
        {"no pulse in p", packet(0, 0, 10, 3), packet(1, 0, 3, 0), {}},
        {"beta 0 puts every pulse at the start", packet(0, 0, 0, 3), packet(1, 50, 10, 1), {0}},
    };
    for (const Case_t& c : cases) EXPECT_EQ(walk(c.e, c.p), c.marks) << c.name;
    std::vector<simulationTime_t> first;
    walkPulseTrains(packet(0, 0, 10, 3), packet(1, 0, 10, 3), 100, first, true);
    EXPECT_EQ(first, (std::vector<simulationTime_t>{0}));
}

// Random pairs of trains, short and long, slow and fast, touching and one fs apart, and some near the ends of
// the time range (where no run is passed at once): the same marks as the walk one pulse at a time.
TEST(ChronoView, PulseTrainWalkPassingRunsGivesTheMarksOfThePulseByPulseWalk) {
    std::mt19937_64 random(99);
    size_t withMarks = 0;
    for (int i = 0; i < 200000; i++) {
        const simulationTime_t tp = 1 + static_cast<simulationTime_t>(random() % 120);
        const auto train = [&](int32_t id) {
            EventInfo_t t{id,
                          EventKind_t::RECEPTION,
                          static_cast<simulationTime_t>(random() % 20000),
                          0,
                          static_cast<int32_t>(random() % 25),
                          static_cast<int32_t>(random() % 70),
                          0};
            if (random() % 50 == 0) t.startDate = INT64_MAX - static_cast<simulationTime_t>(random() % 100000);
            if (random() % 50 == 0) t.beta = -t.beta;
            t.endDate = t.startDate + 1;
            return t;
        };
        const EventInfo_t e = train(0), p = train(1);
        for (bool firstOnly : {false, true}) {
            std::vector<simulationTime_t> got, expected;
            walkPulseTrains(e, p, tp, got, firstOnly);
            walkPulseTrainsPulseByPulse(e, p, tp, expected, firstOnly);
            ASSERT_EQ(got, expected) << "e at " << e.startDate << " beta " << e.beta << " size " << e.size << ", p at "
                                     << p.startDate << " beta " << p.beta << " size " << p.size << ", pulses of " << tp
                                     << " fs, first only " << firstOnly;
            withMarks += !got.empty();
        }
    }
    EXPECT_GT(withMarks, 20000u);  // the pairs meet often enough to test the marks, not only their absence
}

// Trains of one beta, the common case: every offset from far before to far after, the ends touching, pulses
// as long as their interval or longer, trains of one pulse, and starts far below 0.
TEST(ChronoView, FirstMeetingOfTrainsOfOneBetaIsThatOfThePulseByPulseWalk) {
    std::mt19937_64 random(123);
    size_t withMarks = 0;
    for (int i = 0; i < 200000; i++) {
        const simulationTime_t tp = 1 + static_cast<simulationTime_t>(random() % 60);
        const int32_t beta = static_cast<int32_t>(1 + random() % 12);
        const simulationTime_t base = random() % 8 == 0 ? -(simulationTime_t{1} << 40) : 0;
        const auto train = [&](int32_t id, simulationTime_t start) {
            return EventInfo_t{
                id, EventKind_t::RECEPTION, base + start, base + start + 1, beta, static_cast<int32_t>(random() % 40),
                0};
        };
        const EventInfo_t e = train(0, static_cast<simulationTime_t>(random() % 5000));
        // Half the partners start one whole number of intervals and a pulse away, where ends touch.
        const simulationTime_t touching =
            e.startDate - base + (static_cast<simulationTime_t>(random() % 7) - 3) * beta * tp + tp;
        const EventInfo_t p = train(1, random() % 2 == 0 ? touching : static_cast<simulationTime_t>(random() % 5000));
        std::vector<simulationTime_t> got, expected;
        walkPulseTrains(e, p, tp, got, true);
        walkPulseTrainsPulseByPulse(e, p, tp, expected, true);
        ASSERT_EQ(got, expected) << "e at " << e.startDate << " size " << e.size << ", p at " << p.startDate << " size "
                                 << p.size << ", beta " << beta << ", pulses of " << tp << " fs";
        withMarks += !got.empty();
    }
    EXPECT_GT(withMarks, 20000u);
}

namespace {

// A small run where many packets overlap, pulses of 100 fs: trains of one pulse and of several, intervals of 1,
// 2, 3 and 7 pulse durations, packets starting where the one before ends (touching ends), starting one pulse
// after the one before (first pulses touching) or at the same time, and a few of the time in between.
std::vector<EventInfo_t> smallCrowdedRun() {
    const int32_t betas[] = {1, 2, 3, 7};
    const int32_t sizes[] = {1, 1, 2, 3, 4, 6};
    std::mt19937 random(7);
    std::vector<EventInfo_t> events;
    simulationTime_t start = 0;  // fs
    for (int32_t i = 0; i < 48; i++) {
        const int32_t beta = betas[random() % 4], size = sizes[random() % 6];
        if (i > 0) {
            const EventInfo_t& previous = events.back();
            switch (i % 4) {
                case 0: start = previous.endDate; break;
                case 1: start = previous.startDate + 100; break;
                case 2: start = previous.startDate; break;
                default: start = previous.startDate + static_cast<simulationTime_t>(random() % 400); break;
            }
        }
        events.push_back(packet(i, start, beta, size));
    }
    return events;
}

// Whether pulse i of e and pulse j of p meet, touching ends included (pulses of 100 fs).
bool pulsesMeet(const EventInfo_t& e, int64_t i, const EventInfo_t& p, int64_t j) {
    const simulationTime_t s1 = e.startDate + i * e.beta * 100, s2 = p.startDate + j * p.beta * 100;
    return s1 <= s2 + 100 && s2 <= s1 + 100;
}

}  // namespace

// Every ordered pair of a small crowded run: the walk marks what the walk one pulse at a time marks, all marks
// or the first only. The run holds pairs where a pulse of e meets a pulse of p but is not marked, because
// after a meeting both trains move on.
TEST(ChronoView, PulseTrainWalkOverEveryPairOfACrowdedRunGivesTheMarksOfThePulseByPulseWalk) {
    const std::vector<EventInfo_t> events = smallCrowdedRun();
    size_t overlapping = 0, marked = 0, meetingNotMarked = 0;
    for (const EventInfo_t& e : events) {
        for (const EventInfo_t& p : events) {
            if (p.eventId == e.eventId) continue;
            for (bool firstOnly : {false, true}) {
                std::vector<simulationTime_t> got, expected;
                walkPulseTrains(e, p, 100, got, firstOnly);
                walkPulseTrainsPulseByPulse(e, p, 100, expected, firstOnly);
                ASSERT_EQ(got, expected) << "e " << e.eventId << ", p " << p.eventId << ", first only " << firstOnly;
            }
            std::vector<simulationTime_t> marks;
            walkPulseTrainsPulseByPulse(e, p, 100, marks, false);
            overlapping += eventsOverlap(e, p);
            marked += !marks.empty();
            for (int64_t i = 0; i < e.size; i++) {
                const simulationTime_t start = e.startDate + i * e.beta * 100;
                bool meets = false;
                for (int64_t j = 0; j < p.size; j++) meets = meets || pulsesMeet(e, i, p, j);
                const bool isMarked = std::find(marks.begin(), marks.end(), start) != marks.end();
                ASSERT_TRUE(meets || !isMarked) << "e " << e.eventId << ", p " << p.eventId << ", pulse " << i;
                meetingNotMarked += meets && !isMarked;
            }
        }
    }
    // Crowded: each event overlaps about five others (232 of the 48 x 47 ordered pairs), most of those pairs have
    // marks (198), and 29 pulses meet a pulse of the other event without a mark.
    EXPECT_GT(overlapping, 200u);
    EXPECT_GT(marked, 150u);
    EXPECT_GT(meetingNotMarked, 20u);
}

// The overlap marks of every event of the run, found through the index, are the marks of the walk one pulse at
// a time against every event that overlaps it, merged.
TEST(ChronoView, OverlapMarksOfACrowdedRunAreThoseOfThePulseByPulseWalk) {
    const std::vector<EventInfo_t> events = smallCrowdedRun();
    EventIndex_t index;
    buildEventIndex(events, index);
    OverlapScratch_t scratch;
    OverlapMarks_t marks;
    for (const EventInfo_t& e : events) {
        findOverlapMarks(e, events, index, 100, MarkDetail_t::ALL, scratch, marks);
        bool overlaps = false;
        std::vector<simulationTime_t> expected;
        for (const EventInfo_t& p : events) {
            if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
            overlaps = true;
            walkPulseTrainsPulseByPulse(e, p, 100, expected, false);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(marks.overlapsAnother, overlaps) << e.eventId;
        EXPECT_EQ(marks.pulseCollisions, expected) << e.eventId;
    }
}

TEST(ChronoView, OverlapMarksThroughTheIndexEqualThoseOfThePlainScan) {
    const std::vector<EventInfo_t> events = crowdedEvents();
    EventIndex_t index;
    buildEventIndex(events, index);
    OverlapScratch_t scratch;
    OverlapMarks_t marks;
    int withTicks = 0, withCollisions = 0;
    for (const EventInfo_t& e : events) {
        findOverlapMarks(e, events, index, 100, MarkDetail_t::ALL, scratch, marks);
        const OverlapMarks_t expected = marksByScan(e, events);
        ASSERT_EQ(marks.overlapsAnother, expected.overlapsAnother) << e.eventId;
        ASSERT_EQ(marks.pulseCollisions, expected.pulseCollisions) << e.eventId;
        withTicks += marks.overlapsAnother;
        withCollisions += !marks.pulseCollisions.empty();
    }
    // The constructed case exercises both kinds of marks.
    EXPECT_GT(withTicks, 1000);
    EXPECT_GT(withCollisions, 100);
}

TEST(ChronoView, MarksInLessDetailDrawTheSameAsAllMarks) {
    const std::vector<EventInfo_t> events = crowdedEvents();
    EventIndex_t index;
    buildEventIndex(events, index);
    const simulationTime_t last = events.back().endDate;
    OverlapScratch_t scratch;
    std::vector<uint32_t> visible;
    OverlapMarks_t marks;
    std::map<MarkDetail_t, int> seen;
    // The whole run on 1000 pixels (every event on a few columns), then closer views.
    for (const ChronoView_t& view :
         std::vector<ChronoView_t>{{0, last}, {last / 3, 200000}, {last / 2, 9000}, {last / 2 + 123, 700}}) {
        const ChronoFrame_t frame = chronoFrame(view.currentTime, view.stepDuration, 1000, 100, true);
        findVisibleEvents(events, index, frame.viewStart, frame.viewEnd, visible);
        for (uint32_t position : visible) {
            const EventInfo_t& e = events[position];
            const MarkDetail_t detail = markDetail(e, frame);
            seen[detail]++;
            EventDraw_t full;
            computeEventDraw(e, 0, 0, frame, marksByScan(e, events), full);
            // The marks in this detail, all of them or only those of the window's columns, as a frame finds them.
            const MarkColumns_t columns{frame.viewStart, frame.zoom, frame.windowWidth};
            for (const MarkColumns_t* window : {static_cast<const MarkColumns_t*>(nullptr), &columns}) {
                findOverlapMarks(e, events, index, 100, detail, scratch, marks, window);
                EventDraw_t reduced;
                computeEventDraw(e, 0, 0, frame, marks, reduced);
                const auto tickShows = [](const EventDraw_t& d) { return d.tick && d.tickX >= 0 && d.tickX < 1000; };
                ASSERT_EQ(tickShows(reduced), tickShows(full)) << e.eventId;
                if (tickShows(full)) {
                    ASSERT_EQ(reduced.tickX, full.tickX);
                }
                ASSERT_EQ(reduced.collisionXs, full.collisionXs)
                    << e.eventId << ", of the window " << (window != nullptr);
            }
        }
    }
    EXPECT_GT(seen[MarkDetail_t::NONE], 0);
    EXPECT_GT(seen[MarkDetail_t::ANY], 100);
    EXPECT_GT(seen[MarkDetail_t::ALL], 10);
}

TEST(ChronoView, MarkDetailOfAFrame) {
    // 0.1 pixel per fs on 1000 pixels from 0 fs.
    const ChronoFrame_t frame = chronoFrame(0, 10000, 1000, 100, true);
    EXPECT_EQ(markDetail(packet(0, 2000, 10, 4), frame), MarkDetail_t::ALL);  // pulse starts at x 200 to 500
    EXPECT_EQ(markDetail(packet(0, 2000, 0, 4), frame), MarkDetail_t::ANY);   // all pulses at x 200
    EXPECT_EQ(markDetail(packet(0, 2000, 1, 1), frame), MarkDetail_t::ANY);
    EXPECT_EQ(markDetail(packet(0, -9000, 10, 4), frame), MarkDetail_t::NONE);  // last pulse start at x -600
    EXPECT_EQ(markDetail(packet(0, -2500, 10, 4), frame), MarkDetail_t::ALL);   // from x -250 to 50
    EXPECT_EQ(markDetail(packet(0, 10000, 10, 4), frame), MarkDetail_t::NONE);  // first at x 1000
    EXPECT_EQ(markDetail(packet(0, 5000, 3, 0), frame), MarkDetail_t::ANY);     // no pulse: only the tick
    EXPECT_EQ(markDetail(packet(0, -5000, 3, 0), frame), MarkDetail_t::NONE);
    EXPECT_EQ(markDetail(packet(0, 2000, -10, 4), frame), MarkDetail_t::ALL);  // pulses going back in time
}

TEST(ChronoView, TimeToPixelMapping) {
    struct Case_t {
        simulationTime_t t, viewStart;
        double zoom;
        int64_t x;
    };
    const std::vector<Case_t> cases = {
        {1500, 1000, 0.1, 50},
        {1009, 1000, 0.1, 0},  // truncated
        {991, 1000, 0.1, 0},   // toward zero
        {989, 1000, 0.1, -1},
        {INT64_MAX, INT64_MIN, 1.0, INT64_MAX},  // the difference leaves the 64-bit range
        {1000000000000000000LL, 0, 1000.0, INT64_MAX},
        {-1000000000000000000LL, 0, 1000.0, INT64_MIN},
    };
    for (const Case_t& c : cases) EXPECT_EQ(timeToX(c.t, c.viewStart, c.zoom), c.x) << c.t;
    EXPECT_EQ(spanWidth(1000, 1009, 1.0), 9);
    EXPECT_EQ(spanWidth(1009, 1000, 1.0), -9);
    EXPECT_EQ(saturatingTrunc(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingTrunc(std::numeric_limits<double>::infinity()), INT64_MAX);
    EXPECT_EQ(saturatingTrunc(-std::numeric_limits<double>::infinity()), INT64_MIN);
    EXPECT_EQ(saturatingTrunc(-2.9), -2);
}

TEST(ChronoView, CoordinatesFarOutsideAreClampedToTheIntRange) {
    EXPECT_EQ(clampToInt(INT64_MAX), INT32_MAX);
    EXPECT_EQ(clampToInt(INT64_MIN), INT32_MIN);
    EXPECT_EQ(clampToInt(5000000000LL), INT32_MAX);
    EXPECT_EQ(clampToInt(-12), -12);
    struct Case_t {
        int64_t x, width;
        int32_t clippedX, clippedWidth;
    };
    // Window of 1000 pixels, cut 2 pixels beyond each side.
    const std::vector<Case_t> cases = {
        {10, 20, 10, 20},
        {-5000000000000LL, 5000000000300LL, -2, 302},  // starts far left, ends inside
        {500, INT64_MAX, 500, 502},                    // ends far right
        {INT64_MIN, INT64_MAX, -2, 1},                 // ends at -1: nothing inside
        {2000, 10, 1002, 0},
        {40, 0, 40, 0},    // no width
        {40, -3, 40, -3},  // reversed
    };
    for (const Case_t& c : cases) {
        int32_t x = 0, width = 0;
        clipSpan(c.x, c.width, 1000, 2, x, width);
        EXPECT_EQ(x, c.clippedX) << c.x << " " << c.width;
        EXPECT_EQ(width, c.clippedWidth) << c.x << " " << c.width;
    }
}

TEST(ChronoView, FrameScaleIsWindowWidthOverStepDuration) {
    const ChronoFrame_t f = chronoFrame(3000, 20000, 1344, 100, true);
    EXPECT_EQ(f.viewStart, 3000);
    EXPECT_EQ(f.viewEnd, 23000);
    EXPECT_DOUBLE_EQ(f.zoom, 1344.0 / 20000.0);
    EXPECT_EQ(f.pulseDuration, 100);
    EXPECT_EQ(f.windowWidth, 1344);
    EXPECT_TRUE(f.showCollisions);
    EXPECT_EQ(chronoFrame(INT64_MAX - 5, 100, 1000, 100, false).viewEnd, INT64_MAX);
}

TEST(ChronoView, ZoomInNeverNarrowerThanOneFemtosecond) {
    // 4 -> 3 -> 2 -> 1 -> 1: the scale stays finite.
    ChronoView_t view = {1000, 4};
    const std::vector<simulationTime_t> widths = {3, 2, 1, 1, 1};
    for (simulationTime_t w : widths) {
        view = zoomedIn(view);
        EXPECT_EQ(view.stepDuration, w);
        EXPECT_EQ(view.currentTime, 1000);  // 0.1 x width truncates away
    }
    EXPECT_TRUE(std::isfinite(chronoFrame(view.currentTime, view.stepDuration, 1344, 100, true).zoom));
}

TEST(ChronoView, ZoomAboutTheCentreAndScrollByAQuarter) {
    struct Case_t {
        std::string name;
        ChronoView_t before, after;
        ChronoView_t (*change)(const ChronoView_t&);
    };
    const std::vector<Case_t> cases = {
        {"zoom in", {0, 1000000}, {100000, 800000}, zoomedIn},
        {"zoom out", {100000, 800000}, {0, 1000000}, zoomedOut},
        {"zoom in before time 0 truncates toward zero", {-5, 1}, {-4, 1}, zoomedIn},
        {"zoom out of 3 fs keeps 3 fs", {50, 3}, {49, 3}, zoomedOut},
        {"zoom out of 2 fs keeps 2 fs", {50, 2}, {49, 2}, zoomedOut},
        {"zoom out of 1 fs keeps 1 fs", {50, 1}, {49, 1}, zoomedOut},
        {"zoom out of 4 fs", {50, 4}, {49, 5}, zoomedOut},
        {"zoom out saturates", {0, INT64_MAX / 10 * 9}, {-922337203685477632LL, INT64_MAX}, zoomedOut},
        {"scroll right", {1000, 4003}, {2000, 4003}, scrolledRight},
        {"scroll left", {1000, 4003}, {0, 4003}, scrolledLeft},
        {"scroll before time 0", {0, 4000}, {-1000, 4000}, scrolledLeft},
        {"scroll of a 3 fs window does not move", {7, 3}, {7, 3}, scrolledRight},
        {"scroll saturates", {INT64_MAX - 10, 4000}, {INT64_MAX, 4000}, scrolledRight},
    };
    for (const Case_t& c : cases) {
        const ChronoView_t v = c.change(c.before);
        EXPECT_EQ(v.currentTime, c.after.currentTime) << c.name;
        EXPECT_EQ(v.stepDuration, c.after.stepDuration) << c.name;
    }
}

TEST(ChronoView, KeysAndModifiers) {
    struct Case_t {
        SDL_Keycode key;
        uint16_t modifiers;
        Command_t action;
    };
    const std::vector<Case_t> cases = {
        {SDLK_SPACE, 0, Command_t::SCROLL_RIGHT},
        {SDLK_RIGHT, 0, Command_t::SCROLL_RIGHT},
        {SDLK_LEFT, 0, Command_t::SCROLL_LEFT},
        {SDLK_z, 0, Command_t::ZOOM_IN},
        {SDLK_a, KMOD_LSHIFT, Command_t::ZOOM_OUT},
        {SDLK_c, 0, Command_t::TOGGLE_COLLISIONS},
        {SDLK_q, 0, Command_t::NONE},
        {SDLK_q, KMOD_LCTRL, Command_t::QUIT},
        {SDLK_q, KMOD_RSHIFT, Command_t::QUIT},
        {SDLK_q, KMOD_LALT, Command_t::QUIT},
        {SDLK_q, KMOD_CAPS, Command_t::QUIT},
        {SDLK_q, KMOD_NUM, Command_t::QUIT},
        {SDLK_UP, 0, Command_t::ROW_UP},
        {SDLK_DOWN, 0, Command_t::ROW_DOWN},
        {SDLK_PAGEUP, 0, Command_t::PAGE_UP},
        {SDLK_PAGEDOWN, 0, Command_t::PAGE_DOWN},
        {SDLK_f, 0, Command_t::FIT_ACTIVITY},
        {SDLK_HOME, 0, Command_t::CENTRE_FIRST_EVENT},
        {SDLK_END, 0, Command_t::CENTRE_LAST_EVENT},
        {SDLK_g, 0, Command_t::GO_TO_TIME},
        {SDLK_n, 0, Command_t::NONE},
    };
    for (const Case_t& c : cases) EXPECT_EQ(keyCommand(CHRONOGRAM, c.key, c.modifiers), c.action) << c.key;
}

TEST(ChronoView, KeysThatMoveTheTimeWindowPrintTheFrameLineAndTheOthersNothing) {
    struct Case_t {
        Command_t action;
        bool printsLine;
    };
    const std::vector<Case_t> cases = {
        {Command_t::SCROLL_RIGHT, true},      {Command_t::SCROLL_LEFT, true},
        {Command_t::ZOOM_IN, true},           {Command_t::ZOOM_OUT, true},
        {Command_t::TOGGLE_COLLISIONS, true},  // as before the new keys
        {Command_t::FIT_ACTIVITY, true},      {Command_t::CENTRE_FIRST_EVENT, true},
        {Command_t::CENTRE_LAST_EVENT, true}, {Command_t::ROW_UP, false},
        {Command_t::ROW_DOWN, false},         {Command_t::PAGE_UP, false},
        {Command_t::PAGE_DOWN, false},        {Command_t::GO_TO_TIME, false},
    };
    for (const Case_t& c : cases) EXPECT_EQ(printsFrameLine(c.action), c.printsLine) << static_cast<int>(c.action);
}

TEST(ChronoView, GoToTimeOpensThePromptAndATakenTimeIsCentredWhileARefusedOneChangesNothing) {
    ChronogramView_t view;
    view.view = {1000, 20000};
    applyChronoAction(view, ChronoData_t(), Command_t::GO_TO_TIME);
    EXPECT_TRUE(view.prompt.open);
    EXPECT_EQ(view.prompt.label, "go to time:");
    struct Case_t {
        std::string text;
        ChronoRedraw_t redraw;
        std::string message;
    };
    const std::vector<Case_t> refused = {
        {"5 parsecs", ChronoRedraw_t::FRAME, "unknown unit: use fs, ps, ns, us, ms or s"},
        {"-3 ns", ChronoRedraw_t::FRAME, "a time cannot be negative"},
        {"", ChronoRedraw_t::FRAME, "not a time: type a number and a unit (fs, ps, ns, us, ms, s)"},
    };
    for (const Case_t& c : refused) {
        view.prompt.text = c.text;
        EXPECT_EQ(enterPromptTime(view), c.redraw) << c.text;
        EXPECT_TRUE(view.prompt.open) << c.text;
        EXPECT_EQ(view.prompt.text, c.text);
        EXPECT_EQ(view.prompt.message, c.message) << c.text;
        EXPECT_EQ(view.view.currentTime, 1000) << c.text;
        EXPECT_EQ(view.view.stepDuration, 20000) << c.text;
    }
    view.prompt.text = "13.45 ps";
    EXPECT_EQ(enterPromptTime(view), ChronoRedraw_t::FRAME_AND_LINE);
    EXPECT_FALSE(view.prompt.open);
    EXPECT_EQ(view.view.currentTime, 3450);  // 13450 fs in the middle of 20000 fs
    EXPECT_EQ(view.view.stepDuration, 20000);
}

TEST(ChronoView, PromptBandLiesJustAboveTheRuler) {
    const SDL_Rect band = chronoPromptBand(1344, 864);
    EXPECT_EQ(std::vector<int>({band.x, band.y, band.w, band.h}), std::vector<int>({0, 776, 1344, 32}));
}

TEST(ChronoView, BoundedShadeCounterGivesTheShadesOfTheGrowingCounter) {
    int64_t growing = 100;  // the counter as it would grow without bound
    int32_t bounded = 100;
    for (int draw = 0; draw < 2000000; draw++) {
        ASSERT_EQ(bounded % 155, growing % 155) << draw;
        ASSERT_GE(bounded, 0);
        ASSERT_LT(bounded, 155);
        growing += 100;
        bounded = nextShade(bounded);
    }
    EXPECT_EQ(nextShade(100), 45);
    EXPECT_EQ(nextShade(45), 145);
    EXPECT_EQ(nextShade(145), 90);
}

TEST(ChronoView, ColoursPerType) {
    struct Case_t {
        std::string type;
        SDL_Color colour;
    };
    const std::vector<Case_t> cases = {
        {"c", {255, 45, 45, 255}}, {"r", {45, 255, 45, 255}}, {"i", {255, 255, 45, 255}},
        {"s", {45, 45, 255, 255}}, {"x", {0, 255, 0, 255}},
    };
    for (const Case_t& c : cases) {
        const SDL_Color got = eventColour(eventKindOfKey(c.type), 45);
        EXPECT_EQ(std::vector<int>({got.r, got.g, got.b, got.a}),
                  std::vector<int>({c.colour.r, c.colour.g, c.colour.b, c.colour.a}))
            << c.type;
    }
}

TEST(ChronoView, TransmitterWithoutRowIsOnRowZero) {
    const std::map<int32_t, int32_t> rows = {{2, 0}, {0, 1}, {1, 2}};
    EXPECT_EQ(rowOfTransmitter(rows, 1), 2);
    EXPECT_EQ(rowOfTransmitter(rows, 2), 0);
    EXPECT_EQ(rowOfTransmitter(rows, 3), 0);
}

TEST(ChronoView, LabelsOnePerRowWithRepeats) {
    const std::vector<ChronoLabel_t> labels = chronoLabels(2, {4, 2, 4});
    ASSERT_EQ(labels.size(), 4u);
    const std::vector<std::string> texts = {"Node 2", "Node 4", "Node 2", "Node 4"};
    for (size_t k = 0; k < labels.size(); k++) {
        EXPECT_EQ(labels[k].text, texts[k]);
        EXPECT_EQ(labels[k].x, 20);
        EXPECT_EQ(labels[k].y, static_cast<int32_t>(25 * k));
    }
    EXPECT_EQ(chronoLabels(-7, {}).front().text, "Node -7");
}

// Labels 18 to 60 pixels high over 10 rows of 25 pixels, scrolled or not, in outputs of 0 to 101 pixel rows: the
// rows whose label meets the output, each label as chronoLabels places and names it.
TEST(ChronoView, LabelsShownAreThoseOfTheRowsWhoseTextMeetsTheOutput) {
    const std::vector<int32_t> others = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    const std::vector<ChronoLabel_t> all = chronoLabels(10, others, 0);
    struct Case_t {
        int32_t firstRow, labelHeight, outputHeight;
        std::vector<size_t> rows;
    };
    const Case_t cases[] = {
        {0, 18, 100, {0, 1, 2, 3}},        // row 4 starts on the output's end
        {0, 18, 101, {0, 1, 2, 3, 4}},     // and one pixel before it
        {2, 18, 100, {2, 3, 4, 5}},        // row 1's label ends 7 pixels above the output
        {2, 25, 100, {2, 3, 4, 5}},        // row 1's label ends on the output's top
        {2, 26, 100, {1, 2, 3, 4, 5}},     // row 1's last pixel row shows
        {3, 60, 100, {1, 2, 3, 4, 5, 6}},  // two rows above the output, row 1's last 10 pixel rows show
        {8, 18, 100, {8, 9}},              // the last rows
        {9, 80, 300, {6, 7, 8, 9}},        // labels taller than three rows
        {0, 18, 0, {}},                    // no output
        {12, 18, 100, {}},                 // every row above the output
        {INT32_MAX, 18, 100, {}},          // scrolled as far as it goes
    };
    for (const Case_t& c : cases) {
        const std::vector<ChronoLabel_t> shown =
            chronoLabelsShown(10, others, c.firstRow, c.labelHeight, c.outputHeight);
        ASSERT_EQ(shown.size(), c.rows.size()) << "first row " << c.firstRow << ", label height " << c.labelHeight;
        for (size_t k = 0; k < shown.size(); k++) {
            EXPECT_EQ(shown[k].text, all[c.rows[k]].text) << k;
            EXPECT_EQ(shown[k].x, 20) << k;
            EXPECT_EQ(shown[k].y, 25 * (static_cast<int32_t>(c.rows[k]) - c.firstRow)) << k;
        }
    }
}

// In a window of 100 x 50 pixels: calls inside it, cut by its edges, and wholly outside it on each side, alone and
// beside a box inside it, which calls wholly outside leave as it is. The extent bounds the corners of each call,
// which for a box or an outline lie one pixel past its last column and row.
TEST(ChronoView, ExtentOfCallsHoldsThePixelsOfThoseThatMeetTheWindow) {
    const auto call = [](ChronoCall_t::Kind_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
        return ChronoCall_t{kind, SDL_Rect{x, y, w, h}, SDL_Color{}};
    };
    const ChronoCall_t inside = call(ChronoCall_t::BOX, 10, 10, 5, 5);
    struct Case_t {
        const char* name;
        std::vector<ChronoCall_t> calls;
        SDL_Rect extent;
    };
    const Case_t cases[] = {
        {"box inside", {inside}, {10, 10, 6, 6}},
        {"box cut by the left edge", {call(ChronoCall_t::BOX, -3, 10, 5, 5)}, {0, 10, 3, 6}},
        {"line from above the window", {call(ChronoCall_t::LINE, 50, -10, 50, 20)}, {50, 0, 1, 21}},
        {"outline 0 wide on the first column", {call(ChronoCall_t::OUTLINE, 0, 10, 0, 16)}, {0, 10, 1, 17}},
        {"outline 0 wide right of the last column", {call(ChronoCall_t::OUTLINE, 100, 10, 0, 16)}, {99, 10, 1, 17}},
        {"box below, alone", {call(ChronoCall_t::BOX, 10, 60, 5, 5)}, {0, 0, 0, 0}},
        {"box below", {inside, call(ChronoCall_t::BOX, 10, 60, 5, 5)}, {10, 10, 6, 6}},
        {"outline above", {inside, call(ChronoCall_t::OUTLINE, 10, -30, 5, 16)}, {10, 10, 6, 6}},
        {"line right", {inside, call(ChronoCall_t::LINE, 200, 5, 200, 40)}, {10, 10, 6, 6}},
        {"box left", {inside, call(ChronoCall_t::BOX, -21, 5, 20, 40)}, {10, 10, 6, 6}},
        {"line on the row below the last", {inside, call(ChronoCall_t::LINE, 5, 50, 90, 50)}, {10, 10, 6, 6}},
    };
    for (const Case_t& c : cases) {
        const SDL_Rect got = chronoCallsExtent(c.calls, 100, 50);
        EXPECT_TRUE(got.x == c.extent.x && got.y == c.extent.y && got.w == c.extent.w && got.h == c.extent.h)
            << c.name << ": " << got.x << ", " << got.y << ", " << got.w << " x " << got.h;
    }
}

TEST(ChronoView, LabelsScrollWithTheirRows) {
    // Two rows scrolled off the top: rows 0 and 1 above the window, row 2 at its top.
    const std::vector<ChronoLabel_t> labels = chronoLabels(2, {4, 2, 4}, 2);
    ASSERT_EQ(labels.size(), 4u);
    const std::vector<int32_t> ys = {-50, -25, 0, 25};
    for (size_t k = 0; k < labels.size(); k++) {
        EXPECT_EQ(labels[k].y, ys[k]) << k;
        EXPECT_EQ(labels[k].x, 20) << k;
    }
    EXPECT_EQ(labels[2].text, "Node 2");
}

TEST(ChronoView, RowTopIsTwentyFivePixelsPerRowBelowTheFirstRowShown) {
    struct Case_t {
        int32_t row, firstRow, y;
    };
    const std::vector<Case_t> cases = {
        {0, 0, 0},
        {3, 0, 75},
        {3, 2, 25},
        {0, 5, -125},
        {40, 32, 200},
        {INT32_MAX, 0, INT32_MAX},  // 25 x (2^31 - 1) is clamped
        {0, INT32_MAX, INT32_MIN},
    };
    for (const Case_t& c : cases) EXPECT_EQ(rowTop(c.row, c.firstRow), c.y) << c.row << " " << c.firstRow;
}

TEST(ChronoView, RowsPerScreenAreTheWholeRowsAboveTheRuler) {
    struct Case_t {
        int32_t windowHeight, rows;
    };
    // The ruler takes the bottom 56 pixels.
    const std::vector<Case_t> cases = {{864, 32}, {300, 9}, {81, 1}, {106, 2}, {60, 1}, {0, 1}};
    for (const Case_t& c : cases) EXPECT_EQ(rowsPerScreen(c.windowHeight), c.rows) << c.windowHeight;
}

TEST(ChronoView, ScrollingStopsAtTheFirstRowAndWhenTheLastRowIsAtTheTop) {
    struct Case_t {
        std::string name;
        int32_t firstRow;
        int64_t rows;
        int32_t rowCount, after;
    };
    const std::vector<Case_t> cases = {
        {"one row down", 0, 1, 41, 1},
        {"above the first row", 0, -1, 41, 0},
        {"a page down", 0, 32, 41, 32},
        {"a page down past the last row", 32, 32, 41, 40},
        {"down from the last row", 40, 1, 41, 40},
        {"a page up past the first row", 8, -32, 41, 0},
        {"a single row", 0, 1, 1, 0},
        {"no row", 0, 1, 0, 0},
        {"far down", 5, INT64_MAX, 10, 9},
        {"far up", 5, INT64_MIN, 10, 0},
        {"largest row count", INT32_MAX - 1, 1, INT32_MAX, INT32_MAX - 1},
    };
    for (const Case_t& c : cases) EXPECT_EQ(scrolledFirstRow(c.firstRow, c.rows, c.rowCount), c.after) << c.name;
}

TEST(ChronoView, FitShowsTheActivityWithATwoPercentMarginOnEachSide) {
    struct Case_t {
        std::string name;
        simulationTime_t from, to;
        ChronoView_t fitted;
    };
    const simulationTime_t largest = INT64_MAX, smallest = INT64_MIN;
    const std::vector<Case_t> cases = {
        {"a single event", 2900, 6000, {2838, 3224}},  // 3100 fs: 62 fs each side
        {"the fixture's node 2", 2900, 15000, {2658, 12584}},
        {"a margin rounded up", 0, 101, {-3, 107}},  // 2.02 fs
        {"a short span", 10, 11, {9, 3}},            // 0.02 fs, rounded up to 1
        {"no span", 5, 5, {5, 1}},                   // never shorter than 1 fs
        {"before time 0", -5000, -1000, {-5080, 4160}},
        {"at the largest time", largest - 1000, largest, {largest - 1020, 1020}},  // no margin beyond it
        {"at the smallest time", smallest, smallest + 1000, {smallest, 1020}},
        // 2^64 - 1 fs and its margins: the longest window about the middle (-1 rounded down).
        {"the whole range", smallest, largest, {-4611686018427387904, largest}},
        {"longer than any window", -5000000000000000000, 5000000000000000000, {-4611686018427387903, largest}},
    };
    for (const Case_t& c : cases) {
        const ChronoView_t v = fittedView(c.from, c.to);
        EXPECT_EQ(v.currentTime, c.fitted.currentTime) << c.name;
        EXPECT_EQ(v.stepDuration, c.fitted.stepDuration) << c.name;
    }
}

TEST(ChronoView, CentringKeepsTheWidthAndPutsTheTimeInTheMiddle) {
    struct Case_t {
        std::string name;
        ChronoView_t before;
        simulationTime_t time;
        simulationTime_t start;
    };
    const simulationTime_t largest = INT64_MAX, smallest = INT64_MIN;
    const std::vector<Case_t> cases = {
        {"forward", {0, 1000}, 5000, 4500},
        {"odd width", {0, 1001}, 5000, 4500},
        {"back before time 0", {9000, 20000}, 4450, -5550},
        {"at the largest time", {0, 1000}, largest, largest - 500},
        {"a wide window at the smallest time", {0, largest}, smallest, smallest},  // clamped
        {"a wide window at the largest time", {0, largest}, largest, largest - largest / 2},
    };
    for (const Case_t& c : cases) {
        const ChronoView_t v = centredOn(c.before, c.time);
        EXPECT_EQ(v.currentTime, c.start) << c.name;
        EXPECT_EQ(v.stepDuration, c.before.stepDuration) << c.name;
    }
}

TEST(ChronoView, ActivityIsBoundedByTheEventStartingFirstAndTheOneEndingLast) {
    EXPECT_FALSE(nodeActivity({}).any);
    const ChronoActivity_t single = nodeActivity({event(0, 2900, 6000, 10, 4)});
    EXPECT_TRUE(single.any);
    EXPECT_EQ(single.first, 0u);
    EXPECT_EQ(single.last, 0u);
    // In log order (by end date); the third starts first, with the fourth; the last one's dates are reversed.
    const std::vector<EventInfo_t> events = {event(0, 5900, 9000, 10, 4), event(1, 6400, 9500, 10, 4),
                                             event(2, 2000, 12000, 10, 4), event(3, 2000, 15000, 10, 4),
                                             event(4, 16000, 15000, 10, 0)};
    const ChronoActivity_t activity = nodeActivity(events);
    EXPECT_TRUE(activity.any);
    EXPECT_EQ(activity.first, 2u);  // the first of the two starting at 2000
    EXPECT_EQ(activity.last, 4u);   // its span ends at 16000
}

TEST(ChronoView, MiddleOfAnEventSpanIsRoundedDown) {
    struct Case_t {
        simulationTime_t start, end, middle;
    };
    const std::vector<Case_t> cases = {
        {2900, 6000, 4450},
        {2900, 6001, 4450},
        {-7, 0, -4},
        {1500, 900, 1200},
        {INT64_MAX - 10, INT64_MAX, INT64_MAX - 5},
        {INT64_MIN, INT64_MAX, -1},
    };
    for (const Case_t& c : cases) EXPECT_EQ(spanMiddle(event(0, c.start, c.end, 1, 1)), c.middle) << c.start;
}

TEST(ChronoView, KeysMoveTheViewOverTheRowsAndTheNodeActivity) {
    ChronoData_t data;
    for (int32_t id = 1; id <= 40; id++) data.othersNodesToDisplayVector.push_back(id);  // 41 rows
    data.vectEventInfo = {event(0, 2900, 6000, 10, 4), event(1, 5900, 9000, 10, 4), event(2, 11900, 15000, 10, 4)};
    ChronogramView_t view;
    view.window.layout.windowHeight = 864;  // 32 rows per screen
    view.view = {0, 20000};
    struct Step_t {
        Command_t action;
        int32_t firstRow;
        ChronoView_t window;
    };
    const std::vector<Step_t> steps = {
        {Command_t::PAGE_DOWN, 32, {0, 20000}},
        {Command_t::PAGE_DOWN, 40, {0, 20000}},
        {Command_t::ROW_DOWN, 40, {0, 20000}},
        {Command_t::ROW_UP, 39, {0, 20000}},
        {Command_t::PAGE_UP, 7, {0, 20000}},
        {Command_t::PAGE_UP, 0, {0, 20000}},
        {Command_t::ROW_UP, 0, {0, 20000}},
        {Command_t::CENTRE_LAST_EVENT, 0, {3450, 20000}},    // the middle of [11900, 15000]
        {Command_t::CENTRE_FIRST_EVENT, 0, {-5550, 20000}},  // the middle of [2900, 6000]
        {Command_t::FIT_ACTIVITY, 0, {2658, 12584}},
        {Command_t::SCROLL_RIGHT, 0, {5804, 12584}},
    };
    for (const Step_t& s : steps) {
        applyChronoAction(view, data, s.action);
        EXPECT_EQ(view.firstRow, s.firstRow) << static_cast<int>(s.action);
        EXPECT_EQ(view.view.currentTime, s.window.currentTime) << static_cast<int>(s.action);
        EXPECT_EQ(view.view.stepDuration, s.window.stepDuration) << static_cast<int>(s.action);
    }
    // Without events the window stays where it is.
    data.vectEventInfo.clear();
    for (Command_t action : {Command_t::FIT_ACTIVITY, Command_t::CENTRE_FIRST_EVENT,
                                     Command_t::CENTRE_LAST_EVENT}) {
        applyChronoAction(view, data, action);
        EXPECT_EQ(view.view.currentTime, 5804);
        EXPECT_EQ(view.view.stepDuration, 12584);
    }
}

TEST(ChronoView, DrawRecordOfOneEvent) {
    // Window [1000, 11000] fs on 1000 pixels: 0.1 pixel per fs; 100 fs pulses are 10 pixels wide.
    const ChronoFrame_t frame = chronoFrame(1000, 10000, 1000, 100, true);
    const EventInfo_t e = event(3, 2000, 5100, 10, 4, "c", 9);  // pulses at 2000, 3000, 4000, 5000
    OverlapMarks_t marks;
    marks.overlapsAnother = true;
    marks.pulseCollisions = {3000, 3001, 4000, 20000};  // 3001 shares a pixel with 3000; 20000 is outside
    EventDraw_t draw;
    computeEventDraw(e, 2, 45, frame, marks, draw);
    EXPECT_EQ(std::vector<int>({draw.colour.r, draw.colour.g, draw.colour.b}), std::vector<int>({255, 45, 45}));
    EXPECT_EQ(std::vector<int>({draw.outline.x, draw.outline.y, draw.outline.w, draw.outline.h}),
              std::vector<int>({100, 52, 310, 16}));
    ASSERT_EQ(draw.pulses.size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::vector<int>({draw.pulses[i].x, draw.pulses[i].y, draw.pulses[i].w, draw.pulses[i].h}),
                  std::vector<int>({100 + 100 * i, 56, 10, 10}));
    EXPECT_TRUE(draw.tick);
    EXPECT_EQ(std::vector<int>({draw.tickX, draw.tickTop, draw.tickBottom}), std::vector<int>({100, 50, 60}));
    EXPECT_EQ(draw.collisionXs, (std::vector<int32_t>{200, 300}));
}

TEST(ChronoView, DrawRecordOfAScrolledRowMovesUpByTheRowsAboveIt) {
    ChronoFrame_t frame = chronoFrame(1000, 10000, 1000, 100, true);
    frame.firstRow = 3;
    OverlapMarks_t marks;
    marks.overlapsAnother = true;
    EventDraw_t draw;
    computeEventDraw(event(3, 2000, 5100, 10, 4, "c", 9), 5, 45, frame, marks, draw);  // row 5, two rows down
    EXPECT_EQ(std::vector<int>({draw.outline.x, draw.outline.y, draw.outline.w, draw.outline.h}),
              std::vector<int>({100, 52, 310, 16}));
    EXPECT_EQ(draw.pulses.at(0).y, 56);
    EXPECT_EQ(std::vector<int>({draw.tickTop, draw.tickBottom}), std::vector<int>({50, 60}));
    // A row above the first row shown is drawn above the window.
    computeEventDraw(event(3, 2000, 5100, 10, 4, "c", 9), 1, 45, frame, marks, draw);
    EXPECT_EQ(draw.outline.y, -48);
}

TEST(ChronoView, PulsesNarrowerThanAPixelAreOnePixelAndMergeWhenTheyTouch) {
    // 0.01 pixel per fs: a 100 fs pulse is 1 pixel; pulses 1000 fs apart are 10 pixels apart.
    const ChronoFrame_t frame = chronoFrame(0, 100000, 1000, 100, false);
    EventDraw_t draw;
    computeEventDraw(packet(0, 5000, 10, 3), 0, 0, frame, OverlapMarks_t(), draw);
    ASSERT_EQ(draw.pulses.size(), 3u);
    EXPECT_EQ(std::vector<int>({draw.pulses[0].x, draw.pulses[1].x, draw.pulses[2].x}), std::vector<int>({50, 60, 70}));
    EXPECT_EQ(draw.pulses[0].w, 1);
    EXPECT_FALSE(draw.tick);
    // Pulses back to back (beta 1), one pixel each, merge into one box.
    computeEventDraw(packet(0, 5000, 1, 50), 0, 0, frame, OverlapMarks_t(), draw);
    ASSERT_EQ(draw.pulses.size(), 1u);
    EXPECT_EQ(draw.pulses[0].x, 50);
    EXPECT_EQ(draw.pulses[0].w, 50);  // 5000 + 49 x 100 = 9900 fs, pixel 99, one pixel wide
    // The outline of a very short event may have width 0.
    computeEventDraw(event(0, 5000, 5050, 1, 1), 0, 0, frame, OverlapMarks_t(), draw);
    EXPECT_EQ(draw.outline.w, 0);
    EXPECT_EQ(draw.pulses[0].w, 1);
}

TEST(ChronoView, MergedPulseBoxesCoverTheSamePixelsAsOneBoxPerPulse) {
    struct Case_t {
        double pixelsPerFs;
        int32_t beta, size;
        simulationTime_t start;
    };
    const std::vector<Case_t> cases = {
        {0.001, 7, 300, 4000}, {0.004, 3, 90, -20000}, {0.01, 2, 60, 700},
        {0.03, 5, 40, 1234},   {0.5, 10, 30, -999},    {0.0001, 1000, 50, 0},
        {2.0, 1, 20, 100},     {0.001, 2, 500, 3000},  {0.003, 1, 400, -10000},
    };
    for (const Case_t& c : cases) {
        const ChronoFrame_t frame =
            chronoFrame(0, static_cast<simulationTime_t>(1000 / c.pixelsPerFs), 1000, 100, false);
        const EventInfo_t e = packet(0, c.start, c.beta, c.size);
        EventDraw_t draw;
        computeEventDraw(e, 0, 0, frame, OverlapMarks_t(), draw);
        std::vector<bool> merged(1000, false), perPulse(1000, false);
        for (const SDL_Rect& r : draw.pulses)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, 1000); x++) merged[x] = true;
        const int64_t width = std::max<int64_t>(1, spanWidth(0, 100, frame.zoom));
        for (int32_t i = 0; i < e.size; i++) {
            const int64_t x = timeToX(pulseStart(e.startDate, i, e.beta, 100), frame.viewStart, frame.zoom);
            for (int64_t p = std::max<int64_t>(x, 0); p < std::min<int64_t>(x + width, 1000); p++) perPulse[p] = true;
        }
        EXPECT_EQ(merged, perPulse) << c.pixelsPerFs << " " << c.beta;
    }
}
