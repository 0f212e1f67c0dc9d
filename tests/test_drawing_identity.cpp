// The fast drawings against the straightforward ones, pixel for pixel, in a real renderer (run under an X
// server), in a render target texture and in the window's back buffer: composed circles (every radius, cut by
// the edges, crowds of them many deep, outputs of a few rows) against one filledCircleRGBA call each, chronogram
// calls painted in one image against one renderer call each (every shape and width, cut by each edge), whole 2D
// map frames (their painter forced to one thread and to two, down to fewer nodes than threads) and chronogram
// frames (their calls gathered on one thread and on two) against the straightforward algorithms. Circle runs,
// their painting from the last circle to the first over coverage bits, the order and survey of the circles built
// in halves and the shade sequence are checked without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "overlap_run.h"
#include "reference_drawing.h"
#include "test_support.h"

// ============================================================================================================
// Circle runs, without a window
// ============================================================================================================

TEST(CircleShape, RunsOfTheOpaquePixelsRowByRowAroundTheCentre) {
    // A 5 x 5 image with centre (2, 2): a plus sign and one pixel apart on the last row.
    const uint32_t o = 0xFFFFFFFF, t = 0x00FFFFFF;       // opaque, transparent
    const std::vector<uint32_t> image = {t, t, o, t, t,  //
                                         t, t, o, t, t,  //
                                         o, o, o, o, o,  //
                                         t, t, o, t, t,  //
                                         o, t, o, t, t};
    const CircleShape_t shape = circleShapeFromPixels(image, 5, 2);
    EXPECT_EQ(shape.reach, 2);
    ASSERT_EQ(shape.runs.size(), 6u);
    const int expected[6][3] = {{-2, 0, 0}, {-1, 0, 0}, {0, -2, 2}, {1, 0, 0}, {2, -2, -2}, {2, 0, 0}};
    for (size_t i = 0; i < shape.runs.size(); i++) {
        EXPECT_EQ(shape.runs[i].dy, expected[i][0]) << i;
        EXPECT_EQ(shape.runs[i].dxFrom, expected[i][1]) << i;
        EXPECT_EQ(shape.runs[i].dxTo, expected[i][2]) << i;
    }
}

namespace {

// An image of width x height pixels, rows `pitch` pixels apart, painted from the last circle to the first, with
// its coverage bits.
struct TestCanvas_t {
    TestCanvas_t(const TestCanvas_t&) = delete;  // its canvas points into its own vectors
    TestCanvas_t(int width, int height, int pitch, uint32_t fill)
        : pixels(static_cast<size_t>(pitch) * height, fill),
          canvas(circleCanvas(pixels.data(), width, height, pitch, covered, coveredBlocks)) {}

    bool isCovered(int column, int row) const {
        return (covered[static_cast<size_t>(row) * canvas.coverBytes + column / 8] >> (column % 8) & 1) != 0;
    }
    void cover(int column, int row) {
        covered[static_cast<size_t>(row) * canvas.coverBytes + column / 8] |= static_cast<uint8_t>(1 << (column % 8));
    }

    std::vector<uint32_t> pixels;
    std::vector<uint8_t> covered, coveredBlocks;
    CircleCanvas_t canvas;
};

}  // namespace

TEST(CircleShape, PaintingFromTheLastCircleCutsAtTheImageEdgesAndKeepsTheLaterCirclesOnTop) {
    const CircleShape_t square = {{{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}}, 1};  // 3 x 3 pixels
    TestCanvas_t image(5, 3, 6, 0);                                           // rows 6 pixels apart, 5 used
    // In drawing order: cut on the left and the top, cut on the right and the bottom, wholly outside, wholly
    // inside over the others; painted last first.
    paintCircleUnder(image.canvas, 2, 1, square, 4);
    paintCircleUnder(image.canvas, 40, 2, square, 3);
    paintCircleUnder(image.canvas, 4, 2, square, 2);
    paintCircleUnder(image.canvas, 0, 0, square, 1);
    const std::vector<uint32_t> expected = {1, 4, 4, 4, 0, 0,  //
                                            1, 4, 4, 4, 2, 0,  //
                                            0, 4, 4, 4, 2, 0};
    EXPECT_EQ(image.pixels, expected);
}

TEST(CircleShape, PaintingUnderCoveredPixelsWritesOnlyTheUncoveredOnesAndCoversTheWholeShape) {
    // Runs of 81 pixels, longer than one load of coverage bits, over a pattern of covered pixels: every third
    // pixel of the even rows, and a whole odd row.
    std::vector<CircleRun_t> runs;
    for (int dy = -3; dy <= 3; dy++) runs.push_back(CircleRun_t{dy, -40, 40});
    const CircleShape_t wide = {runs, 40};
    const int width = 100, height = 9;
    const uint32_t old = 0x01020304, paint = 0xFF00FF00;
    TestCanvas_t image(width, height, width, old);
    auto coveredBefore = [](int column, int row) { return (row % 2 == 0 && column % 3 == 0) || row == 5; };
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            if (coveredBefore(column, row)) image.cover(column, row);
    paintCircleUnder(image.canvas, 45, 4, wide, paint);  // columns 5 to 85, rows 1 to 7
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            const bool inShape = row >= 1 && row <= 7 && column >= 5 && column <= 85;
            const bool painted = inShape && !coveredBefore(column, row);
            EXPECT_EQ(image.pixels[static_cast<size_t>(row) * width + column], painted ? paint : old)
                << column << ", " << row;
            EXPECT_EQ(image.isCovered(column, row), inShape || coveredBefore(column, row)) << column << ", " << row;
        }
    }
}

TEST(CircleShape, BlocksOfEightByEightPixelsAreMarkedOnceAllTheirPixelsAreCovered) {
    // A square of 17 x 17 pixels centred on (8, 8): columns and rows 0 to 16, the image's 16 rows.
    std::vector<CircleRun_t> runs;
    for (int dy = -8; dy <= 8; dy++) runs.push_back(CircleRun_t{dy, -8, 8});
    TestCanvas_t image(24, 16, 24, 0);
    paintCircleUnder(image.canvas, 8, 8, CircleShape_t{runs, 8}, 1);
    const size_t blockBytes = image.canvas.blockBytes;
    // Blocks 0 and 1 of both rows of blocks are whole; block 2 has one column of 8.
    EXPECT_EQ(image.coveredBlocks[0], 0x03);
    EXPECT_EQ(image.coveredBlocks[blockBytes], 0x03);
}

TEST(CircleShape, ShapesWithinCoveredBlocksAreNotPainted) {
    const CircleShape_t disc = {{{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}}, 2};
    TestCanvas_t image(24, 16, 24, 0);
    image.coveredBlocks[image.canvas.blockBytes] = 0x06;  // blocks 1 and 2 of the second row of blocks
    paintCircleUnder(image.canvas, 16, 11, disc, 1);      // columns 14 to 18, rows 9 to 13: within them
    EXPECT_EQ(image.pixels, std::vector<uint32_t>(24 * 16, 0));
    paintCircleUnder(image.canvas, 6, 11, disc, 1);  // over block 0, which is not covered
    EXPECT_EQ(image.pixels[11 * 24 + 6], 1u);
}

TEST(CircleShape, PaintingAShapeWhollyCoveredWritesNothing) {
    const CircleShape_t disc = {{{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}}, 2};
    const uint32_t old = 0x01020304;
    for (const int x : {2, 5, 9}) {  // touching the left edge, inside, touching the right edge
        TestCanvas_t image(12, 7, 12, old);
        for (const CircleRun_t& run : disc.runs)
            for (int dx = run.dxFrom; dx <= run.dxTo; dx++) image.cover(x + dx, 3 + run.dy);
        paintCircleUnder(image.canvas, x, 3, disc, 0xFF00FF00);
        EXPECT_EQ(image.pixels, std::vector<uint32_t>(12 * 7, old)) << x;
    }
}

