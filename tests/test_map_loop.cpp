// The 2D map's input handling: the action of each key, the zoom and pan arithmetic, and processSDLEvent on
// queued SDL events: step keys over a small log, view keys, events that change nothing, the quit paths, a change
// of the window's size, the chronogram opened with o, and the whole-run colouring counted from a mark.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dravik/map_loop.h"
#include "dravik/map_run_view.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

// A view at 1000 nm per pixel, no pan, 10 pixels per arrow press, the start filters.
MapView_t startView() {
    MapView_t view;
    view.zoom = 1000.0;
    return view;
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
        eventsPath = makeTempDir() + "/events.log";
        writeFile(eventsPath, receptionLog({{100, 0}, {1100, 1}, {2100, 0}, {2200, 1}}));
        const NodeVect nodes = {GraphicNode(0, 0, 0, 0, 0, 0, 0), GraphicNode(1, 0, 0, 0, 0, 0, 0)};
        model = std::make_unique<StepModel>(eventsPath, nodes, 0, 1000);
        model->advanceStep(0);
    }

    void TearDown() override {
        testing::internal::GetCapturedStdout();
        quitSdl();
    }

    // Pushes one key and handles the queue: whether a redraw was asked for.
    bool press(SDL_Keycode key, uint8_t repeat = 0) {
        pushKey(key, 0, repeat);
        return processSDLEvent(view, *model);
    }
    unsigned long currentStep() const { return model->stepNumber(); }
    const StepData& step() const { return model->step(); }

    // Under --follow: the log's watch as the loop holds it, without its thread; its changes are pushed by hand.
    void follow() {
        view.navigation.follow.on = true;
        view.navigation.logWatch = std::make_unique<ViewLogWatch_t>();
        view.navigation.logWatch->eventType = SDL_RegisterEvents(1);
    }
    // Appends lines to the log, as its writer does, and queues the watch's event.
    void writeLines(const std::vector<std::pair<int64_t, int>>& events) {
        std::string lines;
        for (const auto& e : events) lines += "1 " + std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
        appendFile(eventsPath, lines);
        SDL_Event e{};
        e.type = view.navigation.logWatch->eventType;
        SDL_PushEvent(&e);
    }

    std::string eventsPath;
    std::unique_ptr<StepModel> model;
    MapView_t view = startView();
};

}  // namespace

TEST(MapKeys, EachKeyHasItsAction) {
    using A = Command_t;
    using F = DisplayFilter_t;
    struct Case_t {
        SDL_Keycode key;
        uint16_t modifiers;
        A action;
        F filter = F::TRANSMISSIONS;  // for TOGGLE_FILTER
    };
    const std::vector<Case_t> cases = {
        {SDLK_n, 0, A::NEXT_STEP},
        {SDLK_SPACE, 0, A::NEXT_STEP},
        {SDLK_n, KMOD_LCTRL, A::NEXT_STEP},
        {SDLK_BACKSPACE, 0, A::PREVIOUS_STEP},
        {SDLK_p, 0, A::PREVIOUS_STEP},
        {SDLK_a, 0, A::ZOOM_OUT},
        {SDLK_z, 0, A::ZOOM_IN},
        {SDLK_s, 0, A::TOGGLE_FILTER, F::TRANSMISSIONS},
        {SDLK_r, 0, A::TOGGLE_FILTER, F::RECEPTIONS},
        {SDLK_c, 0, A::TOGGLE_FILTER, F::COLLISIONS},
        {SDLK_i, 0, A::TOGGLE_FILTER, F::IGNORED},
        {SDLK_t, 0, A::TOGGLE_FILTER, F::INACTIVE_NODES},
        {SDLK_m, 0, A::TOGGLE_FILTER, F::COMPLEMENTARY_FLOAT},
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
        {SDLK_d, 0, A::NONE},
        {SDLK_ESCAPE, 0, A::HIDE_JOURNEY},
        {SDLK_j, 0, A::SHOW_JOURNEY},
        {SDLK_e, 0, A::JOURNEY_PROMPT},
        {SDLK_RETURN, 0, A::TOGGLE_PLAYBACK},  // starts and stops the playback
        {SDLK_o, 0, A::OPEN_CHRONOGRAM},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " modifiers " + std::to_string(c.modifiers));
        const KeyBinding_t* binding = keyBinding(MAP_2D, c.key, c.modifiers);
        EXPECT_EQ(binding == nullptr ? A::NONE : binding->command, c.action);
        if (c.action == A::TOGGLE_FILTER) {
            EXPECT_EQ(binding->filter, c.filter);
        }
    }
}

