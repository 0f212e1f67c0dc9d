// The chronogram's mouse and window size on the real program, with xdotool in a private X server: a click on a
// packet prints its exact line (a click on empty space nothing, a press that moves less than the drag threshold
// still clicks) and rings that packet's events on every row until a click on no packet, leaving every other pixel
// as it was, hovering shows the panel above the ruler and prints nothing, a wheel notch zooms about the
// cursor's time, a left drag pans, Shift+wheel scrolls rows without a frame line, and a wider and taller window
// draws a packet past the old width and the ruler at the new bottom. Pixels are computed from the time/pixel
// formulas: x = trunc((t - start) x width / duration), row r's outline from y = 25 r + 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_support.h"

namespace {

// The fixture's window on a 1920 x 1080 screen, pixels.
const int windowWidth = 1344;

const std::string black = rgb(0, 0, 0), white = rgb(255, 255, 255), panelGrey = rgb(225, 225, 225),
                  rulerGrey = rgb(160, 160, 160);

// x of time t (fs) in the window [start, start + duration] on `width` pixels.
int xOf(int64_t t, int64_t start, int64_t duration, int width) {
    return static_cast<int>(static_cast<double>(t - start) * width / static_cast<double>(duration));
}

// Whether a pixel "(r, g, b)" has a shade of a reception's colour (r = b <= 154, g = 255).
bool receptionShade(const std::string& pixel) {
    int r = -1, g = -1, b = -1;
    return sscanf(pixel.c_str(), "(%d, %d, %d)", &r, &g, &b) == 3 && r == b && g == 255 && r <= 154;
}

// Node 2's reception [11900, 15000] fs from node 1, on row 2, in the window [0, 20000] fs: a point inside its
// outline (at 13450 fs, 10 pixels below the row's top) and a point of empty space on row 4 under it.
const int packetX = xOf(13450, 0, 20000, windowWidth), packetY = 2 * 25 + 10;
const int emptyY = 4 * 25 + 10;
const std::string packetLine =
    "packet reception node 2 transmitter 1 start 11.90 ps (11900 fs) end 15.00 ps (15000 fs) size 4 bits beta 10 "
    "duration 3.100 ps (3100 fs) flow 5 seqno 1 hopCount 2 SLRX 0 SLRY 0 SLRZ 0\n";

class ChronoMouse : public ChronogramEndToEndTest {
protected:
    // Starts the program on node 2 of the chronogram fixture with a window of `duration` fs, and waits for its
    // first frame in its focused window.
    void startChronogram(const std::string& duration = "20000") {
        ChronogramEndToEndTest::startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", duration});
    }

    void moveMouse(int x, int y) const {
        runXClient(xdotool, {"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    }
    static void xdo(const std::vector<std::string>& args) { runXClient(xdotool, args); }

    // Waits until `piece` was printed `times` times.
    void waitForPrinted(const std::string& piece, int times) {
        EXPECT_TRUE(waitUntil([&] { return countOf(output(), piece) >= times; })) << piece << " in:\n" << output();
    }
};

}  // namespace

TEST_F(ChronoMouse, AClickOnAPacketPrintsItsLineAndAClickOnEmptySpaceNothing) {
    ASSERT_NO_FATAL_FAILURE(startChronogram());
    moveMouse(packetX, emptyY);
    xdo({"click", "1"});
    moveMouse(packetX, packetY);
    xdo({"click", "1"});
    waitForPrinted("packet ", 1);
    // A press that moves less than the drag threshold is still a click.
    xdo({"mousedown", "1"});
    moveMouse(packetX + 2, packetY);
    xdo({"mouseup", "1"});
    waitForPrinted("packet ", 2);
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, windowWidth) + packetLine + packetLine);
}

TEST_F(ChronoMouse, HoveringAPacketShowsItsDetailsAboveTheRulerAndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(startChronogram());
    // The panel of 5 lines (3 and the 6 other items four to a line) of 24 pixels with margins of 8: from x = 8,
    // y = 776 - 136 = 640 down to the prompt band at y = 776.
    const int top = 640, bottom = 776;
    Screen_t s = screenWhen([&](const Screen_t& sc) { return receptionShade(sc.at(packetX, 50 + 2)); });
    EXPECT_EQ(s.count(panelGrey, 0, 0, s.width, s.height), 0);
    const std::string console = output();
    moveMouse(packetX, packetY);
    s = screenWhen([&](const Screen_t& sc) { return sc.at(8, bottom - 1) == panelGrey; });
    EXPECT_EQ(s.at(8, bottom - 1), panelGrey);
    EXPECT_EQ(s.at(8, top), panelGrey);
    EXPECT_EQ(s.at(7, bottom - 1), black);
    EXPECT_EQ(s.at(8, top - 1), black);
    EXPECT_EQ(s.at(8, bottom), black);
    EXPECT_GT(s.count(panelGrey, 8, top, 300, bottom), (300 - 8) * (bottom - top) / 2);
    EXPECT_GT(s.count(black, 8, top, 300, bottom), 300);                          // its text
    EXPECT_TRUE(receptionShade(s.at(packetX, 2 * 25 + 2))) << s.at(packetX, 52);  // the packet stays
    // Away from the packet the panel goes.
    moveMouse(packetX, emptyY);
    s = screenWhen([&](const Screen_t& sc) { return sc.at(8, bottom - 1) == black; });
    EXPECT_EQ(s.count(panelGrey, 0, 0, s.width, s.height), 0);
    EXPECT_EQ(output(), console);
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, windowWidth));
}

