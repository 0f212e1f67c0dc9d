// Extraction of the chronogram node's events from small events logs: kept events and their dates, the rows
// discovered from the log or given as a list, the console lines; the row, role and packet duration rules as
// tables; and the index by date against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "dravik/chronogram.h"
#include "test_support.h"

namespace {

struct Line_t {
    std::string key;  // "s", "r", "c", "i", "rs", or "r-" (a reception format without "size")
    int64_t time;     // fs
    int node, transmitter, beta, size;
};

// An events log with the columns of the simulator's formats.
std::string eventLog(const std::vector<Line_t>& lines) {
    struct Format_t {
        int id;
        std::string key;
        std::vector<std::string> items;
    };
    const std::vector<std::string> withType = {"time", "nodeID",  "transmitterID", "beta",
                                               "size", "pktType", "flow",          "seqno"};
    const std::map<std::string, Format_t> formats = {
        {"s",
         {610,
          "s",
          {"time", "nodeID", "transmitterID", "beta", "size", "pktType", "flow", "seqno", "hopCount", "SLRX", "SLRY",
           "SLRZ"}}},
        {"r",
         {611,
          "r",
          {"time", "nodeID", "transmitterID", "beta", "size", "flow", "seqno", "hopCount", "SLRX", "SLRY", "SLRZ"}}},
        {"c", {612, "c", withType}},
        {"i", {613, "i", withType}},
        {"rs", {615, "rs", {"time", "nodeID", "pktType", "flow", "seqno"}}},
        {"r-", {616, "r", {"time", "nodeID", "transmitterID", "beta", "flow"}}},
    };
    std::map<std::string, bool> declared;
    std::ostringstream log;
    for (const Line_t& l : lines) {
        const Format_t& f = formats.at(l.key);
        if (!declared[l.key]) {
            log << "#<lineFormat id=\"" << f.id << "\" key=\"" << f.key << "\" description=\"event\">\n";
            for (const std::string& item : f.items)
                log << "#    <item type=\"" << (item == "time" ? "Integer 64" : "Integer 32") << "\" key=\"" << item
                    << "\">" << item << "</item>\n";
            log << "#</lineFormat>\n";
            declared[l.key] = true;
        }
        log << f.id;
        for (const std::string& item : f.items) {
            if (item == "time")
                log << " " << l.time;
            else if (item == "nodeID")
                log << " " << l.node;
            else if (item == "transmitterID")
                log << " " << l.transmitter;
            else if (item == "beta")
                log << " " << l.beta;
            else if (item == "size")
                log << " " << l.size;
            else
                log << " 7";
        }
        log << "\n";
    }
    return log.str();
}

// A run directory holding the events log `log`.
std::string writeRun(const std::string& log) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", log);
    return dir;
}

struct Loaded_t {
    std::string out, err;  // what loading printed
    ChronoData_t data;
    simulationTime_t viewStart = -1;  // fs: where the chronogram's window starts
};

// The path of the events log of a new run of `log`.
std::string startRun(const std::string& log) { return writeRun(log) + "/events.log"; }

// The options with the rows of `listed` (--cn), in order.
ViewOptions_t listing(ViewOptions_t options, const std::vector<int>& listed) {
    options.othersNodesToDisplay = listed;
    return options;
}
// The options with the window starting at `skip` fs (--initialTimeSkip).
ViewOptions_t startingAt(ViewOptions_t options, simulationTime_t skip) {
    options.initialTimeSkip = skip;
    return options;
}

// Loads the events of the log that `reader` opened as the chronogram mode does, with what loading printed.
// A long log is read in `parts` parts (0: one per core, two to four).
Loaded_t loadFrom(LogOutput& reader, const ViewOptions_t& options, int64_t splitBytes, size_t parts = 0) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Loaded_t loaded;
    loaded.data = loadNodeEvents(reader, options, splitBytes, parts);
    loaded.viewStart = openChronogramView(Window2d_t{}, options).view.currentTime;
    loaded.err = testing::internal::GetCapturedStderr();
    loaded.out = testing::internal::GetCapturedStdout();
    return loaded;
}

// Loads the events of a run as the chronogram mode does, from a fresh state.
Loaded_t loadLog(const std::string& log, const ViewOptions_t& options, int64_t splitBytes = chronoSplitBytes,
                 size_t parts = 0) {
    LogOutput reader;
    reader.open(startRun(log));
    return loadFrom(reader, options, splitBytes, parts);
}

Loaded_t loadRun(const std::vector<Line_t>& lines, const ViewOptions_t& options,
                 int64_t splitBytes = chronoSplitBytes, size_t parts = 0) {
    return loadLog(eventLog(lines), options, splitBytes, parts);
}

