// Drawing of a 2D map frame: the projection, the circle records of the three node passes, the dot colour
// priority, the zone shades, the toggle labels and the histogram geometry as numbers; then whole frames drawn
// by renderStep in the X server and read back pixel by pixel. Circles are built and frames painted both on one
// thread and on two, with the same results.
//
// Sections:
//   - Helpers
//   - Projection
//   - Colours
//   - Circle records
//   - Labels and histogram geometry
//   - Frames drawn in the X server
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "dravik/map_drawing.h"
#include "reference_drawing.h"
#include "test_support.h"

namespace {

// ============================================================================================================
// Helpers
// ============================================================================================================

std::string rgb(int r, int g, int b) {
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

std::string rgb(const SDL_Color& c) { return rgb(c.r, c.g, c.b); }

const std::string white = rgb(255, 255, 255);
const std::string grey = rgb(200, 200, 200);
const std::string green = rgb(0, 255, 0);
const std::string red = rgb(255, 0, 0);
const std::string blue = rgb(0, 0, 255);
const std::string oddFlowBlue = rgb(98, 124, 237);
const std::string yellow = rgb(255, 255, 0);

// A frame of the square-world window on a 1920x1080 desktop at 1000 nm per pixel, every filter on but the
// complementary one, no SLR zones, dots of 3 pixels.
MapFrame_t testFrame() {
    MapFrame_t f{};
    f.zoom = 1000.0;
    f.offsetXCenterMap = f.offsetYCenterMap = -500000;
    f.offsetXCenter = 372;
    f.offsetYCenter = 512;
    f.nodeZoom = 3;
    f.filters.drawReceptions = f.filters.drawTransmissions = f.filters.drawCollisions = f.filters.drawIgnored = true;
    f.filters.drawInactiveNodes = true;
    f.filters.drawComplementaryFloat = false;
    f.windowWidth = 1344;
    f.histoWidth = 600;
    f.histoHeight = 120;
    return f;
}

// A node at (x, z) nm that did what `did` says in the step: "r", "c", "s", "i" in any combination.
GraphicNode activeNode(int id, int64_t x, int64_t z, const std::string& did, int flowIdSeqno = 0) {
    GraphicNode n(id, x, 0, z, 0, 0, 0);
    n.hasReceived = did.find('r') != std::string::npos;
    n.hadCollision = did.find('c') != std::string::npos;
    n.hasTransmitted = did.find('s') != std::string::npos;
    n.hadIgnored = did.find('i') != std::string::npos;
    n.wasActive = !did.empty();
    n.lastTransmissionFlowIdseqno = flowIdSeqno;
    return n;
}

std::string circleText(const CircleDraw_t& c) {
    return std::to_string(c.x) + "," + std::to_string(c.y) + " r" + std::to_string(c.radius) + " " + rgb(c.colour);
}

// The circles of the frame as texts, built on one thread; built on two, they must be the same.
std::vector<std::string> circleTexts(const StepData& step, const MapFrame_t& frame) {
    std::vector<std::string> byPath[2];
    const std::vector<PainterPath_t> paths = bothPainterPaths();
    for (size_t p = 0; p < paths.size(); p++) {
        FrameCircles_t circles;
        nodeCircles(step, frame, circles, paths[p].threads);
        for (const CircleSpan_t& span : circles.order)
            for (size_t i = 0; i < span.count; i++) byPath[p].push_back(circleText(span.first[i]));
    }
    EXPECT_EQ(byPath[1], byPath[0]) << "built on two threads";
    return byPath[0];
}

std::string barText(const BarDraw_t& b) {
    return std::to_string(b.rect.x) + "," + std::to_string(b.rect.y) + " " + std::to_string(b.rect.w) + "x" +
           std::to_string(b.rect.h) + " " + rgb(b.colour);
}

}  // namespace

// ============================================================================================================
// Projection
// ============================================================================================================

TEST(MapProjection, NodePositionsBecomePixelsOfTheXZPlane) {
    struct Case_t {
        std::string name;
        int64_t x, y, z;   // nm
        float panX, panY;  // nm
        double zoom;       // nm per pixel
        double px, py;     // pixels
    };
    const std::vector<Case_t> cases = {
        {"world centre at the map centre", 500000, 0, 500000, 0, 0, 1000, 372, 512},
        {"x across, z downwards", 250000, 0, 750000, 0, 0, 1000, 122, 762},
        {"y is not used", 250000, 999999, 750000, 0, 0, 1000, 122, 762},
        {"pan in nm", 500000, 0, 500000, 10000, -20000, 1000, 382, 492},
        {"zoom", 600000, 0, 500000, 0, 0, 500, 572, 512},
        // 369.5 and 504.5 pixels, truncated.
        {"truncation", 497500, 0, 492500, 0, 0, 1000, 369, 504},
        {"far beyond 16 bits", 100500000, 0, 500000, 0, 0, 1000, 100372, 512},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        MapFrame_t f = testFrame();
        f.offsetX = c.panX;
        f.offsetY = c.panY;
        f.zoom = c.zoom;
        const MapPoint_t p = projectNode(GraphicNode(0, c.x, c.y, c.z, 0, 0, 0), f);
        EXPECT_EQ(p.x, c.px);
        EXPECT_EQ(p.y, c.py);
    }
}

TEST(MapProjection, SumIsFormedInSinglePrecisionAndTruncated) {
    MapFrame_t f = testFrame();
    f.zoom = 1.0;
    f.offsetXCenterMap = f.offsetYCenterMap = 0;
    f.offsetXCenter = f.offsetYCenter = 0;
    // 2^24 + 1 has no float: the sum is 2^24.
    EXPECT_EQ(projectNode(GraphicNode(0, 16777217, 0, -16777217, 0, 0, 0), f).x, 16777216.0);
    EXPECT_EQ(projectNode(GraphicNode(0, 16777217, 0, -16777217, 0, 0, 0), f).y, -16777216.0);
    // A pan of 0.5 nm vanishes next to 2^24 in single precision.
    f.offsetX = 0.5f;
    EXPECT_EQ(projectNode(GraphicNode(0, 16777216, 0, 0, 0, 0, 0), f).x, 16777216.0);
    // Negative quotients are truncated toward zero: -2.5 gives -2.
    f.offsetX = 0.0f;
    f.zoom = 2.0;
    EXPECT_EQ(projectNode(GraphicNode(0, -5, 0, 5, 0, 0, 0), f).x, -2.0);
    EXPECT_EQ(projectNode(GraphicNode(0, -5, 0, 5, 0, 0, 0), f).y, 2.0);
}

TEST(MapProjection, CircleMustFitTheSixteenBitCoordinates) {
    struct Case_t {
        double x, y;     // pixels
        int64_t radius;  // pixels
        bool fits;
    };
    const std::vector<Case_t> cases = {
        {372, 512, 3, true},     {-32765, 32764, 3, true},  // the edges touch -32768 and 32767
        {32765, 0, 3, false},                               // the right edge would wrap
        {0, -32766, 3, false},                              // the top edge would wrap
        {65836, 512, 3, false},                             // the centre itself is beyond
        {-40000, 512, 3, false}, {0, 0, 32767, true},      {0, 0, 32768, false},
        {0, 0, 0, true},         {0, 0, -1, false},        {1e300, 0, 3, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " r" + std::to_string(c.radius));
        EXPECT_EQ(circleFitsCoordinates(MapPoint_t{c.x, c.y}, c.radius), c.fits);
    }
}

// ============================================================================================================
// Colours
// ============================================================================================================

TEST(MapColours, ZoneShadeAlternatesWithTheParityOfEachCoordinate) {
    const std::vector<std::pair<int32_t, int>> cases = {{0, 100}, {2, 100}, {-2, 100},      {3, 200},      {1, 200},
                                                        {-1, 0},  {-7, 0},  {INT_MAX, 200}, {INT_MIN, 100}};
    for (const auto& c : cases) EXPECT_EQ(zoneShade(c.first), c.second) << c.first;
    EXPECT_EQ(rgb(zoneColour(GraphicNode(0, 0, 0, 0, 2, 3, -1))), rgb(100, 200, 0));
}

TEST(MapColours, DotShowsTheLastApplicableStateOnTop) {
    struct Case_t {
        std::string did;         // activity in the step
        std::string filtersOff;  // letters of the filters switched off: s r c i t
        bool zones;
        std::string colour;  // empty: no dot
    };
    const std::vector<Case_t> cases = {
        {"", "", false, grey},
        {"", "", true, ""},  // zones replace the grey dots
        {"", "t", false, ""},
        {"r", "", false, green},
        {"c", "", false, red},
        {"s", "", false, blue},
        {"i", "", false, yellow},
        {"ri", "", false, yellow},  // received and ignored
        {"rc", "", false, red},     // received and collided
        {"rcs", "", false, blue},
        {"rcsi", "", false, yellow},
        {"rcsi", "i", false, blue},
        {"rcsi", "is", false, red},
        {"rcsi", "isc", false, green},
        {"rcsi", "iscr", false, grey},  // inactive nodes still shown: grey whatever the node did
        {"rcsi", "iscrt", false, ""},
        {"r", "r", true, ""},
        {"r", "", true, green},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("did '" + c.did + "' off '" + c.filtersOff + "' zones " + std::to_string(c.zones));
        MapFrame_t f = testFrame();
        f.filters.useSLRZones = c.zones;
        f.filters.drawTransmissions = c.filtersOff.find('s') == std::string::npos;
        f.filters.drawReceptions = c.filtersOff.find('r') == std::string::npos;
        f.filters.drawCollisions = c.filtersOff.find('c') == std::string::npos;
        f.filters.drawIgnored = c.filtersOff.find('i') == std::string::npos;
        f.filters.drawInactiveNodes = c.filtersOff.find('t') == std::string::npos;
        SDL_Color colour{};
        const bool hasDot = nodeDotColour(activeNode(0, 0, 0, c.did), f.filters, colour);
        EXPECT_EQ(hasDot, !c.colour.empty());
        if (hasDot) {
            EXPECT_EQ(rgb(colour), c.colour);
        }
    }
}

TEST(MapColours, SendingNodeColourFollowsTheParityOfFlowPlusSeqno) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {7, oddFlowBlue}, {6, blue}, {0, blue}, {-3, oddFlowBlue}, {-4, blue}, {INT_MIN, blue}, {INT_MAX, oddFlowBlue}};
    for (const auto& c : cases) {
        SDL_Color colour{};
        ASSERT_TRUE(nodeDotColour(activeNode(0, 0, 0, "s", c.first), testFrame().filters, colour));
        EXPECT_EQ(rgb(colour), c.second) << c.first;
    }
}

