// The 2D map's input handling: the action of each key, the zoom and pan arithmetic, and processSDLEvent on
// queued SDL events: step keys over a small log, view keys, events that change nothing, and the quit paths.
#include <gtest/gtest.h>

#include <cmath>

#include "dravik/dravik.h"
#include "test_support.h"

namespace {

void resetView() {
    DisplayProperties::zoom = 1000.0;
    DisplayProperties::offsetX = DisplayProperties::offsetY = 0.0f;
    DisplayProperties::moveSpeed = 10.0f;
    DisplayProperties::drawReceptions = DisplayProperties::drawTransmissions = true;
    DisplayProperties::drawCollisions = DisplayProperties::drawIgnored = true;
    DisplayProperties::drawInactiveNodes = true;
    DisplayProperties::drawComplementaryFloat = false;
}

void pushKey(SDL_Keycode key, uint16_t modifiers = 0, uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
}

void pushEvent(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) e.window.event = SDL_WINDOWEVENT_EXPOSED;
    if (type == SDL_KEYUP) e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
}

int queuedEvents() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

// A log of receptions at the given times (fs), one node each, in the self-describing format.
std::string receptionLog(const std::vector<std::pair<int64_t, int>>& events) {
    std::string log =
        "#<lineFormat id=\"1\" key=\"r\" description=\"packet received\">\n"
        "#    <item type=\"Integer 64\" key=\"time\">simulation time in fs</item>\n"
        "#    <item type=\"Integer 32\" key=\"nodeID\">node ID handling the event</item>\n"
        "#</lineFormat>\n";
    for (const auto& e : events) log += "1 " + std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
    return log;
}

// Input handling over a log of three steps of 1000 fs holding events ([0, 1000), [1000, 2000), [2000, 3000)),
// entered as the map loop enters it: the first step loaded, the counter at 0.
class MapLoop : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        // No window of an earlier suite of the process: the events of its window would join the queue.
        quitSdl();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetView();
        const std::string dir = makeTempDir();
        writeFile(dir + "/events.log", receptionLog({{100, 0}, {1100, 1}, {2100, 0}, {2200, 1}}));
        Data::output.open(dir + "/events.log");
        stepIndex = 0;
        DisplayProperties::normalStepDuration = 1000;
        DisplayProperties::initialTimeSkip = 0;
        step.vectGraphicNode = {GraphicNode(0, 0, 0, 0, 0, 0, 0), GraphicNode(1, 0, 0, 0, 0, 0, 0)};
        advanceStep(step, 0);
    }

    void TearDown() override {
        testing::internal::GetCapturedStdout();
        quitSdl();
    }

    // Pushes one key and handles the queue: whether a redraw was asked for.
    bool press(SDL_Keycode key, uint8_t repeat = 0) {
        pushKey(key, 0, repeat);
        return processSDLEvent(currentStep, step);
    }

    StepData step;
    unsigned long currentStep = 0;
};

}  // namespace

TEST(MapKeys, EachKeyHasItsAction) {
    using A = MapKeyAction_t;
    struct Case_t {
        SDL_Keycode key;
        uint16_t modifiers;
        A action;
    };
    const std::vector<Case_t> cases = {
        {SDLK_n, 0, A::NEXT_STEP},
        {SDLK_SPACE, 0, A::NEXT_STEP},
        {SDLK_n, KMOD_LCTRL, A::NEXT_STEP},
        {SDLK_BACKSPACE, 0, A::PREVIOUS_STEP},
        {SDLK_p, 0, A::PREVIOUS_STEP},
        {SDLK_a, 0, A::ZOOM_OUT},
        {SDLK_z, 0, A::ZOOM_IN},
        {SDLK_s, 0, A::TOGGLE_TRANSMISSIONS},
        {SDLK_r, 0, A::TOGGLE_RECEPTIONS},
        {SDLK_c, 0, A::TOGGLE_COLLISIONS},
        {SDLK_i, 0, A::TOGGLE_IGNORED},
        {SDLK_t, 0, A::TOGGLE_INACTIVE_NODES},
        {SDLK_m, 0, A::TOGGLE_COMPLEMENTARY_FLOAT},
        {SDLK_LEFT, 0, A::PAN_LEFT},
        {SDLK_RIGHT, 0, A::PAN_RIGHT},
        {SDLK_UP, 0, A::PAN_UP},
        {SDLK_DOWN, 0, A::PAN_DOWN},
        {SDLK_q, 0, A::NONE},  // a plain "q" does nothing
        {SDLK_q, KMOD_LCTRL, A::QUIT},
        {SDLK_q, KMOD_RCTRL, A::QUIT},
        {SDLK_q, KMOD_LSHIFT, A::QUIT},
        {SDLK_q, KMOD_LALT, A::QUIT},
        {SDLK_q, KMOD_CAPS, A::QUIT},  // even a lit lock key
        {SDLK_q, KMOD_NUM, A::QUIT},
        {SDLK_x, 0, A::NONE},
        {SDLK_ESCAPE, 0, A::NONE},
        {SDLK_RETURN, 0, A::NONE},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " modifiers " + std::to_string(c.modifiers));
        EXPECT_EQ(mapKeyAction(c.key, c.modifiers), c.action);
    }
}

