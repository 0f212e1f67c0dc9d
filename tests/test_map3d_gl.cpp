// The 3D map drawing into a real X window (run under Xvfb): a step's points where the camera puts them in the
// colours of their activity, the legend, the display toggles (inactive nodes and the complementary colouring
// change the legend only, the static layer staying as built), the camera keys and mouse drag, and the step keys
// with their step counter.
// Input is queued with SDL_PushEvent and handled by glProcessSDLEvent; each redraw goes into a colour buffer of
// the window's size, which keeps the frame after it is presented, and is read back from there.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "test_renderer_support.h"
#include "test_support.h"

namespace {

const Rgb_t background{230, 230, 230};  // clear colour 0.9
const Rgb_t grey{102, 102, 102};        // node point without zones, 0.4
const Rgb_t green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255}, yellow{255, 255, 0};

// `over` with opacity `alpha` blended onto `under`.
Rgb_t blend(const Rgb_t& over, float alpha, const Rgb_t& under) {
    Rgb_t out;
    for (int i = 0; i < 3; i++) out[i] = static_cast<int>(std::lround(over[i] * alpha + under[i] * (1 - alpha)));
    return out;
}
Rgb_t activity(const Rgb_t& colour, const Rgb_t& under) { return blend(colour, 0.4f, under); }

void expectColourNear(const Rgb_t& actual, const Rgb_t& expected) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(actual[i], expected[i], 3) << "channel " << i;
}

// The nodes of the 3D map's fixture run, in the X-Y plane, with the activity of its first step; node 4 both
// received and sent, node 5 did nothing.
NodeVect fixtureNodes() {
    NodeVect nodes{GraphicNode(0, 100000, 100000, 0, 0, 0, 0), GraphicNode(1, 900000, 100000, 0, 0, 0, 0),
                   GraphicNode(2, 100000, 900000, 0, 0, 0, 0), GraphicNode(3, 900000, 900000, 0, 0, 0, 0),
                   GraphicNode(4, 500000, 500000, 0, 0, 0, 0), GraphicNode(5, 300000, 700000, 0, 0, 0, 0)};
    nodes[0].hasTransmitted = true;
    nodes[1].hasReceived = true;
    nodes[2].hadCollision = true;
    nodes[3].hadIgnored = true;
    nodes[4].hasReceived = nodes[4].hasTransmitted = true;
    return nodes;
}

// Colour of each fixture node just outside its static point, inside its activity point.
const Rgb_t ringColours[6] = {activity(blue, background),
                              activity(green, background),
                              activity(red, background),
                              activity(yellow, background),
                              activity(blue, activity(green, background)),
                              background};
// Colour of each fixture node at its centre, over the grey static point.
const Rgb_t centreColours[6] = {activity(blue, grey),
                                activity(green, grey),
                                activity(red, grey),
                                activity(yellow, grey),
                                activity(blue, activity(green, grey)),
                                grey};