TEST(MapColours, EnabledActivityNeedsAKindWhoseFilterIsOn) {
    MapFrame_t f = testFrame();
    EXPECT_FALSE(showsEnabledActivity(activeNode(0, 0, 0, ""), f.filters));
    EXPECT_TRUE(showsEnabledActivity(activeNode(0, 0, 0, "c"), f.filters));
    f.filters.drawCollisions = false;
    EXPECT_FALSE(showsEnabledActivity(activeNode(0, 0, 0, "c"), f.filters));
    EXPECT_TRUE(showsEnabledActivity(activeNode(0, 0, 0, "ci"), f.filters));
}

// ============================================================================================================
// Circle records
// ============================================================================================================

TEST(MapCircles, ThreePassesInDrawingOrder) {
    StepData step;
    step.vectGraphicNode = {activeNode(0, 500000, 500000, ""), activeNode(1, 600000, 500000, "r"),
                            activeNode(2, 500000, 400000, "s", 7)};
    step.vectGraphicNode[0].corX = 2, step.vectGraphicNode[0].corY = 3, step.vectGraphicNode[0].corZ = -1;
    step.vectGraphicNode[1].complementaryRed = 300;  // drawn through its low 8 bits
    step.vectGraphicNode[1].complementaryGreen = -1;
    step.vectGraphicNode[1].complementaryBlue = 510;
    step.vectGraphicNode[0].complementaryGreen = step.vectGraphicNode[2].complementaryGreen = 255;
    struct Case_t {
        std::string name;
        bool zones, complementary, showComplementary, inactive;
        std::vector<std::string> circles;
    };
    const std::vector<Case_t> cases = {
        {"dots only",
         false,
         false,
         false,
         true,
         {"372,512 r3 " + grey, "472,512 r3 " + green, "372,412 r3 " + oddFlowBlue}},
        {"no grey dots under zones; every node gets its zone circle",
         true,
         false,
         false,
         true,
         {"372,512 r6 " + rgb(100, 200, 0), "472,512 r6 " + rgb(100, 100, 100), "372,412 r6 " + rgb(100, 100, 100),
          "472,512 r3 " + green, "372,412 r3 " + oddFlowBlue}},
        {"zone circles only around enabled activity",
         true,
         false,
         false,
         false,
         {"472,512 r6 " + rgb(100, 100, 100), "372,412 r6 " + rgb(100, 100, 100), "472,512 r3 " + green,
          "372,412 r3 " + oddFlowBlue}},
        {"complementary circles over the zone circles",
         true,
         true,
         true,
         false,
         {"472,512 r6 " + rgb(100, 100, 100), "372,412 r6 " + rgb(100, 100, 100), "372,512 r6 " + rgb(0, 255, 0),
          "472,512 r6 " + rgb(44, 255, 254), "372,412 r6 " + rgb(0, 255, 0), "472,512 r3 " + green,
          "372,412 r3 " + oddFlowBlue}},
        {"complementary values loaded but hidden",
         false,
         true,
         false,
         true,
         {"372,512 r3 " + grey, "472,512 r3 " + green, "372,412 r3 " + oddFlowBlue}},
        {"complementary filter on without a file",
         false,
         false,
         true,
         true,
         {"372,512 r3 " + grey, "472,512 r3 " + green, "372,412 r3 " + oddFlowBlue}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        MapFrame_t f = testFrame();
        f.filters.useSLRZones = c.zones;
        f.filters.hasComplementaryFloat = c.complementary;
        f.filters.drawComplementaryFloat = c.showComplementary;
        f.filters.drawInactiveNodes = c.inactive;
        EXPECT_EQ(circleTexts(step, f), c.circles);
    }
}

TEST(MapCircles, HiddenInactiveNodesAndEveryActivityFilterOffLeaveNothing) {
    StepData step;
    step.vectGraphicNode = {activeNode(0, 500000, 500000, "rcsi"), activeNode(1, 600000, 500000, "")};
    for (const bool zones : {false, true}) {
        MapFrame_t f = testFrame();
        f.filters.useSLRZones = zones;
        f.filters.drawInactiveNodes = f.filters.drawReceptions = f.filters.drawCollisions =
            f.filters.drawTransmissions = f.filters.drawIgnored = false;
        EXPECT_TRUE(circleTexts(step, f).empty()) << "zones " << zones;
    }
}

TEST(MapCircles, CircleBeyondTheSixteenBitRangeIsLeftOut) {
    StepData step;
    // Node 0 is 100372 pixels across: its low 16 bits would put it at -30700.
    step.vectGraphicNode = {activeNode(0, 100500000, 500000, "r"), activeNode(1, 500000, 500000, "r"),
                            activeNode(2, 500000 + 32395 * 1000, 500000, "r")};
    MapFrame_t f = testFrame();
    // Node 2's centre, 32767, is in range, but its dot would cross the limit.
    EXPECT_EQ(circleTexts(step, f), std::vector<std::string>{"372,512 r3 " + green});
    f.nodeZoom = 0;
    EXPECT_EQ(circleTexts(step, f), (std::vector<std::string>{"372,512 r0 " + green, "32767,512 r0 " + green}));
}

// ============================================================================================================
// Labels and histogram geometry
// ============================================================================================================

TEST(MapLabels, ToggleLabelsShowTheirFilterInItsColourOrGrey) {
    MapFrame_t f = testFrame();
    const std::vector<std::string> on = {
        "20 (s)end " + blue,      "170 (r)eceive " + green,        "320 (c)ollisions " + red,
        "470 (i)gnore " + yellow, "620 inac(t)ive nodes " + white, "820 co(m)plementary float " + rgb(100, 100, 100)};
    auto texts = [](const MapFrame_t& frame) {
        std::vector<std::string> t;
        for (const TextDraw_t& l : toggleLabels(frame.filters)) {
            EXPECT_EQ(l.y, 0);
            t.push_back(std::to_string(l.x) + " " + l.text + " " + rgb(l.colour));
        }
        return t;
    };
    EXPECT_EQ(texts(f), on);
    f.filters.drawTransmissions = f.filters.drawReceptions = f.filters.drawCollisions = f.filters.drawIgnored =
        f.filters.drawInactiveNodes = false;
    f.filters.drawComplementaryFloat = true;
    const std::string off = rgb(100, 100, 100);
    EXPECT_EQ(texts(f), (std::vector<std::string>{"20 (s)end " + off, "170 (r)eceive " + off, "320 (c)ollisions " + off,
                                                  "470 (i)gnore " + off, "620 inac(t)ive nodes " + off,
                                                  "820 co(m)plementary float " + white}));
}

TEST(MapHistograms, BoxesStandInTheRightColumnAndAboveTheMap) {
    const HistogramPlacement_t p = histogramPlacement(1344, 600, 120);
    EXPECT_EQ(p.ignored.x, 744);
    EXPECT_EQ(p.ignored.y, 40);
    EXPECT_EQ(p.collisions.x, 744);
    EXPECT_EQ(p.collisions.y, 180);
    EXPECT_EQ(p.receptions.x, 744);
    EXPECT_EQ(p.receptions.y, 320);
    EXPECT_EQ(p.transmissions.x, 744);
    EXPECT_EQ(p.transmissions.y, 460);
    EXPECT_EQ(p.cumulative.x, 0);
    EXPECT_EQ(p.cumulative.y, 40);
    const HistogramPlacement_t other = histogramPlacement(1000, 300, 50);
    EXPECT_EQ(other.ignored.x, 700);
    EXPECT_EQ(other.collisions.y, 110);
    EXPECT_EQ(other.receptions.y, 180);
    EXPECT_EQ(other.transmissions.y, 250);
}

TEST(MapHistograms, BarsAreScaledToTheirOwnMaximum) {
    const SDL_Color c{0, 180, 0, 255};
    struct Case_t {
        std::string name;
        std::vector<std::pair<int, int32_t>> bins;  // bin, value
        int width;                                  // box width, pixels
        std::vector<std::string> bars;
    };
    const std::vector<Case_t> cases = {
        {"empty", {}, 600, {}},
        {"maximum of 3: the full bin fills the box, a bin of 1 is 40 tall",
         {{0, 3}, {1, 1}, {99, 2}},
         600,
         {"744,320 6x120 " + rgb(c), "750,400 6x40 " + rgb(c), "1338,360 6x80 " + rgb(c)}},
        {"bins too small for a pixel draw nothing", {{5, 1000}, {6, 1}}, 600, {"774,320 6x120 " + rgb(c)}},
        {"narrow box: left edges and width truncated",
         {{3, 1}, {4, 1}},
         250,
         {"751,320 2x120 " + rgb(c), "754,320 2x120 " + rgb(c)}},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.name);
        histData h{};
        for (const auto& b : k.bins) h[b.first] = b.second;
        std::vector<std::string> bars;
        for (const BarDraw_t& b : histogramBars(h, 744, 320, k.width, 120, c)) bars.push_back(barText(b));
        EXPECT_EQ(bars, k.bars);
    }
}

