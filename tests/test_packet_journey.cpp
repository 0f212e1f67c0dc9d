// A packet's journey apart from any window: its lines and its --journeys row read from the journey-map fixture, the
// packet a node handled last before a time, the console line and the panel's lines, the prompt's parsing, the
// journey of a followed log as it grows or is replaced, and the records the maps draw from it (2D segments clipped
// to the window, rings, the panel's place, 3D line vertices).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dravik/export_views.h"
#include "dravik/journey_drawing.h"
#include "dravik/map_overlays.h"
#include "dravik/packet_journey.h"
#include "test_support.h"

namespace {

const std::string eventsPath() { return fixturePath("journey-map/events.log"); }

// A fresh reader is opened on each call, so no test inherits a read position from another. A
// packet without lines still reads successfully and gives a journey with no events, so the
// expectation here only fails when the log cannot be read.
Journey_t readFixtureJourney(const PacketId_t& packet) {
    LogOutput reader;
    reader.open(eventsPath());
    Journey_t journey;
    EXPECT_TRUE(readPacketJourney(reader, packet, journey));
    return journey;
}

// The fixture's nodes (positions.log): x, then y = z.
NodeVect fixtureNodes() {
    // A row's index is the node's id, and its second number serves as both y and z. The expected
    // segments, rings and vertices below are worked out from these numbers, so moving a node here
    // changes them too.
    const int64_t xz[7][2] = {{100000, 500000}, {300000, 300000}, {300000, 650000}, {600000, 500000},
                              {900000, 500000}, {600000, 200000}, {900000, 100000}};
    NodeVect nodes;
    for (int i = 0; i < 7; i++) nodes.emplace_back(i, xz[i][0], xz[i][1], xz[i][1], 0, 0, 0);
    return nodes;
}

// A projection of one pixel per 1000 nm from the world's origin at the window's top left corner.
MapFrame_t thousandNmPerPixel() {
    // At this scale node 3, at x 600000 nm and z 500000 nm, falls on pixel (600, 500), so expected
    // pixels are the fixture's positions divided by 1000.
    return MapFrame_t{1000.0, 0.0f, 0.0f, 0, 0, 0, 0, 3, DisplayFilters_t{}, 1344, histoWidth, histoHeight};
}

// In the expected segments green stands for a reception, red for a collision and yellow for an
// ignored line.
const SDL_Color green{0, 255, 0, 255}, red{255, 0, 0, 255}, yellow{255, 255, 0, 255};

// Segments are compared as text so that a failure prints both ends, the colour and the step flag
// together. std::to_string writes six decimals, which hides rounding beyond them in clipped ends;
// alpha is left out of the comparison.
std::string text(const JourneySegment_t& s) {
    return "(" + std::to_string(s.from.x) + ", " + std::to_string(s.from.y) + ") - (" + std::to_string(s.to.x) + ", " +
           std::to_string(s.to.y) + ") " + std::to_string(s.colour.r) + "," + std::to_string(s.colour.g) + "," +
           std::to_string(s.colour.b) + (s.current ? " current" : " before");
}

// Ends are in window pixels, from the transmitter to the node of the line. The flag is true for a
// line within the step shown and false for an older one.
struct ExpectedSegment_t {
    double x0, y0, x1, y1;
    SDL_Color colour;
    bool current;
};

void expectSegments(const std::vector<JourneySegment_t>& got, const std::vector<ExpectedSegment_t>& expected) {
    // The loop indexes both vectors, so their sizes must agree first. A failed assertion leaves
    // only this helper, and the calling test goes on to its next check.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        const ExpectedSegment_t& e = expected[i];
        const JourneySegment_t want{{e.x0, e.y0}, {e.x1, e.y1}, e.colour, e.current};
        EXPECT_EQ(text(got[i]), text(want)) << "segment " << i;
    }
}

}  // namespace

