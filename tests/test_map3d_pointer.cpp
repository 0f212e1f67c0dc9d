// The 3D map under the mouse as plain functions: where the camera matrix puts a point in the window, which node a
// click picks (against positions projected by hand with a simple camera), which button sequences make a click,
// the selection ring's triangles and where the selected node's details stand.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "test_renderer_support.h"
#include "test_support.h"

namespace {

// A camera looking down -z with clip coordinates (x, y, 0, -z): a point (x, y, z) in front of it (z < 0) lands at
// normalised (x / -z, y / -z). In a window of 256 x 128 pixels a point at z = -1024 lands at pixel position
// (128 + x / 8, 64 - y / 16) from the top-left corner, exactly in single precision.
Matrix handCamera() {
    Matrix m{};
    m[0] = 1.0f;    // x_clip = x
    m[5] = 1.0f;    // y_clip = y
    m[11] = -1.0f;  // w_clip = -z
    return m;
}
const int handWidth = 256, handHeight = 128;  // pixels

GraphicNode nodeAt(uint32_t id, int64_t x, int64_t y, int64_t z) { return GraphicNode(id, x, y, z, 0, 0, 0); }

// At (128.5, 64.5): the centre of pixel (128, 64).
const GraphicNode a = nodeAt(1, 4, -8, -1024);
// At (130.5, 64.5), two pixels to the right of a.
const GraphicNode b = nodeAt(2, 20, -8, -1024);
// Behind the camera: without the clipping it would land where a does.
const GraphicNode behind = nodeAt(3, -4, 8, 1024);

struct PickCase_t {
    const char* what;
    NodeVect nodes;
    int x, y;                      // the clicked pixel
    std::optional<size_t> picked;  // the node index expected
};

TEST(Map3dPick, PicksTheNearestNodeWithinSixPixelsAndIgnoresPointsBehindTheCamera) {
    const std::vector<PickCase_t> cases = {
        {"exact hit", {a}, 128, 64, 0},
        {"within the radius", {a}, 132, 64, 0},
        {"within the radius diagonally", {a}, 124, 60, 0},
        {"at the radius", {a}, 134, 64, 0},
        {"outside the radius", {a}, 135, 64, std::nullopt},
        {"outside the radius diagonally", {a}, 123, 59, std::nullopt},
        {"two in range, the first nearer", {a, b}, 127, 64, 0},
        {"two in range, the second nearer", {a, b}, 131, 64, 1},
        {"two equally near: the one drawn last", {a, b}, 129, 64, 1},
        {"two equally near, drawn the other way round", {b, a}, 129, 64, 1},
        {"behind the camera", {behind}, 128, 64, std::nullopt},
        {"behind the camera in front of a", {a, behind}, 128, 64, 0},
        {"no nodes", {}, 128, 64, std::nullopt},
    };
    for (const PickCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pickNode(c.nodes, handCamera(), handWidth, handHeight, c.x, c.y), c.picked);
    }
}

TEST(Map3dPick, WindowPositionCountsRowsFromTheTopAndDropsClippedPoints) {
    const std::optional<std::array<float, 2>> at = windowPosition(handCamera(), Vector{4, -8, -1024}, 256, 128);
    ASSERT_TRUE(at);
    EXPECT_EQ((*at)[0], 128.5f);
    EXPECT_EQ((*at)[1], 64.5f);
    EXPECT_FALSE(windowPosition(handCamera(), Vector{-4, 8, 1024}, 256, 128));
    EXPECT_FALSE(windowPosition(handCamera(), Vector{0, 0, 0}, 256, 128));  // w = 0: on the camera
}

// The start camera of the 3D map puts a point where the renderer tests' projection does, rows counted from the
// top instead of the bottom.
TEST(Map3dPick, WindowPositionAgreesWithTheShaderProjectionOfTheStartCamera) {
    const int width = 1536, height = 864;
    const float distance = viewDistance(500000, 800000, 800000, width, height);
    const Matrix camera =
        cameraMatrix(Vector{-500000, -500000, 0}, Vector{0, 0, -distance}, Quaternion{1, 0, 0, 0}, width, height);
    for (const Vector& p : {Vector{100000, 100000, 0}, Vector{900000, 300000, 0}, Vector{500000, 500000, 200000}}) {
        const std::array<float, 2> shader = projectToPixel(camera, p[0], p[1], p[2], width, height);
        const std::optional<std::array<float, 2>> at = windowPosition(camera, p, width, height);
        ASSERT_TRUE(at);
        EXPECT_NEAR((*at)[0], shader[0], 1e-3);
        EXPECT_NEAR((*at)[1], height - shader[1], 1e-3);
    }
}