TEST(MapKeys, ViewActionsChangeTheViewState) {
    using A = MapKeyAction_t;
    const std::vector<A> toggles = {A::TOGGLE_TRANSMISSIONS, A::TOGGLE_RECEPTIONS, A::TOGGLE_COLLISIONS,
                                    A::TOGGLE_IGNORED, A::TOGGLE_INACTIVE_NODES, A::TOGGLE_COMPLEMENTARY_FLOAT};
    const std::vector<bool*> filters = {&DisplayProperties::drawTransmissions, &DisplayProperties::drawReceptions,
                                        &DisplayProperties::drawCollisions,    &DisplayProperties::drawIgnored,
                                        &DisplayProperties::drawInactiveNodes, &DisplayProperties::drawComplementaryFloat};
    for (size_t i = 0; i < toggles.size(); i++) {
        SCOPED_TRACE(i);
        resetView();
        const bool before = *filters[i];
        applyViewAction(toggles[i]);
        EXPECT_EQ(*filters[i], !before);
        for (size_t j = 0; j < filters.size(); j++)
            if (j != i) {
                EXPECT_EQ(*filters[j], j != 5);  // the others keep their initial value
            }
        applyViewAction(toggles[i]);
        EXPECT_EQ(*filters[i], before);
    }
    struct Pan_t {
        A action;
        float x, y;  // nm, at 1000 nm per pixel and 10 pixels per press
    };
    for (const Pan_t& p : {Pan_t{A::PAN_LEFT, 10000, 0}, Pan_t{A::PAN_RIGHT, -10000, 0}, Pan_t{A::PAN_UP, 0, 10000},
                           Pan_t{A::PAN_DOWN, 0, -10000}}) {
        resetView();
        applyViewAction(p.action);
        EXPECT_EQ(DisplayProperties::offsetX, p.x);
        EXPECT_EQ(DisplayProperties::offsetY, p.y);
        EXPECT_EQ(DisplayProperties::zoom, 1000.0);
    }
}

TEST(MapKeys, ZoomOutThenInRestoresTheScaleAndTenZoomsInEnlargeTheMap) {
    resetView();
    DisplayProperties::zoom = 1562.5;
    applyViewAction(MapKeyAction_t::ZOOM_OUT);
    EXPECT_DOUBLE_EQ(DisplayProperties::zoom, 1718.75);
    applyViewAction(MapKeyAction_t::ZOOM_IN);
    EXPECT_DOUBLE_EQ(DisplayProperties::zoom, 1562.5);
    for (int i = 0; i < 10; i++) applyViewAction(MapKeyAction_t::ZOOM_IN);
    EXPECT_NEAR(1562.5 / DisplayProperties::zoom, 2.5937, 1e-4);
}

TEST(MapKeys, OnePanPressMovesTheDrawingByMoveSpeedPixels) {
    MapFrame_t frame{};
    frame.offsetXCenterMap = frame.offsetYCenterMap = -500000;
    frame.offsetXCenter = 372;
    frame.offsetYCenter = 512;
    const GraphicNode node(0, 300000, 0, 700000, 0, 0, 0);
    for (const double zoom : {1000.0, 1562.5, 250.0}) {
        SCOPED_TRACE(zoom);
        frame.zoom = zoom;
        frame.offsetX = frame.offsetY = 0.0f;
        const MapPoint_t before = projectNode(node, frame);
        frame.offsetX = pannedOffset(0.0f, 10.0, zoom);   // left arrow: the drawing moves right
        frame.offsetY = pannedOffset(0.0f, -10.0, zoom);  // down arrow: the drawing moves up
        const MapPoint_t after = projectNode(node, frame);
        EXPECT_EQ(after.x - before.x, 10.0);
        EXPECT_EQ(after.y - before.y, -10.0);
    }
    // The update is computed in double and stored as a float.
    EXPECT_EQ(pannedOffset(16777216.0f, 1.0, 1.0), 16777216.0f);
    EXPECT_EQ(pannedOffset(0.5f, 1.0, 0.1), static_cast<float>(0.5 + 0.1));
}

