// The renderer drawing into a real X window (run under Xvfb): window size, DPI fallback, point layers where
// the camera projects them, in their colours and blended, lazy uploads, text glyphs, the frame-rate label,
// and the fatal start-up failures. Each redraw goes into a colour buffer of the window's size, which keeps the
// frame after it is presented, and is read back from there.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "renderer.h"
#include "test_renderer_support.h"
#include "test_support.h"

namespace {

// 0.9 of 255 is 229.5, stored as 230. Most checks allow a difference of 2, but
// PointSizesFollowTheDpiScale compares pixels with this value exactly, so there a clear colour
// read back as 229 would count as a coloured pixel.
const Rgb_t background{230, 230, 230};  // clear colour 0.9

// Two steps of tolerance in each channel absorb the rounding of colours that are blended and
// stored in 8 bits.
void expectColourNear(const Rgb_t& actual, const Rgb_t& expected) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
}

// The point and glyph scale the renderer derives from what SDL tells of the display.
float displayFontSize() {
    // Only the first of the three DPI outputs, the diagonal one, is requested. SDL's video part
    // must be running for the query, so call this after SetUp has created the window.
    float dpi = 0;
    return SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 ? fontSizeForDpi(dpi) : fontSizeForDpi(fallbackDpi);
}

// A scene of 1e6 x 1e6 nm centred on (cx, cy, 0), as the 3D map aims its camera.
const float cx = 500000, cy = 500000, area = 1e6f;

// Each test gets its own window, camera and capture buffer, so layers, text items and the count of
// frames drawn start afresh. Several tests depend on that: the frame-rate label is absent from a
// window's first frame and present from its second.
class RendererWindowTest : public ::testing::Test {
protected:
    Renderer renderer;
    std::string startupOutput;  // standard output of createWindow
    int width = 0, height = 0;  // pixels
    FrameCapture_t capture;

    // The steps depend on each other: the pixel size is known only once the window exists, and
    // both the camera expectations and the capture buffer use it. A failed assertion here makes
    // the test framework skip the test body.
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests draw into an X display; run them under xvfb-run";
        testing::internal::CaptureStdout();
        renderer.createWindow("Dravik renderer test");
        startupOutput = testing::internal::GetCapturedStdout();
        width = renderer.getWindowSize().first;
        height = renderer.getWindowSize().second;
        renderer.resetView(cx, cy, 0, area, area);
        ASSERT_TRUE(startFrameCapture(capture, width, height));
    }

    // The capture ends while the window it belongs to is still open; closing the window first
    // would leave nothing to release it from.
    void TearDown() override {
        stopFrameCapture(capture);
        renderer.closeWindow();
        forgetSdlRenderer();
    }

    // The camera matrix that resetView(cx, cy, 0, area, area) builds.
    Matrix sceneMatrix() const {
        // The negated centre brings the middle of the scene to the origin, the second vector pulls
        // the camera back by the fitting distance, and the quaternion, real part first, is the
        // identity. Tests compare pixels with this matrix, so it must stay in step with the
        // resetView call in SetUp.
        return cameraMatrix(Vector{-cx, -cy, -0.0f}, Vector{0, 0, -viewDistance(0, area, area, width, height)},
                            Quaternion{1, 0, 0, 0}, width, height);
    }

    // Gives the column and row of the pixel holding the projected point, with rows counted from
    // the bottom. Rounding down rather than towards zero keeps a point just outside, at -0.5 say,
    // at pixel -1 instead of letting it pass for pixel 0.
    std::array<int, 2> pixelOf(const Matrix& m, const Point& p) const {
        const std::array<float, 2> xy = projectToPixel(m, p.x, p.y, p.z, width, height);
        return {static_cast<int>(std::floor(xy[0])), static_cast<int>(std::floor(xy[1]))};
    }

    // Each call draws exactly one frame. This matters to callers, since a text item is used up by
    // one frame and the frame-rate label shows from the second call on.
    CapturedFrame_t redrawAndRead() {
        renderer.redraw();
        return readCapturedFrame(capture);
    }

    // Pixel of a text-space position.
    std::array<int, 2> textPixel(float x, float y) const {
        // Text space has its origin at the window's centre and two units to a pixel, running from
        // -width to width. In a window 1536 pixels wide, x = -200 gives (-200 + 1536) / 2 = 668.
        return {static_cast<int>((x + width) / 2), static_cast<int>((y + height) / 2)};
    }
};

}  // namespace

