// The chronogram under the mouse as plain functions: the packet drawn on top at a pixel (and its box against the
// drawn outline), the rings that outline a packet's events on every row and the clicks that choose that packet,
// the items of a packet's line read again from a hand-written log with items of every type (the line offsets and
// packets of a log read whole and in two halves), the console line and the panel lines of a packet, the panel's
// place, and the time windows of a wheel notch about the cursor and of a drag.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_pointer.h"
#include "parameters_support.h"
#include "test_support.h"

namespace {

EventInfo_t event(int32_t id, const char* key, simulationTime_t start, simulationTime_t end, int32_t transmitter) {
    return {id, eventKindOfKey(key), start, end, 10, 4, transmitter};
}

// A frame of [0, 20000] fs on 1000 pixels: 0.05 pixel per fs, row 0 at the top.
ChronoFrame_t handFrame(int32_t firstRow = 0) {
    ChronoFrame_t frame = chronoFrame(0, 20000, 1000, 100, true);
    frame.firstRow = firstRow;
    return frame;
}

// Rows: node 2 (the chronogram node) on row 0, node 0 on row 1, node 1 on row 2; node 3 has none (row 0).
// With 0.05 pixel per fs the outlines span, in x:
//   0 send [2900, 6000] from 2, row 0: [145, 300)      1 reception [5900, 9000] from 0, row 1: [295, 450)
//   2 collision [4000, 7100] from 3, row 0: [200, 355)  3 send [10000, 10001], row 0: [500, 501) (0 wide: 1 pixel)
//   4 ignored, dates reversed [15000, 14000], row 0: [700, 750)
//   5 reception [2900, 6000] from 1, row 2: [145, 300)  6 reception [19000, 25000] from 0, row 1: [950, 1250)
// and in y the rows' outlines are [2, 18), [27, 43), [52, 68).
ChronoData_t handData() {
    ChronoData_t data;
    data.vectEventInfo = {event(0, "s", 2900, 6000, 2),   event(1, "r", 5900, 9000, 0),   event(2, "c", 4000, 7100, 3),
                          event(3, "s", 10000, 10001, 2), event(4, "i", 15000, 14000, 2), event(5, "r", 2900, 6000, 1),
                          event(6, "r", 19000, 25000, 0)};
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}};
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    return data;
}

struct HitCase_t {
    const char* what;
    int32_t firstRow, windowHeight, x, y;  // pixels
    std::optional<uint32_t> packet;        // position in the event vector
};

}  // namespace

TEST(ChronoPointer, ThePacketDrawnOnTopAtAPixelIsFound) {
    const ChronoData_t data = handData();
    const std::vector<HitCase_t> cases = {
        {"inside a send's outline", 0, 300, 150, 10, 0},
        {"where two packets overlap, the one drawn later", 0, 300, 250, 10, 2},
        {"the later packet alone", 0, 300, 320, 10, 2},
        {"the first column of a row 1 packet", 0, 300, 295, 30, 1},
        {"just left of it", 0, 300, 294, 30, std::nullopt},
        {"above the outline's top edge", 0, 300, 150, 1, std::nullopt},
        {"the outline's top edge", 0, 300, 150, 2, 0},
        {"the outline's bottom edge", 0, 300, 150, 17, 0},
        {"below the outline", 0, 300, 150, 18, std::nullopt},
        {"a packet narrower than a pixel takes one", 0, 300, 500, 10, 3},
        {"the pixel after it", 0, 300, 501, 10, std::nullopt},
        {"reversed dates: the left end", 0, 300, 700, 10, 4},
        {"reversed dates: the right end", 0, 300, 749, 10, 4},
        {"reversed dates: past the right end", 0, 300, 750, 10, std::nullopt},
        {"the last column of a packet running past the window", 0, 300, 999, 30, 6},
        {"right of the window", 0, 300, 1000, 30, std::nullopt},
        {"left of the window", 0, 300, -1, 10, std::nullopt},
        {"row 2 above the ruler of a window 300 pixels tall", 0, 300, 150, 60, 5},
        {"row 2 under the ruler of a window 110 pixels tall", 0, 110, 150, 60, std::nullopt},
        {"row 1 scrolled to the top", 1, 300, 300, 10, 1},
        {"row 0 scrolled off", 1, 300, 150, 10, std::nullopt},
        {"empty space", 0, 300, 600, 35, std::nullopt},
    };
    for (const HitCase_t& c : cases) {
        const ChronoFrame_t frame = handFrame(c.firstRow);
        std::vector<uint32_t> visible;
        findVisibleEvents(data.vectEventInfo, data.eventIndex, frame.viewStart, frame.viewEnd, visible);
        EXPECT_EQ(packetAtPixel(data, visible, frame, c.windowHeight, c.x, c.y), c.packet) << c.what;
    }
}