namespace {

// Where a shape centred on (x, y) puts the pixel (column, row), from its runs alone.
bool shapeCovers(const CircleShape_t& shape, int x, int y, int column, int row) {
    for (const CircleRun_t& run : shape.runs)
        if (row == y + run.dy && column >= x + run.dxFrom && column <= x + run.dxTo) return true;
    return false;
}

}  // namespace

TEST(CircleShape, PaintingTouchingOrCrossingAnEdgeOrCornerFillsOnlyTheImagePixelsOfTheShape) {
    const std::vector<std::pair<const char*, CircleShape_t>> shapes = {
        {"dot", {{{0, 0, 0}}, 0}},
        {"radius 1", {{{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}}, 1}},
        {"radius 2", {{{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}}, 2}},
        {"radius 3", {{{-3, -1, 1}, {-2, -2, 2}, {-1, -3, 3}, {0, -3, 3}, {1, -3, 3}, {2, -2, 2}, {3, -1, 1}}, 3}},
        // Its farthest column on the right in one row only, and a row of two runs.
        {"lopsided", {{{-2, 0, 0}, {-1, 0, 0}, {0, -2, 2}, {1, 0, 0}, {2, -2, -2}, {2, 0, 0}}, 2}},
    };
    const int width = 12, height = 9;  // the image, pixels
    const int guardRows = 4;           // rows of the buffer before and after the image
    const uint32_t guard = 0xDEADBEEF, empty = 0x01020304, paint = 0xFF00FF00;
    for (const int pitch : {width, width + 3}) {  // rows one after the other, or with unused pixels between
        for (const auto& [shapeName, shape] : shapes) {
            const int r = shape.reach;
            // Centre columns and rows: one pixel past the low edge, touching it from inside, one pixel inside it,
            // the middle, and the same three at the high edge.
            const std::vector<int> columns = {r - 1, r, r + 1, width / 2, width - 2 - r, width - 1 - r, width - r};
            const std::vector<int> rows = {r - 1, r, r + 1, height / 2, height - 2 - r, height - 1 - r, height - r};
            for (const int x : columns) {
                for (const int y : rows) {
                    SCOPED_TRACE(std::string(shapeName) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                                 "), pitch " + std::to_string(pitch));
                    const size_t size = static_cast<size_t>(pitch) * (height + 2 * guardRows);
                    std::vector<uint32_t> buffer(size, guard), expected(size, guard);
                    for (int row = 0; row < height; row++) {
                        for (int column = 0; column < width; column++) {
                            const size_t at = static_cast<size_t>(row + guardRows) * pitch + column;
                            buffer[at] = empty;
                            expected[at] = shapeCovers(shape, x, y, column, row) ? paint : empty;
                        }
                    }
                    std::vector<uint8_t> covered, coveredBlocks;
                    uint32_t* const image = buffer.data() + static_cast<size_t>(guardRows) * pitch;
                    const CircleCanvas_t canvas = circleCanvas(image, width, height, pitch, covered, coveredBlocks);
                    paintCircleUnder(canvas, x, y, shape, paint);
                    // The first pixel that differs, by its place in the image (guard rows and columns outside it).
                    std::string difference;
                    for (size_t i = 0; i < size && difference.empty(); i++) {
                        if (buffer[i] == expected[i]) continue;
                        const int row = static_cast<int>(i / pitch) - guardRows, column = static_cast<int>(i % pitch);
                        const bool outside = row < 0 || row >= height || column >= width;
                        difference = std::string(outside ? "guard " : "") + "pixel (" + std::to_string(column) + ", " +
                                     std::to_string(row) + ") is " + (buffer[i] == paint ? "painted" : "not painted");
                    }
                    EXPECT_EQ(difference, "");
                }
            }
        }
    }
}

TEST(ChronogramShades, ShadeAfterManyEventsIsTheCounterStepped) {
    for (int32_t start : {0, 100, 154, 37}) {
        int32_t stepped = start;
        for (size_t events = 0; events < 200; events++) {
            EXPECT_EQ(shadeAfter(start, events), stepped) << start << " " << events;
            stepped = nextShade(stepped);
        }
    }
}

TEST(CircleShape, OpaqueColourAsArgb) {
    EXPECT_EQ(opaqueArgb(SDL_Color{98, 124, 237, 255}), 0xFF627CEDu);
    EXPECT_EQ(opaqueArgb(SDL_Color{0, 0, 0, 255}), 0xFF000000u);
}

// ============================================================================================================
// Frames in a renderer
// ============================================================================================================

namespace {

const int canvasWidth = 1000, canvasHeight = 700;  // pixels
const int chronoNode = 2;                          // the node of the chronograms drawn

// Where a drawing goes: a render target texture, or the window itself (its back buffer).
enum class Surface_t { TEXTURE, WINDOW };

class DrawingIdentity : public testing::TestWithParam<Surface_t> {
protected:
    void SetUp() override {
        // The shared window of the fixture runs' world, large enough for the canvas.
        testing::internal::CaptureStdout();
        window = testWindow(fixtureWorldSide, fixtureWorldSide);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(window.renderer, nullptr);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(window.renderer, &width, &height);
        ASSERT_GE(width, canvasWidth);
        ASSERT_GE(height, canvasHeight);
        if (GetParam() == Surface_t::TEXTURE) {
            target = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, canvasWidth,
                                       canvasHeight);
            ASSERT_NE(target, nullptr) << SDL_GetError();
            SDL_SetRenderTarget(window.renderer, target);
        }
    }

    void TearDown() override {
        SDL_SetRenderTarget(window.renderer, nullptr);
        if (target != nullptr) SDL_DestroyTexture(target);
    }

    // The canvas part of what was drawn last.
    std::vector<uint32_t> readBack() {
        std::vector<uint32_t> pixels(static_cast<size_t>(canvasWidth) * canvasHeight, 0);
        const SDL_Rect canvas{0, 0, canvasWidth, canvasHeight};
        EXPECT_EQ(
            SDL_RenderReadPixels(window.renderer, &canvas, SDL_PIXELFORMAT_ARGB8888, pixels.data(), canvasWidth * 4), 0)
            << SDL_GetError();
        return pixels;
    }

    void clear(uint8_t grey) {
        SDL_SetRenderDrawColor(window.renderer, grey, grey, grey, 255);
        SDL_RenderClear(window.renderer);
    }

    // Draws the circles one call each, then composed with shapes read back anew, painted on one thread and on
    // two; the first pixel where a composed drawing differs, or "".
    std::string composedAgainstOneByOne(const std::vector<CircleDraw_t>& circles);

    // Draws the map frame with the straightforward drawing, then with the view as its loop does (their step lines
    // left out), its painter on one thread and on two; the first pixel where the view's drawing differs, or "".
    std::string mapViewAgainstStraightforward(MapView_t& view, const StepData& step, const MapFrame_t& frame);

    // Draws the frame with the view as its loop does, then with the straightforward drawing from the shade counter
    // the view had before; the first pixel where the two differ inside the view's width, or "".
    std::string viewAgainstStraightforward(ChronogramView_t& view, const ChronoData_t& data,
                                           const ChronoFrame_t& frame);
    // Checks viewAgainstStraightforward on every window of `windows`, in a new view each time, at the canvas's width
    // and at 777 pixels, gathering calls on two threads from the usual count of events and from 2, with collisions
    // shown or hidden as each entry of `collisions` says; stops at the first frame that differs.
    void expectWindowsAsStraightforward(const ChronoData_t& data, const std::vector<ChronoView_t>& windows,
                                        std::initializer_list<bool> collisions);

    // A chronogram view of the canvas's width in the window, gathering a frame's calls on two threads from
    // `twoThreadEvents` visible events on.
    ChronogramView_t canvasChronogram(size_t twoThreadEvents = chronoTwoThreadEvents) const {
        ChronogramView_t view = openChronogramView(window, chronogramOptions(chronoNode));
        view.window.layout.windowWidth = canvasWidth;
        view.callCache.twoThreadEvents = twoThreadEvents;
        return view;
    }