TEST_F(RendererWindowTest, WindowTakesFourFifthsOfTheDesktop) {
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    // The expected size comes from the same helper function, so this checks that the window really
    // gets that size on display 0, not the fraction itself.
    EXPECT_EQ(renderer.getWindowSize(), windowSizeForDesktop(mode.w, mode.h));
}

TEST_F(RendererWindowTest, DpiFallbackIsAnnouncedWhenTheDisplayHasNoDpi) {
    float dpi = 0;
    const bool displayHasDpi = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0;
    const bool announced = startupOutput.find("SDL_GetDisplayDPI failed, defaulting to 92 dpi.\n") != std::string::npos;
    // Inequality of the two booleans means that exactly one holds: either the display reports a
    // DPI and nothing is announced, or it reports none and the fallback is.
    EXPECT_NE(displayHasDpi, announced) << startupOutput;
}

TEST_F(RendererWindowTest, EmptyLayersLeaveTheBackgroundClear) {
    // This has to be the window's first frame; from the second on, the frame-rate label would add
    // dark pixels in the bottom-left corner.
    const CapturedFrame_t frame = redrawAndRead();
    EXPECT_EQ(frame.darkCount(0, 0, width, height), 0);
    expectColourNear(frame.at(width / 2, height / 2), background);
    expectColourNear(frame.at(0, 0), background);
    expectColourNear(frame.at(width - 1, height - 1), background);
}

TEST_F(RendererWindowTest, PointsLandWhereTheCameraProjectsThemInTheirColours) {
    struct Case_t {
        std::string name;
        bool dynamic;
        Point point;
        Rgb_t colour;
    };
    // A point lists x, y, z, then red, green, blue and opacity from 0 to 1. The grey is 0.4 x 255
    // = 102. The translucent blue keeps 60 % of the background, 0.6 x 230 = 138 in red and green,
    // and adds 0.4 x 255 = 102 to make 240 in blue.
    const std::vector<Case_t> cases = {
        {"static at the centre", false, {cx, cy, 0, 1, 0, 0, 1}, {255, 0, 0}},
        {"static at the area's corner", false, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 255}},
        {"static in depth", false, {900000, 300000, 200000, 0.4f, 0.4f, 0.4f, 1}, {102, 102, 102}},
        {"dynamic opaque", true, {200000, 800000, 0, 0, 1, 0, 1}, {0, 255, 0}},
        {"dynamic translucent over the background", true, {750000, 750000, -100000, 0, 0, 1, 0.4f}, {138, 138, 240}},
    };
    // All points go into one frame, so they must lie far enough apart that none covers the pixel
    // where another is checked.
    for (const Case_t& c : cases) {
        if (c.dynamic)
            renderer.addDynamicPoint(c.point);
        else
            renderer.addStaticPoint(c.point);
    }
    const CapturedFrame_t frame = redrawAndRead();
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<int, 2> pixel = pixelOf(sceneMatrix(), c.point);
        // The bounds are asserted before the pixel is read, so a projection outside the window
        // ends the test instead of indexing beyond the frame.
        ASSERT_TRUE(pixel[0] >= 0 && pixel[0] < width && pixel[1] >= 0 && pixel[1] < height);
        expectColourNear(frame.at(pixel[0], pixel[1]), c.colour);
    }
}

