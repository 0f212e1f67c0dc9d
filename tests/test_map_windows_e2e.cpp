// The real dravik's 2D map on the grid fixture in an X server of each test's own, as a window: resized with
// xdotool and laid out again for its new size, and a selected node's chronogram opened with o in a process of its
// own, which shares the console, answers on its own window and leaves the map answering keys.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "gui_support.h"

namespace {

const std::string white = rgb(255, 255, 255);
const std::string black = rgb(0, 0, 0);
const std::string magenta = rgb(255, 0, 255);
const std::string promptGrey = rgb(40, 40, 40);
// SLR zones of the grid's quarters: (corX, 0, corZ) shaded by parity.
const std::string zone00 = rgb(100, 100, 100), zone10 = rgb(200, 100, 100), zone11 = rgb(200, 100, 200);
// Bars of the per-kind histograms.
const std::vector<std::string> barColours = {rgb(180, 180, 0), rgb(180, 0, 0), rgb(0, 180, 0), rgb(0, 0, 180)};

const std::vector<std::string> viewerArgs = {"-D", fixturePath("map/grid"), "-s", "1000", "--nodeZoom", "6"};
const int ringRadius = 15;  // pixels: twice the dot radius of 6, and 3

// On the 1920x1080 X server the grid's square world of 1000000 nm opens a window of 1344x864 pixels whose map
// centre is (372, 512), at 1.1 x 1000000 / 704 = 1562.5 nm per pixel; its nodes are 125000 nm = 80 pixels apart.
const int startCentreX = 372, startCentreY = 512, nodeSpacing = 80;

const std::string step0Line = "rendering step 0 [ 0 , 1000 ], (11 events)\n";
const std::string step1Line = "rendering step 1 [ 1000 , 2000 ], (7 events)\n";
const std::string step2Line = "rendering step 2 [ 5000 , 6000 ], (3 events)\n";
const std::string node27Line =
    "node 27 at (437500, 0, 437500) nm zone (0, 0, 0) step 0: 0 sent, 0 received, 0 collisions, 0 ignored\n";

int barPixels(const Screen_t& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (const std::string& colour : barColours) n += s.count(colour, x0, y0, x1, y1);
    return n;
}

class MapWindowsEndToEnd : public EndToEndTest {
protected:
    // The chronograms the viewer started are ended first: nothing is left running.
    void TearDown() override {
        if (program.pid > 0)
            for (const int child : childProcesses(program.pid)) kill(child, SIGKILL);
        for (const int pid : chronograms) kill(pid, SIGKILL);
        EndToEndTest::TearDown();
    }

    // Starts the viewer on the grid, waits for its first frame and moves the pointer off the nodes.
    void startViewer() {
        startDravik(viewerArgs);
        ASSERT_TRUE(waitUntil([&] { return countOf(output(), step0Line) == 1; })) << output();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
        runXClient(xdotool, {"mousemove", "--window", window, "5", "5"});
        screenWhen([](const Screen_t& s) { return s.at(startCentreX, startCentreY) != "outside"; });
    }

    // Presses a key and waits until `line` has been printed `count` times.
    void press(const std::string& key, const std::string& line, int count) {
        EXPECT_TRUE(pressKeyUntil(key, [&] { return countOf(output(), line) >= count; })) << key << ": " << output();
        EXPECT_EQ(countOf(output(), line), count) << key;
    }

    // Selects node 27, inactive in the first step, with the # prompt: the map is centred on it.
    void selectNode27() {
        pressKey("numbersign");
        typeText("27");
        press("Return", node27Line, 1);
    }

    // Presses o and waits for the chronogram's process, which the viewer started, its first lines and its window
    // (whose id goes to `chronoWindow`); the map's window then has the keyboard again.
    int openChronogramOf27(std::string& chronoWindow) {
        pressKey("o");
        const int child = waitForOnlyChild(program.pid);
        EXPECT_GT(child, 0) << output();
        if (child > 0) chronograms.push_back(child);
        EXPECT_TRUE(waitUntil([&] { return output().find("Point of view: node 27\n") != std::string::npos; }, 30))
            << output() << errors();
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const std::string& id : visibleProgramWindows())
                    if (id != window) chronoWindow = id;
                return !chronoWindow.empty();
            },
            30))
            << windowReport();
        focusWindow(window);
        return child;
    }

    std::vector<int> chronograms;
};

bool gone(int pid) {
    return processArguments(pid).empty() && readFile("/proc/" + std::to_string(pid) + "/stat").empty();
}

}  // namespace

