// The chronogram mode of the real program on the fixture run: the console lines of the event extraction, one
// redraw per handled key (space, Left, z, a, c; plain q ignored), the zoom bound, and the quits (Ctrl+q, the
// quit event) with status 0. Each test gets an X server of its own, so that no other test running at the same
// time can take the keyboard focus.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <sstream>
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

// The private X server and the program come from EndToEndTest.
class ChronoEndToEnd : public EndToEndTest {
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

// The window width printed by the loop, pixels.
int printedWidth(const std::string& out) {
    const size_t at = out.find("width: ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 7));
}

// The line of one frame of the window [start, end] fs on `width` pixels.
std::string drawing(int64_t start, int64_t end, int width) {
    std::ostringstream line;
    line << "Drawing [ " << start << "; " << end
         << " ]  zoom:" << static_cast<double>(width) / static_cast<double>(end - start) << "\n";
    return line.str();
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