TEST(MapKeys, ViewActionsChangeTheViewState) {
    using A = Command_t;
    using F = DisplayFilter_t;
    const std::vector<F> toggles = {F::TRANSMISSIONS, F::RECEPTIONS,     F::COLLISIONS,
                                    F::IGNORED,       F::INACTIVE_NODES, F::COMPLEMENTARY_FLOAT};
    const std::vector<bool DisplayFilters_t::*> filters = {
        &DisplayFilters_t::drawTransmissions, &DisplayFilters_t::drawReceptions,
        &DisplayFilters_t::drawCollisions,    &DisplayFilters_t::drawIgnored,
        &DisplayFilters_t::drawInactiveNodes, &DisplayFilters_t::drawComplementaryFloat};
    for (size_t i = 0; i < toggles.size(); i++) {
        SCOPED_TRACE(i);
        MapView_t view = startView();
        const bool before = view.filters.*filters[i];
        applyViewAction(view, A::TOGGLE_FILTER, toggles[i]);
        EXPECT_EQ(view.filters.*filters[i], !before);
        for (size_t j = 0; j < filters.size(); j++)
            if (j != i) {
                EXPECT_EQ(view.filters.*filters[j], j != 5);  // the others keep their initial value
            }
        EXPECT_FALSE(view.filters.useSLRZones || view.filters.hasComplementaryFloat);
        applyViewAction(view, A::TOGGLE_FILTER, toggles[i]);
        EXPECT_EQ(view.filters.*filters[i], before);
    }
    struct Pan_t {
        A action;
        float x, y;  // nm, at 1000 nm per pixel and 10 pixels per press
    };
    for (const Pan_t& p : {Pan_t{A::PAN_LEFT, 10000, 0}, Pan_t{A::PAN_RIGHT, -10000, 0}, Pan_t{A::PAN_UP, 0, 10000},
                           Pan_t{A::PAN_DOWN, 0, -10000}}) {
        MapView_t view = startView();
        applyViewAction(view, p.action, F::TRANSMISSIONS);
        EXPECT_EQ(view.offsetX, p.x);
        EXPECT_EQ(view.offsetY, p.y);
        EXPECT_EQ(view.zoom, 1000.0);
    }
}

TEST(MapKeys, ZoomOutThenInRestoresTheScaleAndTenZoomsInEnlargeTheMap) {
    MapView_t view = startView();
    view.zoom = 1562.5;
    const DisplayFilter_t none = DisplayFilter_t::TRANSMISSIONS;
    applyViewAction(view, Command_t::ZOOM_OUT, none);
    EXPECT_DOUBLE_EQ(view.zoom, 1718.75);
    applyViewAction(view, Command_t::ZOOM_IN, none);
    EXPECT_DOUBLE_EQ(view.zoom, 1562.5);
    for (int i = 0; i < 10; i++) applyViewAction(view, Command_t::ZOOM_IN, none);
    EXPECT_NEAR(1562.5 / view.zoom, 2.5937, 1e-4);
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
        {SDLK_n, true, 1, 1000}, {SDLK_SPACE, true, 2, 2000}, {SDLK_BACKSPACE, true, 1, 1000},
        {SDLK_p, true, 0, 0},    {SDLK_p, true, 0, 0},  // the first step is reloaded and redrawn
        {SDLK_n, true, 1, 1000},
    };
    for (size_t i = 0; i < presses.size(); i++) {
        SCOPED_TRACE("press " + std::to_string(i));
        EXPECT_EQ(press(presses[i].key), presses[i].render);
        EXPECT_EQ(currentStep(), presses[i].counter);
        EXPECT_EQ(step().startTime, presses[i].start);
    }
}