    Window2d_t window;
    SDL_Texture* target = nullptr;
};

// The first pixel where two frames differ, for the failure message.
std::string firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i]) {
            char text[128];
            snprintf(text, sizeof text, "first difference at (%zu, %zu): %08x against %08x", i % canvasWidth,
                     i / canvasWidth, a[i], b[i]);
            return text;
        }
    return "";
}

SDL_Color randomColour(std::mt19937& random) {
    return SDL_Color{static_cast<uint8_t>(random() & 255), static_cast<uint8_t>(random() & 255),
                     static_cast<uint8_t>(random() & 255), 255};
}

}  // namespace

TEST_P(DrawingIdentity, ComposedCirclesMatchOneCallPerCircleForEveryRadius) {
    std::mt19937 random(7);
    std::vector<int16_t> radii;
    for (int16_t r = 0; r <= 24; r++) radii.push_back(r);
    for (int16_t r : {31, 40, 63, 100, 200}) radii.push_back(r);
    for (int16_t radius : radii) {
        std::vector<CircleDraw_t> circles;
        for (int i = 0; i < 60; i++) {
            // Centres spread beyond every edge of the canvas, so that some circles are cut or wholly outside.
            const int16_t x =
                static_cast<int16_t>(static_cast<int>(random() % (canvasWidth + 2 * radius + 40)) - radius - 20);
            const int16_t y =
                static_cast<int16_t>(static_cast<int>(random() % (canvasHeight + 2 * radius + 40)) - radius - 20);
            circles.push_back(CircleDraw_t{x, y, radius, randomColour(random)});
        }
        // Circles of two radii alternate too, as the zone circles and the dots of a frame do.
        circles.push_back(CircleDraw_t{500, 300, static_cast<int16_t>(radius / 2), randomColour(random)});
        circles.push_back(CircleDraw_t{500, 300, radius, randomColour(random)});
        ASSERT_EQ(composedAgainstOneByOne(circles), "") << "radius " << radius;
    }
}

TEST_P(DrawingIdentity, ChronogramCallsPaintedInOneImageMatchOneRendererCallEach) {
    // Every shape a frame makes, in the widths where the renderer's rules show (an outline 0, 1, 2 or 3 pixels
    // wide, empty boxes, lines drawn either way), cut by each edge of the canvas or wholly outside it, at the
    // extremes of the int range, and over each other in other colours; on grey, so that an unpainted pixel
    // that the image covered would show.
    const int32_t w = canvasWidth, h = canvasHeight;
    std::mt19937 random(17);
    auto call = [&random](ChronoCall_t::Kind_t kind, int32_t x, int32_t y, int32_t cw, int32_t ch) {
        return ChronoCall_t{kind, SDL_Rect{x, y, cw, ch}, randomColour(random)};
    };
    std::vector<ChronoCall_t> calls;
    for (int32_t width : {0, 1, 2, 3, 4, 17}) {
        calls.push_back(call(ChronoCall_t::OUTLINE, 100 + 30 * width, 40, width, 16));
        calls.push_back(call(ChronoCall_t::BOX, 100 + 30 * width, 80, width, 10));
        calls.push_back(call(ChronoCall_t::OUTLINE, 100 + 30 * width, 120, width, width));
    }
    for (int32_t x : {-3, -2, -1, 0, w - 2, w - 1, w, w + 2}) {
        calls.push_back(call(ChronoCall_t::OUTLINE, x, 200, 2, 16));
        calls.push_back(call(ChronoCall_t::OUTLINE, x, 230, 0, 16));
        calls.push_back(call(ChronoCall_t::BOX, x, 260, 3, 10));
        calls.push_back(call(ChronoCall_t::LINE, x, 280, x, 290));
    }
    for (int32_t y : {-17, -16, -10, -1, h - 9, h - 1, h}) {
        calls.push_back(call(ChronoCall_t::OUTLINE, 400, y, 5, 16));
        calls.push_back(call(ChronoCall_t::BOX, 420, y, 2, 10));
        calls.push_back(call(ChronoCall_t::LINE, 440, y, 440, y + 10));
    }
    calls.push_back(call(ChronoCall_t::OUTLINE, -2, 320, w + 4, 16));  // an event across the whole window
    calls.push_back(call(ChronoCall_t::LINE, 500, 200, 500, 20));      // drawn upwards
    calls.push_back(call(ChronoCall_t::LINE, 480, 350, 520, 350));     // horizontal
    calls.push_back(call(ChronoCall_t::LINE, 530, 350, 510, 350));     // horizontal, leftwards
    calls.push_back(call(ChronoCall_t::LINE, INT32_MAX, 20, INT32_MAX, 200));
    calls.push_back(call(ChronoCall_t::LINE, INT32_MIN, 20, INT32_MIN, 200));
    calls.push_back(call(ChronoCall_t::LINE, 600, INT32_MIN, 600, INT32_MAX));
    for (int i = 0; i < 3000; i++) {  // a crowd over each other, in random order of kinds
        const int32_t x = static_cast<int32_t>(random() % (w + 8)) - 4, y = static_cast<int32_t>(random() % 300) + 380;
        const int32_t kind = static_cast<int32_t>(random() % 3), width = static_cast<int32_t>(random() % 6);
        if (kind == 0) calls.push_back(call(ChronoCall_t::OUTLINE, x, y, width, 16));
        if (kind == 1) calls.push_back(call(ChronoCall_t::BOX, x, y + 4, width, 10));
        if (kind == 2) calls.push_back(call(ChronoCall_t::LINE, x, y, x, y + 10));
    }
    clear(90);
    drawChronoCallsOneByOne(window.renderer, calls);
    const std::vector<uint32_t> expected = readBack();
    clear(90);
    ASSERT_TRUE(drawChronoCallsComposed(window.renderer, calls));
    EXPECT_EQ(firstDifference(readBack(), expected), "");
    // Calls that all lie outside the window leave it as it was.
    const std::vector<ChronoCall_t> outside = {call(ChronoCall_t::BOX, -50, 10, 40, 10),
                                               call(ChronoCall_t::LINE, 10, -30, 10, -20)};
    ASSERT_TRUE(drawChronoCallsComposed(window.renderer, outside));
    EXPECT_EQ(firstDifference(readBack(), expected), "");
}

TEST_P(DrawingIdentity, ComposedCirclesPaintedInTwoBandsOfRowsMatchOneCallPerCircle) {
    // Enough circles for the image to be painted in two bands at once, many of them across the band boundary
    // (the middle row of their extent) and over each other, in two alternating radii.
    std::mt19937 random(13);
    std::vector<CircleDraw_t> circles;
    for (int i = 0; i < 6000; i++) {
        const int16_t radius = i % 2 == 0 ? 6 : 3;
        const int16_t x = static_cast<int16_t>(random() % canvasWidth);
        const int16_t y = static_cast<int16_t>(canvasHeight / 2 - 20 + static_cast<int>(random() % 40));
        circles.push_back(CircleDraw_t{x, y, radius, randomColour(random)});
    }
    circles.push_back(CircleDraw_t{5, 5, 2, randomColour(random)});  // widens the image beyond the middle strip
    ASSERT_EQ(composedAgainstOneByOne(circles), "");
}

