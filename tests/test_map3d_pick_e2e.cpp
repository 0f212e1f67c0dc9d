// Clicks in the 3D map of the real program on the fixture run, each test on an X server of its own: a click on a
// node prints the 2D map's console line for it and rings it in magenta with its details under the legend, a click
// on empty space clears both and prints nothing, a drag selects nothing, and after the window is resized the frame
// fills the new size and a click still picks the node under the cursor. The pixels of the nodes come from the
// camera formulas at start.
#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "gui_support.h"
#include "test_renderer_support.h"

namespace {

const int screenWidth = 1920, screenHeight = 1080;  // pixels
const std::string magenta = "(255, 0, 255)";

// The nodes of tests/fixtures/map3d/run/positions.log.
NodeVect fixtureNodes() {
    return NodeVect{GraphicNode(0, 100000, 100000, 0, 0, 0, 0), GraphicNode(1, 900000, 100000, 0, 0, 0, 0),
                    GraphicNode(2, 100000, 900000, 0, 0, 0, 0), GraphicNode(3, 900000, 900000, 0, 0, 0, 0),
                    GraphicNode(4, 500000, 500000, 0, 0, 0, 0), GraphicNode(5, 300000, 700000, 0, 0, 0, 0)};
}

// The console lines of a click on node 0 (it sent in the first step) and on node 5 (idle), first step.
const std::string nodeZeroLine = "node 0 at (100000, 100000, 0) nm step 0: 1 sent, 0 received, 0 collisions, 0 ignored";
const std::string nodeFiveLine = "node 5 at (300000, 700000, 0) nm step 0: 0 sent, 0 received, 0 collisions, 0 ignored";

// Pixels of text in [x0, x1) x [y0, y1): every channel below 160, as the dark grey glyphs on the light grey
// background (230).
int textPixels(const Screen_t& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const size_t at = (static_cast<size_t>(y) * s.width + x) * 3;
            n += s.rgbBytes[at] < 160 && s.rgbBytes[at + 1] < 160 && s.rgbBytes[at + 2] < 160;
        }
    return n;
}

class Map3dPickEndToEnd : public EndToEndTest {
protected:
    int width = 0, height = 0;  // window size at start, pixels
    Screen_t first;             // the first frame drawn

    void SetUp() override {
        EndToEndTest::SetUp();
        const std::pair<int, int> size = windowSizeForDesktop(screenWidth, screenHeight);
        width = size.first, height = size.second;
    }

    // The chronograms the map started are ended first: nothing is left running.
    void TearDown() override {
        if (program.pid > 0)
            for (const int child : childProcesses(program.pid)) kill(child, SIGKILL);
        EndToEndTest::TearDown();
    }

    // Starts the 3D map on the fixture run and waits for its window, focused, and its first frame.
    void startMap() {
        startDravik({"-D", fixturePath("map3d/run"), "--3d"});
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output() << errors();
        first = screenWhen(drawn);
        ASSERT_TRUE(drawn(first)) << "no frame";
    }

    // Whether a screenshot shows a drawn frame: the background at the middle of the right edge (a window not drawn
    // yet is black) and the legend's text.
    static bool drawn(const Screen_t& s) {
        return s.at(s.width - 1, s.height / 2) == rgb(230, 230, 230) && textPixels(s, 0, 0, 400, 32) > 100;
    }