TEST(PacketJourney, ItsLinesAreKeptInLogOrderWithTheirTransmittersAndItsRowIsTheJourneysFiles) {
    const Journey_t j = readFixtureJourney(PacketId_t{1, 3});
    using K = JourneyKind_t;
    // The hop count is 0 on the collision and ignored lines expected here. A send names its own
    // node as transmitter and repeats the hop count of the reception before it: node 1 receives at
    // 300 with hop 1 and sends at 500 with hop 1, then node 3 receives at 1200 with hop 2.
    struct Line_t {
        K kind;
        simulationTime_t time;
        int32_t node, transmitter, hop;
    };
    const std::vector<Line_t> expected = {
        {K::SEND, 100, 0, 0, 0},      {K::RECEPTION, 300, 1, 0, 1}, {K::RECEPTION, 300, 2, 0, 1},
        {K::SEND, 500, 1, 1, 1},      {K::COLLISION, 700, 2, 1, 0}, {K::RECEPTION, 1200, 3, 1, 2},
        {K::SEND, 1300, 3, 3, 2},     {K::RECEPTION, 1500, 4, 3, 3}, {K::IGNORED, 1500, 5, 3, 0},
        {K::DESTINATION, 1600, 4, 0, 0},
    };
    // The sizes must match before the loop reads j.events at the indices of the expected lines.
    ASSERT_EQ(j.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(j.events[i].kind, expected[i].kind);
        EXPECT_EQ(j.events[i].time, expected[i].time);
        EXPECT_EQ(j.events[i].node, expected[i].node);
        EXPECT_EQ(j.events[i].transmitter, expected[i].transmitter);
        EXPECT_EQ(j.events[i].hopCount, expected[i].hop);
    }
    std::string row;
    appendJourneyRow(row, j.row);
    // In order: flow 1, seqno 3, source 0, first send 100, last event 1600, 3 sends, 4 receptions,
    // 1 collision, 1 ignored, 4 nodes reached, max hop 3, destination 4 reached at 1600, latency
    // 1600 - 100 = 1500. Nodes 1 to 4 count as reached by their receptions; node 5, which only
    // ignored the packet, does not.
    EXPECT_EQ(row, "1,3,0,100,1600,3,4,1,1,4,3,4,1600,1500\n");
}

TEST(PacketJourney, APacketWithoutLinesHasNoneAndLoadingItWarnsOnce) {
    // Reading tells a packet without lines by its empty events, not by a failure; loadJourney
    // turns that same case into no journey and a warning.
    EXPECT_TRUE(readFixtureJourney(PacketId_t{9, 9}).events.empty());
    // The seqno of one packet with the flow of another is neither.
    EXPECT_TRUE(readFixtureJourney(PacketId_t{1, 1}).events.empty());
    // Both streams are captured because the warning must go to standard error alone, with no
    // console line on standard output.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadJourney(eventsPath(), PacketId_t{9, 9}).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** WARNING *** packet 9:9 has no line in the events log: no journey shown\n");
}

namespace {

// A journey's lines and row as one text.
std::string journeyText(const Journey_t& j) {
    std::string text;
    for (const JourneyEvent_t& e : j.events)
        text += std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.time) + " " + std::to_string(e.node) +
                " " + std::to_string(e.transmitter) + " " + std::to_string(e.hopCount) + "\n";
    // The row is part of the text so that a comparison also covers its counts and times, which
    // must stay in step with the events when lines are added to a followed journey.
    appendJourneyRow(text, j.row);
    return text;
}

}  // namespace