namespace {

// The packets of handData's events: 0, 1, 5 and 6 are one packet, 2 has its flow and 3 its seqno, 4 has none.
const PacketId_t handPacket{4, 7};
ChronoData_t handDataWithPackets() {
    ChronoData_t data = handData();
    data.packets = {handPacket, handPacket, PacketId_t{4, 8}, PacketId_t{5, 7}, std::nullopt, handPacket, handPacket};
    return data;
}

using Ring_t = std::array<int32_t, 4>;  // x, y, w, h (pixels)

struct OutlineCase_t {
    const char* what;
    simulationTime_t viewStart;  // fs, of a window 20000 fs wide on 1000 pixels
    int32_t firstRow;
    PacketId_t packet;
    std::vector<Ring_t> rings;
};

}  // namespace

// With 0.05 pixel per fs, each ring reaches 2 pixels beyond its event's box (handData) on every side: from the
// row's top edge, 20 pixels tall; cut 2 pixels beyond the window's sides.
TEST(ChronoPointer, OutlinesRingTheVisibleEventsOfThePacketOnEveryRow) {
    const ChronoData_t data = handDataWithPackets();
    const std::vector<OutlineCase_t> cases = {
        {"rows 0, 1 and 2, the last event cut at the right",
         0,
         0,
         handPacket,
         {{143, 0, 159, 20}, {293, 25, 159, 20}, {143, 50, 159, 20}, {948, 25, 54, 20}}},
        {"another seqno of the flow", 0, 0, PacketId_t{4, 8}, {{198, 0, 159, 20}}},
        {"another flow with the seqno: a box narrower than a pixel", 0, 0, PacketId_t{5, 7}, {{498, 0, 5, 20}}},
        {"a packet without events", 0, 0, PacketId_t{7, 4}, {}},
        {"row 0 scrolled off", 0, 1, handPacket, {{293, 0, 159, 20}, {143, 25, 159, 20}, {948, 0, 54, 20}}},
        // [3000, 23000]: the send and the row 2 reception start 5 pixels left of the window, the reception
        // [5900, 9000] moves 150 pixels left, the one from 19000 fs lies at [800, 1100).
        {"events cut at the left",
         3000,
         0,
         handPacket,
         {{-2, 0, 154, 20}, {143, 25, 159, 20}, {-2, 50, 154, 20}, {798, 25, 204, 20}}},
        // [9500, 29500]: only the reception from 19000 fs is visible.
        {"the other events out of the window", 9500, 0, handPacket, {{473, 25, 304, 20}}},
    };
    for (const OutlineCase_t& c : cases) {
        ChronoFrame_t frame = chronoFrame(c.viewStart, 20000, 1000, 100, true);
        frame.firstRow = c.firstRow;
        std::vector<uint32_t> visible;
        findVisibleEvents(data.vectEventInfo, data.eventIndex, frame.viewStart, frame.viewEnd, visible);
        std::vector<Ring_t> rings;
        for (const SDL_Rect& r : packetOutlines(data, visible, frame, c.packet)) rings.push_back({r.x, r.y, r.w, r.h});
        EXPECT_EQ(rings, c.rings) << c.what;
    }
}

