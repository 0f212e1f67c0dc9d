// The chronogram mode of the real program on the fixture runs: the console lines of the event extraction, one
// redraw per handled key (space, Left, z, a, c; plain q ignored), the zoom bound, and the quits (Ctrl+q, the
// quit event) with status 0; then, on screenshots, the window fitted to the node's activity (f), rows scrolled
// up from below the window with their labels, the first and last events centred (Home, End), the time prompt
// (g) with a taken and a refused entry, and a window starting before time 0. Each test gets an X server of its
// own, so that no other test running at the same time can take the keyboard focus.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_support.h"

namespace {

// One key of a run: whether the loop handles it with a redraw (one "Drawing [" line) or ignores it.
struct Key_t {
    std::string key;  // xdotool syntax
    bool redraws;
};

Key_t redraw(const std::string& key) { return Key_t{key, true}; }
Key_t ignored(const std::string& key) { return Key_t{key, false}; }

// The private X server and the program come from EndToEndTest, the start and the frame lines from its chronogram
// base.
class ChronoEndToEnd : public ChronogramEndToEndTest {
protected:
    // Starts the program and presses the keys in its window one at a time, then `quitKey`: after a key that
    // redraws, the next one waits until its "Drawing [" line is out, after one that is ignored, a short settle.
    // Returns what the program printed from the event extraction's first line on, with its exit status (-2
    // when it has not ended within 10 s, or at once when no window showed).
    ProcessResult_t runWithKeys(const std::vector<std::string>& args, const std::vector<Key_t>& keys,
                                const std::string& quitKey) {
        startDravik(args);
        const bool shown = findAndFocusWindow();
        EXPECT_TRUE(shown) << "no window (" << windowReport() << ")";
        if (shown) {
            // The first frame, then one more line per key that redraws.
            int frames = 1;
            EXPECT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") >= frames; })) << "no first frame";
            for (const Key_t& k : keys) {
                if (!k.redraws) {
                    pressKeyAndSettle(k.key);
                    continue;
                }
                frames++;
                EXPECT_TRUE(pressKeyUntil(k.key, [&] { return countOf(output(), "Drawing [") >= frames; }))
                    << "no frame after " << k.key << ":\n"
                    << output();
            }
            pressKey(quitKey);
        }
        ProcessResult_t result;
        result.status = exitStatus(shown ? 10000 : 0);
        result.out = output();
        result.err = errors();
        const size_t first = result.out.find("events for selected node(s)");
        const size_t lineStart = first == std::string::npos ? 0 : result.out.rfind('\n', first) + 1;
        result.out = result.out.substr(lineStart);
        return result;
    }
};

const std::string black = rgb(0, 0, 0), white = rgb(255, 255, 255), promptGrey = rgb(40, 40, 40);

// The window width printed by the loop, pixels.
int printedWidth(const std::string& out) {
    const size_t at = out.find("width: ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 7));
}

}  // namespace

TEST_F(ChronoEndToEnd, KeysScrollZoomAndToggleWithOneRedrawEachAndCtrlQQuits) {
    const ProcessResult_t r = runWithKeys(
        {"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"},
        {redraw("space"), redraw("Left"), redraw("z"), redraw("a"), redraw("c"), ignored("q"), redraw("c")}, "ctrl+q");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const int w = printedWidth(r.out);
    EXPECT_GT(w, 0);
    // Hand count of the fixture: 8 data lines, 4 of them at node 2; nodes 0 and 1 transmit to other nodes.
    EXPECT_EQ(r.out,
              "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
              "Others nodes to display:  0 1\nwidth: " +
                  std::to_string(w) + "\n" + drawing(0, 20000, w) +  // first frame
                  drawing(5000, 25000, w) +                          // space
                  drawing(0, 20000, w) +                             // Left
                  "step change:16000\n" + drawing(2000, 18000, w) +  // z
                  drawing(0, 20000, w) +                             // a
                  drawing(0, 20000, w) +                             // c (plain q: nothing)
                  drawing(0, 20000, w));                             // c
}

TEST_F(ChronoEndToEnd, ZoomInStopsAtOneFemtosecondAndListedNodesArePrinted) {
    const ProcessResult_t r = runWithKeys({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "4", "--initialTimeSkip",
                                           "6000", "--cn", "4", "--cn", "2", "--cn", "4"},
                                          {redraw("z"), redraw("z"), redraw("z"), redraw("z"), redraw("a")}, "shift+q");
    EXPECT_EQ(r.status, 0);
    const int w = printedWidth(r.out);
    EXPECT_EQ(r.out,
              "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
              "Others nodes to display:  2 4\nwidth: " +
                  std::to_string(w) + "\n" + drawing(6000, 6004, w) + "step change:3\n" + drawing(6000, 6003, w) +
                  "step change:2\n" + drawing(6000, 6002, w) + "step change:1\n" + drawing(6000, 6001, w) +
                  "step change:1\n" + drawing(6000, 6001, w) +
                  drawing(5999, 6000, w));  // a: 1.25 fs truncates to 1; 6000 - 0.1 truncates to 5999
}

TEST_F(ChronoEndToEnd, QuitEventEndsWithStatusZero) {
    startDravik({"-D", fixturePath("chrono"), "--chrono", "2"});
    ASSERT_NE(waitForWindow(), "") << windowReport();
    ASSERT_GT(program.pid, 0);
    kill(program.pid, SIGTERM);  // delivered to the loop as the quit event
    EXPECT_EQ(exitStatus(10000), 0);
    EXPECT_NE(output().find("Drawing [ 0; 1000000 ]"), std::string::npos);
}

// Node 2's events span [2900, 15000] fs: f gives [2658, 15242] (242 fs each side), 0.1068 pixel per fs. Its
// send (row 0) shows its first pulse box at x = 25 to 34, and the reception from node 1 (row 2) its last one at
// x = 1307 to 1316.
TEST_F(ChronoEndToEnd, FitShowsTheFirstAndLastPacketsOfTheNode) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "1000"}));
    const Screen_t before = screenWhen([](const Screen_t& s) { return s.height > 0; });
    EXPECT_EQ(before.at(30, 10), black);
    pressForFrame("f", 2);
    const Screen_t s = screenWhen([](const Screen_t& screen) { return shadeOf("s", screen.at(30, 10)) >= 0; });
    EXPECT_GE(shadeOf("s", s.at(30, 10)), 0) << s.at(30, 10);
    EXPECT_GE(shadeOf("s", s.at(25, 2)), 0) << s.at(25, 2);  // the outline's left edge
    EXPECT_EQ(s.at(24, 10), black);
    EXPECT_GE(shadeOf("r", s.at(1311, 60)), 0) << s.at(1311, 60);
    EXPECT_GE(shadeOf("r", s.at(1317, 60)), 0) << s.at(1317, 60);  // the outline's right edge
    EXPECT_EQ(s.at(1318, 60), black);
    const int w = s.width;
    EXPECT_EQ(quitAndFrames(), drawing(0, 1000, w) + drawing(2658, 15242, w));
}