TEST(MapHistograms, HundredBarsSpanTheDefaultBoxExactly) {
    histData h;
    h.fill(1);
    const std::vector<BarDraw_t> bars = histogramBars(h, 0, 40, 600, 120, SDL_Color{0, 0, 180, 255});
    ASSERT_EQ(bars.size(), 100u);
    for (size_t i = 0; i < bars.size(); i++) {
        EXPECT_EQ(bars[i].rect.x, static_cast<int>(6 * i));
        EXPECT_EQ(bars[i].rect.w, 6);
        EXPECT_EQ(bars[i].rect.y + bars[i].rect.h, 160);
    }
}

TEST(MapHistograms, StackedBarsTruncateEachPartOnItsOwn) {
    histData t{}, r{}, c{}, i{}, total{};
    // Bin 0: 1 + 2 + 3 + 1 = 7, the maximum: 120 / 7 pixels per event.
    t[0] = 1, r[0] = 2, c[0] = 3, i[0] = 1, total[0] = 7;
    // Bin 50: receptions only.
    r[50] = 7, total[50] = 7;
    std::vector<std::string> bars;
    for (const BarDraw_t& b : cumulativeHistogramBars(t, r, c, i, total, 0, 40, 600, 120)) bars.push_back(barText(b));
    // 17 + 34 + 51 + 17 = 119: the full stack falls one pixel short of the top.
    EXPECT_EQ(bars, (std::vector<std::string>{"0,143 6x17 " + rgb(0, 0, 180), "0,109 6x34 " + rgb(0, 180, 0),
                                              "0,58 6x51 " + rgb(180, 0, 0), "0,41 6x17 " + rgb(180, 180, 0),
                                              "300,40 6x120 " + rgb(0, 180, 0)}));
}