TEST(PacketJourney, AFollowedJourneyTakesTheLinesAppendedToItsLogAtAnyLine) {
    const std::string whole = readFile(eventsPath());
    // The reference is the journey read in one pass from the complete log; following must end with
    // the same lines and row wherever the log was cut.
    const std::string expected = journeyText(readFixtureJourney(PacketId_t{1, 3}));
    // Counts the cuts that gave a journey to follow, since the loop skips the others.
    int followed = 0;
    // The log cut after each of its lines, header lines included, then completed.
    for (size_t cut = whole.find('\n') + 1; cut < whole.size(); cut = whole.find('\n', cut) + 1) {
        const std::string path = makeTempDir() + "/events.log";
        // The cut stands just past a newline, so the piece written holds whole lines only. The
        // loop ends when the cut, past the log's last newline, equals its size.
        writeFile(path, whole.substr(0, cut));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::optional<Journey_t> shown = loadJourney(path, PacketId_t{1, 3});
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // Before the packet's first line is in the log, loading gives no journey, so there is
        // nothing to follow at this cut.
        if (!shown) continue;
        // An unchanged log reports no change, and the journey must come through it able to take
        // the growth below.
        EXPECT_FALSE(followJourney(shown, path, LogOutput::Change_t::SAME));
        const size_t linesBefore = shown->events.size();
        // The rest is added to the same file, which is what GREW tells followJourney: the lines
        // already read are still in place before the new ones.
        appendFile(path, whole.substr(cut));
        testing::internal::CaptureStdout();
        // Loading a journey prints its console line, but growth must not print it again, hence the
        // capture around this call alone.
        const bool changed = followJourney(shown, path, LogOutput::Change_t::GREW);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no console line";
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(journeyText(*shown), expected) << "cut at " << cut;
        // The read position must reach the end of the log even when the appended lines all belong
        // to other packets; the next growth is read from there.
        EXPECT_EQ(shown->readEnd, static_cast<int64_t>(whole.size()));
        // Only lines of other packets after the cut: nothing changed.
        EXPECT_EQ(changed, shown->events.size() != linesBefore) << "cut at " << cut;
        followed++;
        // Told again of growth when nothing was appended, it finds no new line and reports no
        // change.
        EXPECT_FALSE(followJourney(shown, path, LogOutput::Change_t::GREW));
    }
    // Without this check the test would also pass if every cut were skipped.
    EXPECT_GT(followed, 10);
}

TEST(PacketJourney, AFollowedJourneyIsReadAnewFromALogReplacedAndGoneWithoutItsPacket) {
    const std::string whole = readFile(eventsPath());
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, whole);
    testing::internal::CaptureStdout();
    std::optional<Journey_t> shown = loadJourney(path, PacketId_t{1, 3});
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown.has_value());
    // The same log but its last line of the packet, the destination reach.
    const std::string reach = "7 1600 4 0 1 3";
    const size_t at = whole.find(reach);
    // If the fixture no longer held this line, substr would take npos as its start and throw, so
    // the test stops here instead.
    ASSERT_NE(at, std::string::npos);
    // Drops the text from the match through its newline, leaving the lines before and after it
    // untouched.
    const std::string shorter = whole.substr(0, at) + whole.substr(whole.find('\n', at) + 1);
    writeFile(path + ".new", shorter);
    // Renaming a second file over the path puts a different file there in one step, instead of
    // changing the contents of the one that was loaded.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_TRUE(followJourney(shown, path, LogOutput::Change_t::REPLACED));
    ASSERT_TRUE(shown.has_value());
    LogOutput reader;
    reader.open(path);
    Journey_t reference;
    // The reference comes from a new reader on the shortened log, so any event or count kept from
    // the old log would show as a difference.
    ASSERT_TRUE(readPacketJourney(reader, PacketId_t{1, 3}, reference));
    EXPECT_EQ(journeyText(*shown), journeyText(reference));
    // The destination line was the one removed, so the row must fall back to not reached rather
    // than keep the time 1600.
    EXPECT_FALSE(shown->row.reached);
    // A log without any line of the packet.
    writeFile(path, whole.substr(0, whole.find("0 100 0 0")));
    // The log now stops before the packet's first send. Losing the journey counts as a change, so
    // the call returns true while the optional is emptied.
    EXPECT_TRUE(followJourney(shown, path, LogOutput::Change_t::REPLACED));
    EXPECT_FALSE(shown.has_value());
}