    // The camera at start (glRecenterView on the fixture nodes) drawing into a window of w x h pixels.
    Matrix camera(int w, int h, const Quaternion& rotation = Quaternion{1, 0, 0, 0}) const {
        const GlViewBox_t box = nodeViewBox(fixtureNodes());
        const float distance = viewDistance(box.zoff, box.width, box.height, width, height);
        return cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff}, Vector{0, 0, -distance}, rotation, w, h);
    }

    // The pixel (from the top-left corner) holding node i's point under `m` in a window of w x h pixels.
    std::array<int, 2> nodePixel(const Matrix& m, size_t i, int w, int h) const {
        const GraphicNode n = fixtureNodes()[i];
        const std::array<float, 2> p = projectToPixel(m, static_cast<float>(n.x), static_cast<float>(n.y), 0, w, h);
        return {static_cast<int>(std::floor(p[0])), h - 1 - static_cast<int>(std::floor(p[1]))};
    }

    void clickAt(const std::array<int, 2>& pixel) {
        runXClient(xdotool,
                   {"mousemove", "--window", window, std::to_string(pixel[0]), std::to_string(pixel[1]), "click", "1"});
    }

    // Clicks at a pixel and waits until the output holds `line` `times` times.
    void clickUntilLine(const std::array<int, 2>& pixel, const std::string& line, int times) {
        clickAt(pixel);
        EXPECT_TRUE(waitUntil([&] { return countOf(output(), line + "\n") == times; })) << output();
    }

    // Magenta pixels in the square of 25 x 25 pixels around a pixel.
    static int ringPixels(const Screen_t& s, const std::array<int, 2>& at) {
        return s.count(magenta, at[0] - 12, at[1] - 12, at[0] + 13, at[1] + 13);
    }

    // Text pixels where the selected node's details stand: the right-hand 300 pixels of the window, under the
    // legend, where no node of the fixture lands.
    static int detailPixels(const Screen_t& s) { return textPixels(s, s.width - 300, 36, s.width, 140); }
};

}  // namespace

TEST_F(Map3dPickEndToEnd, AClickOnANodePrintsItsLineAndRingsItAndAClickOnEmptySpaceClearsIt) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    const Matrix start = camera(width, height);
    const std::array<int, 2> zero = nodePixel(start, 0, width, height);
    Screen_t s = first;
    EXPECT_EQ(s.count(magenta, 0, 0, s.width, s.height), 0) << "a ring before any click";
    EXPECT_EQ(detailPixels(s), 0);

    clickUntilLine(zero, nodeZeroLine, 1);
    s = screenWhen([&](const Screen_t& shot) { return ringPixels(shot, zero) > 0; });
    // A ring 3 pixels wide about 8 pixels out: some 150 pixels, and nothing of it elsewhere.
    EXPECT_GT(ringPixels(s, zero), 100);
    EXPECT_EQ(s.count(magenta, 0, 0, s.width, s.height), ringPixels(s, zero));
    EXPECT_NE(s.at(zero[0], zero[1]), magenta) << "the ring covers the node";
    EXPECT_GT(detailPixels(s), 200) << "no details of the selected node";

    // The selection follows the next step: the ring stays and the details stand.
    EXPECT_TRUE(pressKeyUntil("n", [&] { return countOf(output(), "rendering step 1 ") == 1; })) << output();
    s = screenWhen([&](const Screen_t& shot) { return ringPixels(shot, zero) > 100; });
    EXPECT_GT(ringPixels(s, zero), 100);
    EXPECT_GT(detailPixels(s), 200);

    // Half-way between nodes 0 and 1, 400000 nm from each: no node near.
    const std::array<int, 2> empty = {(zero[0] + nodePixel(start, 1, width, height)[0]) / 2, zero[1]};
    clickAt(empty);
    s = screenWhen([&](const Screen_t& shot) { return shot.count(magenta, 0, 0, shot.width, shot.height) == 0; });
    EXPECT_EQ(s.count(magenta, 0, 0, s.width, s.height), 0) << "the ring stays";
    EXPECT_EQ(detailPixels(s), 0) << "the details stay";

    // Node 5 from the second step's numbering: the clicks are handled in order, so the empty one printed nothing.
    clickUntilLine(nodePixel(start, 5, width, height),
                   "node 5 at (300000, 700000, 0) nm step 1: 0 sent, 0 received, 0 collisions, 0 ignored", 1);
    EXPECT_EQ(countOf(output(), "node "), 2) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