TEST(ChronoPointer, EventsWithoutPacketsAreNeverOutlined) {
    const ChronoData_t withPackets = handDataWithPackets();
    EXPECT_FALSE(packetOfEvent(withPackets, 4).has_value());
    EXPECT_EQ(packetOfEvent(withPackets, 2), (PacketId_t{4, 8}));
    // Events that did not come from a log have no packets.
    const ChronoData_t hand = handData();
    const ChronoFrame_t frame = handFrame();
    std::vector<uint32_t> visible;
    findVisibleEvents(hand.vectEventInfo, hand.eventIndex, frame.viewStart, frame.viewEnd, visible);
    EXPECT_FALSE(packetOfEvent(hand, 0).has_value());
    EXPECT_TRUE(packetOutlines(hand, visible, frame, PacketId_t{0, 0}).empty());
}

namespace {

// A left click at (x, y) on a view of handDataWithPackets' window, 1000 x 300 pixels: what it asks of the window,
// and what it printed.
struct Click_t {
    ChronoRedraw_t redraw;
    std::string printed;
};
Click_t clickOn(ChronogramView_t& view, const ChronoData_t& data, int32_t x, int32_t y) {
    LogOutput events;
    testing::internal::CaptureStdout();
    handleChronoMouse(view, data, events, mouseButtonEvent(SDL_MOUSEBUTTONDOWN, x, y));
    const ChronoRedraw_t redraw = handleChronoMouse(view, data, events, mouseButtonEvent(SDL_MOUSEBUTTONUP, x, y));
    return {redraw, testing::internal::GetCapturedStdout()};
}

struct ClickCase_t {
    const char* what;
    int32_t x, y;  // pixels
    std::optional<PacketId_t> outlined;
    ChronoRedraw_t redraw;
    bool printsLine;
};

}  // namespace

// Each click after the one before, as a user goes; the frame is drawn again (in the same shades) only when the
// outlined packet changes, and a click on a packet always prints its line.
TEST(ChronoPointer, AClickOutlinesThePacketUntilAClickOnAnotherOrOnNone) {
    const ChronoData_t data = handDataWithPackets();
    ChronogramView_t view;
    view.window.layout.windowWidth = 1000;
    view.window.layout.windowHeight = 300;
    view.view = ChronoView_t{0, 20000};
    EXPECT_FALSE(view.outlinedPacket.has_value());
    const std::vector<ClickCase_t> cases = {
        {"empty space with no packet outlined", 600, 35, std::nullopt, ChronoRedraw_t::NONE, false},
        {"the send of row 0", 150, 10, handPacket, ChronoRedraw_t::SAME_FRAME, true},
        {"the same send again", 150, 10, handPacket, ChronoRedraw_t::NONE, true},
        {"the same packet on row 2", 150, 60, handPacket, ChronoRedraw_t::NONE, true},
        {"another packet", 320, 10, PacketId_t{4, 8}, ChronoRedraw_t::SAME_FRAME, true},
        {"the ring's pixel left of a box, on no packet", 143, 60, std::nullopt, ChronoRedraw_t::SAME_FRAME, false},
        {"the reception of row 1", 400, 30, handPacket, ChronoRedraw_t::SAME_FRAME, true},
        {"a packet event without flow and seqno", 720, 10, std::nullopt, ChronoRedraw_t::SAME_FRAME, true},
        {"the send again", 150, 10, handPacket, ChronoRedraw_t::SAME_FRAME, true},
        {"the ruler", 150, 290, std::nullopt, ChronoRedraw_t::SAME_FRAME, false},
    };
    for (const ClickCase_t& c : cases) {
        const Click_t click = clickOn(view, data, c.x, c.y);
        EXPECT_EQ(view.outlinedPacket, c.outlined) << c.what;
        EXPECT_EQ(click.redraw, c.redraw) << c.what;
        EXPECT_EQ(click.printed.rfind("packet ", 0) == 0, c.printsLine) << c.what << ": " << click.printed;
    }
}