// 41 rows (node 0, then nodes 1 to 40) in a window 864 pixels tall whose ruler starts at y = 808: rows 0 to 31
// show whole, and row 40 (y = 1000) lies below the window. The packet from node k is on row k at x = 1054 for
// k = 40, 812 for k = 31, 6 for k = 1. Scrolling redraws without a console line.
TEST_F(ChronoEndToEnd, ScrollingBringsRowsFromBelowTheWindowWithTheirLabels) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono-rows"), "--chrono", "0", "-s", "200000"}));
    Screen_t s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(815, 777)) >= 0; });
    EXPECT_EQ(s.height, 864);
    EXPECT_GE(shadeOf("r", s.at(815, 777)), 0) << s.at(815, 777);     // row 31
    EXPECT_GT(s.count(white, 20, 775, 120, 800), 0);                  // its label
    EXPECT_EQ(s.count(rgb(160, 160, 160), 0, 808, 1344, 809), 1344);  // the ruler's line over row 32

    // A page down: rows 32 to 40 at the top, row 40 at y = 200; nothing below it.
    pressKeyAndSettle("Next");
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(1060, 202)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(1060, 202)), 0) << s.at(1060, 202);
    EXPECT_GT(s.count(white, 20, 200, 120, 225), 0);
    EXPECT_EQ(s.count(white, 0, 225, 1344, 808), 0);
    // One row up: row 40 at y = 225.
    pressKeyAndSettle("Up");
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(1060, 227)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(1060, 227)), 0) << s.at(1060, 227);
    EXPECT_GT(s.count(white, 20, 225, 120, 250), 0);
    // A page up stops at row 0: row 1's packet at y = 25 again.
    pressKeyAndSettle("Prior");
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(10, 27)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(10, 27)), 0) << s.at(10, 27);
    EXPECT_EQ(s.at(1060, 227), black);
    EXPECT_EQ(quitAndFrames(), drawing(0, 200000, s.width));
}

// With a window of 20000 fs, End centres node 2's last event (the reception [11900, 15000] from node 1, row 2)
// and Home its first (the send [2900, 6000], row 0): each starts at x = 567, its middle at x = 672.
TEST_F(ChronoEndToEnd, HomeAndEndCentreTheFirstAndLastEventsOfTheNode) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"}));
    pressForFrame("End", 2);
    Screen_t s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(569, 60)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(569, 60)), 0) << s.at(569, 60);
    EXPECT_EQ(s.at(566, 60), black);
    pressForFrame("Home", 3);
    s = screenWhen([](const Screen_t& screen) { return shadeOf("s", screen.at(569, 10)) >= 0; });
    EXPECT_GE(shadeOf("s", s.at(569, 10)), 0) << s.at(569, 10);
    EXPECT_EQ(s.at(566, 10), black);
    const int w = s.width;
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, w) + drawing(3450, 23450, w) + drawing(-5550, 14450, w));
}