TEST(PacketJourney, TheConsoleLineSaysWhatIsUnknownOrNotReached) {
    struct Case_t {
        PacketId_t packet;
        std::string line;
    };
    // The source comes from a send line, so 5:5 and 7:7, which have none, show it as unknown even
    // where the destination is known. 7:7 has a single collision: no node is reached and no hop
    // count exists, hence "none" rather than 0.
    const std::vector<Case_t> cases = {
        {{1, 3},
         "journey flow 1 seqno 3: source 0 at 100 fs, 3 sends, 4 receptions, 1 collisions, 1 ignored, 4 nodes reached, "
         "max hop 3, destination 4 at 1600 fs"},
        {{2, 1},
         "journey flow 2 seqno 1: source 6 at 200 fs, 1 sends, 1 receptions, 0 collisions, 0 ignored, 1 nodes reached, "
         "max hop 1, destination not reached"},
        {{5, 5},
         "journey flow 5 seqno 5: source unknown, 0 sends, 1 receptions, 0 collisions, 0 ignored, 1 nodes reached, "
         "max hop 1, destination 3 at 900 fs"},
        {{7, 7},
         "journey flow 7 seqno 7: source unknown, 0 sends, 0 receptions, 1 collisions, 0 ignored, 0 nodes reached, "
         "max hop none, destination not reached"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(packetText(c.packet));
        EXPECT_EQ(journeyConsoleLine(readFixtureJourney(c.packet)), c.line);
        testing::internal::CaptureStdout();
        // loadJourney must print exactly the line that journeyConsoleLine builds, plus a newline.
        EXPECT_TRUE(loadJourney(eventsPath(), c.packet).has_value());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line + "\n");
    }
}

TEST(PacketJourney, ThePanelShowsTheNumbersOfItsRow) {
    EXPECT_EQ(journeyPanelLines(readFixtureJourney(PacketId_t{1, 3})),
              (std::vector<std::string>{"packet 1:3", "source 0, first send 100 fs", "last event 1600 fs",
                                        "sends 3, receptions 4, collisions 1, ignored 1", "nodes reached 4, max hop 3",
                                        "destination 4 at 1600 fs", "latency 1500 fs"}));
    // The destination is reached at 900 fs, but without a send there is no start to subtract, so
    // the latency is unknown. The panel keeps its seven lines when values are missing, which is
    // the count used for its placement below.
    EXPECT_EQ(journeyPanelLines(readFixtureJourney(PacketId_t{5, 5})),
              (std::vector<std::string>{"packet 5:5", "source unknown", "last event 900 fs",
                                        "sends 0, receptions 1, collisions 0, ignored 0", "nodes reached 1, max hop 1",
                                        "destination 3 at 900 fs", "latency unknown"}));
    EXPECT_EQ(journeyPanelLines(readFixtureJourney(PacketId_t{7, 7})),
              (std::vector<std::string>{"packet 7:7", "source unknown", "last event 950 fs",
                                        "sends 0, receptions 0, collisions 1, ignored 0",
                                        "nodes reached 0, max hop none", "destination not reached",
                                        "latency unknown"}));
}

TEST(PacketJourney, ANodesLastPacketIsTheLatestItHandledBeforeTheTime) {
    struct Case_t {
        int32_t node;
        // The bound is exclusive: node 0 sends at 100, so an end of 100 gives nothing and 101
        // gives 1:3.
        simulationTime_t end;  // fs
        std::optional<PacketId_t> packet;
        // The filter applies before the latest line is chosen, not to the answer. Before 2000 the
        // latest packet of node 3 is 1:3, yet under flow 5 the result is 5:5 from its earlier
        // reception at 800, not nothing.
        std::optional<int32_t> flow = std::nullopt;  // the maps' flow filter
    };
    const std::vector<Case_t> cases = {
        {2, 1000, PacketId_t{1, 3}},  // its collision at 700
        {3, 1000, PacketId_t{5, 5}},  // its reception at 800; its destination reach at 900 is not handling
        {3, 2000, PacketId_t{1, 3}},  // its send at 1300
        {4, 1000, PacketId_t{2, 1}},  // its reception at 400
        {4, 2000, PacketId_t{1, 3}},
        {5, 1000, PacketId_t{7, 7}},
        {0, 100, std::nullopt},  // its send is at 100, not before
        {0, 101, PacketId_t{1, 3}},
        {6, 150, std::nullopt},
        {42, 5000, std::nullopt},  // no such node
        {3, 1000, std::nullopt, 1},          // under flow 1: its first line of flow 1 is at 1200
        {3, 2000, PacketId_t{1, 3}, 1},
        {3, 2000, PacketId_t{5, 5}, 5},      // under flow 5: its reception at 800
        {4, 2000, PacketId_t{2, 1}, 2},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("node " + std::to_string(c.node) + " before " + std::to_string(c.end) +
                     (c.flow ? " flow " + std::to_string(*c.flow) : ""));
        const std::optional<PacketId_t> got = loadLastPacketOfNode(eventsPath(), c.node, c.end, c.flow);
        // Checked first because both optionals are dereferenced below.
        ASSERT_EQ(got.has_value(), c.packet.has_value());
        if (got) {
            EXPECT_EQ(packetText(*got), packetText(*c.packet));
        }
    }
}

