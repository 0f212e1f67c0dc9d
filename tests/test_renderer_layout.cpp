// The renderer's sizes and text layout, without a window: window size from the desktop, point sizes from
// the display DPI, the frame-rate label and counter, glyph quads and pen advance, and the batches of glyphs drawn
// together: every two quads that meet kept in their order, quads apart gathered by texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "renderer.h"

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// Each expected size is 0.8 of the desktop's, cut to an integer rather than rounded: 1366 x 768
// gives 1092.8 and 614.4, so 1092 and 614. A desktop of one pixel gives 0 x 0, so no least size is
// applied.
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
    // All three rows fit dpi / 600 for the text units of one glyph pixel: 96 gives 0.16 and 192
    // gives 0.32. The static and dynamic sizes are then 32 and 64 times that, 5.12 and 10.24 at 96
    // dpi.
    const std::vector<Case_t> cases = {
        {96, 0.16f, 5.12f, 10.24f},
        {fallbackDpi, 0.15333334f, 32 * 0.15333334f, 64 * 0.15333334f},
        {192, 0.32f, 10.24f, 20.48f},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
        const float fontSize = fontSizeForDpi(c.dpi);
        // Compared within a few float steps, because the decimal literals and the products each
        // round on their own.
        EXPECT_FLOAT_EQ(fontSize, c.fontSize);
        EXPECT_FLOAT_EQ(staticPointSize(fontSize), c.staticSize);
        EXPECT_FLOAT_EQ(dynamicPointSize(fontSize), c.dynamicSize);
    }
}

TEST(PointSizes, FallbackDpiIs92) {
    EXPECT_EQ(fallbackDpi, 92.0f);
    // Exact equality here, unlike the table above: the result has to be the very float that the
    // literal rounds to.
    EXPECT_EQ(fontSizeForDpi(fallbackDpi), 0.15333334f);
}