void pushKey(SDL_Keycode key, uint16_t modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void pushMotion(uint32_t buttons, int32_t xrel, int32_t yrel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttons;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    SDL_PushEvent(&event);
}

class Map3dWindowTest : public ::testing::Test {
protected:
    Renderer renderer;
    int width = 0, height = 0;              // pixels
    float staticSize = 0, dynamicSize = 0;  // point diameters, pixels
    StepData step;                          // the step drawn, its activity set by hand
    // The step model of the input handling; over the run's log in the tests of the step keys, whose steps are
    // then drawn instead of `step`.
    std::unique_ptr<StepModel> model;
    bool drawModelSteps = false;
    DisplayFilters_t filters;   // every filter on but the complementary colouring; no zones, no values
    GlNavigation_t navigation;  // no overlay, no prompt, no playback
    FrameCapture_t capture;

    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests draw into an X display; run them under xvfb-run";
        model = std::make_unique<StepModel>("", fixtureNodes(), 0, 1000000);
        testing::internal::CaptureStdout();
        renderer.createWindow("Dravik 3D map test");
        testing::internal::GetCapturedStdout();
        width = renderer.getWindowSize().first;
        height = renderer.getWindowSize().second;
        float dpi = 0;
        const float fontSize = fontSizeForDpi(SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 ? dpi : fallbackDpi);
        staticSize = staticPointSize(fontSize);
        dynamicSize = dynamicPointSize(fontSize);
        step.vectGraphicNode = fixtureNodes();
        step.startTime = 0;
        step.stepDuration = 1000000;
        step.nbEvents = 6;
        ASSERT_TRUE(startFrameCapture(capture, width, height));
    }

    void TearDown() override {
        stopFrameCapture(capture);
        renderer.closeWindow();
        forgetSdlRenderer();
    }

    const StepData& shownStep() const { return drawModelSteps ? model->step() : step; }

    // What the loop does before its first frame.
    void showFirstStep() {
        glRenderStaticStep(renderer, step, filters);
        glRecenterView(renderer, step.vectGraphicNode);
        testing::internal::CaptureStdout();
        glRenderStep(renderer, 0, step, filters);
        testing::internal::GetCapturedStdout();
    }

    // Handles the queued input as the loop does; the step line is swallowed.
    bool processInput() {
        testing::internal::CaptureStdout();
        const bool reprocess = glProcessSDLEvent(renderer, *model, filters, navigation);
        if (reprocess) glRenderStep(renderer, static_cast<int>(model->stepNumber()), shownStep(), filters);
        testing::internal::GetCapturedStdout();
        return reprocess;
    }

    CapturedFrame_t redrawAndRead() {
        renderer.redraw();
        return readCapturedFrame(capture);
    }

    // The camera matrix after glRecenterView on the fixture nodes, then a translation and a rotation.
    Matrix camera(const Vector& moved = Vector{0, 0, 0}, const Quaternion& rotation = Quaternion{1, 0, 0, 0}) const {
        const GlViewBox_t box = nodeViewBox(step.vectGraphicNode);
        const float distance = viewDistance(box.zoff, box.width, box.height, width, height);
        return cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff}, Vector{moved[0], moved[1], moved[2] - distance},
                            rotation, width, height);
    }

    std::array<float, 2> projected(const Matrix& m, const GraphicNode& n) const {
        return projectToPixel(m, static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), width,
                              height);
    }
    bool inside(const std::array<float, 2>& p) const {
        return p[0] >= 10 && p[0] < width - 10 && p[1] >= 10 && p[1] < height - 10;
    }
    // The pixel holding the projected point.
    std::array<int, 2> centrePixel(const Matrix& m, const GraphicNode& n) const {
        const std::array<float, 2> p = projected(m, n);
        return {static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1]))};
    }
    // A pixel right of the point, outside its static point and inside its activity point.
    std::array<int, 2> ringPixel(const Matrix& m, const GraphicNode& n) const {
        const std::array<float, 2> p = projected(m, n);
        return {static_cast<int>(std::floor(p[0] + (staticSize + dynamicSize) / 4)),
                static_cast<int>(std::floor(p[1]))};
    }
};

}  // namespace

TEST_F(Map3dWindowTest, StepPointsShowInTheColoursOfTheirActivityOverGreyNodes) {
    showFirstStep();
    const CapturedFrame_t frame = redrawAndRead();
    const Matrix m = camera();
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE("node " + std::to_string(i));
        const GraphicNode& n = step.vectGraphicNode[static_cast<size_t>(i)];
        ASSERT_TRUE(inside(projected(m, n)));
        const std::array<int, 2> centre = centrePixel(m, n), ring = ringPixel(m, n);
        expectColourNear(frame.at(centre[0], centre[1]), centreColours[i]);
        expectColourNear(frame.at(ring[0], ring[1]), ringColours[i]);
    }
}

TEST_F(Map3dWindowTest, TheLegendIsDrawnAtTheTopForOneFrame) {
    showFirstStep();
    const int legendRows = 32;  // pixels below the top edge that hold the legend and no node
    glDrawDrawingModesStates(renderer, filters);
    EXPECT_GT(redrawAndRead().darkCount(0, height - legendRows, width, height), 100);
    EXPECT_EQ(redrawAndRead().darkCount(0, height - legendRows, width, height), 0);
}

TEST_F(Map3dWindowTest, FilterKeysHideTheActivityPointsOfTheirKind) {
    showFirstStep();
    struct Case_t {
        SDL_Keycode key;
        size_t node;
        Rgb_t ring;  // with the filter off
    };
    const std::vector<Case_t> cases = {
        {SDLK_s, 0, background}, {SDLK_s, 4, activity(green, background)},
        {SDLK_r, 1, background}, {SDLK_r, 4, activity(blue, background)},
        {SDLK_c, 2, background}, {SDLK_i, 3, background},
    };
    const Matrix m = camera();
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " node " + std::to_string(c.node));
        const std::array<int, 2> ring = ringPixel(m, step.vectGraphicNode[c.node]);
        pushKey(c.key);
        EXPECT_TRUE(processInput());
        expectColourNear(redrawAndRead().at(ring[0], ring[1]), c.ring);
        pushKey(c.key);
        EXPECT_TRUE(processInput());
        expectColourNear(redrawAndRead().at(ring[0], ring[1]), ringColours[c.node]);
    }
}

