// A packet's journey in the real program's windows on the journey-map fixture, each test on an X server of its own:
// on the 2D map j on a selected node shows the journey of its last packet, the prompt e one typed as FLOW:SEQNO
// (a packet without lines refused there with a warning), Escape hides it, and stepping spreads it; under --follow the
// journey takes the lines that the writer appends; in the 3D map y on a clicked node, e and Escape do the same with
// its lines.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "gui_support.h"
#include "renderer.h"

namespace {

const std::string green = rgb(0, 255, 0), red = rgb(255, 0, 0), yellow = rgb(255, 255, 0);
const std::string journey13 =
    "journey flow 1 seqno 3: source 0 at 100 fs, 3 sends, 4 receptions, 1 collisions, 1 ignored, 4 nodes reached, "
    "max hop 3, destination 4 at 1600 fs\n";
const std::string journey21 =
    "journey flow 2 seqno 1: source 6 at 200 fs, 1 sends, 1 receptions, 0 collisions, 0 ignored, 1 nodes reached, "
    "max hop 1, destination not reached\n";
const std::string absentWarning = "*** WARNING *** packet 9:9 has no line in the events log: no journey shown\n";

// Pixels of `colour` in the 5 x 5 square around (x, y).
int around(const Screen_t& s, const std::string& colour, int x, int y) {
    return s.count(colour, x - 2, y - 2, x + 3, y + 3);
}

class JourneyWindowsEndToEnd : public EndToEndTest {
protected:
    void start(const std::vector<std::string>& extra, const std::string& firstLine) {
        std::vector<std::string> args = {"-D", fixturePath("journey-map"), "-s", "1000"};
        args.insert(args.end(), extra.begin(), extra.end());
        startDravik(args);
        ASSERT_TRUE(waitUntil([&] { return countOf(output(), firstLine) == 1; }, 30)) << output() << errors();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
        runXClient(xdotool, {"mousemove", "--window", window, "5", "5"});
    }

    // Presses a key and waits until `line` has been printed `count` times on standard output.
    void press(const std::string& key, const std::string& line, int count) {
        EXPECT_TRUE(pressKeyUntil(key, [&] { return countOf(output(), line) >= count; })) << key << ": " << output();
        EXPECT_EQ(countOf(output(), line), count) << key;
    }

    // Presses e and waits until the prompt's dark band shows at the bottom of the 2D window, so that no typed key
    // comes before SDL's text input is on.
    void openPacketPrompt() {
        EXPECT_TRUE(pressKeyUntil("e", [&] { return screenshot().at(5, 864 - 5) == rgb(40, 40, 40); }));
    }

    void quit() {
        pressKey("ctrl+q");
        EXPECT_EQ(exitStatus(10000), 0);
    }
};

// The fixture's nodes on the 2D map of the 1344 x 864 window of a 1920 x 1080 screen: (x - 500000) / 1562.5 + 372 and
// (z - 500000) / 1562.5 + 512.
const int node0X = 116, node0Y = 512, node1X = 244, node1Y = 384, node2Y = 608, node4X = 628, node6Y = 256;

}  // namespace