// g opens the prompt on a grey band above the ruler (y = 776 to 807); "5 parsecs" is refused with its reason
// after the text and nothing else changes; erased and replaced by "13.45 ps", the entry centres the window on
// 13450 fs; Escape closes a prompt opened again. Only the taken entry prints a frame line.
TEST_F(ChronoEndToEnd, GoToTimeCentresATakenTimeAndShowsWhyAnEntryIsRefused) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"}));
    pressKeyAndSettle("g");
    Screen_t s = screenWhen([](const Screen_t& screen) { return screen.at(1000, 790) == promptGrey; });
    EXPECT_EQ(s.at(1000, 790), promptGrey);
    typeText("5 parsecs");
    s = screenWhen([](const Screen_t& screen) { return screen.count(white, 150, 776, 300, 808) > 0; });
    EXPECT_EQ(s.count(white, 320, 776, 1344, 808), 0);  // "go to time: 5 parsecs_" ends before x = 320
    pressKeyAndSettle("Return");
    s = screenWhen([](const Screen_t& screen) { return screen.count(white, 320, 776, 1344, 808) > 0; });
    EXPECT_GT(s.count(white, 320, 776, 1344, 808), 0);  // the reason
    EXPECT_EQ(s.at(1000, 790), promptGrey);
    for (int k = 0; k < 9; k++) pressKeyAndSettle("BackSpace", 20);
    typeText("13.45 ps");
    pressForFrame("Return", 2);
    s = screenWhen([](const Screen_t& screen) { return screen.at(1000, 790) == black; });
    EXPECT_EQ(s.at(1000, 790), black);
    EXPECT_GE(shadeOf("r", s.at(569, 60)), 0) << s.at(569, 60);  // the reception [11900, 15000] from x = 567
    pressKeyAndSettle("g");
    s = screenWhen([](const Screen_t& screen) { return screen.at(1000, 790) == promptGrey; });
    EXPECT_EQ(s.at(1000, 790), promptGrey);
    typeText("1");
    pressKeyAndSettle("Escape");
    s = screenWhen([](const Screen_t& screen) { return screen.at(1000, 790) == black; });
    EXPECT_EQ(s.at(1000, 790), black);
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, s.width) + drawing(3450, 23450, s.width));
}

// --initialTimeSkip -5000: the window [-5000, 15000] fs; node 2's send starts at x = 530.
TEST_F(ChronoEndToEnd, NegativeTimeSkipStartsTheWindowBeforeTimeZero) {
    ASSERT_NO_FATAL_FAILURE(
        startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000", "--initialTimeSkip", "-5000"}));
    const Screen_t s = screenWhen([](const Screen_t& screen) { return shadeOf("s", screen.at(532, 10)) >= 0; });
    EXPECT_GE(shadeOf("s", s.at(532, 10)), 0) << s.at(532, 10);
    EXPECT_EQ(s.at(529, 10), black);
    EXPECT_EQ(quitAndFrames(), drawing(-5000, 15000, s.width));
}

// F1 shows the chronogram's keys in a dark box of white lines over the top left corner of the rows, 15 lines
// high from y = 0 (376 pixels), and hides them again; neither press prints a frame line nor changes another pixel.
TEST_F(ChronoEndToEnd, F1ShowsTheKeysOverTheTopLeftCornerAndHidesThemAgain) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"}));
    const int x0 = 10, y0 = 0, x1 = 710, y1 = 376;
    // The first frame once presented: the label of node 2's row stands in white at the top left.
    const Screen_t before = screenWhen([](const Screen_t& s) { return s.count(white, 0, 0, 200, 25) > 0; });
    ASSERT_GT(before.count(white, 0, 0, 200, 25), 0);
    pressKeyAndSettle("F1");
    const Screen_t shown =
        screenWhen([&](const Screen_t& s) { return s.count(promptGrey, x0, y0, x1, y1) > (x1 - x0) * (y1 - y0) / 2; });
    const int grey = shown.count(promptGrey, x0, y0, x1, y1), text = shown.count(white, x0, y0, x1, y1);
    EXPECT_GT(text, 1000);
    EXPECT_EQ(grey + text, (x1 - x0) * (y1 - y0));  // the box is grey with white text, nothing else
    int changedOutside = 0;
    for (int y = 0; y < before.height; y++)
        for (int x = 0; x < before.width; x++)
            if ((x < x0 || x >= x1 || y >= y1) && shown.at(x, y) != before.at(x, y)) changedOutside++;
    EXPECT_EQ(changedOutside, 0);
    pressKeyAndSettle("F1");
    const Screen_t hidden = screenWhen([&](const Screen_t& s) { return s.count(promptGrey, x0, y0, x1, y1) == 0; });
    EXPECT_EQ(hidden.count(promptGrey, x0, y0, x1, y1), 0);
    EXPECT_EQ(hidden.count(white, 0, 0, 200, 25), before.count(white, 0, 0, 200, 25));
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, before.width));
}
