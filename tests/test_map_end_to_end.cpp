// The real dravik in 2D map mode on the grid fixture, in an X server of each test's own: keys sent with
// xdotool, the console's step lines, node colours at their projected centres on screenshots, and the ways
// out.
//
// Sections:
//   - Fixture run
//   - Viewer and screenshots
//   - Tests
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dravik/map_loop.h"
#include "gui_support.h"

namespace {

// ============================================================================================================
// Fixture run
// ============================================================================================================

const std::string white = rgb(255, 255, 255);
const std::string green = rgb(0, 255, 0);
const std::string red = rgb(255, 0, 0);
const std::string blue = rgb(0, 0, 255);
const std::string oddFlowBlue = rgb(98, 124, 237);
const std::string yellow = rgb(255, 255, 0);
// The four SLR zones of the 8 x 8 grid, quarters of 4 x 4 nodes: (corX, 0, corZ) shaded by parity.
const std::string zone00 = rgb(100, 100, 100), zone10 = rgb(200, 100, 100), zone11 = rgb(200, 100, 200);

const int nodeZoom = 6;  // dot radius, pixels; zone circles have twice that
const std::vector<std::string> viewerArgs = {"-D", fixturePath("map/grid"), "-s", "1000", "--nodeZoom", "6"};

// Node n of the grid: column n mod 8, row n / 8, 125000 nm apart, the first 62500 nm from the edges.
GraphicNode gridNode(int n) { return GraphicNode(n, 62500 + 125000 * (n % 8), 0, 62500 + 125000 * (n / 8), 0, 0, 0); }

// The view of the grid's square world in the 1920x1080 X server, zoomed by `zoomFactor` and panned by `panX` nm.
MapFrame_t gridView(double zoomFactor = 1.0, float panX = 0.0f) {
    const WindowLayout_t l = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    MapFrame_t f{};
    f.zoom = l.zoom * zoomFactor;
    f.offsetX = panX;
    f.offsetXCenterMap = l.offsetXCenterMap;
    f.offsetYCenterMap = l.offsetYCenterMap;
    f.offsetXCenter = l.offsetXCenter;
    f.offsetYCenter = l.offsetYCenter;
    return f;
}

SDL_Point centreOf(int node, const MapFrame_t& view = gridView()) {
    const MapPoint_t p = projectNode(gridNode(node), view);
    return SDL_Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The colour expected at the centre of some nodes.
typedef std::vector<std::pair<int, std::string>> NodeColours_t;

// Step [0, 1000): node 9 sends (flow + seqno 6), 1, 8, 10, 16 and 17 receive, 18 receives and collides,
// 0 collides, 2 receives and ignores; the others, inactive, show their zone colour.
const NodeColours_t firstStep = {{9, blue}, {1, green}, {8, green},  {10, green}, {16, green}, {17, green},
                                 {18, red}, {0, red},   {2, yellow}, {3, zone00}, {4, zone10}, {63, zone11}};
// Step [1000, 2000): node 18 sends (flow + seqno 7), 10, 17, 19 and 26 receive, 27 collides, 11 ignores.
const NodeColours_t secondStep = {{18, oddFlowBlue}, {10, green},  {17, green}, {19, green}, {26, green},
                                  {27, red},         {11, yellow}, {9, zone00}, {2, zone00}};
// Step [5000, 6000): node 63 sends (flow + seqno 0), 55 and 62 receive.
const NodeColours_t thirdStep = {{63, blue}, {55, green}, {62, green}, {9, zone00}, {18, zone00}};

// ============================================================================================================
// Viewer and screenshots
// ============================================================================================================

// The private X server and the viewer come from EndToEndTest.
class MapEndToEnd : public EndToEndTest {
protected:
    // Starts the viewer and waits until its first step is drawn in its visible window, then focuses it.
    void startViewer(const std::vector<std::string>& args = viewerArgs) {
        startDravik(args);
        ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 0 [") == 1; })) << output();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
    }

    // Presses a key (xdotool syntax) and waits until `line` has been printed `count` times.
    void press(const std::string& key, const std::string& line, int count) {
        EXPECT_TRUE(pressKeyUntil(key, [&] { return countOf(output(), line) >= count; })) << key << ": " << output();
        EXPECT_EQ(countOf(output(), line), count) << key;
    }

    // Waits for the frame in which the nodes show their colours, and checks them all.
    Screen_t expectNodeColours(const NodeColours_t& expected, const MapFrame_t& view = gridView()) const {
        const Screen_t s = screenWhen([&](const Screen_t& screen) {
            const SDL_Point c = centreOf(expected[0].first, view);
            return screen.at(c.x, c.y) == expected[0].second;
        });
        for (const auto& node : expected) {
            const SDL_Point c = centreOf(node.first, view);
            EXPECT_EQ(s.at(c.x, c.y), node.second) << "node " << node.first;
        }
        return s;
    }
};

}  // namespace

// ============================================================================================================
// Tests
// ============================================================================================================

TEST_F(MapEndToEnd, StepKeysMoveThroughTheRunAndEachStepIsDrawnWithItsColours) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const std::string out = output();
    // The first step is read before the window opens, then drawn.
    EXPECT_NE(out.find("loadStep [0, 1000]\n11 events loaded.\n"), std::string::npos) << out;
    EXPECT_LT(out.find(" events loaded."), out.find("rendering step 0 [ 0 , 1000 ], (11 events)\n"));
    Screen_t s = expectNodeColours(firstStep);
    EXPECT_EQ(s.width, 1344);
    EXPECT_EQ(s.height, 864);
    const SDL_Point sender = centreOf(9);
    EXPECT_EQ(s.at(sender.x + 9, sender.y), zone00);  // the zone ring around the dot
    EXPECT_EQ(s.at(sender.x + 14, sender.y), white);

    press("n", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 1);
    expectNodeColours(secondStep);
    // Empty time up to 5000 fs is skipped.
    press("space", "rendering step 2 [ 5000 , 6000 ], (3 events)\n", 1);
    EXPECT_NE(output().find("loadStep [2000, 1000]\n3 events loaded.\n"), std::string::npos);
    expectNodeColours(thirdStep);
    press("BackSpace", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 2);
    expectNodeColours(secondStep);
    press("p", "rendering step 0 [ 0 , 1000 ], (11 events)\n", 2);
    expectNodeColours(firstStep);
    // On the first step, going back reloads and redraws it under the same number.
    press("p", "rendering step 0 [ 0 , 1000 ], (11 events)\n", 3);

    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, ViewKeysRedrawTheMapWithTheirFilterZoomAndPan) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const std::string line = "rendering step 0 [ 0 , 1000 ], (11 events)\n";
    expectNodeColours(firstStep);
    // Sending hidden: the sender shows its zone, and the "(s)end" label turns grey.
    press("s", line, 2);
    Screen_t s = expectNodeColours({{9, zone00}, {1, green}});
    EXPECT_EQ(s.count(blue, 20, 0, 160, 40), 0);
    EXPECT_GT(s.count(rgb(100, 100, 100), 20, 0, 160, 40), 50);
    // Inactive nodes hidden: no zone circle around inactive or hidden nodes.
    press("t", line, 3);
    s = expectNodeColours({{63, white}, {9, white}, {3, white}, {1, green}, {2, yellow}});
    EXPECT_EQ(s.at(centreOf(1).x + 9, centreOf(1).y), zone00);
    // Zoom out about the map centre, then pan: the drawing moves 10 pixels right.
    press("a", line, 4);
    expectNodeColours({{1, green}, {18, red}, {0, red}}, gridView(1.1));
    press("Left", line, 5);
    const MapFrame_t panned = gridView(1.1, pannedOffset(0.0f, 10.0, gridView(1.1).zoom));
    EXPECT_EQ(centreOf(1, panned).x, centreOf(1, gridView(1.1)).x + 10);
    expectNodeColours({{1, green}, {18, red}, {0, red}}, panned);
    // The complementary filter toggles without a file: only its label changes.
    press("m", line, 6);
    s = screenWhen([](const Screen_t& screen) { return screen.count(white, 820, 0, 1040, 40) == 220 * 40; });
    EXPECT_EQ(s.count(white, 820, 0, 1040, 40), 220 * 40);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, NextPastTheEndOfTheLogDoesNotRedrawButTheNextRedrawShowsAnEmptyStep) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    press("n", "rendering step 1 [", 1);
    press("n", "rendering step 2 [ 5000 , 6000 ], (3 events)\n", 1);
    press("n", "loadStep [6000, 1000]\n0 events loaded.\n", 1);
    // The next redraw shows the empty window after the log under the unchanged number.
    press("a", "rendering step 2 [ 6000 , 7000 ], (0 events)\n", 1);
    EXPECT_EQ(countOf(output(), "rendering step"), 4);
    expectNodeColours({{63, zone11}, {55, zone11}, {62, zone11}, {9, zone00}}, gridView(1.1));
    // Going back brings the last step with events, one number lower.
    press("p", "rendering step 1 [ 5000 , 6000 ], (3 events)\n", 1);
    expectNodeColours(thirdStep, gridView(1.1));
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, PlainQDoesNotQuitButShiftQDoes) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    pressKeyAndSettle("q");
    // The next key is handled after "q": the viewer is still there to redraw.
    press("a", "rendering step 0 [ 0 , 1000 ], (11 events)\n", 2);
    EXPECT_EQ(exitStatus(0), -2);
    pressKey("shift+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, ClosingTheWindowEndsWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    requestClose();
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
    EXPECT_EQ(errors(), "");
}

