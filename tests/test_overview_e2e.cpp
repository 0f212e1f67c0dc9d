// The run's overview and the whole-run colouring in real windows, in an X server of each test's own: the 2D map's
// strip (v) with the run's activity in the kinds' colours and the current step marked, a click on it entering the
// step of that time (its step line), a drag scrubbing through the steps, the nodes coloured by their totals over
// the run (b, x) against the test's own count of the fixture's lines, and the chronogram's strip centring its
// window on the time clicked.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/map_loop.h"
#include "gui_support.h"

namespace {

const std::string white = rgb(255, 255, 255), stripGrey = rgb(40, 40, 40);
const std::string blue = rgb(0, 0, 255), green = rgb(0, 255, 0), red = rgb(255, 0, 0);
const std::vector<std::string> viewerArgs = {"-D", fixturePath("map/grid"), "-s", "1000", "--nodeZoom", "6"};

// The grid's 1344 x 864 window: its map area is 744 pixels wide and its prompt band starts at y = 832, so the
// strip spans x 10 to 734 and y 776 to 824. The fixture's events lie in [100, 5700] fs: column c of the 724
// starts at 100 + c x 5601 / 724 fs.
const int stripX = 10, stripY = 776, stripW = 724, stripH = 48;
int columnX(int64_t time) { return stripX + static_cast<int>((time - 100) * stripW / 5601); }

// Node n of the grid at its projected centre (the grid's layout: 125000 nm apart from 62500 nm).
SDL_Point centreOf(int n) {
    const WindowLayout_t l = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    MapFrame_t f{};
    f.zoom = l.zoom;
    f.offsetXCenterMap = l.offsetXCenterMap;
    f.offsetYCenterMap = l.offsetYCenterMap;
    f.offsetXCenter = l.offsetXCenter;
    f.offsetYCenter = l.offsetYCenter;
    const MapPoint_t p = projectNode(GraphicNode(n, 62500 + 125000 * (n % 8), 0, 62500 + 125000 * (n / 8), 0, 0, 0), f);
    return SDL_Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The fixture's packet events per node and kind ("s", "r", "c", "i"), read from its lines by the test itself.
std::map<int, std::map<std::string, int>> fixtureCounts() {
    const char* keys[] = {"s", "r", "c", "i"};
    std::map<int, std::map<std::string, int>> counts;
    std::istringstream lines(readFile(fixturePath("map/grid/grid-events.log")));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        int id = -1, node = -1;
        long long time = 0;
        if (sscanf(line.c_str(), "%d %lld %d", &id, &time, &node) == 3 && id >= 0 && id < 4) counts[node][keys[id]]++;
    }
    return counts;
}

class OverviewEndToEnd : public EndToEndTest {
protected:
    void startViewer(const std::vector<std::string>& args = viewerArgs) {
        startDravik(args);
        ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 0 [") == 1; })) << output();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
    }
    void xdo(const std::vector<std::string>& args) const { runXClient(xdotool, args); }
    void moveMouse(int x, int y) const { xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}); }
    void clickAt(int x, int y) const {
        moveMouse(x, y);
        xdo({"click", "1"});
    }
    // Shows the strip and waits until its bars are drawn.
    Screen_t showStrip() {
        pressKey("v");
        return screenWhen([](const Screen_t& s) {
            return s.count(stripGrey, stripX, stripY, stripX + stripW, stripY + stripH) > 0 &&
                   s.count(blue, stripX, stripY, stripX + stripW, stripY + stripH) > 0;
        });
    }
    // The first and last x of the white mark's top edge, -1 when none.
    static std::pair<int, int> markColumns(const Screen_t& s) {
        int first = -1, last = -1;
        for (int x = stripX; x < stripX + stripW; x++)
            if (s.at(x, stripY) == white) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
};

}  // namespace