namespace {

const std::string ringMagenta = rgb(255, 0, 255);

// A ring's outer edge, pixels: [x, x + w) x [y, y + h), 2 pixels thick.
struct RingBox_t {
    int x, y, w, h;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    int pixels() const { return w * h - (w - 4) * (h - 4); }
};

// The pixels that differ between two screenshots of the same size outside the boxes.
int differingPixelsOutside(const Screen_t& a, const Screen_t& b, const std::vector<RingBox_t>& boxes) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differing = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            bool inside = false;
            for (const RingBox_t& box : boxes) inside = inside || box.holds(x, y);
            if (!inside && a.at(x, y) != b.at(x, y)) differing++;
        }
    return differing;
}

}  // namespace

// Node 2's chronogram of the packet fixture, rows 0, 1 and 2 for nodes 2, 0 and 1, on [0, 20000] fs: packet (4, 7)
// is node 2's send [1900, 5000] and its receptions [4900, 8000] from node 0 and [12400, 15500] from node 1; (4, 8)
// [8900, 12000] on row 1 and (5, 7) [16400, 19500] on row 2 are other packets. Each box is trunc(3100 x 1344 /
// 20000) = 208 pixels wide from x(start); its ring from 2 pixels left of it to 2 pixels right of it, from the row's
// top edge 20 pixels down.
TEST_F(ChronoMouse, AClickOnAPacketRingsItsEventsOnEveryRowUntilAClickOnNoPacket) {
    ASSERT_NO_FATAL_FAILURE(ChronogramEndToEndTest::startChronogram(
        {"-D", fixturePath("chrono-packet"), "--chrono", "2", "--cn", "0", "--cn", "1", "-s", "20000"}));
    const int boxWidth = xOf(3100, 0, 20000, windowWidth);
    auto ringOf = [&](int64_t start, int row) {
        return RingBox_t{xOf(start, 0, 20000, windowWidth) - 2, 25 * row, boxWidth + 4, 20};
    };
    const std::vector<RingBox_t> rings = {ringOf(1900, 0), ringOf(4900, 1), ringOf(12400, 2)};
    const RingBox_t otherFlowSeqno = ringOf(8900, 1), otherFlow = ringOf(16400, 2);
    const int clickX = xOf(14000, 0, 20000, windowWidth), clickY = 2 * 25 + 10;
    const Screen_t first = screenWhen([&](const Screen_t& sc) { return receptionShade(sc.at(clickX, 52)); });

    moveMouse(clickX, clickY);
    const Screen_t hovered = screenWhen([&](const Screen_t& sc) { return sc.at(8, 775) == panelGrey; });
    ASSERT_EQ(hovered.at(8, 775), panelGrey);
    EXPECT_EQ(hovered.count(ringMagenta, 0, 0, hovered.width, hovered.height), 0);
    xdo({"click", "1"});
    waitForPrinted("packet ", 1);
    const Screen_t ringed = screenWhen([&](const Screen_t& sc) {
        return sc.count(ringMagenta, 0, 0, sc.width, sc.height) >= 3 * rings[0].pixels();
    });
    for (const RingBox_t& r : rings) {
        const int middleX = r.x + r.w / 2, middleY = r.y + 10;
        for (int d : {0, 1}) {  // both pixels of each side
            EXPECT_EQ(ringed.at(r.x + d, middleY), ringMagenta) << r.x << "," << r.y;
            EXPECT_EQ(ringed.at(r.x + r.w - 1 - d, middleY), ringMagenta) << r.x << "," << r.y;
            EXPECT_EQ(ringed.at(middleX, r.y + d), ringMagenta) << r.x << "," << r.y;
            EXPECT_EQ(ringed.at(middleX, r.y + r.h - 1 - d), ringMagenta) << r.x << "," << r.y;
        }
        EXPECT_EQ(ringed.at(r.x - 1, middleY), black);
        EXPECT_EQ(ringed.at(middleX, r.y + r.h), black);
        EXPECT_EQ(ringed.at(r.x + 2, middleY), hovered.at(r.x + 2, middleY));  // the packet's own outline stays
        EXPECT_EQ(ringed.count(ringMagenta, r.x, r.y, r.x + r.w, r.y + r.h), r.pixels());
    }
    // Nothing else is magenta, the other packets are not ringed, and no other pixel changed.
    EXPECT_EQ(ringed.count(ringMagenta, 0, 0, ringed.width, ringed.height), 3 * rings[0].pixels());
    EXPECT_EQ(ringed.count(ringMagenta, otherFlowSeqno.x, otherFlowSeqno.y, otherFlowSeqno.x + otherFlowSeqno.w,
                           otherFlowSeqno.y + otherFlowSeqno.h),
              0);
    EXPECT_EQ(ringed.count(ringMagenta, otherFlow.x, otherFlow.y, otherFlow.x + otherFlow.w, otherFlow.y + otherFlow.h),
              0);
    EXPECT_EQ(differingPixelsOutside(hovered, ringed, rings), 0);

    // The rings stay while the cursor leaves the packet, and go with a click on no packet: the first frame again.
    moveMouse(clickX, 4 * 25 + 10);
    const Screen_t away = screenWhen([&](const Screen_t& sc) { return sc.at(8, 775) == black; });
    EXPECT_EQ(away.count(ringMagenta, 0, 0, away.width, away.height), 3 * rings[0].pixels());
    xdo({"click", "1"});
    const Screen_t cleared =
        screenWhen([&](const Screen_t& sc) { return sc.count(ringMagenta, 0, 0, sc.width, sc.height) == 0; });
    EXPECT_EQ(cleared.count(ringMagenta, 0, 0, cleared.width, cleared.height), 0);
    EXPECT_EQ(differingPixelsOutside(first, cleared, {}), 0);
    EXPECT_EQ(quitAndFrames(),
              drawing(0, 20000, windowWidth) +
                  "packet reception node 2 transmitter 1 start 12.40 ps (12400 fs) end 15.50 ps (15500 fs) size 4 bits "
                  "beta 10 duration 3.100 ps (3100 fs) flow 4 seqno 7 hopCount 2 SLRX 0 SLRY 0 SLRZ 0\n");
}