TEST_F(MapLoop, NextAndPreviousKeysMoveThroughTheStepsAndTheCounter) {
    struct Press_t {
        SDL_Keycode key;
        bool render;
        unsigned long counter;
        simulationTime_t start;  // fs
    };
    const std::vector<Press_t> presses = {
        {SDLK_n, true, 1, 1000},       {SDLK_SPACE, true, 2, 2000}, {SDLK_BACKSPACE, true, 1, 1000},
        {SDLK_p, true, 0, 0},          {SDLK_p, true, 0, 0},  // the first step is reloaded and redrawn
        {SDLK_n, true, 1, 1000},
    };
    for (size_t i = 0; i < presses.size(); i++) {
        SCOPED_TRACE("press " + std::to_string(i));
        EXPECT_EQ(press(presses[i].key), presses[i].render);
        EXPECT_EQ(currentStep, presses[i].counter);
        EXPECT_EQ(step.startTime, presses[i].start);
    }
}

TEST_F(MapLoop, NextPastTheEndEntersEmptyStepsThatPreviousPopsWithoutRedrawing) {
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_EQ(currentStep, 2u);
    // Two presses past the end: no redraw, the counter stays, the step is the empty window after the log.
    EXPECT_FALSE(press(SDLK_n));
    EXPECT_FALSE(press(SDLK_n));
    EXPECT_EQ(currentStep, 2u);
    EXPECT_EQ(step.startTime, 4000);
    EXPECT_EQ(step.nbEvents, 0);
    // The first "p" reloads an empty step; the second brings back the last step, one number lower.
    EXPECT_FALSE(press(SDLK_p));
    EXPECT_EQ(currentStep, 2u);
    EXPECT_TRUE(press(SDLK_p));
    EXPECT_EQ(currentStep, 1u);
    EXPECT_EQ(step.startTime, 2000);
    EXPECT_EQ(step.nbEvents, 2);
}

TEST_F(MapLoop, HeldNextKeyStepsOnWithEveryRepeat) {
    EXPECT_TRUE(press(SDLK_n, 1));
    EXPECT_TRUE(press(SDLK_n, 1));
    EXPECT_EQ(currentStep, 2u);
    EXPECT_EQ(step.startTime, 2000);
}

TEST_F(MapLoop, ViewKeysAskForARedraw) {
    EXPECT_TRUE(press(SDLK_a));
    EXPECT_DOUBLE_EQ(DisplayProperties::zoom, 1100.0);
    EXPECT_TRUE(press(SDLK_LEFT));
    EXPECT_EQ(DisplayProperties::offsetX, 11000.0f);
    EXPECT_TRUE(press(SDLK_t));
    EXPECT_FALSE(DisplayProperties::drawInactiveNodes);
    // "m" toggles its filter even without a complementary file.
    EXPECT_TRUE(press(SDLK_m));
    EXPECT_TRUE(DisplayProperties::drawComplementaryFloat);
    EXPECT_EQ(currentStep, 0u);
}

TEST_F(MapLoop, QueuedEventsAreConsumedUntilOneAsksForARedraw) {
    for (int i = 0; i < 30; i++) pushEvent(SDL_MOUSEMOTION);
    pushEvent(SDL_WINDOWEVENT);
    pushEvent(SDL_KEYUP);
    pushKey(SDLK_a);
    pushKey(SDLK_t);
    EXPECT_TRUE(processSDLEvent(currentStep, step));
    EXPECT_DOUBLE_EQ(DisplayProperties::zoom, 1100.0);
    EXPECT_TRUE(DisplayProperties::drawInactiveNodes);  // "t" waits for the next call
    EXPECT_EQ(queuedEvents(), 1);
    EXPECT_TRUE(processSDLEvent(currentStep, step));
    EXPECT_FALSE(DisplayProperties::drawInactiveNodes);
    EXPECT_EQ(queuedEvents(), 0);
}

TEST_F(MapLoop, EventsThatChangeNothingAskForNoRedraw) {
    pushEvent(SDL_WINDOWEVENT);
    pushEvent(SDL_KEYUP);
    pushEvent(SDL_MOUSEBUTTONDOWN);
    pushKey(SDLK_q);
    pushKey(SDLK_x);
    EXPECT_FALSE(processSDLEvent(currentStep, step));
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_DOUBLE_EQ(DisplayProperties::zoom, 1000.0);
    EXPECT_EQ(step.startTime, 0);
}

TEST(MapLoopQuit, QuitEventAndQWithAModifierEndTheProcessWithStatus0) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto handleOne = [](const SDL_Event& event) {
        SDL_Init(SDL_INIT_EVENTS);
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
        StepData step;
        unsigned long counter = 0;
        processSDLEvent(counter, step);
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EXIT(handleOne(quit), testing::ExitedWithCode(0), "");
    for (const uint16_t modifiers : {KMOD_LCTRL, KMOD_LSHIFT, KMOD_CAPS, KMOD_NUM}) {
        SCOPED_TRACE(modifiers);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_q;
        key.key.keysym.mod = modifiers;
        EXPECT_EXIT(handleOne(key), testing::ExitedWithCode(0), "");
    }
}