TEST_F(MapLoop, NextPastTheEndEntersEmptyStepsThatPreviousPopsWithoutRedrawing) {
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_EQ(currentStep(), 2u);
    // Two presses past the end: no redraw, the counter stays, the step is the empty window after the log.
    EXPECT_FALSE(press(SDLK_n));
    EXPECT_FALSE(press(SDLK_n));
    EXPECT_EQ(currentStep(), 2u);
    EXPECT_EQ(step().startTime, 4000);
    EXPECT_EQ(step().nbEvents, 0);
    // The first "p" reloads an empty step; the second brings back the last step, one number lower.
    EXPECT_FALSE(press(SDLK_p));
    EXPECT_EQ(currentStep(), 2u);
    EXPECT_TRUE(press(SDLK_p));
    EXPECT_EQ(currentStep(), 1u);
    EXPECT_EQ(step().startTime, 2000);
    EXPECT_EQ(step().nbEvents, 2);
}

TEST_F(MapLoop, HeldNextKeyStepsOnWithEveryRepeat) {
    EXPECT_TRUE(press(SDLK_n, 1));
    EXPECT_TRUE(press(SDLK_n, 1));
    EXPECT_EQ(currentStep(), 2u);
    EXPECT_EQ(step().startTime, 2000);
}

TEST_F(MapLoop, ViewKeysAskForARedraw) {
    EXPECT_TRUE(press(SDLK_a));
    EXPECT_DOUBLE_EQ(view.zoom, 1100.0);
    EXPECT_TRUE(press(SDLK_LEFT));
    EXPECT_EQ(view.offsetX, 11000.0f);
    EXPECT_TRUE(press(SDLK_t));
    EXPECT_FALSE(view.filters.drawInactiveNodes);
    // "m" toggles its filter even without a complementary file.
    EXPECT_TRUE(press(SDLK_m));
    EXPECT_TRUE(view.filters.drawComplementaryFloat);
    EXPECT_EQ(currentStep(), 0u);
}

TEST_F(MapLoop, QueuedEventsAreConsumedUntilOneAsksForARedraw) {
    for (int i = 0; i < 30; i++) pushEvent(SDL_MOUSEMOTION);
    pushEvent(SDL_WINDOWEVENT);
    pushEvent(SDL_KEYUP);
    pushKey(SDLK_a);
    pushKey(SDLK_t);
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_DOUBLE_EQ(view.zoom, 1100.0);
    EXPECT_TRUE(view.filters.drawInactiveNodes);  // "t" waits for the next call
    EXPECT_EQ(queuedEvents(), 1);
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_FALSE(view.filters.drawInactiveNodes);
    EXPECT_EQ(queuedEvents(), 0);
}

TEST_F(MapLoop, EventsThatChangeNothingAskForNoRedraw) {
    pushEvent(SDL_WINDOWEVENT);
    pushEvent(SDL_KEYUP);
    pushEvent(SDL_MOUSEBUTTONDOWN);
    pushKey(SDLK_q);
    pushKey(SDLK_y);
    EXPECT_FALSE(processSDLEvent(view, *model));
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_DOUBLE_EQ(view.zoom, 1000.0);
    EXPECT_EQ(step().startTime, 0);
}