TEST(ChronoPointer, PacketBoxIsTheDrawnOutline) {
    const ChronoData_t data = handData();
    const ChronoFrame_t frame = handFrame();
    for (uint32_t p : {0u, 1u, 2u, 5u}) {
        const EventInfo_t& e = data.vectEventInfo[p];
        const int32_t row = rowOfTransmitter(data.verticalPositionByNodeIdMap, e.transmitterId);
        EventDraw_t draw;
        computeEventDraw(e, row, 0, frame, OverlapMarks_t{}, draw);
        const PacketBox_t box = packetBox(e, row, frame);
        EXPECT_EQ(box.left, draw.outline.x) << p;
        EXPECT_EQ(box.right, draw.outline.x + draw.outline.w) << p;
        EXPECT_EQ(box.top, draw.outline.y) << p;
        EXPECT_EQ(box.bottom, draw.outline.y + draw.outline.h) << p;
    }
}

namespace {

// The hand-written run of tests/fixtures/chrono-items loaded for node 2 (log read whole, or in two halves
// from `splitBytes` on), with its reader.
struct LoadedItems_t {
    LogOutput reader;
    ChronoData_t data;
};
void loadItems(LoadedItems_t& loaded, int64_t splitBytes = chronoSplitBytes) {
    testing::internal::CaptureStdout();
    loaded.reader.open(fixturePath("chrono-items") + "/events.log");
    loaded.data = loadNodeEvents(loaded.reader, chronogramOptions(2), splitBytes);
    testing::internal::GetCapturedStdout();
}

struct DetailsCase_t {
    std::string consoleLine;
    std::vector<std::string> panelLines;
};

}  // namespace

TEST(ChronoPointer, DetailsOfEachPacketWithTheItemsOfItsLogLine) {
    LoadedItems_t loaded;
    loadItems(loaded);
    const std::vector<DetailsCase_t> cases = {
        {"packet send node 2 transmitter 2 start 2.900 ps (2900 fs) end 6.000 ps (6000 fs) size 4 bits beta 10 "
         "duration 3.100 ps (3100 fs) pktType 0 flow 7 seqno 41 label hello gain 0.25 relayed 1",
         {"send at node 2 from transmitter 2", "start 2.900 ps (2900 fs), end 6.000 ps (6000 fs)",
          "duration 3.100 ps (3100 fs), size 4 bits, beta 10", "pktType 0, flow 7, seqno 41, label hello",
          "gain 0.25, relayed 1"}},
        {"packet ignored node 2 transmitter 1 start 8.400 ps (8400 fs) end 9.500 ps (9500 fs) size 2 bits beta 10 "
         "duration 1.100 ps (1100 fs)",
         {"ignored at node 2 from transmitter 1", "start 8.400 ps (8400 fs), end 9.500 ps (9500 fs)",
          "duration 1.100 ps (1100 fs), size 2 bits, beta 10"}},
        {"packet reception node 2 transmitter 0 start 1.246 ns (1246400 fs) end 1.250 ns (1250000 fs) size 8 bits "
         "beta 5 duration 3.600 ps (3600 fs) flow 3 seqno 12 hopCount 2",
         {"reception at node 2 from transmitter 0", "start 1.246 ns (1246400 fs), end 1.250 ns (1250000 fs)",
          "duration 3.600 ps (3600 fs), size 8 bits, beta 5", "flow 3, seqno 12, hopCount 2"}},
    };
    ASSERT_EQ(loaded.data.vectEventInfo.size(), cases.size());
    ASSERT_EQ(loaded.data.lineStarts.size(), cases.size());
    // The send's seqno is a 64-bit item; the ignored event's format has no flow and no seqno.
    const std::vector<std::optional<PacketId_t>> packets = {PacketId_t{7, 41}, std::nullopt, PacketId_t{3, 12}};
    EXPECT_EQ(loaded.data.packets, packets);
    // Asked out of log order, as a user's pointer goes.
    for (uint32_t p : {2u, 0u, 1u}) {
        const PacketDetails_t details = packetDetails(loaded.data, loaded.reader, p, 2);
        EXPECT_EQ(packetConsoleLine(details), cases[p].consoleLine) << p;
        EXPECT_EQ(packetPanelLines(details), cases[p].panelLines) << p;
    }
}