TEST_F(MapWindowsEndToEnd, AResizedMapIsLaidOutForItsNewSizeWithItsCentreNodeKeptAtTheCentre) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    selectNode27();
    Screen_t s =
        screenWhen([](const Screen_t& sc) { return sc.at(startCentreX + ringRadius, startCentreY) == magenta; });
    ASSERT_EQ(s.at(startCentreX + ringRadius, startCentreY), magenta);
    EXPECT_GT(barPixels(s, 744, 40, 1344, 600), 0);

    const std::string console = output();
    // Within the X server's screen from the window's place at (100, 100), so that the screenshots take it whole.
    runXClient(xdotool, {"windowsize", window, "1700", "960"});
    // 1700 - 600 = 1100 pixels of map across, 960 - 120 = 840 down: its centre is (550, 120 + 40 + 800 / 2).
    const int cx = 550, cy = 560;
    s = screenWhen([&](const Screen_t& sc) { return sc.width == 1700 && sc.at(cx + ringRadius, cy) == magenta; });
    ASSERT_EQ(s.width, 1700);
    ASSERT_EQ(s.height, 960);
    // Node 27 stays at the map centre in its ring, at the same scale: its neighbours 80 pixels away.
    EXPECT_EQ(s.at(cx + ringRadius, cy), magenta);
    EXPECT_EQ(s.at(cx - ringRadius - 1, cy), magenta);
    EXPECT_EQ(s.at(cx, cy), zone00);
    EXPECT_EQ(s.at(cx + nodeSpacing, cy), zone10);                // node 28
    EXPECT_EQ(s.at(cx + nodeSpacing, cy + nodeSpacing), zone11);  // node 36
    EXPECT_EQ(s.at(cx - nodeSpacing, cy), zone00);                // node 26
    EXPECT_EQ(s.count(magenta, 0, 0, cx - ringRadius - 1, s.height), 0);
    // The histogram column stands at the new right edge: its bars lie in [1100, 1700), none where it stood.
    EXPECT_GT(barPixels(s, 1100, 40, 1700, 600), 0);
    EXPECT_EQ(barPixels(s, 744, 40, 1100, 600), 0);
    // The status panel follows it, 20 pixels under its last box: black text on white from (1100, 600).
    EXPECT_GT(s.count(black, 1100, 600, 1700, 960), 100);
    EXPECT_EQ(s.count(black, 744, 600, 1100, 960), 0);
    EXPECT_EQ(output(), console);  // laid out again without a step line

    // A zoom keeps the new centre where it is.
    press("a", step0Line, 2);
    s = screenWhen([&](const Screen_t& sc) { return sc.at(cx + 73, cy) == zone10; });  // 80 / 1.1
    EXPECT_EQ(s.at(cx + 73, cy), zone10);
    EXPECT_EQ(s.at(cx + ringRadius, cy), magenta);

    // Smaller than at the start: the histogram column covers the map's right part, the centre moves with it.
    runXClient(xdotool, {"windowsize", window, "1000", "700"});
    const int sx = 200, sy = 120 + 40 + (580 - 40) / 2;  // (1000 - 600) / 2, and 700 - 120 = 580 down
    s = screenWhen([&](const Screen_t& sc) { return sc.width == 1000 && sc.at(sx + ringRadius, sy) == magenta; });
    EXPECT_EQ(s.at(sx + ringRadius, sy), magenta);
    EXPECT_EQ(s.at(sx, sy), zone00);
    EXPECT_GT(barPixels(s, 400, 40, 1000, 600), 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapWindowsEndToEnd, OWithoutASelectedNodeOnlySaysSoInThePromptBand) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const std::string console = output();
    pressKey("o");
    const Screen_t s = screenWhen([](const Screen_t& sc) { return sc.count(promptGrey, 0, 832, 1344, 864) > 1000; });
    EXPECT_GT(s.count(promptGrey, 0, 832, 1344, 864), 1000);
    EXPECT_GT(s.count(white, 0, 832, 1344, 864), 50);  // its text
    EXPECT_TRUE(childProcesses(program.pid).empty());
    EXPECT_EQ(output(), console);
    // The next key takes the notice away.
    press("n", step1Line, 1);
    const Screen_t after = screenWhen([](const Screen_t& sc) { return sc.count(promptGrey, 0, 832, 1344, 864) == 0; });
    EXPECT_EQ(after.count(promptGrey, 0, 832, 1344, 864), 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapWindowsEndToEnd, OOpensTheSelectedNodesChronogramFromTheStepStartAndTheMapStillAnswersUntilItIsClosed) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    selectNode27();
    press("n", step1Line, 1);  // the selection stays: its chronogram starts at this step's 1000 fs
    std::string chronoWindow;
    const int child = openChronogramOf27(chronoWindow);
    ASSERT_GT(child, 0);
    // The same program and run, the chronogram's options first, its window starting at the step's 1000 fs.
    const std::vector<std::string> viewerWords = processArguments(program.pid);
    ASSERT_FALSE(viewerWords.empty());
    std::vector<std::string> expected{viewerWords[0], "--chrono", "27", "--initialTimeSkip", "1000"};
    expected.insert(expected.end(), viewerArgs.begin(), viewerArgs.end());
    EXPECT_EQ(processArguments(child), expected);
    EXPECT_TRUE(waitUntil([&] { return output().find("Drawing [ 1000; 2000 ]") != std::string::npos; })) << output();
    EXPECT_EQ(countOf(output(), "Dravik 0.9.5+\n"), 2);  // its banner on the shared console

    // Beside its own window, the map still answers keys.
    ASSERT_FALSE(chronoWindow.empty());
    press("n", step2Line, 1);

    // Closing the chronogram ends its process, which the viewer reaps, and leaves the map running.
    ::requestClose(xServer.name(), chronoWindow);
    EXPECT_TRUE(waitUntil([&] { return gone(child); })) << "the chronogram is left: " << child;
    EXPECT_TRUE(childProcesses(program.pid).empty());
    focusWindow(window);
    press("p", step1Line, 2);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapWindowsEndToEnd, QuittingTheMapLeavesItsChronogramRunning) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    selectNode27();
    std::string chronoWindow;
    const int child = openChronogramOf27(chronoWindow);
    ASSERT_GT(child, 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
    // The chronogram goes on, now without a parent of its own family, until it is ended.
    const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
    ASSERT_FALSE(stat.empty());
    EXPECT_NE(stat.substr(stat.rfind(')') + 1, 3), " Z ");
    EXPECT_EQ(processArguments(child)[1], "--chrono");
}