// At x = 336, a quarter of the width, the cursor's time is 5000 fs: a notch up narrows the window to 16000 fs
// starting at 5000 - 16000 / 4 = 1000 fs, a notch down widens it back to [0, 20000].
TEST_F(ChronoMouse, AWheelNotchZoomsAboutTheCursorsTime) {
    ASSERT_NO_FATAL_FAILURE(startChronogram());
    moveMouse(windowWidth / 4, 300);
    xdo({"click", "4"});
    waitForPrinted("Drawing [", 2);
    xdo({"click", "5"});
    waitForPrinted("Drawing [", 3);
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, windowWidth) + "step change:16000\n" +
                                   drawing(1000, 17000, windowWidth) + drawing(0, 20000, windowWidth));
}

// 100 pixels right move the window by trunc(100 x 20000 / 1344) = 1488 fs towards earlier times.
TEST_F(ChronoMouse, ALeftDragPansTheTimeWindow) {
    ASSERT_NO_FATAL_FAILURE(startChronogram());
    moveMouse(600, 300);
    xdo({"mousedown", "1"});
    moveMouse(700, 300);
    xdo({"mouseup", "1"});
    waitForPrinted(drawing(-1488, 18512, windowWidth), 1);
    const std::string frames = quitAndFrames();
    EXPECT_EQ(frames.substr(0, drawing(0, 20000, windowWidth).size()), drawing(0, 20000, windowWidth));
    const std::string last = drawing(-1488, 18512, windowWidth);
    EXPECT_EQ(frames.substr(frames.size() - std::min(frames.size(), last.size())), last);
    EXPECT_EQ(countOf(frames, "packet "), 0);
}

