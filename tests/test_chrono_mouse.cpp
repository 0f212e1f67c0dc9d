// The chronogram's mouse and window size on the real program, with xdotool in a private X server: a click on a
// packet prints its exact line (a click on empty space nothing, a press that moves less than the drag threshold
// still clicks), hovering shows the panel above the ruler and prints nothing, a wheel notch zooms about the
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
