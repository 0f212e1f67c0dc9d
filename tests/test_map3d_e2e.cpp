// The 3D map mode of the real program on the fixture run, each test on an X server of its own so that no
// other window takes the keyboard focus: the first step's points in their colours on a screenshot, the step
// keys and their console lines, the filter keys (the inactive nodes toggle changing the legend, not the node
// points), the camera keys with and without Shift and a mouse drag moving the scene where the camera puts it,
// and the quits (Ctrl+q, Shift+q, the window's close button) with status 0 while a plain q is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "gui_support.h"
#include "test_renderer_support.h"

namespace {

const int screenWidth = 1920, screenHeight = 1080;  // pixels

typedef std::array<int, 3> Rgb_t;
const Rgb_t background{230, 230, 230}, grey{102, 102, 102};
const Rgb_t green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255}, yellow{255, 255, 0};

Rgb_t activity(const Rgb_t& colour, const Rgb_t& under) {
    Rgb_t out;
    for (int i = 0; i < 3; i++) out[i] = static_cast<int>(std::lround(colour[i] * 0.4 + under[i] * 0.6));
    return out;
}

bool near(const Rgb_t& a, const Rgb_t& b) {
    for (int i = 0; i < 3; i++)
        if (std::abs(a[i] - b[i]) > 3) return false;
    return true;
}

// The nodes of tests/fixtures/map3d/run/positions.log.
NodeVect fixtureNodes() {
    return NodeVect{GraphicNode(0, 100000, 100000, 0, 0, 0, 0), GraphicNode(1, 900000, 100000, 0, 0, 0, 0),
                    GraphicNode(2, 100000, 900000, 0, 0, 0, 0), GraphicNode(3, 900000, 900000, 0, 0, 0, 0),
                    GraphicNode(4, 500000, 500000, 0, 0, 0, 0), GraphicNode(5, 300000, 700000, 0, 0, 0, 0)};
}

// Centre colours of the six nodes: the first step (node 0 sent, 1 received, 2 collided, 3 ignored), and the
// second step (node 4 received and sent).
const std::vector<Rgb_t> firstStepCentres{
    activity(blue, grey), activity(green, grey), activity(red, grey), activity(yellow, grey), grey, grey};
const std::vector<Rgb_t> secondStepCentres{grey, grey, grey, grey, activity(blue, activity(green, grey)), grey};

// The private X server and the program come from EndToEndTest.
class Map3dEndToEnd : public EndToEndTest {
protected:
    int width = 0, height = 0;  // window size, pixels

    void SetUp() override {
        EndToEndTest::SetUp();
        const std::pair<int, int> size = windowSizeForDesktop(screenWidth, screenHeight);
        width = size.first, height = size.second;
    }

    // Starts the 3D map on the fixture run and waits for its window, focused.
    void startMap() {
        startDravik({"-D", fixturePath("map3d/run"), "--3d"});
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output() << errors();
    }

    // Presses one key (xdotool syntax) and waits until the output holds `lines` step lines and `loads` step
    // loads.
    void press(const std::string& key, int lines, int loads) {
        EXPECT_TRUE(pressKeyUntil(key,
                                  [&] {
                                      const std::string out = output();
                                      return countOf(out, "rendering step ") == lines &&
                                             countOf(out, " events loaded.") == loads;
                                  }))
            << "after " << key << ":\n"
            << output();
    }

    // The window's pixels, rows from the top, 3 bytes each; empty when the capture failed.
    std::string screenshot() const {
        if (window.empty()) return std::string();  // import would wait for a click
        const std::string rgb = runXClient("/usr/bin/import", {"-window", window, "-depth", "8", "rgb:-"}).out;
        return rgb.size() == static_cast<size_t>(width) * height * 3 ? rgb : std::string();
    }

    // Whether every node whose projection lies inside the window shows the expected centre colour.
    bool showsNodes(const Matrix& camera, const std::vector<Rgb_t>& centres, std::string& report) const {
        const std::string rgb = screenshot();
        if (rgb.empty()) {
            report = "no screenshot";
            return false;
        }
        const NodeVect nodes = fixtureNodes();
        bool all = true;
        report.clear();
        for (size_t i = 0; i < nodes.size(); i++) {
            const std::array<float, 2> p = projectToPixel(camera, static_cast<float>(nodes[i].x),
                                                          static_cast<float>(nodes[i].y), 0, width, height);
            if (p[0] < 10 || p[0] >= width - 10 || p[1] < 10 || p[1] >= height - 10) continue;
            const size_t at =
                (static_cast<size_t>(height - 1 - static_cast<int>(p[1])) * width + static_cast<size_t>(p[0])) * 3;
            const Rgb_t seen{static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                             static_cast<unsigned char>(rgb[at + 2])};
            if (!near(seen, centres[i])) all = false;
            report += "node " + std::to_string(i) + ": " + std::to_string(seen[0]) + "," + std::to_string(seen[1]) +
                      "," + std::to_string(seen[2]) + " expected " + std::to_string(centres[i][0]) + "," +
                      std::to_string(centres[i][1]) + "," + std::to_string(centres[i][2]) + "\n";
        }
        return all;
    }