TEST_F(OverviewEndToEnd, VShowsTheRunsActivityInTheKindsColoursWithTheStepMarkedAndNothingElseChanges) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const Screen_t before = screenWhen([](const Screen_t& s) { return s.at(centreOf(9).x, centreOf(9).y) == blue; });
    const Screen_t shown = showStrip();
    // Receptions and collisions at 300 fs: green under red in their column; packets ignored at 350 fs yellow;
    // node 18's send at 1200 fs blue, under the receptions of 1500 fs further right.
    const int at300 = columnX(300), at350 = columnX(350), at1200 = columnX(1200);
    EXPECT_GT(shown.count(green, at300, stripY, at300 + 1, stripY + stripH), 0);
    EXPECT_GT(shown.count(red, at300, stripY, at300 + 1, stripY + stripH), 0);
    EXPECT_GT(shown.count(rgb(255, 255, 0), at350, stripY, at350 + 1, stripY + stripH), 0);
    EXPECT_GT(shown.count(blue, at1200, stripY, at1200 + 1, stripY + stripH), 0);
    EXPECT_EQ(shown.count(blue, at300, stripY, at300 + 1, stripY + stripH), 0);
    // No activity between 1500 and 5500 fs: the strip's grey alone there (the mark's frame aside).
    const int quietFrom = columnX(1600), quietTo = columnX(5400);
    EXPECT_EQ(shown.count(stripGrey, quietFrom, stripY + 1, quietTo, stripY + stripH - 1),
              (quietTo - quietFrom) * (stripH - 2));
    // The first step [0, 1000) marked from the strip's left edge to the column of 999 fs.
    const std::pair<int, int> mark = markColumns(shown);
    EXPECT_EQ(mark.first, stripX);
    EXPECT_EQ(mark.second, columnX(999));
    int changedOutside = 0;
    for (int y = 0; y < before.height; y++)
        for (int x = 0; x < before.width; x++)
            if ((x < stripX || x >= stripX + stripW || y < stripY || y >= stripY + stripH) &&
                shown.at(x, y) != before.at(x, y))
                changedOutside++;
    EXPECT_EQ(changedOutside, 0);
    // v again hides it: the window is as before; neither press printed a step line.
    pressKey("v");
    const Screen_t hidden = screenWhen(
        [](const Screen_t& s) { return s.count(stripGrey, stripX, stripY, stripX + stripW, stripY + stripH) == 0; });
    EXPECT_EQ(hidden.rgbBytes, before.rgbBytes);
    EXPECT_EQ(countOf(output(), "rendering step "), 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(OverviewEndToEnd, AClickOnTheStripEntersTheStepOfThatTimeAndADragScrubsThroughTheSteps) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    showStrip();
    // A click at the column of 5600 fs: the step [5000, 6000), fifth after the first on the grid.
    clickAt(columnX(5600), stripY + 20);
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 5 [ 5000 , 6000 ], (3 events)") == 1; }))
        << output();
    // Node 55 receives in that step (63 and 62, on the grid's last row, are under the strip).
    const Screen_t third = screenWhen([](const Screen_t& s) { return s.at(centreOf(55).x, centreOf(55).y) == green; });
    EXPECT_EQ(third.at(centreOf(55).x, centreOf(55).y), green);
    EXPECT_EQ(markColumns(third).first, columnX(5000));
    // A drag from the column of 1500 fs back to that of 200 fs: the second step, then the first.
    moveMouse(columnX(1500), stripY + 20);
    xdo({"mousedown", "1"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 1 [ 1000 , 2000 ]") == 1; })) << output();
    moveMouse(columnX(200), stripY + 20);
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 0 [ 0 , 1000 ]") == 2; })) << output();
    xdo({"mouseup", "1"});
    // The press over the strip neither selected a node nor panned: no node line, the nodes where they were.
    const Screen_t first = screenWhen([](const Screen_t& s) { return s.at(centreOf(9).x, centreOf(9).y) == blue; });
    EXPECT_EQ(first.at(centreOf(9).x, centreOf(9).y), blue);
    EXPECT_EQ(countOf(output(), "node "), 0) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(OverviewEndToEnd, BColoursEveryNodeByItsTotalOverTheRunAndXCyclesTheCount) {
    ASSERT_NO_FATAL_FAILURE(startViewer());
    const std::map<int, std::map<std::string, int>> counts = fixtureCounts();
    // The fixture as the test counts it: nodes 9, 18 and 63 send once each; 10 and 17 receive twice, the most.
    ASSERT_EQ(counts.at(9).at("s"), 1);
    ASSERT_EQ(counts.at(10).at("r"), 2);
    ASSERT_EQ(counts.at(17).at("r"), 2);
    ASSERT_EQ(counts.at(1).at("r"), 1);
    ASSERT_EQ(counts.count(3), 0u);
    const std::string darkest = rgb(128, 0, 38), half = rgb(247, 119, 54), none = rgb(200, 200, 200);
    pressKey("b");
    const Screen_t sends =
        screenWhen([&](const Screen_t& s) { return s.at(centreOf(18).x, centreOf(18).y) == darkest; });
    for (int n : {9, 18, 63}) EXPECT_EQ(sends.at(centreOf(n).x, centreOf(n).y), darkest) << "node " << n;
    for (int n : {1, 3, 10}) EXPECT_EQ(sends.at(centreOf(n).x, centreOf(n).y), none) << "node " << n;
    pressKey("x");
    const Screen_t receptions =
        screenWhen([&](const Screen_t& s) { return s.at(centreOf(10).x, centreOf(10).y) == darkest; });
    EXPECT_EQ(receptions.at(centreOf(10).x, centreOf(10).y), darkest);
    EXPECT_EQ(receptions.at(centreOf(17).x, centreOf(17).y), darkest);
    EXPECT_EQ(receptions.at(centreOf(1).x, centreOf(1).y), half);  // 1 of 2
    EXPECT_EQ(receptions.at(centreOf(9).x, centreOf(9).y), none);
    // A click on node 10 prints its line, then its totals over the run.
    clickAt(centreOf(10).x, centreOf(10).y);
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "run: sends ") == 1; })) << output();
    EXPECT_NE(output().find("run: sends 0, receptions 2, collisions 0, ignored 0\n"), std::string::npos) << output();
    // b again: the step's activity as before (node 9 sends in the first step).
    pressKey("b");
    const Screen_t step = screenWhen([](const Screen_t& s) { return s.at(centreOf(9).x, centreOf(9).y) == blue; });
    EXPECT_EQ(step.at(centreOf(9).x, centreOf(9).y), blue);
    EXPECT_EQ(countOf(output(), "rendering step "), 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

namespace {

// The chronogram fixture's packet events span [first, last + 1) fs, as the test reads them from its lines.
void chronoFixtureSpan(int64_t& from, int64_t& to) {
    from = INT64_MAX, to = INT64_MIN;
    std::istringstream lines(readFile(fixturePath("chrono/events.log")));
    for (std::string line; std::getline(lines, line);) {
        int id = -1;
        long long time = 0;
        if (line.empty() || line[0] == '#' || sscanf(line.c_str(), "%d %lld", &id, &time) != 2 || id < 0 || id > 3)
            continue;
        from = std::min<int64_t>(from, time);
        to = std::max<int64_t>(to, time + 1);
    }
}

class ChronoOverviewEndToEnd : public ChronogramEndToEndTest {};

}  // namespace

TEST_F(ChronoOverviewEndToEnd, AClickOnTheStripCentresTheTimeWindowOnThatTimeAndMarksIt) {
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "2000"}));
    int64_t from = 0, to = 0;
    chronoFixtureSpan(from, to);
    ASSERT_LT(from, to);
    // The 1344 x 864 window: the ruler from y = 808, the prompt band above it from 776, the strip above that.
    const int width = 1344, top = 728, height = 48;
    pressKey("v");
    // The strip's ground shows at once; its bars and its mark once the run's summary is read.
    const Screen_t shown = screenWhen([&](const Screen_t& s) {
        return s.count(stripGrey, 0, top, width, top + height) > 0 && s.at(0, top) == white;
    });
    EXPECT_GT(shown.count(stripGrey, 0, top, width, top + height), width * height / 2);
    // The window [0, 2000) lies before the run's first event: marked at the strip's left end, 2 pixels wide.
    EXPECT_EQ(shown.at(0, top), white);
    EXPECT_EQ(shown.at(1, top), white);
    EXPECT_NE(shown.at(2, top), white);
    // The middle of column 672, and the window of 2000 fs centred there.
    const int64_t start = from + 672 * (to - from) / width, next = from + 673 * (to - from) / width;
    const int64_t time = start + (next - start) / 2;
    runXClient(xdotool, {"mousemove", "--window", window, "672", std::to_string(top + 20)});
    runXClient(xdotool, {"click", "1"});
    const std::string line = drawing(time - 1000, time + 1000, width);
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), line) == 1; })) << line << " in:\n" << output();
    const int markFrom = static_cast<int>((time - 1000 - from) * width / (to - from));
    const int markTo = static_cast<int>((time + 999 - from) * width / (to - from));
    const Screen_t marked = screenWhen([&](const Screen_t& s) { return s.at(markFrom, top) == white; });
    EXPECT_EQ(marked.at(markFrom, top), white);
    EXPECT_EQ(marked.at(markTo, top), white);
    EXPECT_NE(marked.at(markFrom - 1, top), white);
    EXPECT_NE(marked.at(markTo + 1, top), white);
    EXPECT_EQ(quitAndFrames(), drawing(0, 2000, width) + line);
}