// The line format key of a packet event kind.
const char* keyOf(EventKind_t kind) {
    switch (kind) {
        case EventKind_t::SEND: return "s";
        case EventKind_t::RECEPTION: return "r";
        case EventKind_t::COLLISION: return "c";
        case EventKind_t::IGNORED: return "i";
        default: return "?";
    }
}

std::string describe(const EventInfo_t& e) {
    std::ostringstream text;
    text << e.eventId << " " << keyOf(e.type) << " [" << e.startDate << ", " << e.endDate << "] beta " << e.beta
         << " size " << e.size << " from " << e.transmitterId;
    return text.str();
}

std::vector<std::string> keptEvents(const Loaded_t& loaded) {
    std::vector<std::string> described;
    for (const EventInfo_t& e : loaded.data.vectEventInfo) described.push_back(describe(e));
    return described;
}

// The fixture of the end-to-end tests, with this suite's format identifiers.
const std::vector<Line_t> sixNodeRun = {
    {"r", 5000, 1, 0, 10, 4}, {"s", 6000, 2, 2, 10, 4},  {"r", 9000, 2, 0, 10, 4},  {"rs", 9100, 2, 0, 0, 0},
    {"c", 9500, 2, 3, 10, 4}, {"i", 12000, 4, 1, 10, 4}, {"r", 15000, 2, 1, 10, 4}, {"c", 15000, 5, 0, 10, 4},
};

}  // namespace