TEST_F(RendererWindowTest, ResetViewFitsTheAreaWithATenPercentMargin) {
    renderer.addStaticPoint(Point{cx, cy + area / 2, 0, 1, 0, 0, 1});
    renderer.addStaticPoint(Point{cx, cy - area / 2, 0, 0, 0, 1, 1});
    const CapturedFrame_t frame = redrawAndRead();
    // Half the window's height shows 1.1 times half the area, so the area's edge lies height / 2 /
    // 1.1 from the middle. For 864 rows that is 432 + 392.7, row 824, and 432 - 392.7, row 39. The
    // height decides because the area is square and the window is wider than tall.
    const int top = static_cast<int>(height / 2 + height / 2 / 1.1);
    const int bottom = static_cast<int>(height / 2 - height / 2 / 1.1);
    expectColourNear(frame.at(width / 2, top), {255, 0, 0});
    expectColourNear(frame.at(width / 2, bottom), {0, 0, 255});
}

TEST_F(RendererWindowTest, PointSizesFollowTheDpiScale) {
    const Point staticPoint{cx, cy, 0, 1, 0, 0, 1};
    const Point dynamicPoint{cx + 200000, cy, 0, 0, 0, 1, 1};
    renderer.addStaticPoint(staticPoint);
    renderer.addDynamicPoint(dynamicPoint);
    const CapturedFrame_t frame = redrawAndRead();
    const float fontSize = displayFontSize();
    // The two points are 200000 nm apart, about 157 pixels in a window 864 high (864 / 1.1e6
    // pixels per nm), so the 41 pixels examined around one never reach the other.
    for (const auto& expected : {std::make_pair(staticPoint, staticPointSize(fontSize)),
                                 std::make_pair(dynamicPoint, dynamicPointSize(fontSize))}) {
        const std::array<int, 2> pixel = pixelOf(sceneMatrix(), expected.first);
        int run = 0;  // coloured pixels of the point's row
        for (int x = pixel[0] - 20; x <= pixel[0] + 20; x++) run += frame.at(x, pixel[1]) != background ? 1 : 0;
        // A point of fractional size covers either the rounded-down or the rounded-up number of
        // pixels in a row, depending on how its edges fall on the pixel centres.
        EXPECT_GE(run, static_cast<int>(std::floor(expected.second)));
        EXPECT_LE(run, static_cast<int>(std::ceil(expected.second)));
    }
}

TEST_F(RendererWindowTest, DynamicPointsBlendOverStaticPoints) {
    const Point point{cx, cy, 0, 1, 0, 0, 1};
    renderer.addStaticPoint(point);
    // Both points have the same position and depth, so the dynamic one shows only if equal depth
    // does not hide it behind the static one.
    renderer.addDynamicPoint(Point{cx, cy, 0, 0, 0, 1, 0.4f});
    const CapturedFrame_t frame = redrawAndRead();
    const std::array<int, 2> pixel = pixelOf(sceneMatrix(), point);
    // Inside both points: blue at 40 % over red; in the ring that only the larger dynamic point covers: blue
    // at 40 % over the background.
    const float fontSize = displayFontSize();
    // The offset is the mean of the two radii: half of s / 2 + d / 2 is (s + d) / 4. With sizes 4
    // and 8 it would be 3 pixels, between the radii 2 and 4, hence outside the static point and
    // inside the dynamic one.
    const int ring = static_cast<int>(std::lround((staticPointSize(fontSize) + dynamicPointSize(fontSize)) / 4));
    // Red keeps 0.6 x 255 = 153 and blue adds 0.4 x 255 = 102.
    expectColourNear(frame.at(pixel[0], pixel[1]), {153, 0, 102});
    expectColourNear(frame.at(pixel[0] + ring, pixel[1]), {138, 138, 240});
    expectColourNear(frame.at(pixel[0] - ring, pixel[1]), {138, 138, 240});
}