TEST_P(DrawingIdentity, ComposedCirclesMostlyHiddenByLaterOnesMatchOneCallPerCircle) {
    // Crowds of circles many deep, so that most are wholly hidden by later ones: across the top left corner,
    // across the middle rows (where the image is split into bands), and across the bottom right corner; in
    // radii whose rows fit one load of coverage bits (up to 27) and larger ones.
    std::mt19937 random(23);
    const int16_t radii[] = {6, 3, 6, 3, 6, 27, 28, 30};
    const int centres[3][2] = {{0, 0}, {canvasWidth / 2, canvasHeight / 2}, {canvasWidth - 1, canvasHeight - 1}};
    std::vector<CircleDraw_t> circles;
    for (int i = 0; i < 24000; i++) {
        const int* centre = centres[i % 3];
        const int16_t x = static_cast<int16_t>(centre[0] - 60 + static_cast<int>(random() % 120));
        const int16_t y = static_cast<int16_t>(centre[1] - 60 + static_cast<int>(random() % 120));
        circles.push_back(CircleDraw_t{x, y, radii[random() % 8], randomColour(random)});
    }
    ASSERT_EQ(composedAgainstOneByOne(circles), "");
}

namespace {

// Nodes spread over a world of 10^6 nm with SLR zones, complementary colours and varied activity.
StepData busyStep(size_t count, std::mt19937& random) {
    StepData step;
    step.startTime = 0;
    step.stepDuration = 1000000;
    step.nbEvents = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; i++) {
        GraphicNode node(static_cast<int32_t>(i), random() % 1000000, random() % 1000, random() % 1000000,
                         static_cast<int32_t>(random() % 9) - 4, static_cast<int32_t>(random() % 9) - 4,
                         static_cast<int32_t>(random() % 9) - 4);
        const unsigned kind = random() % 10;
        node.hasReceived = kind == 1 || kind == 6;
        node.hadCollision = kind == 2 || kind == 6;
        node.hasTransmitted = kind == 3 || kind == 7;
        node.hadIgnored = kind == 4 || kind == 7;
        node.lastTransmissionFlowIdseqno = static_cast<int32_t>(random() % 5);
        // Components beyond 0 to 255 are drawn through their low 8 bits.
        node.complementaryRed = static_cast<int32_t>(random() % 600) - 100;
        node.complementaryGreen = static_cast<int32_t>(random() % 256);
        node.complementaryBlue = static_cast<int32_t>(random() % 256);
        step.vectGraphicNode.push_back(node);
    }
    fillEveryHistogram(step);
    return step;
}

MapFrame_t canvasMapFrame(int32_t nodeZoom) {
    MapFrame_t frame{};
    frame.zoom = 1500.0;  // nm per pixel: the world is about 667 pixels wide
    frame.offsetX = 0.0f;
    frame.offsetY = 0.0f;
    frame.offsetXCenterMap = -500000;
    frame.offsetYCenterMap = -500000;
    frame.offsetXCenter = 350;
    frame.offsetYCenter = 400;
    frame.nodeZoom = nodeZoom;
    frame.filters.drawReceptions = frame.filters.drawTransmissions = frame.filters.drawCollisions = true;
    frame.filters.drawIgnored = frame.filters.drawInactiveNodes = true;
    frame.filters.drawComplementaryFloat = false;
    frame.filters.useSLRZones = true;
    frame.filters.hasComplementaryFloat = true;
    frame.windowWidth = canvasWidth;
    frame.histoWidth = 600;
    frame.histoHeight = 120;
    return frame;
}

}  // namespace

TEST_P(DrawingIdentity, MapFramesMatchTheStraightforwardDrawing) {
    std::mt19937 random(11);
    const StepData step = busyStep(3000, random);
    MapView_t view;
    view.window = window;
    struct Case_t {
        int32_t nodeZoom;
        bool zones, complementary, inactive, receptions;
    };
    const Case_t cases[] = {{3, true, false, true, true},   {3, true, true, true, true},
                            {2, false, false, true, true},  {5, false, true, false, true},
                            {1, true, false, false, false}, {9, true, true, true, false}};
    for (const Case_t& c : cases) {
        MapFrame_t frame = canvasMapFrame(c.nodeZoom);
        frame.filters.useSLRZones = c.zones;
        frame.filters.drawComplementaryFloat = c.complementary;
        frame.filters.drawInactiveNodes = c.inactive;
        frame.filters.drawReceptions = c.receptions;
        ASSERT_EQ(mapViewAgainstStraightforward(view, step, frame), "") << "node zoom " << c.nodeZoom;
    }
}

TEST_P(DrawingIdentity, MapFramesOfNodesSplitBetweenTwoThreadsMatchTheStraightforwardDrawing) {
    // Enough nodes for their circles to be built in two halves at once, crowded so that most circles are hidden.
    std::mt19937 random(29);
    const StepData step = busyStep(20001, random);
    MapView_t view;
    view.window = window;
    for (const bool complementary : {false, true}) {
        MapFrame_t frame = canvasMapFrame(3);
        frame.filters.drawComplementaryFloat = complementary;
        ASSERT_EQ(mapViewAgainstStraightforward(view, step, frame), "") << "complementary " << complementary;
    }
}

TEST_P(DrawingIdentity, MapFramesOfTinyRunsForcedToTwoThreadsMatchTheStraightforwardDrawing) {
    // No node, one node (the first half empty), two and three nodes: fewer nodes than threads or barely more.
    std::mt19937 random(37);
    MapView_t view;
    view.window = window;
    for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
        const StepData step = busyStep(count, random);
        for (const bool complementary : {false, true}) {
            MapFrame_t frame = canvasMapFrame(5);
            frame.filters.drawComplementaryFloat = complementary;
            ASSERT_EQ(mapViewAgainstStraightforward(view, step, frame), "")
                << count << " nodes, complementary " << complementary;
        }
    }
}

TEST_P(DrawingIdentity, ComposedCirclesInAnOutputOfOneTwoOrThreeRowsMatchOneCallPerCircle) {
    // An output of one row cannot be split into two bands; one of two rows is split into bands of one row each.
    std::mt19937 random(41);
    std::vector<CircleDraw_t> circles;
    for (int i = 0; i < 200; i++) {
        const int16_t radius = static_cast<int16_t>(random() % 7);
        const int16_t x = static_cast<int16_t>(static_cast<int>(random() % (canvasWidth + 20)) - 10);
        const int16_t y = static_cast<int16_t>(static_cast<int>(random() % 16) - 8);
        circles.push_back(CircleDraw_t{x, y, radius, randomColour(random)});
    }
    const CircleSpan_t all{circles.data(), circles.size()};
    SDL_Texture* const previous = SDL_GetRenderTarget(window.renderer);
    for (const int rows : {1, 2, 3}) {
        SDL_Texture* const strip =
            SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, canvasWidth, rows);
        ASSERT_NE(strip, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(window.renderer, strip);
        auto stripPixels = [&] {
            std::vector<uint32_t> pixels(static_cast<size_t>(canvasWidth) * rows, 0);
            EXPECT_EQ(SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                           canvasWidth * 4),
                      0)
                << SDL_GetError();
            return pixels;
        };
        clear(255);
        drawCirclesOneByOne(window.renderer, all);
        const std::vector<uint32_t> expected = stripPixels();
        EXPECT_LT(std::count(expected.begin(), expected.end(), 0xFFFFFFFFu),
                  static_cast<std::ptrdiff_t>(expected.size()))
            << "the circles reach the strip";
        for (const PainterPath_t& path : bothPainterPaths()) {
            clear(255);
            std::map<int, CircleShape_t> shapes;
            drawCircles(window.renderer, shapes, {all}, path.threads);
            EXPECT_EQ(firstDifference(stripPixels(), expected), "") << rows << " rows, " << path.name;
        }
        SDL_SetRenderTarget(window.renderer, previous);
        SDL_DestroyTexture(strip);
    }
}

TEST(MapPainterThreads, AViewSharesItsWorkFrom8192NodesAnd4096CirclesOnMachinesOfTwoCoresOrMore) {
    const MapView_t view{};
    EXPECT_EQ(view.painterThreads.nodesForTwoThreads, 8192u);
    EXPECT_EQ(view.painterThreads.circlesForTwoBands, 4096u);
    EXPECT_EQ(view.painterThreads.twoThreads, std::thread::hardware_concurrency() >= 2);
}