TEST(MapLoopQuit, QuitEventAndQWithAModifierEndTheProcessWithStatus0) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto handleOne = [](const SDL_Event& event) {
        SDL_Init(SDL_INIT_EVENTS);
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
        MapView_t view;
        StepModel model("", NodeVect{}, 0, 1000);
        processSDLEvent(view, model);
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

namespace {

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(MapLoop, GOpensThePromptWhichTakesTheKeysAndARefusedEntryChangesNothingUntilEscapeClosesIt) {
    const Prompt_t& prompt = view.navigation.prompt;
    SDL_StopTextInput();  // as the map loop starts
    EXPECT_FALSE(press(SDLK_g));
    EXPECT_TRUE(prompt.open);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(prompt.text, "");
    EXPECT_TRUE(view.navigation.frameStale);
    pushText("3 x");
    pushText("s");
    EXPECT_FALSE(processSDLEvent(view, *model));
    EXPECT_EQ(prompt.text, "3 xs");
    // While the prompt is open, keys do not step, zoom or play: their text comes as text events.
    for (const SDL_Keycode key : {SDLK_n, SDLK_a, SDLK_F1}) EXPECT_FALSE(press(key));
    EXPECT_EQ(currentStep(), 0u);
    EXPECT_DOUBLE_EQ(view.zoom, 1000.0);
    EXPECT_FALSE(view.navigation.helpShown);
    EXPECT_FALSE(press(SDLK_RETURN));
    EXPECT_TRUE(prompt.open);
    EXPECT_EQ(prompt.message, "unknown unit: use fs, ps, ns, us, ms or s");
    EXPECT_FALSE(view.navigation.playback.playing);
    EXPECT_EQ(step().startTime, 0);
    EXPECT_FALSE(press(SDLK_ESCAPE));
    EXPECT_FALSE(prompt.open);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(press(SDLK_n));  // the keys are the map's again
    EXPECT_EQ(currentStep(), 1u);
}

TEST_F(MapLoop, ReturnPlaysAStepWheneverOneIsDueAndStopsAtTheLastStepWithEvents) {
    for (int i = 0; i < 4; i++) fasterPlayback(view.navigation.playback);  // 100 steps per second
    EXPECT_FALSE(press(SDLK_RETURN));
    EXPECT_TRUE(view.navigation.playback.playing);
    // Each call takes the step that is due or waits at most until it is: a step comes within a few calls.
    auto playedStep = [&] {
        for (int call = 0; call < 100 && view.navigation.playback.playing; call++)
            if (processSDLEvent(view, *model)) return true;
        return false;
    };
    EXPECT_TRUE(playedStep());
    EXPECT_EQ(currentStep(), 1u);
    EXPECT_TRUE(playedStep());
    EXPECT_EQ(currentStep(), 2u);
    EXPECT_EQ(step().startTime, 2000);
    // The step after the log holds no events: not drawn, and the playback stops.
    EXPECT_FALSE(playedStep());
    EXPECT_FALSE(view.navigation.playback.playing);
    EXPECT_EQ(currentStep(), 2u);
}

TEST_F(MapLoop, AStepKeyStopsThePlaybackAndTheOverlayKeysDoNot) {
    Playback_t& playback = view.navigation.playback;
    EXPECT_FALSE(press(SDLK_RETURN));
    playback.due = std::chrono::steady_clock::now() + std::chrono::hours(1);  // no playback step meanwhile
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_FALSE(playback.playing);
    EXPECT_EQ(currentStep(), 1u);
    EXPECT_FALSE(press(SDLK_RETURN));
    playback.due = std::chrono::steady_clock::now() + std::chrono::hours(1);
    EXPECT_FALSE(press(SDLK_F1));
    EXPECT_FALSE(press(SDLK_KP_MINUS));
    EXPECT_TRUE(playback.playing);
    EXPECT_TRUE(view.navigation.helpShown);
    EXPECT_EQ(playbackSpeed(playback), 2);
    EXPECT_EQ(currentStep(), 1u);
}

// The newest step, [2000, 3000), is still being written: a step forward from it waits for the line that ends it.
TEST_F(MapLoop, UnderFollowAStepForwardFromTheNewestStepWaitsForTheLogAndEndFollowsIt) {
    follow();
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_TRUE(press(SDLK_n));
    ASSERT_EQ(step().startTime, 2000);
    EXPECT_FALSE(press(SDLK_n));
    EXPECT_TRUE(view.navigation.follow.waiting);
    EXPECT_TRUE(view.navigation.frameStale);  // the status panel says so
    EXPECT_EQ(currentStep(), 2u);
    // A line of the step: read again and drawn, still waiting.
    writeLines({{2500, 1}});
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_EQ(step().nbEvents, 3);
    EXPECT_TRUE(view.navigation.follow.waiting);
    writeLines({{3100, 0}});
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_EQ(currentStep(), 3u);
    EXPECT_EQ(step().startTime, 3000);
    EXPECT_FALSE(view.navigation.follow.waiting);
    // End follows: each newer step is entered as its lines come; p stops following.
    EXPECT_TRUE(press(SDLK_END));
    writeLines({{5100, 1}});
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_EQ(step().startTime, 5000);
    EXPECT_TRUE(press(SDLK_p));
    EXPECT_FALSE(view.navigation.follow.following);
    writeLines({{6100, 1}});
    EXPECT_FALSE(processSDLEvent(view, *model));
    EXPECT_EQ(step().startTime, 3000);
}

TEST_F(MapLoop, UnderFollowThePlaybackWaitsForTheLogAndStoppingItDropsTheWaitingStep) {
    follow();
    for (int i = 0; i < 4; i++) fasterPlayback(view.navigation.playback);  // 100 steps per second
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_FALSE(press(SDLK_RETURN));
    // The step due waits: the loop then waits for input or the log, not for the clock.
    EXPECT_FALSE(processSDLEvent(view, *model));
    EXPECT_TRUE(view.navigation.follow.waiting);
    writeLines({{3100, 0}});
    EXPECT_TRUE(processSDLEvent(view, *model));
    EXPECT_EQ(currentStep(), 3u);
    EXPECT_TRUE(view.navigation.playback.playing);
    // The next step comes due within 10 ms, and waits in turn.
    for (int call = 0; call < 100 && !view.navigation.follow.waiting; call++)
        EXPECT_FALSE(processSDLEvent(view, *model));
    ASSERT_TRUE(view.navigation.follow.waiting);
    // Stopped, the playback takes no step when the log ends the step it waited on.
    EXPECT_FALSE(press(SDLK_RETURN));
    EXPECT_FALSE(view.navigation.playback.playing);
    writeLines({{4100, 1}});
    processSDLEvent(view, *model);
    EXPECT_EQ(currentStep(), 3u);
    EXPECT_EQ(step().startTime, 3000);
}

// ============================================================================================================
// Window size and chronogram
// ============================================================================================================

namespace {

void pushSizeChange(int width, int height) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = width;
    e.window.data2 = height;
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(MapLoop, ASizeChangeLaysTheMapOutForTheNewSizeAndKeepsTheZoomAndPanWithoutAStepLine) {
    view.worldXSize = 1000000;  // nm: a square world
    view.worldZSize = 1000000;
    view.zoom = 1234.5;
    view.offsetX = 5000.0f;
    view.offsetY = -7000.0f;
    pushSizeChange(1700, 1000);
    EXPECT_FALSE(processSDLEvent(view, *model));
    EXPECT_TRUE(view.navigation.frameStale);
    const WindowLayout_t& l = view.window.layout;
    EXPECT_EQ(l.windowWidth, 1700);
    EXPECT_EQ(l.windowHeight, 1000);
    EXPECT_EQ(l.renderWidth, 1100);
    EXPECT_EQ(l.renderHeight, 880);
    EXPECT_EQ(l.offsetXCenter, 550);
    EXPECT_EQ(l.offsetYCenter, 580);
    EXPECT_EQ(l.offsetXCenterMap, -500000);
    EXPECT_EQ(l.offsetYCenterMap, -500000);
    EXPECT_EQ(view.zoom, 1234.5);
    EXPECT_EQ(view.offsetX, 5000.0f);
    EXPECT_EQ(view.offsetY, -7000.0f);
    EXPECT_EQ(currentStep(), 0u);
}

TEST(MapResize, TheWorldPointAtTheMapCentreAndTheDrawingAroundItStayAfterAResize) {
    MapView_t view;
    view.window.layout = WindowLayout_t{1344, 864, 744, 744, 372, 512, -500000, -500000, 1500.0};
    view.zoom = 1000.0;
    view.offsetX = -62500.0f;  // node 9 of the grid (562500, 0, 562500) at the centre
    view.offsetY = -62500.0f;
    const GraphicNode centre(9, 562500, 0, 562500, 0, 0, 0), neighbour(10, 687500, 0, 437500, 0, 0, 0);
    struct Case_t {
        int32_t width, height;     // pixels
        int64_t centreX, centreY;  // pixels: the new map centre
    };
    for (const Case_t& c : {Case_t{1700, 1000, 550, 580}, Case_t{900, 500, 150, 330}, Case_t{1344, 864, 372, 512}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resizeMap(view, layoutForWindowSize(c.width, c.height, 600, 120, 1000000, 1000000));
        const MapPoint_t p = projectNode(centre, mapFrame(view)), q = projectNode(neighbour, mapFrame(view));
        EXPECT_EQ(p.x, c.centreX);
        EXPECT_EQ(p.y, c.centreY);
        // 125000 nm right and up at 1000 nm per pixel.
        EXPECT_EQ(q.x, c.centreX + 125);
        EXPECT_EQ(q.y, c.centreY - 125);
        EXPECT_EQ(view.zoom, 1000.0);
    }
}

TEST_F(MapLoop, OWithoutASelectedNodeShowsANoticeUntilTheNextKeyAndStartsNothing) {
    EXPECT_FALSE(press(SDLK_o));
    EXPECT_EQ(view.navigation.notice, "o: select a node first (click it, or # and its id)");
    EXPECT_TRUE(view.navigation.frameStale);
    EXPECT_TRUE(view.chronograms.running.empty());
    view.navigation.frameStale = false;
    EXPECT_FALSE(press(SDLK_x));  // any key takes the notice away
    EXPECT_EQ(view.navigation.notice, "");
    EXPECT_TRUE(view.navigation.frameStale);
    // A key that redraws takes it away too, and does what it does.
    EXPECT_FALSE(press(SDLK_o));
    EXPECT_TRUE(press(SDLK_n));
    EXPECT_EQ(view.navigation.notice, "");
    EXPECT_EQ(currentStep(), 1u);
}

TEST_F(MapLoop, OWithASelectedNodeStartsAProcessThatTheWaitForInputReapsOnceItEnds) {
    // The process started is this test program, which ends at once with a filter that matches no test.
    view.chronograms.program.arguments = {"dravik_tests", "--gtest_filter=NoTestHasThisName"};
    view.navigation.pointer.selected = 1;
    EXPECT_FALSE(press(SDLK_o));
    EXPECT_EQ(view.navigation.notice, "");
    ASSERT_EQ(view.chronograms.running.size(), 1u);
    // Waiting for input with a chronogram running is limited, and each wait reaps.
    EXPECT_TRUE(waitUntil([&] {
        processSDLEvent(view, *model);
        return view.chronograms.running.empty();
    }));
    EXPECT_EQ(currentStep(), 0u);
}

// l marks the first step; b then counts each node's events from the mark to the current step, both included, by a
// pass over that span of the log, counted again when the step moves; x cycles the count that colours the nodes; l
// again clears the mark, and the counts are then the run summary's (not read in this test: none). None of the
// three keys asks for a step line, each marks the frame stale.
TEST_F(MapLoop, LMarksTheStepAndBCountsFromTheMarkToTheCurrentStep) {
    view.eventsPath = eventsPath;
    for (SDL_Keycode key : {SDLK_l, SDLK_b}) {
        view.navigation.frameStale = false;
        EXPECT_FALSE(press(key));
        EXPECT_TRUE(view.navigation.frameStale);
    }
    EXPECT_TRUE(press(SDLK_n));  // [1000, 2000): the span [0, 2000) holds the events at 100 and 1100 fs
    const std::vector<KindCounts_t>* totals = mapShownTotals(view, model->step());
    ASSERT_NE(totals, nullptr);
    ASSERT_EQ(totals->size(), 2u);
    EXPECT_EQ((*totals)[0].receptions, 1u);
    EXPECT_EQ((*totals)[1].receptions, 1u);
    EXPECT_EQ(mapNodeTotalsLine(view, model->step(), currentStep(), 1),
              "steps 0 to 1: sends 0, receptions 1, collisions 0, ignored 0");
    EXPECT_TRUE(press(SDLK_n));  // [2000, 3000): the whole log
    totals = mapShownTotals(view, model->step());
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ((*totals)[0].receptions, 2u);
    // Sends colour the nodes at start: none sent, both grey; x gives receptions, two each, the darkest colour.
    const SDL_Color* colours = mapTotalsColours(view, model->step());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours[0].r, 200);
    EXPECT_FALSE(press(SDLK_x));
    colours = mapTotalsColours(view, model->step());
    EXPECT_EQ(colours[1].r, 128);
    EXPECT_EQ(colours[1].g, 0);
    EXPECT_EQ(colours[1].b, 38);
    EXPECT_FALSE(press(SDLK_l));
    EXPECT_EQ(mapShownTotals(view, model->step()), nullptr);
    EXPECT_EQ(mapNodeTotalsLine(view, model->step(), currentStep(), 0), "run: summary being read");
    EXPECT_FALSE(press(SDLK_b));
    EXPECT_EQ(mapTotalsColours(view, model->step()), nullptr);
    EXPECT_EQ(mapNodeTotalsLine(view, model->step(), currentStep(), 0), "");
}