TEST(ChronoEvents, DiscoversRowsFromTransmittersSeenAtOtherNodes) {
    const Loaded_t l = loadRun(sixNodeRun, startingAt(chronogramOptions(2), 3000));
    // 8 data lines; the node's own send, two receptions and a collision are kept (3100 fs packets).
    EXPECT_EQ(l.out,
              "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
              "Others nodes to display:  0 1\n");
    EXPECT_EQ(l.err, "");
    EXPECT_TRUE(l.data.chronoDisplayAllNodes);
    EXPECT_EQ(keptEvents(l),
              (std::vector<std::string>{
                  "0 s [2900, 6000] beta 10 size 4 from 2", "1 r [5900, 9000] beta 10 size 4 from 0",
                  "2 c [6400, 9500] beta 10 size 4 from 3", "3 r [11900, 15000] beta 10 size 4 from 1"}));
    EXPECT_EQ(l.data.othersNodesToDisplayVector, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(l.data.othersNodesToDisplaySet, (std::set<int32_t>{0, 1}));
    // Transmitter 3 is only seen at node 2: its event is kept but it gets no row.
    EXPECT_EQ(l.data.verticalPositionByNodeIdMap, (std::map<int32_t, int32_t>{{2, 0}, {0, 1}, {1, 2}}));
    EXPECT_EQ(l.viewStart, 3000);
    EXPECT_EQ(l.data.eventIndex.eventCount, 4u);
}

TEST(ChronoEvents, ListedNodesTakeTheirRowsInListOrder) {
    // Node 2 is listed (its list place is used up) and node 4 twice; transmitters 0, 1 and 3 are not listed.
    const Loaded_t l = loadRun(sixNodeRun, listing(chronogramOptions(2), {4, 2, 4, 1}));
    EXPECT_EQ(l.out,
              "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
              "Others nodes to display:  1 2 4\n");
    EXPECT_FALSE(l.data.chronoDisplayAllNodes);
    EXPECT_EQ(l.data.vectEventInfo.size(), 4u);
    EXPECT_EQ(l.data.othersNodesToDisplayVector, (std::vector<int32_t>{4, 2, 4, 1}));
    EXPECT_EQ(l.data.verticalPositionByNodeIdMap, (std::map<int32_t, int32_t>{{2, 0}, {4, 1}, {1, 4}}));
    EXPECT_EQ(l.viewStart, 0);
}

TEST(ChronoEvents, EmptyLogGivesZeroCountsAndNoOtherNode) {
    const Loaded_t l = loadRun({}, chronogramOptions(7));
    EXPECT_EQ(l.out,
              "0 events for selected node(s)\n0 events in total\nPoint of view: node 7\nOthers nodes to display: \n");
    EXPECT_TRUE(l.data.vectEventInfo.empty());
    EXPECT_EQ(l.data.verticalPositionByNodeIdMap, (std::map<int32_t, int32_t>{{7, 0}}));
}

TEST(ChronoEvents, OtherFormatsAreCountedButNeverKept) {
    const Loaded_t l =
        loadRun({{"rs", 10, 2, 0, 0, 0}, {"rs", 20, 2, 0, 0, 0}, {"i", 30, 2, 5, 1, 1}}, chronogramOptions(2));
    EXPECT_EQ(l.out,
              "1 events for selected node(s)\n3 events in total\nPoint of view: node 2\nOthers nodes to display: \n");
    EXPECT_EQ(keptEvents(l), (std::vector<std::string>{"0 i [-70, 30] beta 1 size 1 from 5"}));
}

TEST(ChronoEvents, PacketSizesOfOneAndZero) {
    const Loaded_t l =
        loadRun({{"r", 1000, 2, 1, 50, 1}, {"r", 1000, 2, 1, 3, 0}, {"r", 1000, 2, 1, 1, 0}}, chronogramOptions(2));
    // size 1: one pulse whatever beta; size 0 with beta 3: 100 - 300 fs, so the start lies after the end.
    EXPECT_EQ(keptEvents(l), (std::vector<std::string>{"0 r [900, 1000] beta 50 size 1 from 1",
                                                       "1 r [1200, 1000] beta 3 size 0 from 1",
                                                       "2 r [1000, 1000] beta 1 size 0 from 1"}));
}

TEST(ChronoEvents, MissingSizeIsReportedOnEveryLineAndReadAsZero) {
    // Kept at node 2, then seen at node 5 from transmitter 0 (a row found), then from node 2 (ignored): the
    // lines whose events are not kept report the missing item all the same.
    const Loaded_t l =
        loadRun({{"r-", 1000, 2, 1, 4, 9}, {"r-", 2000, 5, 0, 4, 9}, {"r-", 3000, 5, 2, 4, 9}}, chronogramOptions(2));
    const std::string message = "*** ERROR *** Current line of log file does not have a size item\n";
    EXPECT_EQ(l.err, message + message + message);
    EXPECT_EQ(keptEvents(l), (std::vector<std::string>{"0 r [1300, 1000] beta 4 size 0 from 1"}));
    EXPECT_EQ(l.data.othersNodesToDisplayVector, (std::vector<int32_t>{0}));
}

TEST(ChronoEvents, PacketDurationRule) {
    struct Case_t {
        simulationTime_t tp;
        int32_t beta, size;
        simulationTime_t duration;  // fs
    };
    const std::vector<Case_t> cases = {
        {100, 10, 4, 3100},
        {100, 1000, 1, 100},                // one pulse
        {100, 3, 0, -200},                  // no pulse: negative for beta > 1
        {100, 0, 5, 100},                   // all pulses at one place
        {100, 1000, 100000, 9999900100LL},  // beyond 32 bits
        {1000000, 1000, INT32_MAX, 2147483646001000000LL},
        {100, 1, INT32_MIN, 100 + 100LL * INT32_MAX},  // size - 1 wraps in 32 bits
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(packetDuration(c.tp, c.beta, c.size), c.duration) << c.tp << " " << c.beta << " " << c.size;
    EXPECT_EQ(pulseStart(1000, 3, 10, 100), 4000);
    EXPECT_EQ(pulseStart(1000, 0, 10, 100), 1000);
}

TEST(ChronoEvents, EventRoleRule) {
    struct Case_t {
        bool discover;
        int32_t node, transmitter;
        EventRole_t role;
    };
    const std::vector<Case_t> cases = {
        {true, 2, 5, EventRole_t::KEPT},  // seen at the chronogram node
        {true, 2, 2, EventRole_t::KEPT},  // its own send
        {true, 5, 6, EventRole_t::DISCOVERS_TRANSMITTER},
        {true, 5, 2, EventRole_t::IGNORED},  // the chronogram node's packet seen elsewhere
        {false, 5, 6, EventRole_t::IGNORED},
        {false, 2, 6, EventRole_t::KEPT},
    };
    for (const Case_t& c : cases) EXPECT_EQ(eventRole(2, c.discover, c.node, c.transmitter), c.role) << c.node;
    const auto isPacketEventKey = [](const char* key) { return isPacketEvent(eventKindOfKey(key)); };
    EXPECT_TRUE(isPacketEventKey("s") && isPacketEventKey("r") && isPacketEventKey("c") && isPacketEventKey("i"));
    EXPECT_FALSE(isPacketEventKey("rs") || isPacketEventKey("") || isPacketEventKey("S") || isPacketEventKey("t"));
}

TEST(ChronoEvents, RowAssignmentFromListAndDiscovery) {
    const int32_t far = 1 << 27;  // beyond the table of small ids
    struct Case_t {
        std::string name;
        std::vector<int> listed;
        std::vector<std::vector<int32_t>> discovered;  // in batches, as the halves of a log give them
        std::vector<int32_t> others;
        std::map<int32_t, int32_t> rows;
    };
    const std::vector<Case_t> cases = {
        {"discovery in order of appearance", {}, {{5, 3, 5, 9}}, {5, 3, 9}, {{1, 0}, {5, 1}, {3, 2}, {9, 3}}},
        {"list order", {8, 4, 6}, {}, {8, 4, 6}, {{1, 0}, {8, 1}, {4, 2}, {6, 3}}},
        {"chronogram node listed", {4, 1, 6}, {}, {4, 1, 6}, {{1, 0}, {4, 1}, {6, 3}}},
        {"node listed twice", {4, 4, 6}, {}, {4, 4, 6}, {{1, 0}, {4, 1}, {6, 3}}},
        {"no other node", {}, {}, {}, {{1, 0}}},
        {"listed, then discovered", {8, 4}, {{4, 7, 8, 2}}, {8, 4, 7, 2}, {{1, 0}, {8, 1}, {4, 2}, {7, 3}, {2, 4}}},
        {"second batch repeats and adds",
         {},
         {{9, 2}, {2, 0, 9, 6}},
         {9, 2, 0, 6},
         {{0, 3}, {1, 0}, {2, 2}, {6, 4}, {9, 1}}},
        {"ids outside the table",
         {},
         {{-3, far, -3, 6}, {far, -7}},
         {-3, far, 6, -7},
         {{-7, 4}, {-3, 1}, {1, 0}, {6, 3}, {far, 2}}},
        {"chronogram node discovered keeps row 0", {}, {{1, 5}}, {1, 5}, {{1, 0}, {5, 2}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ChronoRows_t rows = initialRows(1, c.listed);
        for (const std::vector<int32_t>& batch : c.discovered) discoverTransmitters(rows, batch);
        EXPECT_EQ(rows.others, c.others);
        EXPECT_EQ(rows.rowByNodeId, c.rows);
        EXPECT_EQ(rows.othersSet, std::set<int32_t>(c.others.begin(), c.others.end()));
    }
}

TEST(ChronoEvents, IndexFindsExactlyTheEventsMeetingASpan) {
    std::mt19937_64 random(12345);
    std::vector<EventInfo_t> events;
    for (int32_t i = 0; i < 3000; i++) {
        const simulationTime_t end = static_cast<simulationTime_t>(random() % 1000000);
        // Mostly short packets, some long ones, some reversed (no pulse) and some of zero length.
        simulationTime_t duration = static_cast<simulationTime_t>(random() % 5000);
        if (i % 50 == 0) duration = 300000;
        if (i % 37 == 0) duration = -static_cast<simulationTime_t>(random() % 3000);
        if (i % 41 == 0) duration = 0;
        events.push_back({i, EventKind_t::RECEPTION, end - duration, end, 10, 4, 0});
    }
    events.push_back({3000, EventKind_t::SEND, INT64_MIN, INT64_MAX, 1, 1, 0});  // a span of the whole range
    EventIndex_t index;
    buildEventIndex(events, index);
    EXPECT_EQ(index.eventCount, events.size());
    for (int q = 0; q < 300; q++) {
        const simulationTime_t low = static_cast<simulationTime_t>(random() % 1100000) - 50000;
        const simulationTime_t high = low + static_cast<simulationTime_t>(random() % (q % 2 == 0 ? 100 : 100000));
        std::vector<uint32_t> found;
        findEventsMeeting(index, low, high, found);
        EXPECT_GE(countEventsNear(index, low, high), found.size());  // what a frame's choice of method relies on
        std::sort(found.begin(), found.end());
        std::vector<uint32_t> expected;
        for (uint32_t p = 0; p < events.size(); p++) {
            const simulationTime_t a = std::min(events[p].startDate, events[p].endDate);
            const simulationTime_t b = std::max(events[p].startDate, events[p].endDate);
            if (a <= high && b >= low) expected.push_back(p);
        }
        ASSERT_EQ(found, expected) << "[" << low << ", " << high << "]";
    }
    std::vector<uint32_t> extremes;
    findEventsMeeting(index, INT64_MIN, INT64_MIN, extremes);
    EXPECT_EQ(extremes, (std::vector<uint32_t>{3000}));
}

// Whether another event overlaps each event, against the pairwise rule: events out of date order, touching
// spans, equal spans and zero-length ones; and no answer at all (every event may overlap) when a span is
// reversed or the identifiers are not the positions.
TEST(ChronoEvents, IndexKnowsWhichEventsNoOtherOverlaps) {
    std::mt19937_64 random(777);
    std::vector<EventInfo_t> events;
    for (int32_t i = 0; i < 2000; i++) {
        const simulationTime_t start = static_cast<simulationTime_t>(random() % 4000000);
        simulationTime_t duration = static_cast<simulationTime_t>(random() % 3000);
        if (i % 43 == 0) duration = 0;
        events.push_back({i, EventKind_t::RECEPTION, start, start + duration, 10, 4, 0});
    }
    events.push_back(
        {2000, EventKind_t::RECEPTION, events[5].endDate, events[5].endDate + 10, 10, 4, 0});  // touches event 5
    events.push_back(
        {2001, EventKind_t::RECEPTION, events[9].startDate, events[9].endDate, 10, 4, 0});  // the span of event 9
    EventIndex_t index;
    buildEventIndex(events, index);
    ASSERT_EQ(index.overlapsAnother.size(), events.size());
    size_t alone = 0;
    for (uint32_t p = 0; p < events.size(); p++) {
        bool overlapped = false;
        for (uint32_t q = 0; q < events.size() && !overlapped; q++)
            overlapped = q != p && eventsOverlap(events[p], events[q]);
        ASSERT_EQ(mayOverlapAnother(index, p), overlapped) << "event " << p;
        alone += !overlapped;
    }
    EXPECT_GT(alone, 100u);  // the table holds both answers
    EXPECT_TRUE(mayOverlapAnother(index, 5));
    EXPECT_TRUE(mayOverlapAnother(index, 9));

    struct Case_t {
        const char* name;
        std::vector<EventInfo_t> events;
    } cases[] = {
        {"a reversed span",
         {{0, EventKind_t::RECEPTION, 100, 200, 1, 1, 0}, {1, EventKind_t::RECEPTION, 500, 400, 1, 1, 0}}},
        {"identifiers other than positions",
         {{0, EventKind_t::RECEPTION, 100, 200, 1, 1, 0}, {0, EventKind_t::RECEPTION, 500, 600, 1, 1, 0}}},
    };
    for (const Case_t& c : cases) {
        buildEventIndex(c.events, index);
        EXPECT_TRUE(index.overlapsAnother.empty()) << c.name;
        EXPECT_TRUE(mayOverlapAnother(index, 0) && mayOverlapAnother(index, 1)) << c.name;
    }
}

TEST(ChronoEvents, ALogReadInTwoHalvesGivesWhatOnePassGives) {
    std::mt19937 random(11);
    struct Case_t {
        std::string name;
        ViewOptions_t options;
        bool withShortFormat;  // a reception format without "size": a message per line
    };
    const std::vector<Case_t> cases = {
        {"rows discovered", chronogramOptions(3), false},
        {"rows listed", listing(chronogramOptions(3), {5, 1}), false},
        {"lines missing an item", chronogramOptions(3), true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Line_t> lines;
        for (int k = 0; k < 3000; k++) {
            // The ignored format first appears, and is declared, in the second half.
            const char* keys[] = {
                "s", "r", "c", "rs", k > 2000 ? "i" : "r", c.withShortFormat && k > 1000 ? "r-" : "s"};
            lines.push_back({keys[random() % 6], 1000 + 37 * k, static_cast<int>(random() % 8),
                             static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 20),
                             static_cast<int>(random() % 9)});
        }
        const Loaded_t whole = loadRun(lines, c.options, INT64_MAX);
        ASSERT_GT(whole.data.vectEventInfo.size(), 200u);
        EXPECT_EQ(c.withShortFormat, !whole.err.empty());
        // Two halves, and the three and four parts of a machine of more cores.
        for (const size_t parts : {2, 3, 4}) {
            SCOPED_TRACE(std::to_string(parts) + " parts");
            const Loaded_t halves = loadRun(lines, c.options, 1, parts);
            EXPECT_EQ(halves.out, whole.out);
            EXPECT_EQ(halves.err, whole.err);
            EXPECT_EQ(keptEvents(halves), keptEvents(whole));
            EXPECT_EQ(halves.data.othersNodesToDisplayVector, whole.data.othersNodesToDisplayVector);
            EXPECT_EQ(halves.data.othersNodesToDisplaySet, whole.data.othersNodesToDisplaySet);
            EXPECT_EQ(halves.data.verticalPositionByNodeIdMap, whole.data.verticalPositionByNodeIdMap);
            EXPECT_EQ(halves.data.eventIndex.overlapsAnother, whole.data.eventIndex.overlapsAnother);
        }
    }
}

namespace {

// `count` lines of random nodes (0 to 7) and transmitters (0 to 11) in the formats keyAt(k) gives.
std::vector<Line_t> randomLines(int count, uint32_t seed, const std::function<std::string(int)>& keyAt) {
    std::mt19937 random(seed);
    std::vector<Line_t> lines;
    for (int k = 0; k < count; k++)
        lines.push_back({keyAt(k), 1000 + 37 * k, static_cast<int>(random() % 8), static_cast<int>(random() % 12),
                         1 + static_cast<int>(random() % 20), static_cast<int>(random() % 9)});
    return lines;
}

// `count` lines of receptions, sends and collisions (in that order of first use: the reception format is declared
// first), but receptions only from 40 % to 60 % of the lines: the middle of the log, where its second half
// starts, holds receptions only.
std::vector<Line_t> receptionsInTheMiddle(int count, uint32_t seed) {
    const char* keys[] = {"r", "s", "c"};
    return randomLines(count, seed,
                       [&keys, count](int k) { return k >= count * 2 / 5 && k <= count * 3 / 5 ? "r" : keys[k % 3]; });
}

// `log` with `text` put after its second data line past the middle (and the text's own length): after the start
// of the half that a second reader reads, before any send line of that half in logs of receptionsInTheMiddle.
std::string withTextInSecondHalf(std::string log, const std::string& text) {
    const size_t lineAfterMiddle = log.find('\n', (log.size() + text.size()) / 2) + 1;
    log.insert(log.find('\n', lineAfterMiddle) + 1, text);
    return log;
}

// The send format declared again with its node and transmitter columns swapped. A reader of the second half that
// learnt the formats before it only as far as the reception format's block has not met the send format's.
const std::string swappedSendBlock =
    "#<lineFormat id=\"610\" key=\"s\" description=\"event\">\n"
    "#    <item type=\"Integer 64\" key=\"time\">time</item>\n"
    "#    <item type=\"Integer 32\" key=\"transmitterID\">transmitterID</item>\n"
    "#    <item type=\"Integer 32\" key=\"nodeID\">nodeID</item>\n"
    "#</lineFormat>\n";

}  // namespace

TEST(ChronoEvents, AFormatDeclaredAgainInTheSecondHalfKeepsItsFirstDeclarationWhenReadInTwoHalves) {
    const std::string log = withTextInSecondHalf(eventLog(receptionsInTheMiddle(3000, 5)), swappedSendBlock);
    const Loaded_t whole = loadLog(log, chronogramOptions(3), INT64_MAX);
    ASSERT_GT(whole.data.vectEventInfo.size(), 200u);
    // With three or four parts, the block lies in a part after the second: its reader must agree with both before.
    for (const size_t parts : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        const Loaded_t halves = loadLog(log, chronogramOptions(3), 1, parts);
        EXPECT_EQ(keptEvents(halves), keptEvents(whole));
        EXPECT_EQ(halves.out, whole.out);
        EXPECT_EQ(halves.err, whole.err);
        EXPECT_EQ(halves.data.verticalPositionByNodeIdMap, whole.data.verticalPositionByNodeIdMap);
    }
}

// The send format first used at 45 % of the lines, unused from 75 % to 85 %, and declared again with its columns
// swapped at 80 %: the reader of the last of three or four parts meets that block before any send line, and the
// first part's reader never met the send format; only the readers of the parts between know its first declaration.
TEST(ChronoEvents, AFormatFirstDeclaredAfterTheFirstPartKeepsThatDeclarationWhenReadInThreeOrFourParts) {
    const std::vector<Line_t> lines = randomLines(3000, 9, [](int k) {
        const bool sends = (k >= 1350 && k < 2250) || k >= 2550;
        return sends && k % 2 == 1 ? "s" : "r";
    });
    std::string log = eventLog(lines);
    log.insert(log.find('\n', log.size() * 4 / 5) + 1, swappedSendBlock);
    const Loaded_t whole = loadLog(log, chronogramOptions(3), INT64_MAX);
    ASSERT_GT(whole.data.vectEventInfo.size(), 200u);
    for (const size_t parts : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        const Loaded_t split = loadLog(log, chronogramOptions(3), 1, parts);
        EXPECT_EQ(keptEvents(split), keptEvents(whole));
        EXPECT_EQ(split.out, whole.out);
        EXPECT_EQ(split.err, whole.err);
        EXPECT_EQ(split.data.verticalPositionByNodeIdMap, whole.data.verticalPositionByNodeIdMap);
    }
}

namespace {

// Loads the events of `log` as the chronogram mode does, its messages left on the test's own streams.
void loadPrinting(const std::string& log, int64_t splitBytes) {
    LogOutput reader;
    reader.open(startRun(log));
    loadNodeEvents(reader, chronogramOptions(3), splitBytes);
}

}  // namespace

// A reception line without a size near the end of the first half, then a block of an unknown item type at the
// start of the second: its message comes after the first half's, once, and ends the process, read in one pass or
// in two halves (whose second reader meets the block long before the first meets the line).
TEST(ChronoEvents, AnUnknownItemTypeInTheSecondHalfEndsTheLoadOnceAfterTheFirstHalfsMessages) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Line_t> lines = receptionsInTheMiddle(100000, 7);
    lines[39900].key = "r-";
    const std::string log =
        withTextInSecondHalf(eventLog(lines),
                             "#<lineFormat id=\"620\" key=\"x\" description=\"event\">\n"
                             "#    <item type=\"Integer 99\" key=\"time\">time</item>\n#</lineFormat>\n620 5\n");
    const char* const messages =
        "^\\*\\*\\* ERROR \\*\\*\\* Current line of log file does not have a size item\n"
        "\\*\\*\\* ERROR: Unknown data type \"Integer 99\"\n$";
    for (const int64_t splitBytes : {INT64_MAX, int64_t{1}}) {
        SCOPED_TRACE(splitBytes);
        EXPECT_EXIT(loadPrinting(log, splitBytes), testing::ExitedWithCode(1), messages);
    }
}

// The log's name taken by another file after the log was opened: the loaded events are the opened log's, all of
// them, even where its size has it read in two halves.
TEST(ChronoEvents, ALogWhoseNameNowNamesAnotherFileIsReadWholeFromTheOpenedFile) {
    const std::string log = eventLog(receptionsInTheMiddle(3000, 3));
    const Loaded_t whole = loadLog(log, chronogramOptions(3), INT64_MAX);
    const std::string path = startRun(log);
    LogOutput reader;
    reader.open(path);
    writeFile(path + ".new", eventLog(receptionsInTheMiddle(3000, 4)));
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    const Loaded_t moved = loadFrom(reader, chronogramOptions(3), 1);
    ASSERT_GT(whole.data.vectEventInfo.size(), 200u);
    EXPECT_EQ(keptEvents(moved), keptEvents(whole));
    EXPECT_EQ(moved.out, whole.out);
    EXPECT_EQ(moved.err, "");
}

namespace {

// `log` with each text put before the line of its index among all the log's lines, header lines included.
std::string withTextsBefore(const std::string& log, const std::map<size_t, std::string>& texts) {
    std::istringstream in(log);
    std::string result, line;
    for (size_t index = 0; std::getline(in, line); index++) {
        const auto text = texts.find(index);
        if (text != texts.end()) result += text->second;
        result += line + "\n";
    }
    return result;
}

// A line of the undeclared format `id`, and what reading it for the chronogram reports.
std::string undeclaredLine(size_t id) { return std::to_string(id) + " 1\n"; }
std::string undeclaredMessages(size_t id) {
    return "*** ERROR *** Unknown log format (" + std::to_string(id) +
           ") while reading log file\n*** ERROR *** Current line of log file has no format information\n";
}

}  // namespace

// Lines of undeclared formats all along the log, each named in its message; a header block without an identifier
// near the start and a stray header line in the second half. A reader that starts in the second half parses both
// again when it looks for the undeclared formats in the blocks before their lines: they are reported once each.
TEST(ChronoEvents, TheMessagesOfBothHalvesComeOnceEachInLogOrder) {
    std::map<size_t, std::string> texts = {{60, "#<lineFormat key=\"x\" description=\"d\">\n#</lineFormat>\n"},
                                           {2000, "#<other/>\n"}};
    std::string messages =
        "*** ERROR *** Header block of log file without an integer \"id\" attribute: block ignored\n";
    for (size_t index = 100; index < 3000; index += 300) {
        texts[index] += undeclaredLine(9000 + index);
        messages += undeclaredMessages(9000 + index);
    }
    const std::string log = withTextsBefore(eventLog(receptionsInTheMiddle(3000, 9)), texts);
    const Loaded_t whole = loadLog(log, chronogramOptions(3), INT64_MAX);
    const Loaded_t halves = loadLog(log, chronogramOptions(3), 1);
    ASSERT_GT(whole.data.vectEventInfo.size(), 200u);
    EXPECT_EQ(whole.err, messages);
    EXPECT_EQ(halves.err, messages);
    const std::string notice = "*** Error while reading XMLRootNode ***\n";
    EXPECT_EQ(whole.out.substr(0, notice.size()), notice);
    EXPECT_EQ(halves.out, whole.out);
    EXPECT_EQ(keptEvents(halves), keptEvents(whole));
}

// More messages in the second half than its reader keeps: they all come, once each, after the first half's.
TEST(ChronoEvents, ASecondHalfOfVeryManyMessagesPrintsThemAllAfterTheFirstHalfs) {
    std::map<size_t, std::string> texts;
    std::string messages;
    for (size_t index = 100; index < 2100; index++) {
        for (size_t k = 0; k < 80; k++) {
            const size_t id = 100000 + index * 80 + k;
            texts[index] += undeclaredLine(id);
            messages += undeclaredMessages(id);
        }
    }
    const std::string log = withTextsBefore(eventLog(receptionsInTheMiddle(2200, 13)), texts);
    const Loaded_t whole = loadLog(log, chronogramOptions(3), INT64_MAX);
    const Loaded_t halves = loadLog(log, chronogramOptions(3), 1);
    EXPECT_TRUE(whole.err == messages);
    EXPECT_TRUE(halves.err == messages);
    EXPECT_EQ(halves.out, whole.out);
    EXPECT_EQ(keptEvents(halves), keptEvents(whole));
}

// Messages in both halves, then a block of an unknown item type in the second: the messages before the block come
// in log order, then the block's, and the process ends; the lines after the block say nothing.
TEST(ChronoEvents, AFatalMessageInTheSecondHalfEndsTheLoadAfterEveryMessageBeforeIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::map<size_t, std::string> texts = {{2000,
                                            "#<lineFormat id=\"620\" key=\"x\" description=\"event\">\n"
                                            "#    <item type=\"Integer 99\" key=\"time\">time</item>\n"
                                            "#</lineFormat>\n"}};
    std::string messages = "^";
    for (size_t index = 100; index < 3000; index += 300) {
        texts[index] += undeclaredLine(9000 + index);
        if (index < 2000)
            messages += "\\*\\*\\* ERROR \\*\\*\\* Unknown log format \\(" + std::to_string(9000 + index) +
                        "\\) while reading log file\n\\*\\*\\* ERROR \\*\\*\\* Current line of log file has no format "
                        "information\n";
    }
    messages += "\\*\\*\\* ERROR: Unknown data type \"Integer 99\"\n$";
    const std::string log = withTextsBefore(eventLog(receptionsInTheMiddle(3000, 9)), texts);
    for (const int64_t splitBytes : {INT64_MAX, int64_t{1}}) {
        SCOPED_TRACE(splitBytes);
        EXPECT_EXIT(loadPrinting(log, splitBytes), testing::ExitedWithCode(1), messages);
    }
}

// ----------------------------------------------------------------------------------------------------------
// A last line without its line feed
// ----------------------------------------------------------------------------------------------------------

namespace {

// All that a load gives: its console lines, the kept events with the starts of their lines, the rows, where the
// window starts.
std::string loadedText(const Loaded_t& loaded) {
    std::ostringstream text;
    text << "out:\n" << loaded.out << "err:\n" << loaded.err;
    for (size_t k = 0; k < loaded.data.vectEventInfo.size(); k++)
        text << describe(loaded.data.vectEventInfo[k]) << " at byte "
             << (k < loaded.data.lineStarts.size() ? std::to_string(loaded.data.lineStarts[k]) : "?") << "\n";
    for (const auto& [node, row] : loaded.data.verticalPositionByNodeIdMap)
        text << "node " << node << " row " << row << "\n";
    text << "window from " << loaded.viewStart << "\n";
    return text.str();
}

}  // namespace

TEST(ChronoEventsUnfinishedLine, ALogCutInsideItsLastLineLoadsAsTheLogWithoutItInOnePassAndInTwoHalves) {
    const std::string log = readFile(fixturePath("cut-line/events.log"));
    const ViewOptions_t options = chronogramOptions(2);
    const std::vector<CutLog_t> cuts = logsCutInTheirLastLine(log);
    // Read whole, the last line is an event kept for node 2.
    ASSERT_NE(loadedText(loadLog(log, options)), loadedText(loadLog(cuts[0].trimmed, options)));
    for (const CutLog_t& c : cuts) {
        const std::string trimmed = loadedText(loadLog(c.trimmed, options, INT64_MAX));
        for (const int64_t splitBytes : {INT64_MAX, int64_t{1}}) {
            SCOPED_TRACE(c.where + (splitBytes == 1 ? ", in two halves" : ", in one pass"));
            EXPECT_EQ(loadedText(loadLog(c.cut, options, splitBytes)), trimmed);
        }
    }
}

// The writer finishes the last line once the log was opened: the load reads the lines that were whole at the
// opening, in one pass and in two halves (whose second reader opens the log again), so that every kept event's
// line can be read again through the reader given.
TEST(ChronoEventsUnfinishedLine, ALastLineFinishedAfterTheLogWasOpenedIsLeftOutInOnePassAndInTwoHalves) {
    const std::string log = readFile(fixturePath("cut-line/events.log"));
    const ViewOptions_t options = chronogramOptions(2);
    for (const CutLog_t& c : logsCutInTheirLastLine(log)) {
        if (log.compare(0, c.cut.size(), c.cut) != 0) continue;  // a cut that the rest of the log does not finish
        const std::string trimmed = loadedText(loadLog(c.trimmed, options, INT64_MAX));
        for (const int64_t splitBytes : {INT64_MAX, int64_t{1}}) {
            SCOPED_TRACE(c.where + (splitBytes == 1 ? ", in two halves" : ", in one pass"));
            const std::string path = startRun(c.cut);
            LogOutput reader;
            reader.open(path);
            std::ofstream(path, std::ios::app) << log.substr(c.cut.size());
            EXPECT_EQ(loadedText(loadFrom(reader, options, splitBytes)), trimmed);
        }
    }
}