TEST(ChronoPointer, LineStartsOfALogReadInTwoHalvesAreThoseOfItReadWhole) {
    LoadedItems_t whole, halves;
    loadItems(whole);
    loadItems(halves, 1);
    // The send's line follows the first header block; the others are found again by their items.
    EXPECT_EQ(whole.data.lineStarts, halves.data.lineStarts);
    EXPECT_EQ(whole.data.packets, halves.data.packets);
    ASSERT_EQ(halves.data.lineStarts.size(), 3u);
    ASSERT_EQ(halves.data.packets.size(), 3u);
    EXPECT_EQ(readPacketItems(halves.reader, halves.data.lineStarts[2]).back().value, "2");  // hopCount
    EXPECT_EQ(readPacketItems(halves.reader, halves.data.lineStarts[0]).front().key, "pktType");
}

TEST(ChronoPointer, NoItemsWithoutALineOrALog) {
    LoadedItems_t loaded;
    loadItems(loaded);
    // A header line is no data line.
    EXPECT_TRUE(readPacketItems(loaded.reader, 0).empty());
    LogOutput closed;
    EXPECT_TRUE(readPacketItems(closed, loaded.data.lineStarts[0]).empty());
    // Events that did not come from a log have no line starts: only what the event holds.
    ChronoData_t hand = handData();
    EXPECT_EQ(packetConsoleLine(packetDetails(hand, loaded.reader, 1, 2)),
              "packet reception node 2 transmitter 0 start 5.900 ps (5900 fs) end 9.000 ps (9000 fs) size 4 bits "
              "beta 10 duration 3.100 ps (3100 fs)");
}

TEST(ChronoPointer, PanelStandsOnThePromptBandAtTheLeft) {
    // A window 864 pixels tall: ruler from 808, prompt band from 776; 5 lines of 24 pixels and margins of 8.
    const SDL_Rect box = packetPanelPlacement(864, 300, 5);
    EXPECT_EQ(box.x, 8);
    EXPECT_EQ(box.y, 776 - 136);
    EXPECT_EQ(box.w, 316);
    EXPECT_EQ(box.h, 136);
}

namespace {

struct ViewCase_t {
    const char* what;
    ChronoView_t view;
    int32_t x;  // cursor or drag, pixels
    ChronoView_t expected;
};

void expectViews(const std::vector<ViewCase_t>& cases, ChronoView_t (*change)(const ChronoView_t&, int32_t, int32_t)) {
    for (const ViewCase_t& c : cases) {
        const ChronoView_t v = change(c.view, c.x, 1000);
        EXPECT_EQ(v.currentTime, c.expected.currentTime) << c.what;
        EXPECT_EQ(v.stepDuration, c.expected.stepDuration) << c.what;
    }
}

}  // namespace

TEST(ChronoPointer, WheelZoomKeepsTheTimeUnderTheCursor) {
    // 1000 pixels: the time at x is start + x x width / 1000.
    expectViews({{"in at the middle, as z", {0, 20000}, 500, {2000, 16000}},
                 {"in at the left edge", {0, 20000}, 0, {0, 16000}},
                 {"in at a quarter: 5000 fs stays at x = 250", {0, 20000}, 250, {1000, 16000}},
                 {"in at the right edge", {100, 20000}, 1000, {4100, 16000}},
                 {"in at one femtosecond", {7, 1}, 500, {7, 1}}},
                zoomedInAbout);
    expectViews({{"out at a quarter: 5000 fs stays at x = 250", {0, 20000}, 250, {-1250, 25000}},
                 {"out at the middle, as a", {1000, 16000}, 500, {-1000, 20000}},
                 {"out at the left edge", {300, 16000}, 0, {300, 20000}}},
                zoomedOutAbout);
}

TEST(ChronoPointer, DragMovesTheTimesWithTheCursor) {
    expectViews({{"100 pixels right shows earlier times", {1000, 20000}, 100, {-1000, 20000}},
                 {"37 pixels left shows later ones", {1000, 20000}, -37, {1740, 20000}},
                 {"no move", {1000, 20000}, 0, {1000, 20000}},
                 {"a part of a femtosecond is dropped", {0, 3}, 100, {0, 3}},
                 {"saturated at the earliest time", {INT64_MIN + 5, 20000}, 100, {INT64_MIN, 20000}},
                 {"saturated at the latest time", {INT64_MAX - 5, 20000}, -100, {INT64_MAX, 20000}}},
                draggedView);
}