TEST(MapHistograms, LabelsGiveTheMaximumTheZeroLineAndTheCount) {
    std::vector<std::string> labels;
    for (const TextDraw_t& l : histogramLabels(3, 17, 744, 320, 600, 120))
        labels.push_back(std::to_string(l.x) + "," + std::to_string(l.y) + " " + l.text + " " + rgb(l.colour));
    EXPECT_EQ(labels, (std::vector<std::string>{"748,324 3 " + white, "748,416 0 " + white, "1224,380 17 " + white}));
    histData empty{};
    EXPECT_EQ(histogramMaximum(empty), 0);
    std::vector<std::string> emptyLabels;
    for (const TextDraw_t& l : histogramLabels(histogramMaximum(empty), 0, 0, 40, 600, 121))
        emptyLabels.push_back(std::to_string(l.x) + "," + std::to_string(l.y) + " " + l.text);
    // An empty step shows 0 three times; the count sits at half the height, truncated.
    EXPECT_EQ(emptyLabels, (std::vector<std::string>{"4,44 0", "4,137 0", "480,100 0"}));
}

// ============================================================================================================
// Frames drawn in the X server
// ============================================================================================================

namespace {

// The pixels of a frame, read back from the renderer.
struct Frame_t {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    std::string at(int x, int y) const {
        const uint32_t p = argb[static_cast<size_t>(y) * width + x];
        return rgb((p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
    // Number of pixels of `colour` in the rectangle [x0, x1) x [y0, y1).
    int count(const std::string& colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += at(x, y) == colour;
        return n;
    }
};

// The window of the grid fixture's square world, drawn into a texture of the window's size so that every
// frame can be read back after renderStep has presented it.
class MapFrames : public testing::Test {
protected:
    static void SetUpTestSuite() {
        window = initialiseSDL(fixtureWorldSide, fixtureWorldSide);
        target = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   window.layout.windowWidth, window.layout.windowHeight);
        SDL_SetRenderTarget(window.renderer, target);
    }

    // The window's own surface is the target again for the suites that use the renderer after this one.
    static void TearDownTestSuite() {
        SDL_SetRenderTarget(window.renderer, nullptr);
        if (target != nullptr) SDL_DestroyTexture(target);
        target = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(target, nullptr) << SDL_GetError();
        view = openMapView(window, 4, DisplayFilters_t{});
    }

    // Draws the step with renderStep, its painter on one thread, and reads the frame back; `line` receives what
    // it printed. Drawn again with the painter on two threads, the frame must have the same pixels.
    Frame_t render(const StepData& step, std::string* line = nullptr) {
        const MapPainterThreads_t threads = view.painterThreads;
        view.painterThreads = oneThreadPainter().threads;
        const Frame_t f = renderOnce(step, line);
        view.painterThreads = twoThreadPainter().threads;
        EXPECT_TRUE(renderOnce(step, nullptr).argb == f.argb) << "painted on two threads";
        view.painterThreads = threads;
        return f;
    }

    Frame_t renderOnce(const StepData& step, std::string* line) {
        testing::internal::CaptureStdout();
        renderStep(view, 3, step);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (line != nullptr) *line = printed;
        Frame_t f;
        f.width = window.layout.windowWidth;
        f.height = window.layout.windowHeight;
        f.argb.resize(static_cast<size_t>(f.width) * f.height);
        EXPECT_EQ(SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, f.argb.data(), f.width * 4),
                  0)
            << SDL_GetError();
        return f;
    }