TEST_F(RendererWindowTest, PointsAddedAfterAFrameAreUploadedByTheNextFrame) {
    const Point first{cx, cy, 0, 1, 0, 0, 1};
    const Point later{cx + 100000, cy, 0, 0, 0, 1, 1};
    renderer.addStaticPoint(first);
    // This frame makes the renderer upload the static layer with one point. The points added below
    // then test that a layer already uploaded is sent again once it has grown.
    CapturedFrame_t frame = redrawAndRead();
    const std::array<int, 2> laterPixel = pixelOf(sceneMatrix(), later);
    expectColourNear(frame.at(laterPixel[0], laterPixel[1]), background);

    renderer.addStaticPoint(later);
    renderer.addDynamicPoint(Point{later.x, later.y + 100000, 0, 0, 1, 0, 1});
    frame = redrawAndRead();
    expectColourNear(frame.at(laterPixel[0], laterPixel[1]), {0, 0, 255});
    // Only the position matters for the projection, so the colour is left at zero.
    const std::array<int, 2> dynamicPixel = pixelOf(sceneMatrix(), Point{later.x, later.y + 100000, 0, 0, 0, 0, 0});
    expectColourNear(frame.at(dynamicPixel[0], dynamicPixel[1]), {0, 255, 0});
    // The first point must survive the second upload, which shows that later points extend the
    // layer rather than replace it.
    const std::array<int, 2> firstPixel = pixelOf(sceneMatrix(), first);
    expectColourNear(frame.at(firstPixel[0], firstPixel[1]), {255, 0, 0});
}

TEST_F(RendererWindowTest, ClearedDynamicLayerDisappearsFromTheNextFrame) {
    const Point point{cx, cy, 0, 0, 1, 0, 1};
    renderer.addDynamicPoint(point);
    const std::array<int, 2> pixel = pixelOf(sceneMatrix(), point);
    // The point is seen before it is cleared; without this check, a layer that was never drawn
    // would pass as well.
    expectColourNear(redrawAndRead().at(pixel[0], pixel[1]), {0, 255, 0});
    renderer.clearDynamicPoints();
    expectColourNear(redrawAndRead().at(pixel[0], pixel[1]), background);
}