TEST_F(Map3dWindowTest, InactiveNodesAndComplementaryColourTogglesChangeTheLegendButNotTheNodePoints) {
    filters.hasComplementaryFloat = true;
    for (GraphicNode& n : step.vectGraphicNode)
        n.complementaryRed = 0, n.complementaryGreen = 0, n.complementaryBlue = 255;
    showFirstStep();            // inactive nodes shown, complementary colouring hidden
    const int legendRows = 32;  // pixels below the top edge that hold the legend and no node
    const Matrix m = camera();
    // The frame as the loop draws it: the legend, then the points.
    const auto frameOfLoop = [&] {
        glDrawDrawingModesStates(renderer, filters);
        return redrawAndRead();
    };
    const auto legendOf = [&](const CapturedFrame_t& frame) {
        return std::vector<unsigned char>(frame.rgba.begin() + static_cast<long>(height - legendRows) * width * 4,
                                          frame.rgba.end());
    };
    const auto expectNodePointsAsAtTheStart = [&](const CapturedFrame_t& frame) {
        for (size_t i = 0; i < 6; i++) {
            SCOPED_TRACE("node " + std::to_string(i));
            const std::array<int, 2> centre = centrePixel(m, step.vectGraphicNode[i]);
            const std::array<int, 2> ring = ringPixel(m, step.vectGraphicNode[i]);
            expectColourNear(frame.at(centre[0], centre[1]), centreColours[i]);
            expectColourNear(frame.at(ring[0], ring[1]), ringColours[i]);
        }
    };
    const CapturedFrame_t start = frameOfLoop();
    expectNodePointsAsAtTheStart(start);
    // Each key flips its legend label; a second press puts the first label back. The grey points stay, and
    // no complementary point appears.
    for (SDL_Keycode key : {SDLK_t, SDLK_m}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        pushKey(key);
        EXPECT_TRUE(processInput()) << "a toggle redraws the step";
        const CapturedFrame_t toggled = frameOfLoop();
        expectNodePointsAsAtTheStart(toggled);
        EXPECT_NE(legendOf(toggled), legendOf(start)) << "the legend label does not follow the toggle";
        pushKey(key);
        EXPECT_TRUE(processInput());
        const CapturedFrame_t back = frameOfLoop();
        expectNodePointsAsAtTheStart(back);
        EXPECT_EQ(legendOf(back), legendOf(start));
    }
    // Both off at once: still the same node points.
    pushKey(SDLK_t);
    pushKey(SDLK_m);
    EXPECT_TRUE(processInput());
    EXPECT_FALSE(filters.drawInactiveNodes);
    EXPECT_TRUE(filters.drawComplementaryFloat);
    expectNodePointsAsAtTheStart(frameOfLoop());
}