TEST(PacketJourney, ThePromptTakesFlowAndSeqnoBetweenSpacesOnly) {
    struct Case_t {
        std::string text;
        bool valid;
        PacketId_t packet;
    };
    // Spaces are dropped at the two ends only; a tab, a newline or a space beside the colon makes
    // the entry invalid. A flow may be negative, while 99999999999 does not fit in 32 bits and is
    // refused.
    const std::vector<Case_t> cases = {
        {"1:3", true, {1, 3}},       {"  1:3   ", true, {1, 3}}, {" -2:7", true, {-2, 7}},
        {"", false, {}},             {"    ", false, {}},        {"1 :3", false, {}},
        {"1: 3", false, {}},         {"\t1:3", false, {}},       {"1:3\n", false, {}},
        {"1:2:3", false, {}},        {" a:b ", false, {}},       {"99999999999:1", false, {}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const PacketParse_t p = parsePacketPrompt(c.text);
        EXPECT_EQ(p.valid, c.valid);
        // A reason is given exactly when the entry is refused, so a caller can show it as it is.
        EXPECT_EQ(p.reason.empty(), c.valid);
        if (c.valid) {
            EXPECT_EQ(packetText(p.packet), packetText(c.packet));
        }
    }
}

TEST(JourneySegments, EveryReceptionCollisionAndIgnoredLineBeforeTheStepsEndGoesFromItsTransmitterToItsNode) {
    const Journey_t j = readFixtureJourney(PacketId_t{1, 3});
    const NodeVect nodes = fixtureNodes();
    // Of the packet's ten lines, the three sends and the destination reach draw nothing, which
    // leaves six segments in log order.
    const MapFrame_t frame = thousandNmPerPixel();
    // The second step: the first step's segments are older, its own emphasised.
    expectSegments(journeySegments(j, nodes, 1000, 2000, frame, 1000, 1000),
                   {{100, 500, 300, 300, green, false},
                    {100, 500, 300, 650, green, false},
                    {300, 300, 300, 650, red, false},
                    {300, 300, 600, 500, green, true},
                    {600, 500, 900, 500, green, true},
                    {600, 500, 600, 200, yellow, true}});
    // With the first step shown, its three segments become the current ones, and the lines from
    // 1200 on are absent because they are not before the step's end.
    expectSegments(journeySegments(j, nodes, 0, 1000, frame, 1000, 1000),
                   {{100, 500, 300, 300, green, true},
                    {100, 500, 300, 650, green, true},
                    {300, 300, 300, 650, red, true}});
    // A line at the step's end is not before it.
    EXPECT_TRUE(journeySegments(j, nodes, 0, 300, frame, 1000, 1000).empty());
    // One femtosecond later both receptions at 300 are before the end, and each gives its segment.
    EXPECT_EQ(journeySegments(j, nodes, 0, 301, frame, 1000, 1000).size(), 2u);
}

TEST(JourneySegments, SegmentsAreClippedToTheWindowAndNeedTwoDistinctLoadedNodes) {
    const Journey_t j = readFixtureJourney(PacketId_t{1, 3});
    // The segment from node 1 at (300, 300) to node 3 at (600, 500) crosses x = 450 halfway, so
    // its clipped end is at y = 300 + 200 / 2 = 400.
    const MapFrame_t frame = thousandNmPerPixel();
    // 450 pixels across: 1 -> 3 ends at the edge, 3 -> 4 and 3 -> 5 lie beyond it.
    expectSegments(journeySegments(j, fixtureNodes(), 1000, 2000, frame, 450, 1000),
                   {{100, 500, 300, 300, green, false},
                    {100, 500, 300, 650, green, false},
                    {300, 300, 300, 650, red, false},
                    {300, 300, 450, 400, green, true}});
    // Only nodes 0 to 2 loaded: the lines naming node 3 or later give none.
    NodeVect three = fixtureNodes();
    three.erase(three.begin() + 3, three.end());
    // What remains is 0 to 1, 0 to 2 and the collision from 1 at 2; a line is dropped as soon as
    // either of its two nodes is not loaded.
    EXPECT_EQ(journeySegments(j, three, 1000, 2000, frame, 1000, 1000).size(), 3u);
    // A reception from its own node, and one from a node that is not loaded.
    Journey_t odd;
    // The fields are kind, time, node, transmitter and hop count. Only the last line joins two
    // different loaded nodes, 1 and 2, so it alone gives a segment.
    odd.events = {{JourneyKind_t::RECEPTION, 10, 1, 1, 1}, {JourneyKind_t::COLLISION, 20, 1, -4, 0},
                  {JourneyKind_t::IGNORED, 30, 2, 1, 0}};
    expectSegments(journeySegments(odd, fixtureNodes(), 0, 1000, frame, 1000, 1000),
                   {{300, 300, 300, 650, yellow, true}});
}

TEST(JourneySegments, ClippingKeepsThePartInsideAndDropsTheRest) {
    struct Case_t {
        std::string name;
        MapPoint_t a, b;
        bool inside;
        MapPoint_t clippedA, clippedB;
    };
    // The window is 200 by 200 and its edges belong to it: the diagonal from (-100, -100) to (300,
    // 300) is cut to (0, 0) and (200, 200). The line from y 250 to 260 lies wholly past the
    // bottom, and a segment of zero length outside must be refused too.
    const std::vector<Case_t> cases = {
        {"inside", {10, 20}, {30, 40}, true, {10, 20}, {30, 40}},
        {"across the left edge", {-100, 50}, {100, 50}, true, {0, 50}, {100, 50}},
        {"across both corners", {-100, -100}, {300, 300}, true, {0, 0}, {200, 200}},
        {"beyond the bottom", {10, 250}, {190, 260}, false, {}, {}},
        {"a point outside", {-1, -1}, {-1, -1}, false, {}, {}},
        {"far away into the window", {-1e12, 100}, {100, 100}, true, {0, 100}, {100, 100}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // clipSegment moves the ends in place, so it gets copies. The ends are compared only for
        // segments that are partly inside.
        MapPoint_t a = c.a, b = c.b;
        ASSERT_EQ(clipSegment(a, b, 200, 200), c.inside);
        if (!c.inside) continue;
        EXPECT_DOUBLE_EQ(a.x, c.clippedA.x);
        EXPECT_DOUBLE_EQ(a.y, c.clippedA.y);
        EXPECT_DOUBLE_EQ(b.x, c.clippedB.x);
        EXPECT_DOUBLE_EQ(b.y, c.clippedB.y);
    }
}

TEST(JourneySegments, TheSourceAndTheDestinationAreRingedOutsideTheSelectionRing) {
    const MapFrame_t frame = thousandNmPerPixel();  // dots of 3 pixels: selection ring at 9
    // The source's ring comes first, then the destination's. Their radii, 12 and 15, differ, so
    // the two rings would stay apart even around one node.
    const std::vector<JourneyRing_t> rings = journeyRings(readFixtureJourney(PacketId_t{1, 3}), fixtureNodes(), frame);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].centre.x, 100);
    EXPECT_EQ(rings[0].centre.y, 500);
    EXPECT_EQ(rings[0].radius, 12);
    EXPECT_EQ(rings[0].colour.b, 255);
    EXPECT_EQ(rings[1].centre.x, 900);
    EXPECT_EQ(rings[1].centre.y, 500);
    EXPECT_EQ(rings[1].radius, 15);
    // The channels are not negative, so a sum of 0 means each is 0: the destination's ring is
    // black.
    EXPECT_EQ(rings[1].colour.r + rings[1].colour.g + rings[1].colour.b, 0);
    // Neither a send nor a destination reach: no ring.
    EXPECT_TRUE(journeyRings(readFixtureJourney(PacketId_t{7, 7}), fixtureNodes(), frame).empty());
    // The destination alone.
    EXPECT_EQ(journeyRings(readFixtureJourney(PacketId_t{5, 5}), fixtureNodes(), frame).size(), 1u);
}