namespace {

// Pixels of free border around a circle in the square its shape is read back from.
const int readBackMargin = 2;

std::string surveyText(const CircleSurvey_t& s) {
    std::vector<int> radii = s.radii;
    std::sort(radii.begin(), radii.end());
    std::string text = std::to_string(s.count) + " circles, largest " + std::to_string(s.largestRadius) + ", radii";
    for (const int r : radii) text += " " + std::to_string(r);
    if (s.count == 0) return text;
    return text + ", extent " + std::to_string(s.left) + " " + std::to_string(s.top) + " " + std::to_string(s.right) +
           " " + std::to_string(s.bottom);
}

// The survey of the circles, as a text, from its definition.
std::string expectedSurveyText(const std::vector<CircleDraw_t>& circles) {
    CircleSurvey_t s;
    s.count = circles.size();
    for (const CircleDraw_t& c : circles) {
        if (std::find(s.radii.begin(), s.radii.end(), c.radius) == s.radii.end()) s.radii.push_back(c.radius);
        s.largestRadius = std::max<int>(s.largestRadius, c.radius);
        s.left = std::min(s.left, c.x - c.radius - readBackMargin);
        s.top = std::min(s.top, c.y - c.radius - readBackMargin);
        s.right = std::max(s.right, c.x + c.radius + readBackMargin);
        s.bottom = std::max(s.bottom, c.y + c.radius + readBackMargin);
    }
    return surveyText(s);
}

}  // namespace

TEST(CircleSurvey, CountRadiiAndExtentOfTheReadBackSquares) {
    const SDL_Color c{1, 2, 3, 255};
    const std::vector<CircleDraw_t> circles = {{10, 20, 3, c}, {-5, 7, 6, c}, {10, 20, 3, c}, {0, 0, 6, c}};
    EXPECT_EQ(surveyText(surveyCircles({CircleSpan_t{circles.data(), 2}, CircleSpan_t{circles.data() + 2, 2}})),
              "4 circles, largest 6, radii 3 6, extent -13 -8 15 25");
    EXPECT_EQ(surveyText(mergedSurveys(surveyCircles({CircleSpan_t{circles.data(), 1}}),
                                       surveyCircles({CircleSpan_t{circles.data() + 1, 3}}))),
              "4 circles, largest 6, radii 3 6, extent -13 -8 15 25");
    EXPECT_EQ(surveyText(surveyCircles({})), "0 circles, largest -1, radii");
}

TEST(MapCircleHalves, CirclesOfNodesSplitBetweenTwoThreadsComeInTheOrderOfOneSequenceOfPasses) {
    std::mt19937 random(31);
    // From no node and fewer nodes than threads up.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{20001}}) {
        const StepData step = busyStep(count, random);
        for (const PainterPath_t& path : bothPainterPaths()) {
            for (const bool zones : {false, true}) {
                for (const bool complementary : {false, true}) {
                    SCOPED_TRACE(std::to_string(count) + " nodes, " + path.name + ", zones " + std::to_string(zones) +
                                 ", complementary " + std::to_string(complementary));
                    MapFrame_t frame = canvasMapFrame(4);
                    frame.filters.useSLRZones = zones;
                    frame.filters.drawComplementaryFloat = complementary;
                    frame.filters.drawReceptions = false;
                    FrameCircles_t circles;
                    nodeCircles(step, frame, circles, path.threads);
                    std::vector<CircleDraw_t> inOrder;
                    for (const CircleSpan_t& span : circles.order)
                        inOrder.insert(inOrder.end(), span.first, span.first + span.count);
                    const std::vector<CircleDraw_t> expected = straightforwardNodeCircles(step, frame);
                    ASSERT_EQ(inOrder.size(), expected.size());
                    for (size_t i = 0; i < expected.size(); i++) {
                        const CircleDraw_t &a = inOrder[i], &b = expected[i];
                        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.radius == b.radius &&
                                    opaqueArgb(a.colour) == opaqueArgb(b.colour))
                            << "circle " << i;
                    }
                    EXPECT_EQ(surveyText(circles.survey), expectedSurveyText(expected));
                }
            }
        }
    }
}

namespace {

// Random events from the given transmitters (0, 1 and 4 on rows 1 to 3 unless others are given), after a
// sentinel event of the chronogram node (row 0) that is always drawn first and alone on its row, at 100 to 110
// pixels in a window of 10^4 fs starting at 0: the shade of its pulse box gives the shade counter of the frame.
std::vector<EventInfo_t> randomEvents(size_t count, std::mt19937& random,
                                      const std::vector<int32_t>& transmitters = {0, 1, 4}) {
    std::vector<EventInfo_t> events;
    events.push_back({0, EventKind_t::SEND, 1000, 1000 + packetDuration(100, 1, 1), 1, 1, 2});
    const EventKind_t types[] = {EventKind_t::SEND, EventKind_t::RECEPTION, EventKind_t::COLLISION,
                                 EventKind_t::IGNORED};
    for (size_t i = 1; i < count; i++) {
        const int32_t beta = 1 + static_cast<int32_t>(random() % 30);
        const int32_t size = 1 + static_cast<int32_t>(random() % 40);
        const simulationTime_t end = 2000 + static_cast<simulationTime_t>(random() % 400000);
        events.push_back({static_cast<int32_t>(i), types[random() % 4], end - packetDuration(100, beta, size), end,
                          beta, size, transmitters[random() % transmitters.size()]});
    }
    return events;
}

}  // namespace

TEST_P(DrawingIdentity, ChronogramFramesMatchTheStraightforwardAlgorithm) {
    std::mt19937 random(5);
    ChronoData_t data;
    data.vectEventInfo = randomEvents(1200, random);
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}, {4, 3}};
    data.othersNodesToDisplayVector = {0, 1, 4};
    // Windows of 10^4 fs (pulses 10 pixels wide) to 4 x 10^6 fs (every event visible, many on one column), the
    // calls gathered on one thread and on two.
    const simulationTime_t widths[] = {10000, 40000, 150000, 400000, 4000000};
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        ChronogramView_t view = canvasChronogram(twoThreadEvents);
        for (simulationTime_t width : widths) {
            for (bool collisions : {true, false}) {
                // The sentinel is visible in every window: they all start at 0.
                const ChronoFrame_t frame = chronoFrame(0, width, canvasWidth, 100, collisions);
                clear(0);
                drawChronogramFrame(view, data, frame);
                const std::vector<uint32_t> got = readBack();
                const int sentinelX = static_cast<int>(timeToX(1000, 0, frame.zoom));
                const uint32_t sentinel = got[static_cast<size_t>(11) * canvasWidth + sentinelX];
                int32_t shade = static_cast<int32_t>((sentinel >> 16) & 255);  // (k, k, 255) for a send
                ASSERT_EQ(sentinel,
                          0xFF0000FFu | static_cast<uint32_t>(shade) << 16 | static_cast<uint32_t>(shade) << 8);
                clear(0);
                drawStraightforwardChronogramFrame(window, chronoNode, data, frame, shade);
                const std::vector<uint32_t> expected = readBack();
                ASSERT_TRUE(got == expected)
                    << "width " << width << " fs, collisions " << collisions << ", two threads from " << twoThreadEvents
                    << ": " << firstDifference(got, expected);
            }
        }
    }
}