TEST_F(MapEndToEnd, ShippedSampleRunOpensOnTheMapAndSteps) {
    ASSERT_NO_FATAL_FAILURE(startViewer({"-D", fixturePath("../../examples/sample-run")}));
    for (int step = 1; step <= 5; step++) press("n", "rendering step " + std::to_string(step) + " [", 1);
    // Nodes of every kind of activity show on the map area.
    const Screen_t s = screenWhen([](const Screen_t& screen) { return screen.count(green, 0, 160, 744, 864) > 0; });
    EXPECT_GT(s.count(green, 0, 160, 744, 864), 0);
    EXPECT_GT(s.count(blue, 0, 160, 744, 864) + s.count(oddFlowBlue, 0, 160, 744, 864), 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

// Four events within 807 fs of the largest time (2^63 - 1 fs), a step length of 2^63 - 1 fs and a first step of
// 9223372036854775000 fs: the first window starts at that date and ends at the largest time instead of wrapping
// to negative times; each of the two events at the largest time is a step of its own, whose window begins and
// ends there; past the log, next enters empty steps at the largest time without a redraw, and going back walks
// the same steps again. Nothing crashes or hangs, in the sanitizer build too.
TEST_F(MapEndToEnd, StepsNearTheLargestTimeEndThereAndEachEventAtItIsAStepOfItsOwn) {
    const std::string largest = "9223372036854775807";
    ASSERT_NO_FATAL_FAILURE(startViewer(
        {"-D", fixturePath("map/largest-time"), "-s", largest, "--initialTimeSkip", "9223372036854775000"}));
    const std::string first = "rendering step 0 [ 9223372036854775000 , " + largest + " ], (2 events)\n";
    const std::string lastStep = "[ " + largest + " , " + largest + " ], (1 events)\n";
    const std::string empty = "loadStep [" + largest + ", " + largest + "]\n0 events loaded.\n";
    press("n", "rendering step 1 " + lastStep, 1);
    press("n", "rendering step 2 " + lastStep, 1);
    press("n", empty, 1);
    press("n", empty, 2);
    press("p", empty, 3);
    press("p", "rendering step 1 " + lastStep, 2);
    press("p", "rendering step 0 " + lastStep, 1);
    press("p", first, 2);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();

    const std::string out = output();
    const std::string full = "loadStep [" + largest + ", " + largest + "]\n1 events loaded.\n";
    const std::string expected = "loadStep [0, 9223372036854775000]\n2 events loaded.\n" + first +  // start
                                 full + "rendering step 1 " + lastStep +                            // n
                                 full + "rendering step 2 " + lastStep +                            // n
                                 empty + empty +                                                    // n, n
                                 empty +                                                            // p
                                 full + "rendering step 1 " + lastStep +                            // p
                                 full + "rendering step 0 " + lastStep +                            // p
                                 "loadStep [0, 9223372036854775000]\n2 events loaded.\n" + first;   // p
    const size_t start = out.find("loadStep [");
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_EQ(out.substr(start), expected);
    EXPECT_EQ(errors(), "");
}

// ============================================================================================================
// Navigation
// ============================================================================================================

namespace {

const std::string black = rgb(0, 0, 0);
const std::string overlayGrey = rgb(40, 40, 40);  // the keys overlay and the prompt band

// A rectangle of the window, [x0, x1) x [y0, y1) pixels.
struct Area_t {
    int x0, y0, x1, y1;
    int size() const { return (x1 - x0) * (y1 - y0); }
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// In the grid's 1344 x 864 window: the free space under the histogram column (the fourth box ends at 580), its
// playback line (the sixth, 24 pixels a line after an 8-pixel margin), the keys overlay (23 lines) under the
// stacked histogram, and the prompt band along the bottom edge.
const Area_t statusPanel{744, 600, 1344, 784};
const Area_t playbackLine{744, 728, 1344, 752};
const Area_t keysOverlay{10, 168, 710, 736};
const Area_t promptArea{0, 832, 1344, 864};
const Area_t wholeWindow{0, 0, 1344, 864};

// Pixels that differ between two screenshots of one size, inside `area` or, with `inside` false, outside it.
int differences(const Screen_t& a, const Screen_t& b, const Area_t& area, bool inside = true) {
    int n = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            if (area.holds(x, y) == inside && a.at(x, y) != b.at(x, y)) n++;
    return n;
}

}  // namespace

TEST_F(MapEndToEnd, TheStatusPanelStandsInTheFreeSpaceUnderTheHistogramsAndF2HidesIt) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t shown = expectNodeColours(firstStep);
    const std::string console = output();
    // Black text on the white free space, and black nowhere else.
    EXPECT_GT(shown.count(black, statusPanel.x0, statusPanel.y0, statusPanel.x1, statusPanel.y1), 300);
    EXPECT_EQ(shown.count(black, 0, 0, shown.width, shown.height),
              shown.count(black, statusPanel.x0, statusPanel.y0, statusPanel.x1, statusPanel.y1));

    // Hidden, the free space is white again and the map and histograms are the same pixels.
    pressKey("F2");
    const Screen_t hidden = screenWhen([](const Screen_t& s) {
        return s.count(white, statusPanel.x0, statusPanel.y0, statusPanel.x1, statusPanel.y1) == statusPanel.size();
    });
    EXPECT_EQ(hidden.count(white, statusPanel.x0, statusPanel.y0, statusPanel.x1, statusPanel.y1), statusPanel.size());
    EXPECT_EQ(differences(shown, hidden, statusPanel, false), 0);
    pressKey("F2");
    const Screen_t again = screenWhen([&](const Screen_t& s) { return differences(s, shown, wholeWindow) == 0; });
    EXPECT_EQ(differences(again, shown, wholeWindow), 0);
    EXPECT_EQ(output(), console);  // F2 prints nothing

    // The next step changes the panel's text.
    press("n", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 1);
    const Screen_t next = expectNodeColours(secondStep);
    EXPECT_GT(differences(next, shown, statusPanel), 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, F1ShowsTheKeysOverTheMapAndHidesThemAgain) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t before = expectNodeColours(firstStep);
    const std::string console = output();
    pressKey("F1");
    const Screen_t overlay = screenWhen([](const Screen_t& s) {
        return s.count(overlayGrey, keysOverlay.x0, keysOverlay.y0, keysOverlay.x1, keysOverlay.y1) >
               keysOverlay.size() / 2;
    });
    const int grey = overlay.count(overlayGrey, keysOverlay.x0, keysOverlay.y0, keysOverlay.x1, keysOverlay.y1);
    const int text = overlay.count(white, keysOverlay.x0, keysOverlay.y0, keysOverlay.x1, keysOverlay.y1);
    EXPECT_GT(grey, keysOverlay.size() / 2);
    EXPECT_GT(text, 1000);                                           // twenty-three lines of white text
    EXPECT_EQ(grey + text, keysOverlay.size());                      // the box is grey with white text, nothing else
    EXPECT_EQ(differences(overlay, before, keysOverlay, false), 0);  // nothing else moved
    pressKey("F1");
    const Screen_t after = screenWhen([&](const Screen_t& s) { return differences(s, before, wholeWindow) == 0; });
    EXPECT_EQ(differences(after, before, wholeWindow), 0);
    EXPECT_EQ(output(), console);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, ReturnPlaysEveryStepInTurnAndStopsAtTheLastStepWithEvents) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const std::string end = "loadStep [6000, 1000]\n0 events loaded.\n";
    EXPECT_TRUE(pressKeyUntil("Return", [&] { return countOf(output(), end) == 1; })) << output();
    // Five steps a second: another second would have played five more.
    sleepMs(1000);
    const std::string expected =
        "rendering step 0 [ 0 , 1000 ], (11 events)\n"
        "loadStep [1000, 1000]\n7 events loaded.\nrendering step 1 [ 1000 , 2000 ], (7 events)\n"
        "loadStep [2000, 1000]\n3 events loaded.\nrendering step 2 [ 5000 , 6000 ], (3 events)\n" +
        end;
    const std::string out = output();
    const size_t start = out.find("rendering step 0");
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_EQ(out.substr(start), expected);
    // The last step with events stays on the map.
    expectNodeColours(thirdStep);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, ReturnAgainStopsThePlayback) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    // One step a second: the first step comes at once, the next a second later.
    pressKeyAndSettle("minus");
    pressKeyAndSettle("minus");
    press("Return", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 1);
    pressKey("Return");
    sleepMs(2000);
    EXPECT_EQ(countOf(output(), "rendering step"), 2) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, PlusAndMinusChangeTheSpeedThatThePanelShows) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t five = expectNodeColours(firstStep);
    const std::string console = output();
    auto lineDiffers = [&](const Screen_t& s) { return differences(s, five, playbackLine) > 0; };
    auto lineAsAtStart = [&](const Screen_t& s) { return differences(s, five, wholeWindow) == 0; };
    // Shift with "=" on this keyboard: 10 steps a second.
    pressKey("plus");
    const Screen_t ten = screenWhen(lineDiffers);
    EXPECT_GT(differences(ten, five, playbackLine), 0);
    EXPECT_EQ(differences(ten, five, playbackLine, false), 0);  // only the playback line changed
    pressKey("minus");
    EXPECT_EQ(differences(screenWhen(lineAsAtStart), five, wholeWindow), 0);
    pressKey("KP_Add");
    EXPECT_EQ(differences(screenWhen([&](const Screen_t& s) { return differences(s, ten, wholeWindow) == 0; }), ten,
                          wholeWindow),
              0);
    pressKey("KP_Subtract");
    EXPECT_EQ(differences(screenWhen(lineAsAtStart), five, wholeWindow), 0);
    pressKey("minus");  // 2 steps a second
    const Screen_t two = screenWhen(lineDiffers);
    EXPECT_GT(differences(two, five, playbackLine), 0);
    EXPECT_GT(differences(two, ten, playbackLine), 0);
    EXPECT_EQ(output(), console);  // the speed keys print nothing
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, ARefusedTimeShowsItsMessageInThePromptAndChangesNothingAndEscapeCancels) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t before = expectNodeColours(firstStep);
    const std::string console = output();
    auto bandShown = [](const Screen_t& s) {
        return s.count(overlayGrey, promptArea.x0, promptArea.y0, promptArea.x1, promptArea.y1) > promptArea.size() / 2;
    };
    pressKey("g");
    const Screen_t empty = screenWhen(bandShown);
    ASSERT_TRUE(bandShown(empty));
    EXPECT_EQ(differences(empty, before, promptArea, false), 0);
    runXClient(xdotool, {"type", "--delay", "50", "3 xs"});
    const Screen_t typed = screenWhen([&](const Screen_t& s) { return differences(s, empty, promptArea) > 0; });
    pressKey("Return");
    // The message follows the text: more white text in the band, and the map, the histograms and the panel stay.
    const Screen_t refused =
        screenWhen([&](const Screen_t& s) { return s.count(white, 300, promptArea.y0, 1344, promptArea.y1) > 200; });
    EXPECT_GT(refused.count(white, 300, promptArea.y0, 1344, promptArea.y1),
              typed.count(white, 300, promptArea.y0, 1344, promptArea.y1) + 200);
    EXPECT_EQ(differences(refused, before, promptArea, false), 0);
    EXPECT_EQ(output(), console);  // no step line, no step loaded
    pressKey("Escape");
    const Screen_t closed = screenWhen([&](const Screen_t& s) { return differences(s, before, wholeWindow) == 0; });
    EXPECT_EQ(differences(closed, before, wholeWindow), 0);
    EXPECT_EQ(output(), console);
    // The keys are the map's again.
    press("n", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

// The grid's steps are 1000 fs long from the end of the first, [0, 1000): the step starting at 5000 fs is the
// fifth after it. Its events are at 5500 and 5700 fs; the log's last event is at 5700 fs.
TEST_F(MapEndToEnd, GoToTimeHomeAndEndDrawTheirStepWithItsLineEvenPastTheLastEvent) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    auto goTo = [&](const std::string& time) {
        pressKey("g");
        screenWhen([](const Screen_t& s) {
            return s.count(overlayGrey, promptArea.x0, promptArea.y0, promptArea.x1, promptArea.y1) >
                   promptArea.size() / 2;
        });
        runXClient(xdotool, {"type", "--delay", "50", time});
    };
    const std::string fifth = "loadStep [5000, 1000]\n3 events loaded.\nrendering step 5 [ 5000 , 6000 ], (3 events)\n";
    goTo("5.5 ps");
    press("Return", fifth, 1);
    const Screen_t s = expectNodeColours(thirdStep);
    EXPECT_EQ(s.count(overlayGrey, promptArea.x0, promptArea.y0, promptArea.x1, promptArea.y1), 0);  // closed
    // Past the last event: the empty step after it, drawn and printed all the same.
    goTo("1 ns");
    press("Return", "loadStep [6000, 1000]\n0 events loaded.\nrendering step 6 [ 6000 , 7000 ], (0 events)\n", 1);
    expectNodeColours({{63, zone11}, {55, zone11}, {9, zone00}});
    // The first step as the viewer entered it at its start.
    press("Home", "loadStep [0, 1000]\n11 events loaded.\nrendering step 0 [ 0 , 1000 ], (11 events)\n", 2);
    expectNodeColours(firstStep);
    press("End", fifth, 2);
    expectNodeColours(thirdStep);
    // A time in a step without events: the next step that has some, as stepping gives.
    goTo("3000");
    press("Return", "loadStep [3000, 1000]\n3 events loaded.\nrendering step 5 [ 5000 , 6000 ], (3 events)\n", 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

// ============================================================================================================
// Long runs, an initial skip and a log out of time order
// ============================================================================================================

namespace {

// The grid fixture's scenario and node files with another events log, in a new directory.
std::string gridRunWith(const std::string& events) {
    const std::string dir = makeTempDir();
    for (const char* name : {"scenario.xml", "grid-positions.log", "grid-SLRPositions.log"})
        writeFile(dir + "/" + name, readFile(fixturePath(std::string("map/grid/") + name)));
    const std::string header = readFile(fixturePath("map/grid/grid-events.log"));
    // The reception format's header block of the fixture, then the generated lines.
    const size_t start = header.find("#<lineFormat id=\"1\"");
    const size_t end = header.find("#</lineFormat>\n", start) + 15;
    writeFile(dir + "/grid-events.log", header.substr(start, end - start) + events);
    return dir;
}

std::string receptionLine(int64_t time, int node) {
    return "1 " + std::to_string(time) + " " + std::to_string(node) + " 9 100 64 2 4 1 0 0 0\n";
}

// Types a time into the prompt that g opens.
void typeTime(const std::string& time) {
    pressKey("g");
    sleepMs(300);
    typeText(time);
}

std::vector<std::string> renderingLines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = output.find("rendering step "); at != std::string::npos;
         at = output.find("rendering step ", at + 1))
        lines.push_back(output.substr(at, output.find('\n', at) - at));
    return lines;
}

}  // namespace