// Rows 0, 1 and 2 hold nodes 2, 0 and 1; one notch down with Shift puts row 1 at the top, so that nothing is left
// on y = 50 to 75 and the reception of row 2 moves up to y = 25.
TEST_F(ChronoMouse, ShiftWheelScrollsRowsWithoutAFrameLine) {
    ASSERT_NO_FATAL_FAILURE(startChronogram());
    Screen_t s = screenWhen([&](const Screen_t& sc) { return receptionShade(sc.at(packetX, 50 + 2)); });
    EXPECT_GT(s.count(white, 20, 50, 120, 75), 0);  // "Node 1"
    moveMouse(packetX, 300);
    xdo({"keydown", "shift"});
    xdo({"click", "5"});
    xdo({"keyup", "shift"});
    s = screenWhen([&](const Screen_t& sc) { return receptionShade(sc.at(packetX, 25 + 2)); });
    EXPECT_TRUE(receptionShade(s.at(packetX, 25 + 2))) << s.at(packetX, 27);
    EXPECT_EQ(s.count(white, 20, 50, 120, 75), 0);
    EXPECT_GT(s.count(white, 20, 25, 120, 50), 0);  // "Node 1" one row up
    xdo({"keydown", "shift"});
    xdo({"click", "4"});
    xdo({"keyup", "shift"});
    s = screenWhen([&](const Screen_t& sc) { return receptionShade(sc.at(packetX, 50 + 2)); });
    EXPECT_TRUE(receptionShade(s.at(packetX, 50 + 2))) << s.at(packetX, 52);
    EXPECT_GT(s.count(white, 20, 50, 120, 75), 0);
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, windowWidth));
}

// The window [0, 16000] fs, first 1344 x 864 pixels, then 1800 x 900: the reception [11900, 15000] of row 2 starts
// at x = trunc(11900 x 1344 / 16000) = 999 and reaches past 1344 once wider; its outline's top edge at 14000 fs
// lies at x = 1575. The ruler's line moves from y = 864 - 56 to y = 900 - 56.
TEST_F(ChronoMouse, AWiderWindowDrawsPacketsPastTheOldWidthAndTheRulerAtTheNewBottom) {
    ASSERT_NO_FATAL_FAILURE(startChronogram("16000"));
    Screen_t s = screenWhen([&](const Screen_t& sc) { return sc.count(rulerGrey, 0, 808, windowWidth, 809) > 0; });
    EXPECT_EQ(s.count(rulerGrey, 0, 808, windowWidth, 809), windowWidth);
    xdo({"windowsize", window, "1800", "900"});
    const int x = xOf(14000, 0, 16000, 1800);
    s = screenWhen([&](const Screen_t& sc) { return sc.width == 1800 && receptionShade(sc.at(x, 52)); });
    ASSERT_EQ(s.width, 1800);
    ASSERT_EQ(s.height, 900);
    EXPECT_TRUE(receptionShade(s.at(x, 52))) << s.at(x, 52);
    EXPECT_TRUE(receptionShade(s.at(xOf(11900, 0, 16000, 1800), 60)));  // its left edge
    EXPECT_EQ(s.count(rulerGrey, 0, 844, 1800, 845), 1800);
    EXPECT_EQ(s.count(rulerGrey, 0, 808, 1800, 809), 0);
    EXPECT_EQ(quitAndFrames(), drawing(0, 16000, windowWidth));
}