// 41 rows (node 2, then nodes 1 to 40) in a window as tall as the canvas, whose ruler covers the rows from
// y = 644 on: frames scrolled by 0 to 40 rows, events under the ruler and above the window included, match the
// straightforward drawing, ruler included. The frame's shade counter is the view's before it draws.
TEST_P(DrawingIdentity, ChronogramFramesScrolledAndUnderTheRulerMatchTheStraightforwardAlgorithm) {
    std::mt19937 random(17);
    ChronoData_t data;
    data.verticalPositionByNodeIdMap = {{2, 0}};
    std::vector<int32_t> transmitters = {2, 99};  // the chronogram node, and a node without a row: row 0
    for (int32_t id = 1; id <= 40; id++) {
        data.othersNodesToDisplayVector.push_back(id);
        data.verticalPositionByNodeIdMap[id] = id;
        transmitters.push_back(id);
    }
    data.vectEventInfo = randomEvents(800, random, transmitters);
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        ChronogramView_t view = canvasChronogram(twoThreadEvents);
        view.window.layout.windowHeight = canvasHeight;
        for (int32_t firstRow : {0, 1, 13, 40}) {
            for (simulationTime_t width : {10000, 400000}) {
                for (bool collisions : {true, false}) {
                    ChronoFrame_t frame = chronoFrame(0, width, canvasWidth, 100, collisions);
                    frame.firstRow = firstRow;
                    int32_t shade = view.shadeCounter;
                    clear(0);
                    drawChronogramFrame(view, data, frame);
                    const std::vector<uint32_t> got = readBack();
                    clear(0);
                    drawStraightforwardChronogramFrame(view.window, chronoNode, data, frame, shade);
                    const std::vector<uint32_t> expected = readBack();
                    ASSERT_TRUE(got == expected)
                        << "first row " << firstRow << ", width " << width << " fs, collisions " << collisions
                        << ", two threads from " << twoThreadEvents << ": " << firstDifference(got, expected);
                    // The ruler's line crosses the canvas at its top edge.
                    EXPECT_EQ(got[static_cast<size_t>(canvasHeight - 56) * canvasWidth + 500], 0xFFA0A0A0u);
                }
            }
        }
    }
}

// Overlapping events drawn on one column each, once without pulses that meet (A and B) and once with (C and D):
// the second frame, drawn with what the first taught the index, must show the same marks.
TEST_P(DrawingIdentity, ChronogramFramesDrawnAgainKeepTheirCollisionMarks) {
    const auto event = [](int32_t id, const char* type, simulationTime_t start, int32_t transmitter) {
        return EventInfo_t{id, eventKindOfKey(type), start, start + packetDuration(100, 10, 2), 10, 2, transmitter};
    };
    ChronoData_t data;
    data.vectEventInfo = {{0, EventKind_t::SEND, 1000, 1000 + packetDuration(100, 1, 1), 1, 1, 2},
                          event(1, "r", 500000, 0),
                          event(2, "c", 500200, 1),
                          event(3, "r", 2000000, 0),
                          event(4, "i", 2000050, 4)};
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}, {4, 3}};
    data.othersNodesToDisplayVector = {0, 1, 4};
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    ChronogramView_t view = canvasChronogram();
    const ChronoFrame_t frame = chronoFrame(0, 4000000, canvasWidth, 100, true);
    for (const char* pass : {"first", "second"}) {
        clear(0);
        drawChronogramFrame(view, data, frame);
        const std::vector<uint32_t> got = readBack();
        const uint32_t sentinel = got[static_cast<size_t>(11) * canvasWidth];
        int32_t shade = static_cast<int32_t>((sentinel >> 16) & 255);
        clear(0);
        drawStraightforwardChronogramFrame(window, chronoNode, data, frame, shade);
        const std::vector<uint32_t> expected = readBack();
        ASSERT_TRUE(got == expected) << pass << " frame: " << firstDifference(got, expected);
    }
}

namespace {

// `count` events of 4 transmitters (rows 0 to 3) over [0, 5 x 10^5] fs: most are short packets (at most 3
// pulses of 100 fs, 1 or 2 pulse durations apart) packed close together, so that a window of the whole run puts
// several on every pixel column of every row, many meeting pulse for pulse; every tenth is long (up to 40
// pulses 30 apart). Event 0, a send of node 2 at 1000 fs, is visible in every window starting at 0.
std::vector<EventInfo_t> crowdedEvents(size_t count, std::mt19937& random) {
    std::vector<EventInfo_t> events;
    events.push_back({0, EventKind_t::SEND, 1000, 1000 + packetDuration(100, 1, 1), 1, 1, 2});
    const EventKind_t types[] = {EventKind_t::SEND, EventKind_t::RECEPTION, EventKind_t::COLLISION,
                                 EventKind_t::IGNORED};
    const int32_t transmitters[] = {2, 0, 1, 4};
    for (size_t i = 1; i < count; i++) {
        const bool longOne = i % 10 == 0;
        const int32_t beta = 1 + static_cast<int32_t>(random() % (longOne ? 30 : 2));
        const int32_t size = 1 + static_cast<int32_t>(random() % (longOne ? 40 : 3));
        const simulationTime_t end = 2000 + static_cast<simulationTime_t>(random() % 496000);
        events.push_back({static_cast<int32_t>(i), types[random() % 4], end - packetDuration(100, beta, size), end,
                          beta, size, transmitters[random() % 4]});
    }
    return events;
}

// Chronogram data of crowdedEvents, rows as in the other chronogram frames.
ChronoData_t crowdedData(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    ChronoData_t data;
    data.vectEventInfo = crowdedEvents(count, random);
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}, {4, 3}};
    data.othersNodesToDisplayVector = {0, 1, 4};
    return data;
}

}  // namespace

namespace {

// The pixels of a window `width` pixels wide in a canvas read back: the columns right of it, which a window
// that narrow does not have, cleared.
std::vector<uint32_t> windowPart(std::vector<uint32_t> pixels, int32_t width) {
    for (size_t i = 0; i < pixels.size(); i++)
        if (static_cast<int32_t>(i % canvasWidth) >= width) pixels[i] = 0;
    return pixels;
}

std::string DrawingIdentity::composedAgainstOneByOne(const std::vector<CircleDraw_t>& circles) {
    clear(255);
    const CircleSpan_t all{circles.data(), circles.size()};
    drawCirclesOneByOne(window.renderer, all);
    const std::vector<uint32_t> expected = readBack();
    for (const PainterPath_t& path : bothPainterPaths()) {
        clear(255);
        std::map<int, CircleShape_t> shapes;
        drawCircles(window.renderer, shapes, {all}, path.threads);
        const std::string difference = firstDifference(readBack(), expected);
        if (!difference.empty()) return path.name + ": " + difference;
    }
    return "";
}

std::string DrawingIdentity::mapViewAgainstStraightforward(MapView_t& view, const StepData& step,
                                                           const MapFrame_t& frame) {
    clear(0);
    testing::internal::CaptureStdout();
    drawStraightforwardMapFrame(window, step, frame);
    const std::vector<uint32_t> expected = readBack();
    std::string difference;
    for (const PainterPath_t& path : bothPainterPaths()) {
        view.painterThreads = path.threads;
        clear(0);
        drawMapFrame(view, step, frame);
        difference = firstDifference(readBack(), expected);
        if (!difference.empty()) {
            difference = path.name + ": " + difference;
            break;
        }
    }
    testing::internal::GetCapturedStdout();
    return difference;
}

std::string DrawingIdentity::viewAgainstStraightforward(ChronogramView_t& view, const ChronoData_t& data,
                                                        const ChronoFrame_t& frame) {
    const int32_t width = view.window.layout.windowWidth;
    int32_t shade = view.shadeCounter;
    clear(0);
    drawChronogramFrame(view, data, frame);
    const std::vector<uint32_t> got = windowPart(readBack(), width);
    clear(0);
    drawStraightforwardChronogramFrame(view.window, chronoNode, data, frame, shade);
    return firstDifference(got, windowPart(readBack(), width));
}

bool sameCalls(const std::vector<ChronoCall_t>& a, const std::vector<ChronoCall_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); k++) {
        const ChronoCall_t &x = a[k], &y = b[k];
        if (x.kind != y.kind || x.rect.x != y.rect.x || x.rect.y != y.rect.y || x.rect.w != y.rect.w ||
            x.rect.h != y.rect.h || x.colour.r != y.colour.r || x.colour.g != y.colour.g || x.colour.b != y.colour.b ||
            x.colour.a != y.colour.a)
            return false;
    }
    return true;
}

}  // namespace

