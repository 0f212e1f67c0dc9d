// The renderer's sizes and text layout, without a window: window size from the desktop, point sizes from
// the display DPI, the frame-rate label and counter, glyph quads and pen advance.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "renderer.h"

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// The products are cut, not rounded: 1366 x 0.8 = 1092.8 gives 1092, and 768 x 0.8 = 614.4 gives
// 614. A 1 x 1 desktop gives 0 x 0, so the result has no lower limit.
TEST(WindowSizeForDesktop, TakesFourFifthsOfEachDimensionTruncated) {
    struct Case_t {
        int desktopWidth, desktopHeight, width, height;
    };
    const std::vector<Case_t> cases = {
        {1920, 1080, 1536, 864},
        {1366, 768, 1092, 614},
        {1, 1, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        EXPECT_EQ(windowSizeForDesktop(c.desktopWidth, c.desktopHeight), std::make_pair(c.width, c.height));
    }
}

TEST(PointSizes, FollowTheDisplayDpi) {
    struct Case_t {
        float dpi, fontSize, staticSize, dynamicSize;  // dpi; text units per glyph pixel; pixels; pixels
    };
    // The font size grows linearly with the DPI, as dpi / 600: 96 gives 0.16 and 192 gives 0.32.
    // The static size is 32 times that and the dynamic size 64 times, so 96 dpi gives 5.12 and
    // 10.24.
    const std::vector<Case_t> cases = {
        {96, 0.16f, 5.12f, 10.24f},
        {fallbackDpi, 0.15333334f, 32 * 0.15333334f, 64 * 0.15333334f},
        {192, 0.32f, 10.24f, 20.48f},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
        const float fontSize = fontSizeForDpi(c.dpi);
        EXPECT_FLOAT_EQ(fontSize, c.fontSize);
        EXPECT_FLOAT_EQ(staticPointSize(fontSize), c.staticSize);
        EXPECT_FLOAT_EQ(dynamicPointSize(fontSize), c.dynamicSize);
    }
}

// Compares exactly, where the table above accepts the few units of rounding that EXPECT_FLOAT_EQ
// allows.
TEST(PointSizes, FallbackDpiIs92) {
    EXPECT_EQ(fallbackDpi, 92.0f);
    EXPECT_EQ(fontSizeForDpi(fallbackDpi), 0.15333334f);
}

TEST(FpsLabel, ShowsTheCountNearTheBottomLeftCorner) {
    struct Case_t {
        uint32_t fps;
        std::string text;
    };
    // The last count is the largest uint32_t; formatting it through a signed 32-bit type would
    // print -1.
    const std::vector<Case_t> cases = {{0, "0 fps"}, {60, "60 fps"}, {4294967295u, "4294967295 fps"}};
    for (const Case_t& c : cases) {
        const Text label = fpsLabel(c.fps, 0.16f, 1536, 864);
        EXPECT_EQ(label.text, c.text);
        // The label starts 64 glyph pixels right of -width and 128 above -height: 10.24 - 1536 =
        // -1525.76 and 20.48 - 864 = -843.52. It does not depend on the count.
        EXPECT_EQ(label.x, 64 * 0.16f - 1536);
        EXPECT_EQ(label.y, 128 * 0.16f - 864);
    }
}

TEST(CountFrame, EndsAnIntervalOnlyAfterMoreThanOneSecond) {
    struct Case_t {
        std::string name;
        int64_t elapsed;  // ns since the interval began
        uint32_t count, lastFps;
        bool restarted;
    };
    const std::vector<Case_t> cases = {
        {"half a second", 500000000, 8, 0, false},
        {"exactly one second", 1000000000, 8, 0, false},
        {"just over one second", 1000000001, 0, 8, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Both times come from one clock reading, so the elapsed time is exact however slowly the
        // test runs.
        const steady_clock::time_point start = steady_clock::now();
        const steady_clock::time_point now = start + nanoseconds(c.elapsed);
        steady_clock::time_point fpsTime = start;
        // The frame being counted is included: 7 becomes 8, which either stays in the counter or
        // moves to lastFps while the counter returns to 0.
        uint32_t fpsCount = 7, lastFps = 0;
        countFrame(fpsTime, fpsCount, lastFps, now);
        EXPECT_EQ(fpsCount, c.count);
        EXPECT_EQ(lastFps, c.lastFps);
        // A new interval begins at now, not at start plus one second, so the excess is not carried
        // over.
        EXPECT_EQ(fpsTime, c.restarted ? now : start);
    }
}

TEST(GlyphQuad, PlacesTheBitmapFromThePenAndTheBearings) {
    struct Case_t {
        std::string name;
        FontCharInfo ch;
        int pen;
        float baseline, scale;
        float left, bottom, width, height;  // text units
    };
    // Left is pen + left bearing x scale, and bottom is baseline - (height - top bearing) x scale.
    // For the first case that is 100 + 2 x 0.5 = 101 and 50 - (20 - 15) x 0.5 = 47.5.
    const std::vector<Case_t> cases = {
        {"letter with a descender", {1, 10, 20, 2, 15, 640}, 100, 50, 0.5f, 101, 47.5f, 5, 10},
        {"letter on the baseline", {1, 10, 20, -4, 20, 640}, -30, 8, 0.25f, -31, 8, 2.5f, 5},
        {"hyphen above the baseline", {1, 10, 8, 1, 60, 640}, 0, 50, 0.5f, 0.5f, 76, 5, 4},
        {"missing glyph", {0, 0, 0, 0, 0, 0}, 7, -3, 0.5f, 7, -3, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const float l = c.left, b = c.bottom, r = c.left + c.width, t = c.bottom + c.height;
        // Two triangles sharing the diagonal from top left to bottom right, each vertex as x, y,
        // u, v. The v coordinate is 0 at the top edge, so swapping t and b would turn glyphs
        // upside down.
        const GlyphQuad_t expected{l, t, 0, 0, l, b, 0, 1, r, b, 1, 1, l, t, 0, 0, r, b, 1, 1, r, t, 1, 0};
        EXPECT_EQ(glyphQuad(c.ch, c.pen, c.baseline, c.scale), expected);
    }
}

TEST(NextPen, AdvancesByWholePixelsOfTheGlyphTimesTheScaleTruncated) {
    struct Case_t {
        std::string name;
        int pen;
        int64_t advance;  // 1/64 pixel
        float scale;
        int expected;
    };
    // The advance is first cut to whole pixels (127 / 64 gives 1, so the pen moves 10, not 19).
    // The sum is then truncated, not the product: -10 + 1.5 = -8.5 gives -8, while truncating 1.5
    // first would give -9.
    const std::vector<Case_t> cases = {
        {"whole advance", 100, 64 * 10, 0.5f, 105},
        {"fraction of a unit is dropped", 3, 64 * 3, 0.15f, 3},
        {"sub-pixel part of the advance is dropped first", 0, 127, 10.0f, 10},
        {"negative pen truncates toward zero", -10, 64 * 3, 0.5f, -8},
        {"missing glyph does not move", 42, 0, 0.16f, 42},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextPen(c.pen, FontCharInfo{1, 1, 1, 0, 0, c.advance}, c.scale), c.expected);
    }
}