TEST_F(Map3dWindowTest, CameraKeysAndDragMoveTheSceneWhereTheCameraPutsIt) {
    struct Input_t {
        bool key;  // a key press, or else a mouse motion
        SDL_Keycode sym;
        uint16_t modifiers;
        uint32_t buttons;
        int32_t xrel, yrel;
    };
    const auto key = [](SDL_Keycode sym, uint16_t modifiers = 0) { return Input_t{true, sym, modifiers, 0, 0, 0}; };
    const auto motion = [](uint32_t buttons, int32_t xrel, int32_t yrel) {
        return Input_t{false, 0, 0, buttons, xrel, yrel};
    };
    struct Case_t {
        std::string name;
        std::vector<Input_t> inputs;
        Vector moved;       // nm
        Quaternion turned;  // the camera's rotation after the inputs
        bool changes;       // whether some node lands elsewhere
    };
    const Vector still{0, 0, 0};
    const Quaternion straight{1, 0, 0, 0};
    // The turn of a key, `degrees` about one axis (1 = x for roll, 2 = y for pitch): cos(a/2) + sin(a/2) axis.
    const auto keyTurn = [](int axis, float degrees) {
        const float half = degrees * 3.14159265f / 360;
        Quaternion q{std::cos(half), 0, 0, 0};
        q[axis] = std::sin(half);
        return q;
    };
    // The drag of (60, -40) pixels: pitch -6 degrees then roll 4 degrees, the Hamilton product
    // (cos 3, 0, -sin 3, 0) (cos 2, sin 2, 0, 0) = (cos 3 cos 2, cos 3 sin 2, -sin 3 cos 2, sin 3 sin 2),
    // computed in double precision.
    const Quaternion dragTurn{0.998021197f, 0.034851668f, -0.052304075f, 0.001826499f};
    const std::vector<Case_t> cases = {
        {"a brings the scene closer", {key(SDLK_a)}, {0, 0, 40000}, straight, true},
        {"shift a ten times as much", {key(SDLK_a, KMOD_LSHIFT)}, {0, 0, 400000}, straight, true},
        {"z moves it away", {key(SDLK_z)}, {0, 0, -40000}, straight, true},
        {"shift z", {key(SDLK_z, KMOD_RSHIFT)}, {0, 0, -400000}, straight, true},
        {"left shifts it right", {key(SDLK_LEFT)}, {100000, 0, 0}, straight, true},
        {"shift left", {key(SDLK_LEFT, KMOD_LSHIFT)}, {1000000, 0, 0}, straight, true},
        {"right", {key(SDLK_RIGHT)}, {-100000, 0, 0}, straight, true},
        {"up shifts it down", {key(SDLK_UP)}, {0, -100000, 0}, straight, true},
        {"down", {key(SDLK_DOWN)}, {0, 100000, 0}, straight, true},
        {"h", {key(SDLK_h)}, still, keyTurn(2, 5), true},
        {"k", {key(SDLK_k)}, still, keyTurn(2, -5), true},
        {"j", {key(SDLK_j)}, still, keyTurn(1, -5), true},
        {"u", {key(SDLK_u)}, still, keyTurn(1, 5), true},
        {"a drag with the left button", {motion(SDL_BUTTON_LMASK, 60, -40)}, still, dragTurn, true},
        {"a motion without button", {motion(0, 60, -40)}, still, straight, false},
        {"every queued input in one call",
         {key(SDLK_a), key(SDLK_LEFT), key(SDLK_x)},
         {100000, 0, 40000},
         straight,
         true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        showFirstStep();  // the camera back at its start
        for (const Input_t& input : c.inputs) {
            if (input.key)
                pushKey(input.sym, input.modifiers);
            else
                pushMotion(input.buttons, input.xrel, input.yrel);
        }
        EXPECT_FALSE(processInput()) << "camera moves change neither the step nor a filter";
        const CapturedFrame_t frame = redrawAndRead();
        const Matrix before = camera();
        const Matrix after = camera(c.moved, c.turned);
        float largestShift = 0;  // pixels
        int checked = 0;
        for (size_t i = 0; i < 5; i++) {
            const GraphicNode& n = step.vectGraphicNode[i];
            const std::array<float, 2> p = projected(after, n), q = projected(before, n);
            largestShift = std::max(largestShift, std::hypot(p[0] - q[0], p[1] - q[1]));
            if (!inside(p)) continue;
            const std::array<int, 2> ring = ringPixel(after, n);
            expectColourNear(frame.at(ring[0], ring[1]), ringColours[i]);
            checked++;
        }
        EXPECT_GT(checked, 0) << "no node left in the window to check";
        if (c.changes)
            EXPECT_GT(largestShift, 4) << "the case does not tell a move from none";
        else
            EXPECT_EQ(largestShift, 0);
    }
}

TEST_F(Map3dWindowTest, StepKeysEnterStepsAndTheCounterMovesOnlyWhenTheStepEnteredHasEvents) {
    model = std::make_unique<StepModel>(fixturePath("map3d/run/events.log"), fixtureNodes(), 0, 1000000);
    drawModelSteps = true;
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    testing::internal::GetCapturedStdout();
    struct Case_t {
        std::string name;
        SDL_Keycode key;
        bool reprocess;
        unsigned long counter;
        simulationTime_t start;  // fs
        int events;
    };
    const std::vector<Case_t> cases = {
        {"n", SDLK_n, true, 1, 1000000, 2},
        {"space skips the empty time", SDLK_SPACE, true, 2, 5000000, 1},
        {"n past the end: neither counted nor drawn", SDLK_n, false, 2, 6000000, 0},
        {"n again", SDLK_n, false, 2, 7000000, 0},
        {"p to the first empty step: not counted", SDLK_p, false, 2, 6000000, 0},
        {"backspace back to the last step, counted down from the uncounted empty steps", SDLK_BACKSPACE, true, 1,
         5000000, 1},
        {"p", SDLK_p, true, 0, 1000000, 2},
        {"p to the first step with the counter at 0: it stays 0", SDLK_p, true, 0, 0, 4},
        {"p on the first step reloads it; the counter stays 0", SDLK_p, true, 0, 0, 4},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        pushKey(c.key);
        EXPECT_EQ(processInput(), c.reprocess);
        EXPECT_EQ(model->stepNumber(), c.counter);
        EXPECT_EQ(step.startTime, c.start);
        EXPECT_EQ(step.nbEvents, c.events);
    }
    // Node marks follow the step: the first step again.
    EXPECT_TRUE(step.vectGraphicNode[3].hadIgnored);
    EXPECT_FALSE(step.vectGraphicNode[4].hasReceived);
}