// The view's kept calls serve the same frame again with the colours of the new first shade, without gathering
// them again (a mark put in the kept calls stays); any change of the frame, of the visible events or of the
// event vector gathers them again.
TEST(ChronoCallCache, TheSameFrameIsRecolouredAndAnyChangeGathersTheCallsAgain) {
    ChronoData_t data = crowdedData(2000, 31);
    const ChronoFrame_t whole = chronoFrame(0, 500000, 1000, 100, true);
    std::vector<uint32_t> visible;
    findVisibleEvents(data.vectEventInfo, data.eventIndex, whole.viewStart, whole.viewEnd, visible);
    ChronoCallCache_t cache;
    ASSERT_TRUE(sameCalls(cachedFrameCallsBackwards(data, visible, 100, whole, cache),
                          chronoFrameCallsBackwards(data, visible, 100, whole)));
    ASSERT_FALSE(cache.callsBackwards.empty());
    const SDL_Rect gathered = cache.callsBackwards[0].rect;
    cache.callsBackwards[0].rect.x = -12345;  // the mark
    const std::vector<ChronoCall_t> again = cachedFrameCallsBackwards(data, visible, 37, whole, cache);
    EXPECT_EQ(again[0].rect.x, -12345);
    cache.callsBackwards[0].rect = gathered;
    EXPECT_TRUE(sameCalls(cache.callsBackwards, chronoFrameCallsBackwards(data, visible, 37, whole)));

    ChronoFrame_t scrolled = whole, narrower = whole, hidden = whole;
    scrolled.firstRow = 1;
    narrower = chronoFrame(0, 500000, 999, 100, true);
    hidden.showCollisions = false;
    for (const ChronoFrame_t& frame : {scrolled, narrower, hidden, whole}) {
        cache.callsBackwards[0].rect.x = -12345;
        EXPECT_TRUE(sameCalls(cachedFrameCallsBackwards(data, visible, 5, frame, cache),
                              chronoFrameCallsBackwards(data, visible, 5, frame)))
            << "first row " << frame.firstRow << ", width " << frame.windowWidth << ", collisions "
            << frame.showCollisions;
    }
    std::vector<uint32_t> fewer(visible.begin() + 1, visible.end());
    cache.callsBackwards[0].rect.x = -12345;
    EXPECT_TRUE(sameCalls(cachedFrameCallsBackwards(data, fewer, 5, whole, cache),
                          chronoFrameCallsBackwards(data, fewer, 5, whole)));
    ChronoData_t other = crowdedData(2000, 32);
    cache.callsBackwards[0].rect.x = -12345;
    EXPECT_TRUE(sameCalls(cachedFrameCallsBackwards(other, fewer, 5, whole, cache),
                          chronoFrameCallsBackwards(other, fewer, 5, whole)));
}

// The whole run zoomed out (about 10 packets per pixel column of a row), a tenth of it and a deep zoom, in
// windows as wide as the canvas, twice as wide, and of odd widths, scrolled or not, with collisions shown and
// hidden: the frame of the view's loop and the straightforward drawing agree on the window's part of the canvas.
TEST_P(DrawingIdentity, CrowdedChronogramFramesAtEveryZoomAndWidthMatchTheStraightforwardAlgorithm) {
    ChronoData_t data = crowdedData(4000, 23);
    struct Case_t {
        simulationTime_t width;  // fs
        int32_t windowWidth;     // pixels
        int32_t firstRow;
    };
    const Case_t cases[] = {
        {500000, canvasWidth, 0}, {500000, 2 * canvasWidth, 0},   {500000, 777, 0},
        {500000, 1601, 1},        {50000, canvasWidth, 0},        {50000, 999, 2},
        {5000, canvasWidth, 0},   {5000, 2 * canvasWidth + 1, 0},
    };
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        for (const Case_t& c : cases) {
            for (bool collisions : {true, false}) {
                ChronogramView_t view = canvasChronogram(twoThreadEvents);
                view.window.layout.windowWidth = c.windowWidth;
                ChronoFrame_t frame = chronoFrame(0, c.width, c.windowWidth, 100, collisions);
                frame.firstRow = c.firstRow;
                const std::string difference = viewAgainstStraightforward(view, data, frame);
                ASSERT_EQ(difference, "")
                    << "width " << c.width << " fs in " << c.windowWidth << " pixels, first row " << c.firstRow
                    << ", collisions " << collisions << ", two threads from " << twoThreadEvents;
            }
        }
    }
}

// Five events of a zoomed-out frame (1 pixel = 1000 fs) on column 500, in this order: P (row 0) overlaps Q (row 1)
// and their pulses meet, so P has a tick and Q a collision line on column 500; U, R and S, later on row 0, overlap
// nothing: U's box is 1 pixel wide, R's outline 0 and S's 1. Every call of P is drawn again later but its tick,
// whose top two pixels nothing later covers: they show P's colour.
TEST_P(DrawingIdentity, EventOnOneColumnKeepsItsTickWhenOnlyItsOutlineAndBoxAreDrawnAgainLater) {
    const simulationTime_t t = 500000;  // fs: the left edge of column 500
    const auto event = [](int32_t id, simulationTime_t start, int32_t size, int32_t transmitter) {
        return EventInfo_t{id,         EventKind_t::RECEPTION, start, start + packetDuration(100, 1, size), 1, size,
                           transmitter};
    };
    ChronoData_t data;
    data.vectEventInfo = {event(0, t, 2, 2), event(1, t + 50, 2, 0), event(2, t + 280, 1, 2), event(3, t + 400, 0, 2),
                          event(4, t + 450, 15, 2)};
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}};
    data.othersNodesToDisplayVector = {0};
    ChronogramView_t view = canvasChronogram();
    const ChronoFrame_t frame = chronoFrame(0, 1000000, canvasWidth, 100, true);
    ASSERT_EQ(viewAgainstStraightforward(view, data, frame), "");
    const uint32_t tickTop = readBack()[500];  // the straightforward frame, drawn last
    EXPECT_EQ(tickTop, opaqueArgb(eventColour(EventKind_t::RECEPTION, view.frameShade)));
}

// One view drawing frame after frame, as its loop does: the same frame again (its calls kept, the shade counter
// moved on), the window resized narrower and wider, back to the first size, collisions hidden, rows scrolled;
// each frame matches the straightforward drawing from the shade counter the view had before it.
TEST_P(DrawingIdentity, ChronogramFramesOfOneViewAcrossRedrawsAndResizesMatchTheStraightforwardAlgorithm) {
    struct Step_t {
        const char* what;
        int32_t windowWidth;  // pixels
        bool collisions;
        int32_t firstRow;
    };
    const Step_t steps[] = {
        {"first frame", canvasWidth, true, 0},
        {"drawn again", canvasWidth, true, 0},
        {"narrower", 613, true, 0},
        {"wider", 2 * canvasWidth, true, 0},
        {"first size again", canvasWidth, true, 0},
        {"collisions hidden", canvasWidth, false, 0},
        {"drawn again", canvasWidth, false, 0},
        {"scrolled", canvasWidth, false, 1},
    };
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        ChronoData_t data = crowdedData(3000, 29);
        ChronogramView_t view = canvasChronogram(twoThreadEvents);
        for (const Step_t& step : steps) {
            view.window.layout.windowWidth = step.windowWidth;
            ChronoFrame_t frame = chronoFrame(0, 500000, step.windowWidth, 100, step.collisions);
            frame.firstRow = step.firstRow;
            ASSERT_EQ(viewAgainstStraightforward(view, data, frame), "")
                << step.what << " (" << step.windowWidth << " pixels), two threads from " << twoThreadEvents;
        }
    }
}

