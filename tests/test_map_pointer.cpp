// The 2D map under the mouse as plain functions: the node drawn on top at a pixel, the console line and the
// status lines of a node, the µm text, and the pan offsets of a zoom about the cursor and of a node centred.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dravik/map_loop.h"
#include "dravik/map_overlays.h"
#include "dravik/map_pointer.h"
#include "test_support.h"

namespace {

// A frame of 1000 nm per pixel, no pan, world origin at pixel (500, 400), dots of radius 5 pixels, in a window
// 2000 pixels wide: the histogram column covers x >= 1400 and the stacked histogram [0, 600) x [40, 160).
MapFrame_t handFrame(const DisplayFilters_t& filters) {
    return MapFrame_t{1000.0, 0.0f, 0.0f, 0, 0, 500, 400, 5, filters, 2000, 600, 120};
}

GraphicNode receiver(int32_t id, int64_t x, int64_t z) {
    GraphicNode node(id, x, 0, z, 0, 0, 0);
    node.wasActive = node.hasReceived = true;
    node.nbReceptions = 1;
    return node;
}

// Node 0 at pixel (600, 700), node 1 at (604, 700) drawn after it, node 2 at (500, 100) under the stacked
// histogram, node 3 inactive at (800, 700).
StepData handStep() {
    StepData step;
    step.vectGraphicNode = {receiver(10, 100000, 300000), receiver(11, 104000, 300000), receiver(12, 0, -300000),
                            GraphicNode(13, 300000, 0, 300000, 0, 0, 0)};
    return step;
}

struct HitCase_t {
    const char* what;
    bool zones, inactive;
    int x, y;                    // pixels
    std::optional<size_t> node;  // index in the step's nodes
};

}  // namespace

TEST(MapPointer, TheNodeDrawnOnTopAtAPixelIsFound) {
    const std::vector<HitCase_t> cases = {
        {"where two dots overlap, the later one", false, true, 602, 700, 1},
        {"the earlier dot alone, 4 pixels left of its centre", false, true, 596, 700, 0},
        {"the later dot's edge, 5 pixels right of its centre", false, true, 609, 700, 1},
        {"just past the later dot's edge", false, true, 610, 700, std::nullopt},
        {"a dot under the stacked histogram box", false, true, 500, 100, std::nullopt},
        {"an inactive node's grey dot", false, true, 800, 700, 3},
        {"an inactive node hidden by the t filter", false, false, 800, 700, std::nullopt},
        {"empty space", false, true, 700, 500, std::nullopt},
        {"the earlier node's zone circle, 9 pixels left (radius 10)", true, true, 591, 700, 0},
        {"the later node's zone circle, 10 pixels below", true, true, 604, 710, 1},
        {"an inactive node's zone circle, 8 pixels up", true, true, 800, 692, 3},
        {"an inactive node's zone circle hidden by the t filter", true, false, 800, 692, std::nullopt},
    };
    const StepData step = handStep();
    for (const HitCase_t& c : cases) {
        DisplayFilters_t filters;
        filters.useSLRZones = c.zones;
        filters.drawInactiveNodes = c.inactive;
        EXPECT_EQ(nodeAtPixel(step, handFrame(filters), c.x, c.y), c.node) << c.what;
    }
}

TEST(MapPointer, TheConsoleLineOfANodeHasItsZoneAndValueOnlyWhenLoaded) {
    GraphicNode node(18, 312500, -5, 312500, 1, 0, -1);
    node.nbTransmissions = 2, node.nbReceptions = 3, node.nbCollisions = 1, node.nbIgnored = 4;
    node.complementaryFloatValue = 0.25f;
    struct Case_t {
        bool zones, values;
        std::string line;
    };
    const std::vector<Case_t> cases = {
        {false, false, "node 18 at (312500, -5, 312500) nm step 7: 2 sent, 3 received, 1 collisions, 4 ignored"},
        {true, false,
         "node 18 at (312500, -5, 312500) nm zone (1, 0, -1) step 7: 2 sent, 3 received, 1 collisions, 4 ignored"},
        {false, true,
         "node 18 at (312500, -5, 312500) nm value 0.25 step 7: 2 sent, 3 received, 1 collisions, 4 ignored"},
        {true, true,
         "node 18 at (312500, -5, 312500) nm zone (1, 0, -1) value 0.25 step 7: 2 sent, 3 received, 1 collisions, 4 "
         "ignored"},
    };
    for (const Case_t& c : cases) {
        DisplayFilters_t filters;
        filters.useSLRZones = c.zones;
        filters.hasComplementaryFloat = c.values;
        EXPECT_EQ(nodeConsoleLine(node, filters, 7), c.line);
    }
}