    // The legend rows at the top of the window, 3 bytes a pixel; empty when the capture failed.
    std::string legendStrip() const {
        const int legendRows = 32;  // pixels below the top edge that hold the legend and no node
        return screenshot().substr(0, static_cast<size_t>(legendRows) * width * 3);
    }

    // Waits until the frame shows the nodes as expected.
    void expectNodes(const Matrix& camera, const std::vector<Rgb_t>& centres, const std::string& when) const {
        std::string report;
        EXPECT_TRUE(waitUntil([&] { return showsNodes(camera, centres, report); }, 5)) << when << "\n" << report;
    }

    // The camera after glRecenterView on the fixture nodes, then a translation and a rotation.
    Matrix camera(const Vector& moved = Vector{0, 0, 0}, const Quaternion& rotation = Quaternion{1, 0, 0, 0}) const {
        const GlViewBox_t box = nodeViewBox(fixtureNodes());
        const float distance = viewDistance(box.zoff, box.width, box.height, width, height);
        return cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff}, Vector{moved[0], moved[1], moved[2] - distance},
                            rotation, width, height);
    }

    // The largest distance in pixels by which a node lands elsewhere under `camera` than at the start.
    float largestShift(const Matrix& m) const {
        float largest = 0;
        for (const GraphicNode& n : fixtureNodes()) {
            const std::array<float, 2> p =
                projectToPixel(m, static_cast<float>(n.x), static_cast<float>(n.y), 0, width, height);
            const std::array<float, 2> q =
                projectToPixel(camera(), static_cast<float>(n.x), static_cast<float>(n.y), 0, width, height);
            largest = std::max(largest, std::hypot(p[0] - q[0], p[1] - q[1]));
        }
        return largest;
    }
};

}  // namespace

TEST_F(Map3dEndToEnd, KeysStepFilterAndMoveTheSceneThenCtrlQQuitsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    expectNodes(camera(), firstStepCentres, "first step");

    // Forward over the empty time to the last step, once past the end, and back twice to the second step.
    press("n", 2, 2);
    press("space", 3, 3);
    press("n", 3, 4);
    press("p", 4, 5);
    press("BackSpace", 5, 6);
    expectNodes(camera(), secondStepCentres, "second step");

    // The node points are built once: hiding inactive nodes changes the legend label, and the grey points stay.
    std::string legend;
    ASSERT_TRUE(waitUntil([&] { return !(legend = legendStrip()).empty(); }));
    press("t", 6, 6);
    EXPECT_TRUE(waitUntil([&] {
        const std::string now = legendStrip();
        return !now.empty() && now != legend;
    })) << "the legend does not follow t";
    expectNodes(camera(), secondStepCentres, "inactive nodes toggled off");
    press("t", 7, 6);
    EXPECT_TRUE(waitUntil([&] { return legendStrip() == legend; })) << "the legend does not come back after t";
    int lines = 7;
    for (const char* key : {"s", "r", "c", "i", "m", "s", "r", "c", "i", "m"}) press(key, ++lines, 6);
    expectNodes(camera(), secondStepCentres, "every filter back on");

    // Camera moves accumulate; each state is checked where the camera puts the nodes.
    struct Move_t {
        std::string keys;
        Vector moved;               // total translation so far, nm
        std::array<float, 3> turn;  // the rotation of this key: (yaw, pitch, roll), degrees
        bool fromStart;             // whether the nodes now land away from where they started
    };
    const std::vector<Move_t> moves = {
        {"Left", {100000, 0, 0}, {0, 0, 0}, true},
        {"Right", {0, 0, 0}, {0, 0, 0}, false},
        {"shift+a", {0, 0, 400000}, {0, 0, 0}, true},
        {"shift+z", {0, 0, 0}, {0, 0, 0}, false},
        {"Up", {0, -100000, 0}, {0, 0, 0}, true},
        {"Down", {0, 0, 0}, {0, 0, 0}, false},
        {"h", {0, 0, 0}, {0, 5, 0}, true},
        {"u", {0, 0, 0}, {0, 0, 5}, true},
    };
    Quaternion turned{1, 0, 0, 0};
    for (const Move_t& m : moves) {
        SCOPED_TRACE(m.keys);
        // No console line: the frame showing the nodes where the camera puts them is the wait.
        pressKey(m.keys);
        turned = naiveQuatMul(turned, eulerQuaternion(m.turn[0], m.turn[1], m.turn[2]));
        expectNodes(camera(m.moved, turned), secondStepCentres, "after " + m.keys);
        EXPECT_EQ(largestShift(camera(m.moved, turned)) > 4, m.fromStart) << "the case does not tell a move";
    }
    // A drag of 40 pixels to the right with the left button: pitch -4 degrees.
    const std::string cx = std::to_string(width / 2), cy = std::to_string(height / 2);
    runXClient(xdotool, {"mousemove", "--window", window, cx, cy});
    runXClient(xdotool, {"mousedown", "1"});
    runXClient(xdotool, {"mousemove_relative", "20", "0"});
    runXClient(xdotool, {"mousemove_relative", "20", "0"});
    runXClient(xdotool, {"mouseup", "1"});
    turned = naiveQuatMul(turned, eulerQuaternion(0, -4, 0));
    expectNodes(camera(Vector{0, 0, 0}, turned), secondStepCentres, "after the drag");

    EXPECT_TRUE(running());
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();

    std::vector<std::string> stepLines;
    for (const std::string& line : splitLines(output()))
        if (line.rfind("rendering step ", 0) == 0) stepLines.push_back(line);
    std::vector<std::string> expected = {
        "rendering step 0 [ 0 , 1000000 ], (4 events)",
        "rendering step 1 [ 1000000 , 2000000 ], (2 events)",
        "rendering step 2 [ 5000000 , 6000000 ], (1 events)",
        // Past the end nothing is drawn nor counted; each step entered back with events counts one down.
        "rendering step 1 [ 5000000 , 6000000 ], (1 events)",
        "rendering step 0 [ 1000000 , 2000000 ], (2 events)",
    };
    // The twelve filter keys each redraw the second step.
    expected.insert(expected.end(), 12, "rendering step 0 [ 1000000 , 2000000 ], (2 events)");
    EXPECT_EQ(stepLines, expected);
}