// One view zooming in from the whole run and out again, as its loop does: the closer frames and the whole run
// drawn again (its calls gathered anew) look up what the earlier frames found out of meeting pulses, and each
// frame matches the straightforward drawing from the shade counter the view had before it.
TEST_P(DrawingIdentity, ChronogramFramesOfOneViewZoomingInAndOutMatchTheStraightforwardAlgorithm) {
    const simulationTime_t widths[] = {500000, 200000, 50000, 5000, 50000, 200000, 500000};  // fs
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        const ChronoData_t data = crowdedData(3000, 37);
        ChronogramView_t view = canvasChronogram(twoThreadEvents);
        for (simulationTime_t width : widths) {
            const ChronoFrame_t frame = chronoFrame(0, width, canvasWidth, 100, true);
            ASSERT_EQ(viewAgainstStraightforward(view, data, frame), "")
                << "width " << width << " fs, two threads from " << twoThreadEvents;
        }
    }
}

namespace {

// The run of packets that all overlap (pulses of 100 ps, 100 to 2000 bits, beta 1000) on the rows of the other
// chronogram frames, and the windows of the frames below, fs: 1 ns and 1 us from the last start, where every packet
// lies, 10 us and 100 us from the first start, the whole run, and ten thousand times the run, where every packet
// lies on one column.
const simulationTime_t overlapPulse = 100000;  // fs
ChronoData_t overlapData() {
    ChronoData_t data;
    data.vectEventInfo = overlappingPackets(24, 41, overlapPulse);
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}, {4, 3}};
    data.othersNodesToDisplayVector = {0, 1, 4};
    return data;
}
std::vector<ChronoView_t> overlapWindows(const ChronoData_t& data) {
    simulationTime_t first = INT64_MAX, lastStart = INT64_MIN, last = INT64_MIN;
    for (const EventInfo_t& e : data.vectEventInfo) {
        first = std::min(first, e.startDate);
        lastStart = std::max(lastStart, e.startDate);
        last = std::max(last, e.endDate);
    }
    return {{lastStart, 1000000},  {lastStart, 1000000000}, {first, 10000000000},
            {first, 100000000000}, {first, last - first},   {first - 5000 * (last - first), 10000 * (last - first)}};
}

}  // namespace

void DrawingIdentity::expectWindowsAsStraightforward(const ChronoData_t& data, const std::vector<ChronoView_t>& windows,
                                                     std::initializer_list<bool> collisions) {
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        for (const ChronoView_t& window : windows) {
            for (int32_t windowWidth : {canvasWidth, 777}) {
                for (bool shown : collisions) {
                    ChronogramView_t view = canvasChronogram(twoThreadEvents);
                    view.window.layout.windowWidth = windowWidth;
                    const ChronoFrame_t frame =
                        chronoFrame(window.currentTime, window.stepDuration, windowWidth, overlapPulse, shown);
                    ASSERT_EQ(viewAgainstStraightforward(view, data, frame), "")
                        << "window " << window.currentTime << " + " << window.stepDuration << " fs in " << windowWidth
                        << " pixels, collisions " << shown << ", two threads from " << twoThreadEvents;
                }
            }
        }
    }
}

// Every packet overlaps every other, their long trains of one interval meeting pulse for pulse or not at all: at
// every zoom, in windows as wide as the canvas and of an odd width, the calls gathered on one thread and on two, the
// frame of the view's loop and the straightforward drawing agree on the window's part of the canvas.
TEST_P(DrawingIdentity, ChronogramFramesOfPacketsThatAllOverlapMatchTheStraightforwardAlgorithmAtEveryZoom) {
    const ChronoData_t data = overlapData();
    expectWindowsAsStraightforward(data, overlapWindows(data), {true});
}

// One view over the run of packets that all overlap, zooming from 1 ns to far wider than the run and back as its
// loop does: the frames that show few of an event's marks find out that its pulses meet all the same, the frames
// where it lies on one column look that up, and each frame matches the straightforward drawing from the shade
// counter the view had before it, collisions shown and then hidden.
TEST_P(DrawingIdentity, ChronogramFramesOfOneViewZoomingOverPacketsThatAllOverlapMatchTheStraightforwardAlgorithm) {
    const ChronoData_t data = overlapData();
    const std::vector<ChronoView_t> windows = overlapWindows(data);
    const size_t order[] = {0, 5, 4, 1, 5, 3, 0};
    for (size_t twoThreadEvents : {chronoTwoThreadEvents, size_t{2}}) {
        ChronogramView_t view = canvasChronogram(twoThreadEvents);
        for (bool collisions : {true, false}) {
            for (size_t w : order) {
                const ChronoFrame_t frame =
                    chronoFrame(windows[w].currentTime, windows[w].stepDuration, canvasWidth, overlapPulse, collisions);
                ASSERT_EQ(viewAgainstStraightforward(view, data, frame), "")
                    << "window " << w << ", collisions " << collisions << ", two threads from " << twoThreadEvents;
            }
        }
    }
}

namespace {

// The events of one node in a log whose every packet lasts longer than the run (pulses of 100 ps, 100 to 2000
// bits, beta 1000, all ending within the run's first 5 us), from 12 transmitters on 12 rows, the node's own sends
// on row 0; and the windows of the frames below, fs: the first frame the viewer opens on (1 ns at 0), inside
// every packet, 1 ns on a pulse slot mid-run, 1 us and 10 us at 0, from the first start to the last end, and ten
// thousand times that, where every packet lies on one column.
ChronoData_t longerThanTheRunData() {
    ChronoData_t data;
    data.vectEventInfo = packetsLongerThanTheRun(30, 17, overlapPulse, 12);
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    data.verticalPositionByNodeIdMap = {{chronoNode, 0}};
    for (int32_t node = 0, row = 1; node < 12; node++) {
        if (node == chronoNode) continue;
        data.verticalPositionByNodeIdMap[node] = row++;
        data.othersNodesToDisplayVector.push_back(node);
    }
    return data;
}
std::vector<ChronoView_t> longerThanTheRunWindows(const ChronoData_t& data) {
    simulationTime_t first = INT64_MAX, last = INT64_MIN;
    for (const EventInfo_t& e : data.vectEventInfo) {
        first = std::min(first, e.startDate);
        last = std::max(last, e.endDate);
    }
    const simulationTime_t slot = 25 * overlapRunBeta * overlapPulse;  // fs
    return {{0, 1000000},     {slot - 500000, 1000000}, {0, 1000000000},
            {0, 10000000000}, {first, last - first},    {first - 5000 * (last - first), 10000 * (last - first)}};
}

}  // namespace

// Every packet lasts longer than the run, so every event of the node lies across the first frames and its train of
// one interval meets the others' pulse for pulse or not at all: at every zoom, in windows as wide as the canvas and
// of an odd width, the calls gathered on one thread and on two, collisions shown and hidden, the frame of the view's
// loop and the straightforward drawing agree on the window's part of the canvas.
TEST_P(DrawingIdentity, ChronogramFramesOfPacketsLongerThanTheRunMatchTheStraightforwardAlgorithmAtEveryZoom) {
    const ChronoData_t data = longerThanTheRunData();
    // The run holds trains that meet and trains that do not.
    size_t meeting = 0, apart = 0;
    for (const EventInfo_t& e : data.vectEventInfo) {
        for (const EventInfo_t& p : data.vectEventInfo) {
            std::vector<simulationTime_t> marks;
            if (&e != &p) walkPulseTrainsPulseByPulse(e, p, overlapPulse, marks, true);
            meeting += !marks.empty();
            apart += &e != &p && marks.empty();
        }
    }
    ASSERT_GT(meeting, 0u);
    ASSERT_GT(apart, 0u);
    expectWindowsAsStraightforward(data, longerThanTheRunWindows(data), {true, false});
}

INSTANTIATE_TEST_SUITE_P(TextureAndWindow, DrawingIdentity, testing::Values(Surface_t::TEXTURE, Surface_t::WINDOW),
                         [](const testing::TestParamInfo<Surface_t>& info) {
                             return std::string(info.param == Surface_t::TEXTURE ? "Texture" : "Window");
                         });