TEST_F(JourneyWindowsEndToEnd, OnTheMapJPromptAndEscapeShowAndHideAJourneyThatStepsSpread) {
    ASSERT_NO_FATAL_FAILURE(start({}, "rendering step 0 [ 0 , 1000 ], (9 events)\n"));
    // Without a selection j says so in the prompt's band and shows nothing.
    EXPECT_TRUE(pressKeyUntil("j", [&] { return screenshot().at(5, 864 - 5) == rgb(40, 40, 40); }));
    EXPECT_EQ(countOf(output(), "journey flow"), 0);
    // Node 2 last handled packet 1:3 in the first step: its collision at 700 fs. A click selects it without moving
    // the map (# would centre it); the pointer then leaves it, so that no box of its details covers the map.
    runXClient(xdotool,
               {"mousemove", "--window", window, std::to_string(node1X), std::to_string(node2Y), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "node 2 at (") == 1; })) << output();
    runXClient(xdotool, {"mousemove", "--window", window, "5", "5"});
    press("j", journey13, 1);
    // The first step's segments: 0 -> 1 green, 1 -> 2 red, both emphasised.
    const int mid01X = (node0X + node1X) / 2, mid01Y = (node0Y + node1Y) / 2, mid12Y = (node1Y + node2Y) / 2;
    Screen_t s = screenWhen([&](const Screen_t& sc) { return around(sc, green, mid01X, mid01Y) > 0; });
    EXPECT_GT(around(s, green, mid01X, mid01Y), 0);
    EXPECT_GT(around(s, red, node1X, mid12Y), 0);
    // The next step adds 3 -> 5 in yellow, from (436, 512) up to (436, 320).
    press("n", "rendering step 1 [ 1000 , 2000 ], (4 events)\n", 1);
    s = screenWhen([&](const Screen_t& sc) { return around(sc, yellow, 436, 416) > 0; });
    EXPECT_GT(around(s, yellow, 436, 416), 0);
    EXPECT_GT(around(s, green, mid01X, mid01Y), 0);
    // Escape hides it.
    pressKey("Escape");
    s = screenWhen([&](const Screen_t& sc) { return around(sc, yellow, 436, 416) == 0; });
    EXPECT_EQ(around(s, yellow, 436, 416), 0);
    EXPECT_EQ(around(s, green, mid01X, mid01Y), 0);
    // The prompt: packet 2:1, from node 6 down to node 4, spaces around it.
    openPacketPrompt();
    typeText(" 2:1 ");
    press("Return", journey21, 1);
    const int mid64Y = (node6Y + node0Y) / 2;
    s = screenWhen([&](const Screen_t& sc) { return around(sc, green, node4X, mid64Y) > 0; });
    EXPECT_GT(around(s, green, node4X, mid64Y), 0);
    // A packet without lines is refused in the prompt with the warning, and the journey shown stays.
    openPacketPrompt();
    typeText("9:9");
    pressKey("Return");
    EXPECT_TRUE(waitUntil([&] { return countOf(errors(), absentWarning) == 1; })) << errors();
    pressKeyAndSettle("Escape");  // closes the prompt
    s = screenshot();
    EXPECT_GT(around(s, green, node4X, mid64Y), 0);
    pressKey("Escape");  // hides the journey
    s = screenWhen([&](const Screen_t& sc) { return around(sc, green, node4X, mid64Y) == 0; });
    EXPECT_EQ(around(s, green, node4X, mid64Y), 0);
    EXPECT_EQ(countOf(output(), "journey flow"), 2);
    quit();
}