    // The projected centre of a node in the current view, in pixels.
    SDL_Point centre(const GraphicNode& node) const {
        const MapPoint_t p = projectNode(node, mapFrame(view));
        return SDL_Point{static_cast<int>(p.x), static_cast<int>(p.y)};
    }

    static Window2d_t window;
    static SDL_Texture* target;
    MapView_t view;
};

Window2d_t MapFrames::window;
SDL_Texture* MapFrames::target = nullptr;

// Nodes on a row across the middle of the map, 100000 nm apart, doing what `did` says.
StepData rowOfNodes(const std::vector<std::string>& did) {
    StepData step;
    step.startTime = 4000;
    step.stepDuration = 1000;
    step.nbEvents = 9;
    for (size_t i = 0; i < did.size(); i++)
        step.vectGraphicNode.push_back(
            activeNode(static_cast<int>(i), 150000 + 100000 * i, 500000, did[i], static_cast<int>(i)));
    return step;
}

}  // namespace

TEST_F(MapFrames, RenderStepPrintsTheStepLine) {
    std::string line;
    render(rowOfNodes({"r"}), &line);
    EXPECT_EQ(line, "rendering step 3 [ 4000 , 5000 ], (9 events)\n");
}

TEST_F(MapFrames, EachNodeShowsItsColourAtItsCentreOnAWhiteMap) {
    // Flow + seqno is the node's index: odd indexes send in the lighter blue.
    const StepData step = rowOfNodes({"", "r", "c", "s", "s", "i", "ri", "rc", "rcs"});
    const std::vector<std::string> expected = {grey, green, red, oddFlowBlue, blue, yellow, yellow, red, blue};
    const Frame_t f = render(step);
    for (size_t i = 0; i < expected.size(); i++) {
        const SDL_Point c = centre(step.vectGraphicNode[i]);
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(f.at(c.x, c.y), expected[i]);
        EXPECT_EQ(f.at(c.x + 3, c.y), expected[i]);  // inside the 4-pixel dot
        EXPECT_EQ(f.at(c.x + 6, c.y), white);        // outside it
        EXPECT_EQ(f.at(c.x, c.y - 6), white);
    }
    // Away from the nodes the map is white.
    EXPECT_EQ(f.count(white, 20, 200, 700, 400), 680 * 200);
}

TEST_F(MapFrames, ZoneCirclesSurroundTheDotsAndReplaceTheGreyDots) {
    StepData step = rowOfNodes({"", "r", ""});
    step.vectGraphicNode[0].corX = 2, step.vectGraphicNode[0].corY = 3, step.vectGraphicNode[0].corZ = -1;
    step.vectGraphicNode[1].corX = 1;
    view.filters.useSLRZones = true;
    Frame_t f = render(step);
    const SDL_Point c0 = centre(step.vectGraphicNode[0]), c1 = centre(step.vectGraphicNode[1]);
    const SDL_Point c2 = centre(step.vectGraphicNode[2]);
    EXPECT_EQ(f.at(c0.x, c0.y), rgb(100, 200, 0));  // no grey dot on the inactive node
    EXPECT_EQ(f.at(c0.x + 6, c0.y), rgb(100, 200, 0));
    EXPECT_EQ(f.at(c1.x, c1.y), green);
    EXPECT_EQ(f.at(c1.x + 6, c1.y), rgb(200, 100, 100));  // the zone ring between radius 4 and 8
    EXPECT_EQ(f.at(c1.x + 10, c1.y), white);
    EXPECT_EQ(f.count(grey, 0, 160, 744, 864), 0);
    // Inactive nodes hidden: only the active node keeps its zone circle.
    view.filters.drawInactiveNodes = false;
    f = render(step);
    EXPECT_EQ(f.at(c0.x, c0.y), white);
    EXPECT_EQ(f.at(c2.x + 6, c2.y), white);
    EXPECT_EQ(f.at(c1.x + 6, c1.y), rgb(200, 100, 100));
}

TEST_F(MapFrames, ComplementaryCirclesCoverTheZoneCirclesUnderTheDots) {
    StepData step = rowOfNodes({"", "s"});
    step.vectGraphicNode[0].complementaryRed = 255, step.vectGraphicNode[0].complementaryBlue = 510;
    step.vectGraphicNode[1].complementaryGreen = 128;
    view.filters.useSLRZones = view.filters.hasComplementaryFloat = true;
    view.filters.drawComplementaryFloat = true;
    const Frame_t f = render(step);
    const SDL_Point c0 = centre(step.vectGraphicNode[0]), c1 = centre(step.vectGraphicNode[1]);
    EXPECT_EQ(f.at(c0.x, c0.y), rgb(255, 0, 254));
    EXPECT_EQ(f.at(c0.x + 6, c0.y), rgb(255, 0, 254));
    EXPECT_EQ(f.at(c1.x, c1.y), oddFlowBlue);
    EXPECT_EQ(f.at(c1.x + 6, c1.y), rgb(0, 128, 0));
    EXPECT_EQ(f.count(rgb(100, 100, 100), 0, 160, 744, 864), 0);  // no zone colour is left visible
}

TEST_F(MapFrames, HiddenInactiveNodesAndEveryFilterOffLeaveTheMapEmpty) {
    const StepData step = rowOfNodes({"", "r", "c", "s", "i", "rcsi"});
    view.filters.drawInactiveNodes = view.filters.drawReceptions = false;
    view.filters.drawCollisions = view.filters.drawTransmissions = view.filters.drawIgnored = false;
    const Frame_t f = render(step);
    // The map area below the cumulative histogram, left of the histogram column.
    EXPECT_EQ(f.count(white, 0, 160, 744, 864), 744 * 704);
}

TEST_F(MapFrames, NodeBeyondTheSixteenBitRangeIsNotDrawnAtAWrappedPlace) {
    StepData step = rowOfNodes({"r"});
    const double zoom = view.zoom;
    const int64_t centreX = window.layout.offsetXCenter;
    // A node one 65536-pixel turn to the right of the map centre, and one whose dot reaches past 32767.
    step.vectGraphicNode.push_back(activeNode(1, 500000 + static_cast<int64_t>(65536.5 * zoom), 300000, "c"));
    step.vectGraphicNode.push_back(
        activeNode(2, 500000 + static_cast<int64_t>((32766.5 - centreX) * zoom), 700000, "c"));
    const MapPoint_t far = projectNode(step.vectGraphicNode[1], mapFrame(view));
    const MapPoint_t edge = projectNode(step.vectGraphicNode[2], mapFrame(view));
    ASSERT_GT(far.x, 32767);
    ASSERT_LE(edge.x, 32767);
    ASSERT_GT(edge.x + view.nodeZoom, 32767);
    const Frame_t f = render(step);
    const int wrappedX = static_cast<int16_t>(static_cast<int64_t>(far.x));
    ASSERT_GE(wrappedX, 0);
    ASSERT_LT(wrappedX, 744);
    EXPECT_EQ(f.at(wrappedX, static_cast<int>(far.y)), white);
    // Drawn through 16 bits, the edge node's dot would become lines across its whole row.
    EXPECT_EQ(f.count(red, 0, static_cast<int>(edge.y) - 5, f.width, static_cast<int>(edge.y) + 5), 0);
    const SDL_Point c0 = centre(step.vectGraphicNode[0]);
    EXPECT_EQ(f.at(c0.x, c0.y), green);
}

TEST_F(MapFrames, HistogramBarsRiseToTheirScaledHeight) {
    StepData step = rowOfNodes({});
    step.histoReceptions[10] = 3, step.histoReceptions[20] = 1;
    step.histoTransmissions[50] = 1;
    step.histoTotal[10] = 3, step.histoTotal[20] = 1, step.histoTotal[50] = 1;
    step.histoIgnored[99] = 5;
    const Frame_t f = render(step);
    const std::string receptionBar = rgb(0, 180, 0), transmissionBar = rgb(0, 0, 180);
    // Receptions box at (744, 320): the bin of 3 fills its 120 pixels, the bin of 1 rises 40 pixels.
    EXPECT_EQ(f.count(receptionBar, 804, 320, 810, 440), 6 * 120);
    EXPECT_EQ(f.count(receptionBar, 864, 400, 870, 440), 6 * 40);
    EXPECT_EQ(f.count(receptionBar, 864, 300, 870, 400), 0);
    EXPECT_EQ(f.count(receptionBar, 744, 300, 1344, 460), 6 * 120 + 6 * 40);
    // The full transmissions bin 50, and the ignored bin 99 at the right edge of the window.
    EXPECT_EQ(f.count(transmissionBar, 1044, 460, 1050, 580), 6 * 120);
    EXPECT_EQ(f.count(rgb(180, 180, 0), 1338, 40, 1344, 160), 6 * 120);
    // Stacked: bin 10 of receptions fills the box, bin 50 of transmissions is 40 tall.
    EXPECT_EQ(f.count(receptionBar, 60, 40, 66, 160), 6 * 120);
    EXPECT_EQ(f.count(transmissionBar, 300, 120, 306, 160), 6 * 40);
    EXPECT_EQ(f.at(302, 119), white);
    EXPECT_EQ(f.count(rgb(180, 0, 0), 0, 0, f.width, f.height), 0);  // no collisions
}

TEST_F(MapFrames, ToggleLabelsAreDrawnInTheirFilterColour) {
    const StepData step = rowOfNodes({});
    Frame_t f = render(step);
    EXPECT_GT(f.count(blue, 20, 0, 160, 40), 50);
    EXPECT_GT(f.count(green, 170, 0, 310, 40), 50);
    EXPECT_GT(f.count(red, 320, 0, 460, 40), 50);
    EXPECT_GT(f.count(yellow, 470, 0, 610, 40), 50);
    EXPECT_GT(f.count(rgb(100, 100, 100), 820, 0, 1040, 40), 50);
    EXPECT_EQ(f.count(white, 620, 0, 800, 40), 180 * 40);  // white on white while on
    view.filters.drawTransmissions = view.filters.drawInactiveNodes = false;
    f = render(step);
    EXPECT_EQ(f.count(blue, 20, 0, 160, 40), 0);
    EXPECT_GT(f.count(rgb(100, 100, 100), 20, 0, 160, 40), 50);
    EXPECT_GT(f.count(rgb(100, 100, 100), 620, 0, 800, 40), 50);
}

TEST_F(MapFrames, TheDetailsOfAHoveredNodeAtTheTopLeftOfTheMapLeaveTheNodeInSight) {
    // A receiving node under the cursor near the top left corner of the map, where the details once stood.
    StepData step = rowOfNodes({});
    step.vectGraphicNode.push_back(activeNode(0, 62500, 62500, "r"));
    const SDL_Point c = centre(step.vectGraphicNode[0]);
    ASSERT_LT(c.x, 200);
    ASSERT_LT(c.y, 300);
    view.navigation.pointer.hovered = 0;
    view.navigation.pointer.cursorX = c.x;
    view.navigation.pointer.cursorY = c.y;
    const Frame_t f = render(step);
    // Every pixel of the dot (radius 4) is green, and the box leaves the square of its selection ring's reach
    // (12 pixels) white around it.
    const std::string detailsGrey = rgb(225, 225, 225);
    for (int dy = -3; dy <= 3; dy++) {
        for (int dx = -3; dx <= 3; dx++) {
            if (dx * dx + dy * dy <= 9) {
                EXPECT_EQ(f.at(c.x + dx, c.y + dy), green) << dx << ", " << dy;
            }
        }
    }
    const int x0 = c.x - 12, y0 = c.y - 12, x1 = c.x + 13, y1 = c.y + 13;
    EXPECT_EQ(f.count(white, x0, y0, x1, y1) + f.count(green, x0, y0, x1, y1), 25 * 25);
    // The 4 lines stand in the bottom right corner of the map, above the prompt band: 600 x 112 pixels at
    // (134, 712), grey under black text, and nowhere else.
    EXPECT_GT(f.count(detailsGrey, 134, 712, 734, 824), 600 * 112 / 2);
    EXPECT_EQ(f.count(detailsGrey, 0, 0, f.width, f.height), f.count(detailsGrey, 134, 712, 734, 824));
}