TEST(MapPointer, TheStatusLinesOfAHoveredNodeGiveItsPlaceCountsAndLastSend) {
    GraphicNode node(9, 187500, 0, -1250, 0, 1, 0);
    node.nbTransmissions = 1;
    node.lastTransmissionFlowIdseqno = 6;
    node.complementaryFloatValue = -3.5f;
    DisplayFilters_t filters;
    EXPECT_EQ(nodeStatusLines(node, filters),
              (std::vector<std::string>{"node 9 at (187500, 0, -1250) nm", "(187.500, 0.000, -1.250) µm",
                                        "sends 1, receptions 0, collisions 0, ignored 0", "last send flow + seqno 6"}));
    filters.useSLRZones = filters.hasComplementaryFloat = true;
    EXPECT_EQ(nodeStatusLines(node, filters),
              (std::vector<std::string>{"node 9 at (187500, 0, -1250) nm", "(187.500, 0.000, -1.250) µm",
                                        "zone (0, 1, 0)", "value -3.5",
                                        "sends 1, receptions 0, collisions 0, ignored 0", "last send flow + seqno 6"}));
}

TEST(MapPointer, MicrometresHaveThreeDecimals) {
    const std::vector<std::pair<int64_t, std::string>> cases = {{0, "0.000"},
                                                                {5, "0.005"},
                                                                {1250, "1.250"},
                                                                {-1250, "-1.250"},
                                                                {-7, "-0.007"},
                                                                {123456789, "123456.789"},
                                                                {INT64_MIN, "-9223372036854775.808"}};
    for (const auto& c : cases) EXPECT_EQ(micrometres(c.first), c.second) << c.first;
}

TEST(MapPointer, AZoomAboutTheCursorMovesTheOffsetByTheCursorDistanceTimesTheZoomChange) {
    struct Case_t {
        float offset;    // nm
        double cursor;   // pixels
        double newZoom;  // nm per pixel, from 1000
        float expected;  // nm: offset + (cursor - 500) * (newZoom - 1000)
    };
    const std::vector<Case_t> cases = {
        {0.0f, 700.0, 2000.0, 200000.0f},   // 200 px right of the centre, zoomed out twice
        {0.0f, 300.0, 500.0, 100000.0f},    // 200 px left, zoomed in twice
        {1000.0f, 500.0, 1100.0, 1000.0f},  // at the centre nothing moves
        {-5000.0f, 600.0, 1100.0, 5000.0f},
    };
    for (const Case_t& c : cases)
        EXPECT_FLOAT_EQ(offsetZoomedAbout(c.offset, c.cursor, 500, 1000.0, c.newZoom), c.expected) << c.cursor;
}

TEST(MapPointer, TheNodeUnderTheCursorStaysThereAfterAWheelNotch) {
    // A node at 200000 nm is drawn at pixel 200000 / 1000 + 500 = 700; one notch in divides the zoom by 1.1.
    const GraphicNode node(1, 200000, 0, -100000, 0, 0, 0);
    MapFrame_t frame = handFrame(DisplayFilters_t{});
    const double newZoom = 1000.0 / 1.1;
    frame.offsetX = offsetZoomedAbout(0.0f, 700.0, 500, 1000.0, newZoom);
    frame.offsetY = offsetZoomedAbout(0.0f, 300.0, 400, 1000.0, newZoom);
    frame.zoom = newZoom;
    const MapPoint_t p = projectNode(node, frame);
    EXPECT_NEAR(p.x, 700.0, 1.0);
    EXPECT_NEAR(p.y, 300.0, 1.0);
}