TEST(FpsLabel, ShowsTheCountNearTheBottomLeftCorner) {
    struct Case_t {
        uint32_t fps;
        std::string text;
    };
    // The last count is the largest a uint32_t holds; printed through a signed int it would come
    // out as -1.
    const std::vector<Case_t> cases = {{0, "0 fps"}, {60, "60 fps"}, {4294967295u, "4294967295 fps"}};
    for (const Case_t& c : cases) {
        const Text label = fpsLabel(c.fps, 0.16f, 1536, 864);
        EXPECT_EQ(label.text, c.text);
        // The label starts 64 glyph pixels right of -width and 128 above -height: with 0.16 in a
        // 1536 x 864 window, x is 10.24 - 1536 = -1525.76 and y is 20.48 - 864 = -843.52. The
        // equality is exact, so it depends on the same float operations being done on both sides.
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
        // The clock is read once for a base and the later time is computed from it, so the limit
        // can be tested to the nanosecond without waiting.
        const steady_clock::time_point start = steady_clock::now();
        const steady_clock::time_point now = start + nanoseconds(c.elapsed);
        steady_clock::time_point fpsTime = start;
        // Seven frames are already counted, so the call's own frame makes eight. While the
        // interval runs, the eight stay in fpsCount; once it ends they move to lastFps and the
        // count goes back to 0.
        uint32_t fpsCount = 7, lastFps = 0;
        countFrame(fpsTime, fpsCount, lastFps, now);
        EXPECT_EQ(fpsCount, c.count);
        EXPECT_EQ(lastFps, c.lastFps);
        // A new interval begins at the frame that ended the old one, not one second after the old
        // start, so the time beyond the second is not carried over.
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
    // In the first row the left edge is 100 + 2 * 0.5 = 101, and the bottom is 50 - (20 - 15) *
    // 0.5 = 47.5, as 5 of the 20 bitmap rows hang below the baseline. The hyphen's top bearing of
    // 60 exceeds its height of 8, which lifts its bottom to 50 + 52 * 0.5 = 76. The scales are
    // powers of two, so the results are exact floats and can be compared with plain equality.
    const std::vector<Case_t> cases = {
        {"letter with a descender", {1, 10, 20, 2, 15, 640}, 100, 50, 0.5f, 101, 47.5f, 5, 10},
        {"letter on the baseline", {1, 10, 20, -4, 20, 640}, -30, 8, 0.25f, -31, 8, 2.5f, 5},
        {"hyphen above the baseline", {1, 10, 8, 1, 60, 640}, 0, 50, 0.5f, 0.5f, 76, 5, 4},
        {"missing glyph", {0, 0, 0, 0, 0, 0}, 7, -3, 0.5f, 7, -3, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const float l = c.left, b = c.bottom, r = c.left + c.width, t = c.bottom + c.height;
        // Six corners of x, y, u, v make two triangles: top left, bottom left, bottom right, then
        // top left, bottom right, top right. The texture's v is 0 at the top edge and 1 at the
        // bottom, the opposite way to y.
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
    // Two cuts happen in turn. The advance is first reduced to whole pixels, so 127 / 64 counts as
    // 1 and gives 10 at scale 10, not 19. Then the sum with the pen is cut, not the step alone:
    // -10 + 3 * 0.5 = -8.5 becomes -8, where a step cut to 1 would give -9.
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

namespace {

// The quad of a w x h box at (x, y), text units, as glyphQuad lays its corners.
GlyphQuad_t boxQuad(float x, float y, float w, float h) {
    return GlyphQuad_t{x, y + h, 0, 0, x, y, 0, 1, x + w, y, 1, 1, x, y + h, 0, 0, x + w, y, 1, 1, x + w, y + h, 1, 0};
}

// The textures of the batches and their quads, as "texture:quad,quad texture:quad".
std::string batchesText(const std::vector<GlyphBatch_t>& batches) {
    std::string text;
    for (const GlyphBatch_t& b : batches) {
        text += (text.empty() ? "" : " ") + std::to_string(b.texture) + ":";
        for (size_t i = 0; i < b.quads.size(); i++) text += (i > 0 ? "," : "") + std::to_string(b.quads[i]);
    }
    return text;
}

}  // namespace

TEST(GlyphBatches, GatherQuadsApartByTextureAndKeepTheOrderOfQuadsThatMeet) {
    struct Case_t {
        const char* name;
        std::vector<GlyphQuad_t> quads;
        std::vector<GLuint> textures;
        const char* batches;
    };
    // The margin of 2 widens each box on both sides, so boxes less than 4 apart meet. Boxes 8 wide
    // at 0 and 15 leave 7 and are apart; those at 15 and 26.5 leave 3.5 and meet. In the fifth
    // case quad 3 covers 3 to 11 and meets the batch of texture 9, but the last batch of texture 7
    // comes after that one, so joining it keeps the order. Quads left out still count in the
    // numbering: the one drawn is number 1.
    const std::vector<Case_t> cases = {
        {"a line of glyphs apart, two textures repeated",
         {boxQuad(0, 0, 8, 10), boxQuad(15, 0, 8, 10), boxQuad(30, 0, 8, 10), boxQuad(45, 0, 8, 10)},
         {7, 9, 7, 9},
         "7:0,2 9:1,3"},
        {"the third quad meets the second, of another texture: drawn after it",
         {boxQuad(0, 0, 8, 10), boxQuad(15, 0, 8, 10), boxQuad(22, 0, 8, 10)},
         {7, 9, 7},
         "7:0 9:1 7:2"},
        {"within the margins counts as meeting",
         {boxQuad(0, 0, 8, 10), boxQuad(15, 0, 8, 10), boxQuad(26.5f, 0, 8, 10)},
         {7, 9, 7},
         "7:0 9:1 7:2"},
        {"a quad meeting a quad of its own batch only joins it",
         {boxQuad(0, 0, 8, 10), boxQuad(5, 0, 8, 10), boxQuad(40, 0, 8, 10)},
         {7, 7, 9},
         "7:0,1 9:2"},
        {"a quad meeting a batch before its texture's last one joins the last one",
         {boxQuad(0, 0, 8, 10), boxQuad(5, 0, 8, 10), boxQuad(10, 0, 8, 10), boxQuad(3, 0, 8, 10)},
         {7, 9, 7, 7},
         "7:0 9:1 7:2,3"},
        {"quads without area (spaces, missing glyphs) are left out",
         {boxQuad(0, 0, 0, 10), boxQuad(10, 0, 8, 10), boxQuad(20, 0, 8, 0)},
         {0, 9, 0},
         "9:1"},
        {"no quads", {}, {}, ""},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(batchesText(glyphBatches(c.quads, c.textures, 2.0f)), c.batches) << c.name;
}

TEST(GlyphBatches, DrawEveryQuadOnceAndEveryTwoThatMeetInTheirOrder) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; round++) {
        const size_t count = 1 + random() % 300;
        std::vector<GlyphQuad_t> quads;
        std::vector<GLuint> textures;
        for (size_t i = 0; i < count; i++) {
            // Widths and heights run from 1 to 20, never 0: a quad without area would be left out
            // of the batches and the count of drawn quads below would not match.
            quads.push_back(boxQuad(static_cast<float>(random() % 400), static_cast<float>(random() % 60),
                                    static_cast<float>(1 + random() % 20), static_cast<float>(1 + random() % 20)));
            textures.push_back(1 + random() % 12);
        }
        const float margin = static_cast<float>(random() % 3);
        // SIZE_MAX marks a quad not drawn yet, which is how a second drawing of the same quad is
        // noticed.
        std::vector<size_t> position(count, SIZE_MAX);  // in the order drawn
        size_t drawn = 0;
        for (const GlyphBatch_t& b : glyphBatches(quads, textures, margin))
            for (size_t i : b.quads) {
                // These two checks stop the test instead of going on, since the index is used on
                // both vectors right after.
                ASSERT_LT(i, count);
                ASSERT_EQ(position[i], SIZE_MAX) << "quad " << i << " drawn twice";
                EXPECT_EQ(b.texture, textures[i]);
                position[i] = drawn++;
            }
        // No quad was drawn twice, so a total equal to count means that none was missed and that
        // every position is set.
        ASSERT_EQ(drawn, count) << "round " << round;
        // Boxes that meet, margins included: [x - m, x + w + m] against the other's, on both axes.
        for (size_t i = 0; i < count; i++)
            for (size_t j = i + 1; j < count; j++) {
                const GlyphQuad_t &a = quads[i], &b = quads[j];
                const bool meet = a[0] - margin <= b[8] + margin && b[0] - margin <= a[8] + margin &&
                                  a[1] - margin <= b[9] + margin && b[1] - margin <= a[9] + margin;
                if (meet) {
                    EXPECT_LT(position[i], position[j]) << "round " << round << ", quads " << i << " " << j;
                }
            }
    }
}