TEST_F(MapEndToEnd, FiveThousandStepsForwardThenAllTheWayBackShowTheSameStepsBothWays) {
#if defined(__SANITIZE_ADDRESS__)
    // Ten thousand frames of the unoptimised sanitizer build take many minutes; the model's own test goes back
    // through 2,500 steps there.
    GTEST_SKIP() << "too slow in the sanitizer build";
#endif
    // Step k holds (k mod 5) + 1 receptions; after every 100th step three steps of the grid stay empty.
    const int steps = 5000;
    std::string events;
    std::vector<std::string> expected;  // the rendering line of step k
    for (int k = 0; k <= steps; k++) {
        const int64_t cell = k + 3 * (k / 100);
        for (int j = 0; j <= k % 5; j++) events += receptionLine(cell * 1000 + 10 * j, (k * 7 + j) % 64);
        expected.push_back("rendering step " + std::to_string(k) + " [ " + std::to_string(cell * 1000) + " , " +
                           std::to_string(cell * 1000 + 1000) + " ], (" + std::to_string(k % 5 + 1) + " events)");
    }
    ASSERT_NO_FATAL_FAILURE(startViewer({"-D", gridRunWith(events), "-s", "1000", "--nodeZoom", "6"}));
    runXClient(xdotool, {"key", "--delay", "2", "--repeat", std::to_string(steps), "n"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 5000 [") == 1; }, 300)) << errors();
    runXClient(xdotool, {"key", "--delay", "2", "--repeat", std::to_string(steps), "p"});
    ASSERT_TRUE(waitUntil([&] { return renderingLines(output()).size() == 2 * steps + 1; }, 300)) << errors();
    const std::vector<std::string> lines = renderingLines(output());
    for (int k = 0; k <= steps; k++) {
        EXPECT_EQ(lines[k], expected[k]) << "forward " << k;
        EXPECT_EQ(lines[2 * steps - k], expected[k]) << "back " << k;
    }
    EXPECT_EQ(countOf(output(), "WARNING"), 0);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << errors();
}

TEST_F(MapEndToEnd, JumpsWithAnInitialSkipUseTheGridAfterTheFirstStep) {
    // The first step is [0, 2000), then steps of 1000 fs from 2000 fs.
    ASSERT_NO_FATAL_FAILURE(
        startViewer({"-D", fixturePath("map/grid"), "-s", "1000", "--nodeZoom", "6", "--initialTimeSkip", "2000"}));
    EXPECT_EQ(countOf(output(), "rendering step 0 [ 0 , 2000 ], (18 events)\n"), 1);
    typeTime("5.5 ps");
    press("Return", "loadStep [5000, 1000]\n3 events loaded.\nrendering step 4 [ 5000 , 6000 ], (3 events)\n", 1);
    expectNodeColours(thirdStep);
    typeTime("1999");
    press("Return", "loadStep [0, 2000]\n18 events loaded.\nrendering step 0 [ 0 , 2000 ], (18 events)\n", 2);
    typeTime("2000");
    press("Return", "loadStep [2000, 1000]\n3 events loaded.\nrendering step 4 [ 5000 , 6000 ], (3 events)\n", 1);
    press("p", "rendering step 0 [ 0 , 2000 ], (18 events)\n", 3);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << errors();
    EXPECT_EQ(errors(), "");
}

TEST_F(MapEndToEnd, AJumpInALogOutOfTimeOrderWarnsAndStepsForwardToTheStepSteppingShows) {
    // 1500 fs is written after 2500 fs: stepping puts both into [2000, 3000).
    const std::string events =
        receptionLine(100, 0) + receptionLine(2500, 1) + receptionLine(1500, 2) + receptionLine(3500, 3);
    ASSERT_NO_FATAL_FAILURE(startViewer({"-D", gridRunWith(events), "-s", "1000", "--nodeZoom", "6"}));
    typeTime("1600");
    press("Return", "loadStep [1000, 1000]\n2 events loaded.\nrendering step 1 [ 2000 , 3000 ], (2 events)\n", 1);
    typeTime("3200");
    press("Return", "loadStep [3000, 1000]\n1 events loaded.\nrendering step 2 [ 3000 , 4000 ], (1 events)\n", 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0);
    EXPECT_EQ(errors(),
              "*** WARNING *** the times of the events log go backwards: jumps step forward from the first step\n");
}

// ============================================================================================================
// Mouse
// ============================================================================================================

namespace {

const std::string magenta = rgb(255, 0, 255);  // the selection ring
const std::string detailsGrey = rgb(225, 225, 225);
// The selection ring's inner radius for nodeZoom 6: 2 * 6 + 3 pixels, one pixel thick more outside.
const int ringRadius = 15;
// The node details of a hovered node in the grid's window, 5 lines (zones loaded): 24 pixels a line and an
// 8-pixel margin above and below. They do not fit under the status panel (784 + 5 * 24 > 864), so they stand
// over the map under the stacked histogram (which ends at 160) with the 8-pixel gap of the keys overlay.
const Area_t nodeDetails{10, 168, 610, 168 + 5 * 24 + 16};

void moveMouse(const std::string& window, SDL_Point p) {
    runXClient(xdotool, {"mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y)});
}
void clickButton(int button) { runXClient(xdotool, {"click", std::to_string(button)}); }

}  // namespace

TEST_F(MapEndToEnd, AClickOnANodeRingsItAndPrintsItsLineAndAClickOnEmptySpaceClearsIt) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    expectNodeColours(firstStep);
    const SDL_Point node = centreOf(45);
    moveMouse(window, node);
    clickButton(1);
    const std::string line =
        "node 45 at (687500, 0, 687500) nm zone (1, 0, 1) step 0: 0 sent, 0 received, 0 collisions, 0 ignored\n";
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), line) == 1; })) << output();
    Screen_t s = screenWhen([&](const Screen_t& sc) { return sc.at(node.x + ringRadius, node.y) == magenta; });
    EXPECT_EQ(s.at(node.x + ringRadius, node.y), magenta) << node.x << "," << node.y;
    EXPECT_EQ(s.at(node.x - ringRadius - 1, node.y), magenta);
    EXPECT_EQ(s.at(node.x, node.y + ringRadius), magenta);
    EXPECT_EQ(s.at(node.x + ringRadius - 1, node.y), white);  // between the zone circle (radius 12) and the ring
    EXPECT_EQ(s.at(node.x, node.y), zone11);

    // The ring stays on the next step, whose redraw prints no node line. (The hovered node's details hide the
    // top left nodes.)
    press("n", "rendering step 1 [ 1000 , 2000 ], (7 events)\n", 1);
    s = expectNodeColours({{27, red}, {26, green}, {45, zone11}});
    EXPECT_EQ(s.at(node.x + ringRadius, node.y), magenta);
    EXPECT_EQ(countOf(output(), "node 45 at"), 1);

    // Halfway between nodes 45 and 46 there is nothing: the ring goes and nothing is printed.
    const std::string console = output();
    const SDL_Point next = centreOf(46);
    moveMouse(window, SDL_Point{(node.x + next.x) / 2, node.y});
    clickButton(1);
    s = screenWhen([&](const Screen_t& sc) { return sc.at(node.x + ringRadius, node.y) == white; });
    EXPECT_EQ(s.at(node.x + ringRadius, node.y), white);
    EXPECT_EQ(s.count(magenta, 0, 0, s.width, s.height), 0);
    EXPECT_EQ(output(), console);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, HoveringANodeShowsItsDetailsOverTheMap) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t before = expectNodeColours(firstStep);
    EXPECT_EQ(before.count(detailsGrey, nodeDetails.x0, nodeDetails.y0, nodeDetails.x1, nodeDetails.y1), 0);
    const std::string console = output();
    moveMouse(window, centreOf(45));
    const Screen_t s = screenWhen([&](const Screen_t& sc) {
        return sc.count(detailsGrey, nodeDetails.x0, nodeDetails.y0, nodeDetails.x1, nodeDetails.y1) > 0;
    });
    // The grey box with black text fills the area: every pixel is grey, black or a shade of the text between.
    const int grey = s.count(detailsGrey, nodeDetails.x0, nodeDetails.y0, nodeDetails.x1, nodeDetails.y1);
    const int black = s.count(rgb(0, 0, 0), nodeDetails.x0, nodeDetails.y0, nodeDetails.x1, nodeDetails.y1);
    EXPECT_GT(grey, nodeDetails.size() / 2);
    EXPECT_GT(black, 300);
    EXPECT_EQ(s.at(nodeDetails.x0, nodeDetails.y1 - 1), detailsGrey);
    EXPECT_NE(s.at(nodeDetails.x0, nodeDetails.y1), detailsGrey);
    EXPECT_EQ(output(), console);  // hovering prints nothing
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, HashAsksForANodeIdAndAKnownOneIsSelectedAndCentred) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    expectNodeColours(firstStep);
    // An unknown id and a text that is no number leave the prompt open and print nothing.
    pressKey("numbersign");
    Screen_t s = screenWhen([](const Screen_t& sc) { return sc.count(rgb(40, 40, 40), 0, 832, 1344, 864) > 0; });
    EXPECT_GT(s.count(rgb(40, 40, 40), 0, 832, 1344, 864), 1000);
    const std::string console = output();
    typeText("99");
    pressKeyAndSettle("Return", 500);
    typeText("x");
    pressKeyAndSettle("Return", 500);
    EXPECT_EQ(output(), console);
    s = screenshot();
    EXPECT_GT(s.count(rgb(40, 40, 40), 0, 832, 1344, 864), 1000);
    expectNodeColours(firstStep);  // the map did not move
    // Escape closes it; a new prompt takes node 27, which goes to the map centre with its ring.
    pressKeyAndSettle("Escape");
    pressKey("numbersign");
    typeText("27");
    pressKey("Return");
    const std::string line =
        "node 27 at (437500, 0, 437500) nm zone (0, 0, 0) step 0: 0 sent, 0 received, 0 collisions, 0 ignored\n";
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), line) == 1; })) << output();
    const WindowLayout_t l = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    const int cx = static_cast<int>(l.offsetXCenter), cy = static_cast<int>(l.offsetYCenter);
    s = screenWhen([&](const Screen_t& sc) { return sc.at(cx + ringRadius, cy) == magenta; });
    EXPECT_EQ(s.at(cx + ringRadius, cy), magenta);
    EXPECT_EQ(s.at(cx, cy), zone00);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, AWheelNotchZoomsAboutTheCursor) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    expectNodeColours(firstStep);
    const SDL_Point sender = centreOf(9), neighbour = centreOf(10);
    moveMouse(window, sender);
    clickButton(4);  // wheel up: in by 1.1
    // The sender stays under the cursor; its neighbour moves 1.1 times as far from it.
    const SDL_Point moved{sender.x + (neighbour.x - sender.x) * 11 / 10, neighbour.y};
    Screen_t s = screenWhen([&](const Screen_t& sc) { return sc.at(moved.x, moved.y) == green; });
    EXPECT_EQ(s.at(moved.x, moved.y), green) << moved.x;
    EXPECT_EQ(s.at(sender.x, sender.y), blue);
    clickButton(5);  // wheel down: back out
    s = screenWhen([&](const Screen_t& sc) { return sc.at(neighbour.x, neighbour.y) == green; });
    EXPECT_EQ(s.at(neighbour.x, neighbour.y), green);
    EXPECT_EQ(s.at(sender.x, sender.y), blue);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(MapEndToEnd, WithNodeValuesShownALegendOfTheirRampStandsUnderTheStatusPanel) {
    std::vector<std::string> args = viewerArgs;
    args.push_back("--complementaryNodeFloatInfoFileName");
    args.push_back("grid-values.log");  // node 0: -2, node 63: 6
    ASSERT_NO_FATAL_FAILURE(startViewer(args));
    // The bar: [902, 1202) x [796, 812) (see MapValueLegend); -2 is (63, 191, 0), 6 is (0, 63, 191).
    const Area_t bar{902, 796, 1202, 812};
    // The first frame may be presented a little after its console line: wait for the panel's white.
    Screen_t s = screenWhen([&](const Screen_t& sc) { return sc.count(white, bar.x0, bar.y0, bar.x1, bar.y1) > 0; });
    EXPECT_EQ(s.count(white, bar.x0, bar.y0, bar.x1, bar.y1), bar.size());  // hidden until m
    press("m", "rendering step 0 [ 0 , 1000 ], (11 events)\n", 2);
    s = screenWhen([](const Screen_t& sc) { return sc.at(902, 800) == rgb(63, 191, 0); });
    EXPECT_EQ(s.at(bar.x0, bar.y0), rgb(63, 191, 0));
    EXPECT_EQ(s.at(bar.x0, bar.y1 - 1), rgb(63, 191, 0));
    EXPECT_EQ(s.at(bar.x1 - 1, bar.y0), rgb(0, 63, 191));
    EXPECT_EQ(s.at(bar.x0 - 1, bar.y0), white);
    EXPECT_EQ(s.at(bar.x1, bar.y0), white);
    EXPECT_EQ(s.at(bar.x0, bar.y1), white);
    // The two values as black text beside the bar.
    EXPECT_GT(s.count(rgb(0, 0, 0), 752, 792, bar.x0, 816), 10);
    EXPECT_GT(s.count(rgb(0, 0, 0), bar.x1 + 10, 792, 1344, 816), 10);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}