TEST_F(Map3dEndToEnd, PlainQIsIgnoredAndShiftQQuitsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    pressKeyAndSettle("q");
    // Keys are handled in order: the step after the q shows that the program went on.
    press("n", 2, 2);
    EXPECT_TRUE(running());
    pressKey("shift+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

TEST_F(Map3dEndToEnd, ClosingTheWindowQuitsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    expectNodes(camera(), firstStepCentres, "first step");
    requestClose();
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
    EXPECT_NE(output().find("rendering step 0 [ 0 , 1000000 ], (4 events)\n"), std::string::npos);
}

namespace {

// Pixels of text in [x0, x1) x [y0, y1) of a screenshot of `width` pixels a row (rows from the top): every
// channel below 160, as the dark grey glyphs on the light grey background (230).
int textPixels(const std::string& rgb, int width, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            n += static_cast<unsigned char>(rgb[at]) < 160 && static_cast<unsigned char>(rgb[at + 1]) < 160 &&
                 static_cast<unsigned char>(rgb[at + 2]) < 160;
        }
    return n;
}

// The bytes of the rows [y0, y1) of a screenshot between the columns x0 and x1.
std::string areaBytes(const std::string& rgb, int width, int x0, int y0, int x1, int y1) {
    std::string bytes;
    for (int y = y0; y < y1; y++) bytes += rgb.substr((static_cast<size_t>(y) * width + x0) * 3, (x1 - x0) * 3);
    return bytes;
}

}  // namespace

// At 92 dpi the frame rate's label stands in the bottom 25 rows, left of 110 pixels; the status line follows on
// the same rows. The keys overlay's lines start under the legend (the top 32 rows) at the left edge, where no
// node of the fixture lands.
TEST_F(Map3dEndToEnd, TheStatusLineStandsBesideTheFrameRateAndF1ShowsTheKeysUnderTheLegend) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    expectNodes(camera(), firstStepCentres, "first step");
    const int statusTop = height - 25, statusLeft = 110, statusRight = 1000;
    const int keysTop = 36, keysBottom = 240, keysRight = 400;
    std::string shot;
    ASSERT_TRUE(waitUntil([&] { return !(shot = screenshot()).empty(); }));
    EXPECT_GT(textPixels(shot, width, statusLeft, statusTop, statusRight, height), 300);
    EXPECT_EQ(textPixels(shot, width, 0, keysTop, keysRight, keysBottom), 0);
    const std::string firstStatus = areaBytes(shot, width, statusLeft, statusTop, statusRight, height);

    pressKey("F1");
    EXPECT_TRUE(waitUntil([&] {
        const std::string s = screenshot();
        return !s.empty() && textPixels(s, width, 0, keysTop, keysRight, keysBottom) > 1000;
    })) << "no keys overlay";
    pressKey("F1");
    EXPECT_TRUE(waitUntil([&] {
        const std::string s = screenshot();
        return !s.empty() && textPixels(s, width, 0, keysTop, keysRight, keysBottom) == 0;
    })) << "the keys overlay stays";
    EXPECT_EQ(countOf(output(), "rendering step "), 1);  // F1 prints nothing

    // The next step writes another status.
    press("n", 2, 2);
    EXPECT_TRUE(waitUntil([&] {
        const std::string s = screenshot();
        return !s.empty() && areaBytes(s, width, statusLeft, statusTop, statusRight, height) != firstStatus;
    })) << "the status line does not follow the step";
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

// The fixture's steps are 1000000 fs long from the end of the first: the one starting at 5000000 fs is the fifth
// after it, and holds node 1's reception at 5500000 fs, the log's last event.
TEST_F(Map3dEndToEnd, GoToTimeEndAndHomeEnterTheirStepsWithTheirLines) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    expectNodes(camera(), firstStepCentres, "first step");
    const int promptTop = height - 60, promptBottom = height - 28;  // two lines above the frame rate
    pressKey("g");
    EXPECT_TRUE(waitUntil([&] {
        const std::string s = screenshot();
        return !s.empty() && textPixels(s, width, 0, promptTop, 400, promptBottom) > 50;
    })) << "no prompt";
    runXClient(xdotool, {"type", "--delay", "50", "5.5 ns"});
    const std::string fifth = "rendering step 5 [ 5000000 , 6000000 ], (1 events)\n";
    EXPECT_TRUE(pressKeyUntil("Return", [&] { return countOf(output(), fifth) == 1; })) << output();
    const std::vector<Rgb_t> fifthCentres{grey, activity(green, grey), grey, grey, grey, grey};
    expectNodes(camera(), fifthCentres, "after the jump");
    EXPECT_TRUE(waitUntil([&] {
        const std::string s = screenshot();
        return !s.empty() && textPixels(s, width, 0, promptTop, 400, promptBottom) == 0;
    })) << "the prompt stays";
    EXPECT_TRUE(pressKeyUntil("Home", [&] {
        return countOf(output(), "rendering step 0 [ 0 , 1000000 ], (4 events)\n") == 2;
    })) << output();
    expectNodes(camera(), firstStepCentres, "after Home");
    EXPECT_TRUE(pressKeyUntil("End", [&] { return countOf(output(), fifth) == 2; })) << output();
    expectNodes(camera(), fifthCentres, "after End");
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

TEST_F(Map3dEndToEnd, ReturnPlaysTheStepsAndStopsAtTheLastStepWithEvents) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    const std::string end = "loadStep [6000000, 1000000]\n0 events loaded.\n";
    EXPECT_TRUE(pressKeyUntil("Return", [&] { return countOf(output(), end) == 1; })) << output();
    sleepMs(1000);  // five more steps at 5 a second, were it still playing
    const std::string out = output();
    const size_t start = out.find("rendering step 0");
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_EQ(out.substr(start),
              "rendering step 0 [ 0 , 1000000 ], (4 events)\n"
              "loadStep [1000000, 1000000]\n2 events loaded.\nrendering step 1 [ 1000000 , 2000000 ], (2 events)\n"
              "loadStep [2000000, 1000000]\n1 events loaded.\nrendering step 2 [ 5000000 , 6000000 ], (1 events)\n" +
                  end);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
}

// b colours every node by its total over the run in opaque points over the static layer: first the sends (nodes 0
// and 4 send once each, the most), then with x the receptions (node 1 twice, node 4 once); b again gives back the
// step's activity. None of the three keys prints a step line.
TEST_F(Map3dEndToEnd, BColoursTheNodesByTheirTotalsOverTheRunAndXCyclesTheCount) {
    ASSERT_NO_FATAL_FAILURE(startMap());
    expectNodes(camera(), firstStepCentres, "first step");
    const Rgb_t darkest{128, 0, 38}, half{247, 119, 54}, none{200, 200, 200};
    pressKey("b");
    expectNodes(camera(), {darkest, none, none, none, darkest, none}, "sends over the run");
    pressKey("x");
    expectNodes(camera(), {none, darkest, none, none, half, none}, "receptions over the run");
    pressKey("b");
    expectNodes(camera(), firstStepCentres, "the step again");
    EXPECT_EQ(countOf(output(), "rendering step "), 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}