TEST(MapPointer, CentringANodeCancelsItsCoordinateAndTheCentringTerm) {
    EXPECT_FLOAT_EQ(offsetCentring(187500, -500000), 312500.0f);
    EXPECT_FLOAT_EQ(offsetCentring(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(offsetCentring(-1000, 250), 750.0f);
}

namespace {

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    return e;
}

}  // namespace

TEST(MapPointer, APressAndReleaseInPlaceSelectsAndADragPansWithoutSelecting) {
    // A window layout of zeros: the world origin at pixel (0, 0), 1000 nm per pixel; the node at pixel (700, 300).
    MapView_t view{};
    view.zoom = 1000.0;
    StepData step;
    step.vectGraphicNode = {receiver(5, 700000, 300000)};
    struct Case_t {
        const char* what;
        int releaseX;                    // pixels; pressed at 700, released at 300 down
        float offsetX;                   // nm after the release
        std::optional<size_t> selected;  // after the release
    };
    const std::vector<Case_t> cases = {
        {"in place", 700, 0.0f, 0},
        {"2 pixels off, under the drag threshold", 702, 0.0f, 0},
        {"a drag of 40 pixels right", 740, 40000.0f, std::nullopt},
        {"a drag of 40 pixels left", 660, -40000.0f, std::nullopt},
    };
    for (const Case_t& c : cases) {
        view.offsetX = 0.0f;
        view.navigation.pointer = MapPointer_t{};
        handleMouseEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, 700, 300), view, step, 0);
        handleMouseEvent(mouseMotion(c.releaseX, 300), view, step, 0);
        handleMouseEvent(mouseButtonEvent(SDL_MOUSEBUTTONUP, c.releaseX, 300), view, step, 0);
        EXPECT_FLOAT_EQ(view.offsetX, c.offsetX) << c.what;
        EXPECT_EQ(view.navigation.pointer.selected, c.selected) << c.what;
    }
}

TEST(MapValueLegend, TheLegendStandsUnderTheStatusPanelWhenThereIsRoomAndOverTheMapOtherwise) {
    // The grid's 1344 x 864 window: the seven-line panel's free space is [744, 1344) x [600, 784), so the legend
    // line starts 8 pixels in and 8 pixels under it; its bar starts 150 pixels further, 4 pixels down.
    const WindowLayout_t tall = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    ValueLegend_t legend = valueLegendLayout(tall, 7, -2.0f, 6.0f);
    EXPECT_EQ(legend.bar.x, 902);
    EXPECT_EQ(legend.bar.y, 796);
    EXPECT_EQ(legend.bar.w, 300);
    EXPECT_EQ(legend.bar.h, 16);
    EXPECT_EQ(legend.minimum.text, "-2");
    EXPECT_EQ(legend.minimum.x, 752);
    EXPECT_EQ(legend.minimum.y, 792);
    EXPECT_EQ(legend.maximum.text, "6");
    EXPECT_EQ(legend.maximum.x, 1212);
    // A window 700 pixels high has no free space: the legend goes 10 pixels from the left, above the 32-pixel
    // prompt band with an 8-pixel gap: 700 - 32 - 24 - 8 = 636.
    WindowLayout_t shortWindow = tall;
    shortWindow.windowHeight = 700;
    legend = valueLegendLayout(shortWindow, 7, 0.5f, 1.5f);
    EXPECT_EQ(legend.minimum.x, 10);
    EXPECT_EQ(legend.minimum.y, 636);
    EXPECT_EQ(legend.bar.x, 160);
    EXPECT_EQ(legend.minimum.text, "0.5");
    EXPECT_EQ(legend.maximum.text, "1.5");
}

TEST(MapValueLegend, TheBarRunsTheValueRampFromTheSmallestToTheLargestValue) {
    // Values from -2 to 6: 255 / 8 = 31.875 levels a unit. Negative v: red -31.875 v, green 255 + 31.875 v;
    // positive v: green 255 - 31.875 v, blue 31.875 v; 0 is pure green.
    struct Case_t {
        int column;
        float minimum, maximum;
        int r, g, b;
    };
    const std::vector<Case_t> cases = {
        {0, -2.0f, 6.0f, 63, 191, 0},    // -2
        {299, -2.0f, 6.0f, 0, 63, 191},  // 6
        {299, 0.0f, 6.0f, 0, 0, 255},    // 6 of 0 to 6: 42.5 levels a unit
        {0, 0.0f, 6.0f, 0, 255, 0},      // 0
        {0, 3.0f, 3.0f, 0, 255, 0},      // equal values: a flat ramp
    };
    for (const Case_t& c : cases) {
        const SDL_Color colour = legendColour(c.column, c.minimum, c.maximum);
        EXPECT_EQ(colour.r, c.r) << c.column << " " << c.minimum;
        EXPECT_EQ(colour.g, c.g) << c.column << " " << c.minimum;
        EXPECT_EQ(colour.b, c.b) << c.column << " " << c.minimum;
    }
}