TEST_F(JourneyWindowsEndToEnd, UnderFollowTheJourneyTakesTheLinesAppendedToTheLog) {
    // The fixture's run with its log written up to the first line of the second step.
    const std::string dir = makeTempDir();
    for (const char* name : {"scenario.xml", "positions.log"})
        writeFile(dir + "/" + name, readFile(fixturePath(std::string("journey-map/") + name)));
    const std::string log = readFile(fixturePath("journey-map/events.log"));
    const size_t cut = log.find("\n1 1200 3 1 ") + 1;
    ASSERT_GT(cut, 0u);
    writeFile(dir + "/events.log", log.substr(0, cut));
    startDravik({"-D", dir, "-s", "1000", "--follow", "--packet", "1:3"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 0 [ 0 , 1000 ], (9 events)\n") == 1; }, 30))
        << output() << errors();
    ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
    runXClient(xdotool, {"mousemove", "--window", window, "5", "5"});
    EXPECT_EQ(countOf(output(), "journey flow 1 seqno 3: source 0 at 100 fs, 2 sends, 2 receptions, 1 collisions"), 1)
        << output();
    // End follows the newest step; the rest of the log then brings the second step and the packet's ignored
    // reception 3 -> 5 in it, yellow from (436, 512) up to (436, 320).
    press("End", "rendering step 0 [ 0 , 1000 ], (9 events)\n", 2);
    EXPECT_EQ(around(screenshot(), yellow, 436, 416), 0);
    appendFile(dir + "/events.log", log.substr(cut));
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 1 [ 1000 , 2000 ], (4 events)\n") >= 1; }, 30))
        << output();
    const Screen_t s = screenWhen([&](const Screen_t& sc) { return around(sc, yellow, 436, 416) > 0; });
    EXPECT_GT(around(s, yellow, 436, 416), 0);
    EXPECT_EQ(countOf(output(), "journey flow"), 1) << "no console line for the lines taken";
    quit();
}

TEST_F(JourneyWindowsEndToEnd, InTheThreeDimensionalMapYOnAClickedNodeAndThePromptDrawItsLines) {
    ASSERT_NO_FATAL_FAILURE(start({"--3d"}, "rendering step 0 [ 0 , 1000 ], (9 events)\n"));
    // The 3D map's window on the 1920 x 1080 screen, 80 % of it, and its camera at the start.
    const int width = 1536, height = 864;
    const double xy[7][2] = {{100000, 500000}, {300000, 300000}, {300000, 650000}, {600000, 500000},
                             {900000, 500000}, {600000, 200000}, {900000, 100000}};
    NodeVect nodes;
    for (int i = 0; i < 7; i++)
        nodes.emplace_back(i, static_cast<int64_t>(xy[i][0]), static_cast<int64_t>(xy[i][1]),
                           static_cast<int64_t>(xy[i][1]), 0, 0, 0);
    const GlViewBox_t box = nodeViewBox(nodes);
    const Matrix camera = cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff},
                                       Vector{0, 0, -viewDistance(box.zoff, box.width, box.height, width, height)},
                                       Quaternion{1, 0, 0, 0}, width, height);
    // The pixel at t along the line from node a to node b (t = 0: node a).
    const auto along = [&](double t, int a, int b) {
        const auto at = [&](int n) {
            return *windowPosition(camera, Vector{static_cast<float>(xy[n][0]), static_cast<float>(xy[n][1]),
                                                  static_cast<float>(xy[n][1])},
                                   width, height);
        };
        const std::array<float, 2> pa = at(a), pb = at(b);
        return std::array<int, 2>{static_cast<int>(pa[0] + t * (pb[0] - pa[0])),
                                  static_cast<int>(pa[1] + t * (pb[1] - pa[1]))};
    };
    // y without a selection does nothing.
    pressKeyAndSettle("y");
    EXPECT_EQ(countOf(output(), "journey flow"), 0);
    const std::array<int, 2> node2 = along(0, 2, 2);
    runXClient(xdotool,
               {"mousemove", "--window", window, std::to_string(node2[0]), std::to_string(node2[1]), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "node 2 at (") == 1; })) << output();
    press("y", journey13, 1);
    const std::array<int, 2> mid01 = along(0.5, 0, 1), mid12 = along(0.5, 1, 2);
    Screen_t s = screenWhen([&](const Screen_t& sc) { return around(sc, green, mid01[0], mid01[1]) > 0; });
    EXPECT_GT(around(s, green, mid01[0], mid01[1]), 0);
    EXPECT_GT(around(s, red, mid12[0], mid12[1]), 0);
    pressKey("Escape");
    s = screenWhen([&](const Screen_t& sc) { return around(sc, green, mid01[0], mid01[1]) == 0; });
    EXPECT_EQ(around(s, green, mid01[0], mid01[1]), 0);
    pressKeyAndSettle("e", 500);
    typeText("2:1");
    press("Return", journey21, 1);
    const std::array<int, 2> mid64 = along(0.5, 6, 4);
    s = screenWhen([&](const Screen_t& sc) { return around(sc, green, mid64[0], mid64[1]) > 0; });
    EXPECT_GT(around(s, green, mid64[0], mid64[1]), 0);
    quit();
}