TEST(JourneySegments, ThePanelTakesTheFreeSpaceUnderTheStatusPanelOrTheMapCornerCoveringFewestNodes) {
    // The export's window, 1344 x 864: the status panel of 7 lines ends at 600 + 184 = 784, leaving no room for 7
    // more lines (184 pixels) under it.
    const WindowLayout_t short864 = computeWindowLayout(exportDesktop, histoWidth, histoHeight, 1000000, 1000000);
    const auto rect = [](const SDL_Rect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
    };
    struct Case_t {
        std::string name;
        std::vector<MapPoint_t> nodes;   // pixels
        std::vector<SDL_Rect> rings;     // pixels
        std::string placement;
    };
    // Nodes at 1000 times their pixel coordinates, in nm, drawn at one pixel per 1000 nm.
    const auto nodesAt = [](const std::vector<MapPoint_t>& pixels) {
        // The map draws x and z, so the pixel's y goes into z while y stays 0. Ids follow the
        // order of insertion from 0, as the size is read before the node is added.
        NodeVect nodes;
        for (const MapPoint_t& p : pixels)
            nodes.emplace_back(static_cast<int32_t>(nodes.size()), static_cast<int64_t>(p.x * 1000), 0,
                               static_cast<int64_t>(p.y * 1000), 0, 0, 0);
        return nodes;
    };
    const MapFrame_t frame = thousandNmPerPixel();
    // Corners: x 744 - 10 - 600 = 134 or 10; y 864 - 32 - 8 - 184 = 640 or 40 + 120 + 8 = 168.
    const std::vector<Case_t> cases = {
        {"no node", {}, {}, "134,640 600x184"},
        {"a node under both bottom corners", {{200, 700}}, {}, "134,168 600x184"},
        {"under the bottom right only", {{700, 700}}, {}, "10,640 600x184"},
        {"everywhere but the top left", {{200, 700}, {700, 200}}, {}, "10,168 600x184"},
        {"two under the top left, one under each other", {{300, 700}, {700, 200}, {50, 200}, {60, 200}}, {},
         "134,640 600x184"},
        // Three nodes under the bottom left corner alone; a ring under each other corner, one of them reaching only
        // 3 pixels into the top corners.
        {"a ring weighs more than all the nodes", {{50, 700}, {60, 700}, {70, 700}},
         {{700, 700, 27, 27}, {200, 142, 29, 29}}, "10,640 600x184"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The two 7s are the line counts of the status panel and of the journey's panel, and the
        // flag says whether the legend is shown. Equal corners are settled in the order bottom
        // right, top right: with no node the panel takes 134,640, and with one node under both
        // bottom corners it takes 134,168.
        EXPECT_EQ(rect(journeyPanelPlacement(short864, 7, false, 7, c.rings, nodesAt(c.nodes), frame)), c.placement);
        EXPECT_FALSE(journeyPanelInFreeSpace(short864, 7, false, 7));
    }
    const WindowLayout_t tall = layoutForWindowSize(1344, 1200, histoWidth, histoHeight, 1000000, 1000000);
    // Under the status panel, 784 + 8 = 792, and 184 pixels more end at 976, within the 1200 of
    // this window.
    EXPECT_TRUE(journeyPanelInFreeSpace(tall, 7, false, 7));
    // The node at (800, 900) lies under the panel, which stays where it is: nodes are weighed only
    // when a map corner has to be chosen.
    EXPECT_EQ(rect(journeyPanelPlacement(tall, 7, false, 7, {}, nodesAt({{800, 900}}), frame)), "744,792 600x184");
    // 800 pixels tall: the legend has no room under the status panel (784 + 8 + 24 > 800) and stands over the map at
    // y 800 - 32 - 24 - 8 = 736, from x 10 to 460, across both bottom corners (y 576 to 760): a top corner is left.
    const WindowLayout_t short800 = layoutForWindowSize(1344, 800, histoWidth, histoHeight, 1000000, 1000000);
    EXPECT_EQ(rect(journeyPanelPlacement(short800, 7, true, 7, {}, {}, frame)), "134,168 600x184");
    // Without the legend the bottom right corner is free again, at y 800 - 32 - 8 - 184 = 576.
    EXPECT_EQ(rect(journeyPanelPlacement(short800, 7, false, 7, {}, {}, frame)), "134,576 600x184");
    // Under the legend's line: 8 and 24 pixels lower.
    EXPECT_EQ(rect(journeyPanelPlacement(tall, 7, true, 7, {}, {}, frame)), "744,824 600x184");
}

TEST(JourneySegments, TheThreeDimensionalLinesJoinTheNodesPositionsOpaqueForTheStepShown) {
    const std::vector<Point> points =
        journeyLinePoints(readFixtureJourney(PacketId_t{1, 3}), fixtureNodes(), 1000, 2000);
    // Two vertices for each of the six segments the 2D map draws for this step, with segment k at
    // indices 2k and 2k + 1.
    ASSERT_EQ(points.size(), 12u);
    struct Vertex_t {
        size_t index;
        float x, y, z, r, g, b, a;
    };
    // A sample of both ends, older and current. Index 5 ends the third segment, the collision at
    // node 2, at half opacity; index 6 starts the fourth, the first one within the step shown, and
    // is opaque. Positions stay in nm, with no projection applied.
    const std::vector<Vertex_t> expected = {
        {0, 100000, 500000, 500000, 0, 1, 0, 0.5f},  {1, 300000, 300000, 300000, 0, 1, 0, 0.5f},
        {5, 300000, 650000, 650000, 1, 0, 0, 0.5f},  {6, 300000, 300000, 300000, 0, 1, 0, 1},
        {10, 600000, 500000, 500000, 1, 1, 0, 1},    {11, 600000, 200000, 200000, 1, 1, 0, 1},
    };
    for (const Vertex_t& v : expected) {
        SCOPED_TRACE("vertex " + std::to_string(v.index));
        const Point& p = points[v.index];
        EXPECT_EQ(p.x, v.x);
        EXPECT_EQ(p.y, v.y);
        EXPECT_EQ(p.z, v.z);
        EXPECT_EQ(p.r, v.r);
        EXPECT_EQ(p.g, v.g);
        EXPECT_EQ(p.b, v.b);
        EXPECT_EQ(p.a, v.a);
    }
    // As on the 2D map, the receptions at 300 are not before an end of 300, so no vertex is made.
    EXPECT_TRUE(journeyLinePoints(readFixtureJourney(PacketId_t{1, 3}), fixtureNodes(), 0, 300).empty());
}

TEST(PacketJourney, APromptedPacketIsShownOrRefusedWithItsReason) {
    struct Case_t {
        std::string text;
        bool shown;
        std::string refusal;
    };
    // The two refusals come from different stages: "1:" fails in the parsing, while "9:9" parses
    // but has no line in the log.
    const std::vector<Case_t> cases = {
        {" 1:3 ", true, ""}, {"1:", false, "not FLOW:SEQNO"}, {"9:9", false, "no line of packet 9:9"}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that each case starts with an empty text; a packet that is
        // shown must leave it empty.
        std::string refusal;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<Journey_t> journey = promptedJourney(eventsPath(), c.text, refusal);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(journey.has_value(), c.shown);
        EXPECT_EQ(refusal, c.refusal);
    }
    // The last packet of node 5 before the end of the first step: 7:7, its collision at 950 fs.
    testing::internal::CaptureStdout();
    // The end of 1000 leaves out the 1:3 line that node 5 ignored at 1500, which would otherwise
    // be its latest.
    const std::optional<Journey_t> last = lastJourneyOfNode(eventsPath(), 5, 1000, std::nullopt);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(packetText(last->packet), "7:7");
    // Node 6 first appears with its send at 200, so before 150 it has no packet and no journey is
    // returned.
    EXPECT_FALSE(lastJourneyOfNode(eventsPath(), 6, 150, std::nullopt).has_value());
}