TEST_F(RendererWindowTest, CameraOperationsMoveThePicture) {
    struct Case_t {
        std::string name;
        Vector move;          // translate, world units
        Vector angles;        // rotate (yaw, pitch, roll), degrees
        Quaternion rotation;  // the camera's rotation then
    };
    // Quaternions are given as real part, then x, y and z. A yaw of 90 degrees about z is
    // therefore (cos 45, 0, 0, sin 45), both equal to the square root of one half.
    const Quaternion straight{1, 0, 0, 0};
    const float halfRoot2 = static_cast<float>(std::sqrt(0.5));
    // Pitch 30 then roll -20: the Hamilton product (cos 15, 0, sin 15, 0) (cos 10, -sin 10, 0, 0)
    // = (cos 15 cos 10, -cos 15 sin 10, sin 15 cos 10, sin 15 sin 10), computed in double precision.
    const Quaternion pitchAndRoll{0.951251243f, -0.167731259f, 0.254887002f, 0.044943456f};
    const std::vector<Case_t> cases = {
        {"no change", {0, 0, 0}, {0, 0, 0}, straight},
        {"translate right", {100000, 0, 0}, {0, 0, 0}, straight},
        {"translate down and closer", {0, -100000, 40000}, {0, 0, 0}, straight},
        {"yaw a quarter turn", {0, 0, 0}, {90, 0, 0}, {halfRoot2, 0, 0, halfRoot2}},
        {"pitch and roll", {0, 0, 0}, {0, 30, -20}, pitchAndRoll},
    };
    // The point lies off the centre in all three directions. At the centre itself, a rotation
    // would leave it in place and a wrong one would go unnoticed.
    const Point point{cx + 200000, cy + 100000, 50000, 1, 0, 0, 1};
    renderer.addStaticPoint(point);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera is reset for each case because translate and rotate change its current state;
        // otherwise the cases would add up.
        renderer.resetView(cx, cy, 0, area, area);
        renderer.translate(c.move);
        renderer.rotate(c.angles[0], c.angles[1], c.angles[2]);
        const float distance = viewDistance(0, area, area, width, height);
        // The move is added to the position that resetView sets. Looking along negative z, the
        // camera starts at -distance, so a positive third component brings the scene closer.
        const Vector position{c.move[0], c.move[1], -distance + c.move[2]};
        const Matrix expected = cameraMatrix(Vector{-cx, -cy, -0.0f}, position, c.rotation, width, height);
        const std::array<int, 2> pixel = pixelOf(expected, point);
        expectColourNear(redrawAndRead().at(pixel[0], pixel[1]), {255, 0, 0});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------------------

TEST_F(RendererWindowTest, TextDarkensPixelsWhereItsGlyphsFall) {
    const float x = -200, y = 0;  // text units
    renderer.addText(Text{x, y, "HHHH"});
    const CapturedFrame_t frame = redrawAndRead();
    const std::array<int, 2> pen = textPixel(x, y);
    // Capital H at 128 points scaled by the DPI factor: about 0.73 em tall, 0.72 em wide, em = 170.7 px.
    const float em = 170.7f * displayFontSize() / 2;  // pixels
    // The boxes are slightly generous: 0.75 em per letter and two pixels more. With a font size of
    // 0.25, em is 170.7 x 0.25 / 2 = 21.3 pixels, which gives a box 66 wide and 18 high.
    const int textWidth = static_cast<int>(4 * 0.75f * em) + 2;
    const int capHeight = static_cast<int>(0.75f * em) + 2;
    EXPECT_GT(frame.darkCount(pen[0], pen[1], pen[0] + textWidth, pen[1] + capHeight), 20);
    // Equal counts for the whole window and for the box, widened by one pixel at the left and
    // bottom, prove that nothing dark lies elsewhere.
    EXPECT_EQ(frame.darkCount(0, 0, width, height),
              frame.darkCount(pen[0] - 1, pen[1] - 1, pen[0] + textWidth, pen[1] + capHeight));
}

TEST_F(RendererWindowTest, TextIsDarkGreyOverTheBackground) {
    renderer.addText(Text{0, 0, "IIIIIIII"});
    const CapturedFrame_t frame = redrawAndRead();
    int darkest = 255;
    // Glyph edges cover pixels only partly and blend to lighter greys, so the darkest pixel is the
    // one that reveals the text colour, 0.2 x 255 = 51. Reading one channel is enough for a grey.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) darkest = std::min(darkest, frame.at(x, y)[0]);
    EXPECT_NEAR(darkest, 51, 3);  // 0.2 at full coverage
}

TEST_F(RendererWindowTest, TextItemLastsOneFrame) {
    renderer.addText(Text{0, 0, "Legend"});
    EXPECT_GT(redrawAndRead().darkCount(width / 2, height / 2, width, height), 0);
    // The second frame also carries the frame-rate label, so only the upper right quarter is
    // counted, where the text was and the label is not.
    EXPECT_EQ(redrawAndRead().darkCount(width / 2, height / 2, width, height), 0);
}

TEST_F(RendererWindowTest, GlyphBitmapsAreDrawnUpright) {
    const float x = 0, y = 0;
    renderer.addText(Text{x, y, "T"});
    const CapturedFrame_t frame = redrawAndRead();
    const std::array<int, 2> pen = textPixel(x, y);
    int widestRow = -1, widest = 0;
    // The starting values are reversed on purpose: if no row has a dark pixel, highest stays below
    // lowest and the assertion after the loop fails.
    int lowest = height, highest = -1;
    for (int row = pen[1] - 5; row < pen[1] + 40; row++) {
        const int dark = frame.darkCount(pen[0] - 5, row, pen[0] + 40, row + 1);
        // Rows are scanned upwards, and the strict comparison keeps the lowest of equally wide
        // ones. For a bar several rows thick that is its bottom row, which is why the check below
        // allows two rows under the top.
        if (dark > widest) {
            widest = dark;
            widestRow = row;
        }
        if (dark > 0) {
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
    }
    ASSERT_GT(highest, lowest);
    // The bar of the T is at the top of the glyph, and the glyph stands on the baseline.
    EXPECT_GE(widestRow, highest - 2);
    // A bitmap drawn upside down would have its bar near the baseline, and one placed wrongly
    // would not start at the pen's row.
    EXPECT_NEAR(lowest, pen[1], 1);
}

TEST_F(RendererWindowTest, HyphenIsDrawnAboveTheBaseline) {
    const float x = 0, y = 0;
    renderer.addText(Text{x, y, "-"});
    const CapturedFrame_t frame = redrawAndRead();
    const std::array<int, 2> pen = textPixel(x, y);
    EXPECT_GT(frame.darkCount(pen[0] - 2, pen[1] + 1, pen[0] + 20, pen[1] + 10), 0);
    // The upper bounds are exclusive, so this box ends just below the baseline row and must be
    // empty.
    EXPECT_EQ(frame.darkCount(pen[0] - 20, pen[1] - 20, pen[0] + 40, pen[1]), 0);
}

TEST_F(RendererWindowTest, TextWithoutVisibleGlyphsDrawsNothing) {
    // The texts are empty, three spaces, and two characters of two and three UTF-8 bytes. The
    // trace names them by length, 0, 3 and 5, because their content would be blank or hard to read
    // in a message.
    for (const std::string& text : {std::string(""), std::string("   "), std::string("\xC3\xA9\xE2\x82\xAC")}) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        renderer.addText(Text{0, 0, text});
        // From the second text on, the frame-rate label is drawn too. Starting a quarter of the
        // way in leaves it out and still includes some room to the left of and below the pen.
        EXPECT_EQ(redrawAndRead().darkCount(width / 4, height / 4, width, height), 0);
    }
}

TEST_F(RendererWindowTest, BytesWithoutGlyphsDoNotMoveThePen) {
    renderer.addText(Text{0, 0, "Ab"});
    const CapturedFrame_t plain = redrawAndRead();
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // joined together, A and b would become part of the escapes before them.
    renderer.addText(Text{0, 0,
                          "\xC3\xA9"
                          "A\xE2\x82\xAC"
                          "b"});
    const CapturedFrame_t withUtf8 = redrawAndRead();
    // Two empty frames would also be equal, so the plain text must first be shown to draw
    // something.
    EXPECT_GT(plain.darkCount(width / 2, height / 2, width, height), 0);
    // The second frame has the frame-rate label and the first does not; comparing only from a
    // quarter of the height upwards ignores that difference.
    EXPECT_TRUE(plain.rowsFrom(height / 4) == withUtf8.rowsFrom(height / 4));
}

TEST_F(RendererWindowTest, SpaceAdvancesThePen) {
    renderer.addText(Text{0, 0, "A"});
    const CapturedFrame_t plain = redrawAndRead();
    renderer.addText(Text{0, 0, " A"});
    const CapturedFrame_t shifted = redrawAndRead();
    // Finds the first column with a dark pixel in a band around the text's row, or -1 if there is
    // none. The search starts near the pen, well to the right of the frame-rate label.
    auto leftmostDark = [&](const CapturedFrame_t& frame) {
        for (int x = width / 2 - 5; x < width; x++)
            if (frame.darkCount(x, height / 2 - 5, x + 1, height / 2 + 40) > 0) return x;
        return -1;
    };
    EXPECT_GT(leftmostDark(shifted), leftmostDark(plain) + 2);
}

TEST_F(RendererWindowTest, FrameRateLabelAppearsFromTheSecondFrame) {
    // In a window of 1536 x 864 pixels the corner is 76 x 43 pixels, and no other text is added,
    // so whatever is dark there is the label.
    const int labelWidth = width / 20, labelHeight = height / 20;  // bottom-left corner, pixels
    EXPECT_EQ(redrawAndRead().darkCount(0, 0, labelWidth, labelHeight), 0);
    EXPECT_GT(redrawAndRead().darkCount(0, 0, labelWidth, labelHeight), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Fatal start-up failures: each ends the process with status 1 after its message on standard output, which
// the child process sends to standard error for the check.
// ---------------------------------------------------------------------------------------------------------

namespace {

// Runs only in the child process of a death test, so neither the redirected output nor the changed
// environment reaches other tests. The redirection comes first because the death test matches
// standard error alone. If createWindow returns, the child does not exit as expected and the test
// fails.
void createWindowWithEnvironment(const char* name, const char* value) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setenv(name, value, 1);
    Renderer renderer;
    renderer.createWindow("Dravik renderer test");
}

}  // namespace

TEST(RendererStartupDeathTest, FailuresPrintTheirMessageAndEndWithStatusOne) {
    // In this style the child starts the test program anew and runs this test up to the death
    // statement, instead of continuing from a fork that would share the parent's X connection and
    // driver threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run them under xvfb-run";
    struct Case_t {
        const char* variable;
        const char* value;
        const char* message;
    };
    // Each setting lets start-up get one step further: an unknown driver stops SDL_Init, the dummy
    // driver initialises but gives no OpenGL window, and limiting Mesa to OpenGL 3.1 makes the
    // context creation fail.
    const std::vector<Case_t> cases = {
        {"SDL_VIDEODRIVER", "no_such_driver", "SDL_Init failed: .+\n"},
        {"SDL_VIDEODRIVER", "dummy", "SDL_CreateWindow failed: .+\n"},
        {"MESA_GL_VERSION_OVERRIDE", "3.1", "SDL_GL_CreateContext failed: .+\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        EXPECT_EXIT(createWindowWithEnvironment(c.variable, c.value), testing::ExitedWithCode(1), c.message);
    }
}

TEST(RendererStartupDeathTest, ShaderThatDoesNotCompilePrintsItsLogAndEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run them under xvfb-run";
    auto compileBrokenShader = [] {
        Renderer renderer;
        renderer.createWindow("Dravik renderer test");
        // Compiling needs the OpenGL context that createWindow makes, so the window comes first.
        // Redirecting only afterwards keeps start-up messages out of the output that is checked.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        createShader(GL_VERTEX_SHADER, "#version 130\nvoid main() { undeclared = 1; }\n");
    };
    // Code 0 is the false compile status. The undeclared name in the shader's source makes the
    // compiler's log recognisable, which shows that the log itself is printed.
    EXPECT_EXIT(compileBrokenShader(), testing::ExitedWithCode(1),
                "Could not compile shader. Error code: 0, message: .*undeclared.*\n");
}

TEST(RendererStartupDeathTest, ProgramThatDoesNotLinkPrintsItsLogAndEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run them under xvfb-run";
    // Each shader compiles, but the vertex shader's output and the fragment shader's input disagree in type.
    auto linkMismatchedShaders = [] {
        Renderer renderer;
        renderer.createWindow("Dravik renderer test");
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const GLuint program = glCreateProgram();
        // Both shaders really use tint, one writing and one reading it; a linker may ignore a
        // mismatch in a variable that is not used.
        glAttachShader(program, createShader(GL_VERTEX_SHADER,
                                             "#version 150\nout vec3 tint;\n"
                                             "void main() { tint = vec3(1.0); gl_Position = vec4(0.0); }\n"));
        glAttachShader(program, createShader(GL_FRAGMENT_SHADER,
                                             "#version 150\nin vec4 tint;\nout vec4 colour;\n"
                                             "void main() { colour = tint; }\n"));
        linkProgram(program);
        // Reached only if linking succeeds. The death test then fails, and this word in its output
        // tells that the link went through.
        std::cout << "linked" << std::endl;
    };
    EXPECT_EXIT(linkMismatchedShaders(), testing::ExitedWithCode(1),
                "Could not link program. Error code: 0, message: .*tint.*\n");
}