SDL_Event press(int x, int y) { return mouseButtonEvent(SDL_MOUSEBUTTONDOWN, x, y); }
SDL_Event release(int x, int y) { return mouseButtonEvent(SDL_MOUSEBUTTONUP, x, y); }
SDL_Event motion(uint32_t buttons, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = buttons;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

struct ClickCase_t {
    const char* what;
    std::vector<SDL_Event> events;  // the last one is the release tested
    bool click;
};

TEST(Map3dPick, APressAndReleaseWithinThreePixelsAndNoTurnIsAClick) {
    const std::vector<ClickCase_t> cases = {
        {"in place", {press(50, 60), release(50, 60)}, true},
        {"three pixels off", {press(50, 60), release(53, 57)}, true},
        {"four pixels off", {press(50, 60), release(54, 60)}, false},
        {"a motion without the button", {press(50, 60), motion(0, 2, 0), release(50, 60)}, true},
        {"a drag that turned the camera", {press(50, 60), motion(SDL_BUTTON_LMASK, 1, 0), release(50, 60)}, false},
        {"the turn is forgotten at the next press",
         {press(50, 60), motion(SDL_BUTTON_LMASK, 1, 0), release(51, 60), press(10, 10), release(10, 10)},
         true},
        {"a release without its press", {release(50, 60)}, false},
        {"a second release", {press(50, 60), release(50, 60), release(50, 60)}, false},
        {"the right button",
         {mouseButtonEvent(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
          mouseButtonEvent(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)},
         false},
    };
    for (const ClickCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        PressDrag_t pointer;
        bool last = false;
        for (const SDL_Event& e : c.events) last = glClickEnds(pointer, e);
        EXPECT_EQ(last, c.click);
    }
}

// At fontSize 0.15 an activity point is 9.6 pixels wide: the ring runs from 6.8 to 9.8 pixels from its centre.
TEST(Map3dPick, TheSelectionRingIsAMagentaAnnulusAroundTheNodesPixelPosition) {
    const std::vector<Point> ring = selectionRing({150.0f, 40.0f}, 0.15f, 200, 100);
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring.size() % 3, 0u);
    // Pixel (150, 40) from the top-left of 200 x 100 is (100, 20) in text space, two units a pixel.
    int inner = 0, outer = 0;
    for (const Point& p : ring) {
        const float r = std::hypot(p.x - 100.0f, p.y - 20.0f);
        inner += std::fabs(r - 13.6f) < 1e-3f;
        outer += std::fabs(r - 19.6f) < 1e-3f;
        EXPECT_EQ(p.r, 1.0f);
        EXPECT_EQ(p.g, 0.0f);
        EXPECT_EQ(p.b, 1.0f);
        EXPECT_EQ(p.a, 1.0f);
    }
    EXPECT_EQ(inner + outer, static_cast<int>(ring.size())) << "a vertex off both circles";
    EXPECT_EQ(inner, outer);
}

// Lines of 192 x fontSize text units, the first two lines under the legend's baseline (50 units under the top).
TEST(Map3dPick, TheSelectedNodesDetailsStandUnderTheLegendEndingTwentyPixelsFromTheRightEdge) {
    const std::vector<Text> items = glSelectionItems({"node 5", "sends 0"}, 300.0f, 0.25f, 1000, 600);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].x, 1000.0f - 40.0f - 300.0f);
    EXPECT_EQ(items[0].y, 550.0f - 96.0f);
    EXPECT_EQ(items[0].text, "node 5");
    EXPECT_EQ(items[1].x, items[0].x);
    EXPECT_EQ(items[1].y, 550.0f - 144.0f);
    EXPECT_EQ(items[1].text, "sends 0");
}

}  // namespace