// The drag turns the camera by 2 degrees and back: the button comes up where it went down, and still no node is
// selected.
TEST_F(Map3dPickEndToEnd, ADragThatComesBackToItsStartSelectsNothing) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    const Matrix start = camera(width, height);
    const std::array<int, 2> five = nodePixel(start, 5, width, height);
    runXClient(xdotool, {"mousemove", "--window", window, std::to_string(five[0]), std::to_string(five[1])});
    runXClient(xdotool, {"mousedown", "1"});
    runXClient(xdotool, {"mousemove_relative", "20", "0"});
    runXClient(xdotool, {"mousemove_relative", "--", "-20", "0"});
    runXClient(xdotool, {"mouseup", "1"});
    clickUntilLine(nodePixel(start, 0, width, height), nodeZeroLine, 1);
    EXPECT_EQ(countOf(output(), "node "), 1) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

// The camera stays where it stood; the projection takes the new size. At 92 dpi the frame rate's label and the
// status line stand in the bottom 25 rows, the legend in the top 32.
TEST_F(Map3dPickEndToEnd, AfterAResizeTheFrameFillsTheNewSizeAndAClickPicksTheNodeUnderTheCursor) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    const int newWidth = 1000, newHeight = 700;
    runXClient(xdotool, {"windowsize", window, std::to_string(newWidth), std::to_string(newHeight)});
    const Matrix resized = camera(newWidth, newHeight);
    const std::array<int, 2> four = nodePixel(resized, 4, newWidth, newHeight);
    const Screen_t s = screenWhen([&](const Screen_t& shot) {
        return shot.width == newWidth && shot.height == newHeight && drawn(shot) &&
               textPixels(shot, 110, newHeight - 25, newWidth - 100, newHeight) > 300 &&
               shot.at(four[0], four[1]) == rgb(102, 102, 102);
    });
    ASSERT_EQ(s.width, newWidth) << "the window keeps its size";
    EXPECT_GT(textPixels(s, 110, newHeight - 25, newWidth - 100, newHeight), 300) << "no status at the new bottom";
    EXPECT_GT(textPixels(s, 0, 0, 400, 32), 300) << "no legend";
    EXPECT_EQ(s.at(four[0], four[1]), rgb(102, 102, 102)) << "node 4 not where the new projection puts it";
    // The new projection moves node 0 away from its place at start.
    const std::array<int, 2> zero = nodePixel(resized, 0, newWidth, newHeight);
    ASSERT_NE(zero, nodePixel(camera(width, height), 0, width, height));
    clickUntilLine(zero, nodeZeroLine, 1);
    const Screen_t ringed = screenWhen([&](const Screen_t& shot) { return ringPixels(shot, zero) > 100; });
    EXPECT_GT(ringPixels(ringed, zero), 100);
    EXPECT_GT(detailPixels(ringed), 200);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

// o does nothing without a selection; with node 0 clicked it starts the node's chronogram, a process of the same
// program with the map's options less --3d, its window at the first step's start (0 fs), and the map still
// answers keys beside it.
TEST_F(Map3dPickEndToEnd, OWithAClickedNodeOpensItsChronogramAndTheMapStillAnswersKeys) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    pressKey("o");
    // The click is handled after the o before it: once its line is out, o has had its chance to start anything.
    clickUntilLine(nodePixel(camera(width, height), 0, width, height), nodeZeroLine, 1);
    EXPECT_TRUE(childProcesses(program.pid).empty()) << "o started a process without a selection";

    pressKey("o");
    const int child = waitForOnlyChild(program.pid);
    ASSERT_GT(child, 0) << output() << errors();
    const std::vector<std::string> viewerWords = processArguments(program.pid);
    ASSERT_FALSE(viewerWords.empty());
    const std::vector<std::string> expected{viewerWords[0],     "--chrono", "0", "--initialTimeSkip", "0", "-D",
                                            fixturePath("map3d/run")};
    EXPECT_EQ(processArguments(child), expected);
    EXPECT_TRUE(waitUntil([&] { return output().find("Point of view: node 0\n") != std::string::npos; }, 30))
        << output() << errors();

    // The chronogram's window took the keyboard: the map's gets it back and still steps.
    EXPECT_TRUE(waitUntil([&] { return visibleProgramWindows().size() == 2; }, 30)) << windowReport();
    focusWindow(window);
    EXPECT_TRUE(pressKeyUntil("n", [&] { return countOf(output(), "rendering step 1 ") == 1; })) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}
