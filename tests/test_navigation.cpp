// The navigation of the map views as plain functions: the status texts of a known step, the placement of the 2D
// status panel, keys overlay and hovered node's lines for several layouts, the playback's speed ladder and step
// timing (due, skipped steps), the new keys of both views and the help lines that name every key, and the
// navigation actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "dravik/map_loop.h"
#include "dravik/map_overlays.h"
#include "dravik/step_status.h"

using namespace std::chrono;

namespace {

// Four nodes of which three did something; the counts are set by hand.
StepData knownStep(simulationTime_t start, simulationTime_t duration) {
    // The totals below are not computed from the nodes, so a node switched on or off here needs
    // nbActiveNodes changed with it: nodes 0, 1 and 3 are marked active, which makes 3.
    StepData step;
    step.startTime = start;
    step.stepDuration = duration;
    for (int i = 0; i < 4; i++) step.vectGraphicNode.push_back(GraphicNode(i, 0, 0, 0, 0, 0, 0));
    step.vectGraphicNode[0].wasActive = step.vectGraphicNode[1].wasActive = step.vectGraphicNode[3].wasActive = true;
    step.nbActiveNodes = 3;
    step.nbTransmissions = 1;
    step.nbReceptions = 2;
    step.nbCollisions = 1;
    step.nbIgnored = 0;
    return step;
}

WindowLayout_t layoutOfSize(int32_t width, int32_t height) {
    // Everything but the window's size keeps its default value, so a layout made here suits only
    // placements that depend on that size alone. Cases that need the map's own extent take their
    // layout from computeWindowLayout.
    WindowLayout_t layout{};
    layout.windowWidth = width;
    layout.windowHeight = height;
    return layout;
}

// SDL_Rect is a plain C struct without an equality operator, so EXPECT_EQ cannot compare two of
// them. The callers print the four fields themselves when the comparison fails.
bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The name must stand whole within one line: a key description split over two lines counts as not
// mentioned.
bool mentions(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// The playback functions take the current time as an argument, so the tests count from this fixed
// instant and need neither the clock nor a sleep.
const playbackTime_t t0 = playbackTime_t{} + seconds(100);

}  // namespace

// ============================================================================================================
// Status texts
// ============================================================================================================

TEST(StepStatus, PanelLinesGiveTheStepItsWindowInBothFormsItsCountsThePlaybackAndTheHint) {
    const StepData step = knownStep(5000, 1000);
    // The order of these lines is part of what is checked: the next test picks the window texts by
    // index 1 and 2 and the playback text by index 5. Their number, 7, is also the line count from
    // which the placement tests work out the panel's height.
    const std::vector<std::string> expected = {
        "step 2",
        "[5.000 ps, 6.000 ps)",
        "[5000 fs, 6000 fs)",
        "sends 1, receptions 2, collisions 1, ignored 0",
        "active nodes 3",
        "stopped, 5 steps/s",
        "F1: keys",
    };
    // The step number is passed on its own and not worked out from the times: a step starting at
    // 5000 fs and lasting 1000 fs is still shown as step 2. The window's end is start plus
    // duration, 6000, and is excluded, hence the round bracket.
    EXPECT_EQ(statusLines(2, step, Playback_t{}), expected);
}

TEST(StepStatus, TimesTakeTheirHumanUnitAndThePlaybackLineItsStateAndSpeed) {
    struct Case_t {
        simulationTime_t start, duration;  // fs
        bool playing;
        size_t speedIndex;
        std::string human, exact, playback;
    };
    // Each end of a window picks its unit by itself, so 0 fs and 1.000 ns can share one line, and
    // human times carry four significant digits at most. The speed index counts from 0 along 1, 2,
    // 5, 10, 20, 50, 100, so 6 gives 100 steps/s and 3 gives 10. The bytes c2 b5 are the micro
    // sign in UTF-8; the escape ends there because the following s is not a hexadecimal digit.
    const std::vector<Case_t> cases = {
        {12000000000, 1500000000, true, 6, "[12.00 \xc2\xb5s, 13.50 \xc2\xb5s)", "[12000000000 fs, 13500000000 fs)",
         "playing, 100 steps/s"},
        {0, 1000000, false, 0, "[0 fs, 1.000 ns)", "[0 fs, 1000000 fs)", "stopped, 1 steps/s"},
        // A window reaching past the largest time ends there.
        {9223372036854775000, 9223372036854775807, true, 3, "[9223 s, 9223 s)",
         "[9223372036854775000 fs, 9223372036854775807 fs)", "playing, 10 steps/s"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.exact);
        Playback_t playback;
        playback.playing = c.playing;
        playback.speedIndex = c.speedIndex;
        const std::vector<std::string> lines = statusLines(7, knownStep(c.start, c.duration), playback);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[1], c.human);
        EXPECT_EQ(lines[2], c.exact);
        EXPECT_EQ(lines[5], c.playback);
    }
}

TEST(StepStatus, The3dLineJoinsTheTextsWithBars) {
    // Bars go between texts only, none before the first or after the last, so an empty list gives
    // an empty string.
    EXPECT_EQ(joinedStatus({"step 0", "[0 fs, 1.000 ns)", "F1: keys"}), "step 0 | [0 fs, 1.000 ns) | F1: keys");
    EXPECT_EQ(joinedStatus({}), "");
}

// ============================================================================================================
// 2D placements
// ============================================================================================================

TEST(MapOverlayPlacement, TheStatusPanelStandsUnderTheHistogramsWhereThereIsRoomAndOverTheMapOnF2Elsewhere) {
    const WindowLayout_t grid = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    const WindowLayout_t wideWorld = computeWindowLayout(DesktopSize_t{true, 1280, 600}, 600, 120, 2000000, 1000000);
    // The expected rectangles are worked out by hand from these sizes. If the layout rules change,
    // the test stops here instead of reporting placements that are wrong only as a consequence.
    ASSERT_EQ(grid.windowWidth, 1344);
    ASSERT_EQ(grid.windowHeight, 864);
    ASSERT_EQ(wideWorld.windowHeight, 480);
    // A box is 24 pixels a line plus 8 pixels of margin above and below, so 7 lines take 184. It
    // starts 8 pixels under the histogram, at 168.
    const SDL_Rect overMap{10, 168, 600, 7 * 24 + 16};  // under the stacked histogram, which ends at 160
    struct Case_t {
        std::string name;
        WindowLayout_t layout;
        bool toggled;
        bool shown;
        SDL_Rect rect;
    };
    // F2 reverses the default instead of switching the panel on: where there is room the panel
    // shows until toggled, elsewhere it is hidden until toggled. Room means that 600 + 184 = 784
    // does not exceed the window's height, so 784 passes and 783 fails. The panel is 600 wide and
    // ends at the right edge: 1344 - 600 = 744 and 1220 - 600 = 620.
    const std::vector<Case_t> cases = {
        // The fourth histogram box ends at 580: the panel starts 20 pixels lower, 184 pixels tall.
        {"grid, room", grid, false, true, SDL_Rect{744, 600, 600, 184}},
        {"grid, hidden by F2", grid, true, false, SDL_Rect{}},
        {"exactly tall enough", layoutOfSize(1220, 784), false, true, SDL_Rect{620, 600, 600, 184}},
        {"one pixel short", layoutOfSize(1220, 783), false, false, SDL_Rect{}},
        {"one pixel short, F2", layoutOfSize(1220, 783), true, true, overMap},
        {"wide world, no room", wideWorld, false, false, SDL_Rect{}},
        {"wide world, F2", wideWorld, true, true, overMap},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SDL_Rect> placed = statusPanelPlacement(c.layout, 7, c.toggled);
        ASSERT_EQ(placed.has_value(), c.shown);
        // A hidden panel has no rectangle, so the optional may be dereferenced only for the cases
        // that expect one.
        if (c.shown) {
            EXPECT_TRUE(sameRect(*placed, c.rect))
                << placed->x << " " << placed->y << " " << placed->w << " " << placed->h;
        }
    }
}

TEST(MapOverlayPlacement, TheKeysOverlayGoesUnderTheStackedHistogramWhenItFitsAndToTheTopOtherwise) {
    // 13 lines: 13 x 24 + 16 = 328 pixels.
    EXPECT_TRUE(sameRect(helpOverlayPlacement(layoutOfSize(1344, 864), 13), SDL_Rect{10, 168, 700, 328}));
    // This is the limit of the fit: 168 + 328 = 496, exactly the window's height. At 480 the
    // overlay would run over the bottom edge, so it moves up to y = 0 and covers the histogram
    // area instead.
    EXPECT_TRUE(sameRect(helpOverlayPlacement(layoutOfSize(1344, 496), 13), SDL_Rect{10, 168, 700, 328}));
    EXPECT_TRUE(sameRect(helpOverlayPlacement(layoutOfSize(1200, 480), 13), SDL_Rect{10, 0, 700, 328}));
}

TEST(MapOverlayPlacement, TheHoveredNodesSpotReachesTheOuterCircleOfItsSelectionRing) {
    // The cursor and the node are kept as separate points because the mouse may hover a node
    // without being on its centre; the details box has to stay clear of both.
    const HoverSpot_t spot = hoverSpot(MapPoint_t{492.0, 632.0}, 6, 495, 630);
    EXPECT_EQ(spot.cursor.x, 495);
    EXPECT_EQ(spot.cursor.y, 630);
    EXPECT_EQ(spot.node.x, 492);
    EXPECT_EQ(spot.node.y, 632);
    EXPECT_EQ(spot.nodeReach, 16);  // the ring's circles of 15 and 16 pixels for dots of 6
}

TEST(MapOverlayPlacement, TheHoveredNodesLinesGoUnderTheStatusPanelOrToTheMapCornerAwayFromTheCursor) {
    // The grid: the map is 744 pixels wide, centred on (372, 512), the prompt band starts at 832; 5 lines make a
    // box of 136 pixels, which has no room under the status panel (784 + 5 x 24 > 864).
    const WindowLayout_t grid = computeWindowLayout(DesktopSize_t{true, 1920, 1080}, 600, 120, 1000000, 1000000);
    // A taller window with room under the panel: the map is 840 pixels wide, centred on (420, 560).
    const WindowLayout_t roomy = computeWindowLayout(DesktopSize_t{true, 1920, 1200}, 600, 120, 1000000, 1000000);
    // The shortest window: the map is 424 pixels wide and 320 tall, centred on (212, 320); the prompt band starts
    // at 448, and 6 lines make a box of 160 pixels.
    const WindowLayout_t shortMap = computeWindowLayout(DesktopSize_t{true, 1280, 600}, 600, 120, 2000000, 1000000);
    ASSERT_EQ(grid.windowHeight, 864);
    ASSERT_EQ(roomy.windowWidth, 1440);
    ASSERT_EQ(roomy.windowHeight, 960);
    ASSERT_EQ(shortMap.windowHeight, 480);
    ASSERT_EQ(shortMap.renderWidth, 424);
    const std::optional<SDL_Rect> gridPanel = SDL_Rect{744, 600, 600, 184}, roomyPanel = SDL_Rect{840, 600, 600, 184};
    const std::optional<SDL_Rect> f2Panel = SDL_Rect{10, 168, 600, 184}, noPanel;  // F2 over the map; none
    // The corners of the grid's map for a box of 5 lines, 5 x 24 + 16 = 136 pixels tall. The right
    // ones start at 744 - 10 - 600 = 134, and the bottom ones end 8 pixels above the prompt band:
    // 832 - 8 - 136 = 688.
    const SDL_Rect topLeft{10, 168, 600, 136}, topRight{134, 168, 600, 136};
    const SDL_Rect bottomLeft{10, 688, 600, 136}, bottomRight{134, 688, 600, 136};
    // The box starts at 600 + 7 x 24 = 768, over the panel's lower margin and not below it at 784.
    // Its first text then falls at 776, exactly one line after the panel's last, so both read as
    // one column.
    const SDL_Rect underRoomyPanel{840, 768, 600, 136};
    // Most cases put the cursor right on the node's centre. The default reach of 16 is that of the
    // ring around a dot of 6.
    auto on = [](int x, int y, int reach = 16) { return HoverSpot_t{SDL_Point{x, y}, SDL_Point{x, y}, reach}; };
    struct Case_t {
        std::string name;
        WindowLayout_t layout;
        std::optional<SDL_Rect> panel;
        size_t lines;
        HoverSpot_t spot;
        SDL_Rect box;
    };
    // The order of choice is the space under the panel, then the map corner opposite the cursor,
    // then right above the node, then right below it, and at last the corner even though it covers
    // the node. A cursor exactly on the centre counts as lower right, which gives the top left
    // corner. Pairs one pixel apart pin the limits: a node at x = 823 reaches 839 and is clear of
    // a box starting at 840, while one at 824 touches it; on the short map 263 + 16 = 279 clears
    // the bottom corner at 280, and 264 does not.
    const std::vector<Case_t> cases = {
        {"cursor in the lower right quarter", grid, gridPanel, 5, on(492, 632), topLeft},
        {"cursor in the upper left quarter", grid, gridPanel, 5, on(100, 200), bottomRight},
        {"cursor in the upper right quarter", grid, gridPanel, 5, on(600, 300), bottomLeft},
        {"cursor in the lower left quarter", grid, gridPanel, 5, on(100, 700), topRight},
        {"cursor at the map centre", grid, gridPanel, 5, on(372, 512), topLeft},
        {"node near the top left corner of the map", grid, gridPanel, 5, on(20, 180), bottomRight},
        {"node near the bottom right corner of the map", grid, gridPanel, 5, on(730, 820), topLeft},
        {"cursor beside the node", grid, gridPanel, 5, HoverSpot_t{{30, 190}, {20, 180}, 16}, bottomRight},
        {"room under the panel", roomy, roomyPanel, 5, on(200, 300), underRoomyPanel},
        {"room under the panel, node just left of it", roomy, roomyPanel, 5, on(823, 800), underRoomyPanel},
        {"node reaching under the panel", roomy, roomyPanel, 5, on(824, 800), topLeft},
        {"node under the panel's free space", roomy, roomyPanel, 5, on(1000, 820), topLeft},
        {"F2 panel over the map, room under it", grid, f2Panel, 5, on(500, 700), SDL_Rect{10, 336, 600, 136}},
        {"F2 panel over the map, node under it", grid, f2Panel, 5, on(300, 400), bottomRight},
        {"short map, cursor low", shortMap, noPanel, 6, on(100, 430), SDL_Rect{10, 168, 600, 160}},
        {"short map, cursor high", shortMap, noPanel, 6, on(100, 170), SDL_Rect{10, 280, 600, 160}},
        {"short map, cursor high, clear of the bottom corner", shortMap, noPanel, 6, on(300, 263),
         SDL_Rect{10, 280, 600, 160}},
        // Both corners reach past the map's middle: the box goes right above the node (8 pixels from the ring),
        // over the top band of the window.
        {"short map, cursor just below the middle", shortMap, noPanel, 6, on(300, 330), SDL_Rect{10, 146, 600, 160}},
        {"short map, cursor just above the middle", shortMap, noPanel, 6, on(300, 310), SDL_Rect{10, 126, 600, 160}},
        {"short map, cursor high, touching the bottom corner", shortMap, noPanel, 6, on(300, 264),
         SDL_Rect{10, 80, 600, 160}},
        // A node of 545 pixels, from 143 to 687: no room above it, just enough below it, above the prompt band.
        {"huge node, room below only", grid, gridPanel, 5, HoverSpot_t{{400, 520}, {400, 415}, 272},
         SDL_Rect{10, 696, 600, 136}},
        // A node too tall for the space above it and below it: the corner covers it.
        {"short map, huge node", shortMap, noPanel, 6, on(300, 320, 200), SDL_Rect{10, 168, 600, 160}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const SDL_Rect box = nodeDetailsPlacement(c.layout, c.panel, c.lines, c.spot);
        EXPECT_TRUE(sameRect(box, c.box)) << box.x << " " << box.y << " " << box.w << " " << box.h;
    }
}

TEST(MapOverlayPlacement, BoxTextsStartInsideTheMarginOneLineApart) {
    // The margin is 8 pixels on both axes, so the first text stands at (744 + 8, 600 + 8) and the
    // next 24 pixels lower. These are the same figures that the placements use for a box's height:
    // two lines need 2 x 24 + 16 = 64.
    const std::vector<TextDraw_t> texts =
        boxTexts(SDL_Rect{744, 600, 600, 64}, {"one", "two"}, SDL_Color{0, 0, 0, 255});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 752);
    EXPECT_EQ(texts[0].y, 608);
    EXPECT_EQ(texts[0].text, "one");
    EXPECT_EQ(texts[1].x, 752);
    EXPECT_EQ(texts[1].y, 632);
    EXPECT_EQ(texts[1].text, "two");
}

// ============================================================================================================
// Playback
// ============================================================================================================

TEST(Playback, SpeedStartsAtFiveAndClimbsTheLadderToItsEnds) {
    Playback_t playback;
    EXPECT_EQ(playbackSpeed(playback), 5);
    EXPECT_EQ(playbackInterval(playback), milliseconds(200));
    // The interval is 1000 ms divided by the speed, which comes out whole for each speed of the
    // ladder.
    const std::vector<std::pair<int, int>> up = {{10, 100}, {20, 50}, {50, 20}, {100, 10}};  // speed, interval ms
    for (const auto& s : up) {
        EXPECT_TRUE(fasterPlayback(playback));
        EXPECT_EQ(playbackSpeed(playback), s.first);
        EXPECT_EQ(playbackInterval(playback), milliseconds(s.second));
    }
    // At either end of the ladder the call returns false and leaves the speed as it was; it does
    // not wrap round.
    EXPECT_FALSE(fasterPlayback(playback));
    EXPECT_EQ(playbackSpeed(playback), 100);
    const std::vector<int> down = {50, 20, 10, 5, 2, 1};
    for (const int speed : down) {
        EXPECT_TRUE(slowerPlayback(playback));
        EXPECT_EQ(playbackSpeed(playback), speed);
    }
    EXPECT_FALSE(slowerPlayback(playback));
    EXPECT_EQ(playbackSpeed(playback), 1);
    EXPECT_EQ(playbackInterval(playback), milliseconds(1000));
}

TEST(Playback, TheFirstStepIsDueAtOnceAndTheNextOneIntervalLater) {
    Playback_t playback;
    EXPECT_FALSE(playbackStepDue(playback, t0));
    EXPECT_EQ(playbackWaitMs(playback, t0), -1);  // stopped: wait for input without a limit
    startPlayback(playback, t0);
    EXPECT_TRUE(playbackStepDue(playback, t0));
    EXPECT_EQ(playbackWaitMs(playback, t0), 0);
    // The step is taken 30 ms late, yet the next one is due at 200 ms and not at 230: due times
    // count from the previous due time, so small delays do not add up and slow the playback.
    playbackStepTaken(playback, t0 + milliseconds(30));
    EXPECT_EQ(playback.due, t0 + milliseconds(200));
    EXPECT_FALSE(playbackStepDue(playback, t0 + milliseconds(199)));
    EXPECT_EQ(playbackWaitMs(playback, t0 + milliseconds(30)), 170);
    // Here 0.999 ms are left. Rounded down, the wait would be 0 although the step is not yet due,
    // and a loop using it would spin until it was.
    EXPECT_EQ(playbackWaitMs(playback, t0 + microseconds(199001)), 1);  // rounded up
    EXPECT_TRUE(playbackStepDue(playback, t0 + milliseconds(200)));
    stopPlayback(playback);
    EXPECT_FALSE(playbackStepDue(playback, t0 + milliseconds(500)));
}

TEST(Playback, StepsMissedWhileSteppingTookLongerThanTheIntervalAreSkippedNotQueued) {
    struct Case_t {
        int takenMs;  // when the step was taken, after its due time t0
        int nextMs;   // when the next one is due
    };
    // The next due time is the first multiple of the interval strictly after the moment the step
    // was taken. At 199 ms the one at 200 can still be met; at exactly 200 it has passed, so 400
    // follows. At 650 the steps of 200, 400 and 600 are dropped, and playback resumes at 800 on
    // the original beat.
    const std::vector<Case_t> cases = {{0, 200}, {199, 200}, {200, 400}, {650, 800}, {1000, 1200}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.takenMs);
        EXPECT_EQ(nextPlaybackDue(t0, t0 + milliseconds(c.takenMs), milliseconds(200)), t0 + milliseconds(c.nextMs));
    }
}

// ============================================================================================================
// Keys
// ============================================================================================================

TEST(NavigationKeys, TheNewKeysOfThe2dMapHaveTheirActions) {
    using A = Command_t;
    struct Case_t {
        SDL_Keycode key;
        uint16_t modifiers;
        A action;
    };
    // SDL reports the key without its shift, so on layouts where plus is typed as shift and equals
    // it arrives as SDLK_EQUALS with a modifier. Left and right shift are separate bits, and
    // either must do.
    const std::vector<Case_t> cases = {
        {SDLK_g, 0, A::GO_TO_TIME},
        {SDLK_HOME, 0, A::FIRST_STEP},
        {SDLK_END, 0, A::LAST_STEP},
        {SDLK_RETURN, 0, A::TOGGLE_PLAYBACK},
        {SDLK_PLUS, 0, A::FASTER},
        {SDLK_KP_PLUS, 0, A::FASTER},
        {SDLK_EQUALS, KMOD_LSHIFT, A::FASTER},
        {SDLK_EQUALS, KMOD_RSHIFT, A::FASTER},
        {SDLK_EQUALS, 0, A::NONE},  // "=" alone is not "+"
        {SDLK_MINUS, 0, A::SLOWER},
        {SDLK_KP_MINUS, 0, A::SLOWER},
        {SDLK_F1, 0, A::TOGGLE_HELP},
        {SDLK_F2, 0, A::TOGGLE_STATUS},
        {SDLK_ESCAPE, 0, A::HIDE_JOURNEY},  // and cancels an open prompt, which takes the key first
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " modifiers " + std::to_string(c.modifiers));
        EXPECT_EQ(keyCommand(MAP_2D, c.key, c.modifiers), c.action);
    }
}

TEST(NavigationKeys, TheNewKeysOfThe3dMapHaveTheirCommandsAndTheOldOnesKeepTheirs) {
    using C = Command_t;
    struct Case_t {
        SDL_Keycode key;
        uint16_t modifiers;
        C command;
    };
    // Both views share one command type but not all bindings, so a key without a use in this view
    // must give NONE. The letter q quits only together with Ctrl.
    const std::vector<Case_t> cases = {
        {SDLK_g, 0, C::GO_TO_TIME},
        {SDLK_HOME, 0, C::FIRST_STEP},
        {SDLK_END, 0, C::LAST_STEP},
        {SDLK_RETURN, 0, C::TOGGLE_PLAYBACK},
        {SDLK_PLUS, 0, C::FASTER},
        {SDLK_KP_PLUS, 0, C::FASTER},
        {SDLK_EQUALS, KMOD_LSHIFT, C::FASTER},
        {SDLK_EQUALS, 0, C::NONE},
        {SDLK_MINUS, 0, C::SLOWER},
        {SDLK_KP_MINUS, 0, C::SLOWER},
        {SDLK_F1, 0, C::TOGGLE_HELP},
        {SDLK_F2, 0, C::NONE},  // the status line is always shown
        {SDLK_o, 0, C::OPEN_CHRONOGRAM},
        {SDLK_n, 0, C::NEXT_STEP},
        {SDLK_SPACE, 0, C::NEXT_STEP},
        {SDLK_p, 0, C::PREVIOUS_STEP},
        {SDLK_BACKSPACE, 0, C::PREVIOUS_STEP},
        {SDLK_h, 0, C::ROTATE_CAMERA},
        {SDLK_a, KMOD_LSHIFT, C::MOVE_CAMERA},
        {SDLK_s, 0, C::TOGGLE_FILTER},
        {SDLK_q, KMOD_LCTRL, C::QUIT},
        {SDLK_q, 0, C::NONE},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " modifiers " + std::to_string(c.modifiers));
        EXPECT_EQ(glKeyInput(c.key, c.modifiers).command, c.command);
    }
}

TEST(NavigationKeys, StepKeysAndOnlyThemStopThePlayback) {
    using A = Command_t;
    // Opening the time prompt or starting the playback is not a step by itself, so GO_TO_TIME and
    // TOGGLE_PLAYBACK belong to the second group.
    for (const A a : {A::NEXT_STEP, A::PREVIOUS_STEP, A::FIRST_STEP, A::LAST_STEP}) EXPECT_TRUE(stepsTheModel(a));
    for (const A a : {A::NONE, A::ZOOM_IN, A::TOGGLE_FILTER, A::PAN_UP, A::GO_TO_TIME, A::TOGGLE_PLAYBACK, A::FASTER,
                      A::SLOWER, A::TOGGLE_HELP, A::TOGGLE_STATUS})
        EXPECT_FALSE(stepsTheModel(a));
    using C = Command_t;
    for (const C c : {C::NEXT_STEP, C::PREVIOUS_STEP, C::FIRST_STEP, C::LAST_STEP}) EXPECT_TRUE(stepsTheModel(c));
    for (const C c : {C::NONE, C::MOVE_CAMERA, C::ROTATE_CAMERA, C::TOGGLE_FILTER, C::GO_TO_TIME, C::TOGGLE_PLAYBACK,
                      C::FASTER, C::SLOWER, C::TOGGLE_HELP, C::OPEN_CHRONOGRAM})
        EXPECT_FALSE(stepsTheModel(c));
}

TEST(NavigationKeys, TheKeysOverlaysNameEveryBoundKey) {
    struct Key_t {
        SDL_Keycode key;
        uint16_t modifiers;
        std::string name;  // as the overlay names it
    };
    // Keys bound in both views.
    const std::vector<Key_t> shared = {
        {SDLK_n, 0, "n, Space"},
        {SDLK_SPACE, 0, "n, Space"},
        {SDLK_p, 0, "p, Backspace"},
        {SDLK_BACKSPACE, 0, "p, Backspace"},
        {SDLK_a, 0, "a / z"},
        {SDLK_z, 0, "a / z"},
        {SDLK_LEFT, 0, "arrows"},
        {SDLK_s, 0, "s, r, c, i"},
        {SDLK_i, 0, "s, r, c, i"},
        {SDLK_t, 0, "t, m"},
        {SDLK_m, 0, "t, m"},
        {SDLK_g, 0, "g: go to a time"},
        {SDLK_HOME, 0, "Home / End"},
        {SDLK_END, 0, "Home / End"},
        {SDLK_RETURN, 0, "Return: play"},
        {SDLK_PLUS, 0, "+ / -"},
        {SDLK_MINUS, 0, "+ / -"},
        {SDLK_F1, 0, "F1:"},
        {SDLK_q, KMOD_LCTRL, "q with Ctrl"},
    };
    // Each row is checked both ways, that the key is bound in both views and that both overlays
    // name it. A key bound later is covered only once it has a row above.
    const std::vector<std::string> map2d = keyHelpLines(MAP_2D), map3d = keyHelpLines(MAP_3D);
    for (const Key_t& k : shared) {
        SCOPED_TRACE(k.name);
        EXPECT_NE(keyCommand(MAP_2D, k.key, k.modifiers), Command_t::NONE);
        EXPECT_NE(glKeyInput(k.key, k.modifiers).command, Command_t::NONE);
        EXPECT_TRUE(mentions(map2d, k.name));
        EXPECT_TRUE(mentions(map3d, k.name));
    }
    EXPECT_TRUE(mentions(map2d, "F2: show or hide the step panel"));
    // F2 does nothing in the 3D view, so its overlay must not offer it.
    EXPECT_FALSE(mentions(map3d, "F2"));
    EXPECT_TRUE(mentions(map3d, "h, k / j, u, left-button drag"));
}

// ============================================================================================================
// Navigation actions
// ============================================================================================================

TEST(NavigationActions, EachActionChangesItsStateAndMarksThe2dFrameStale) {
    using A = Command_t;
    MapNavigation_t navigation;
    // The result tells the caller whether the action was handled here. Zooming and stepping are
    // refused and must leave the frame flag alone, so that the caller can carry them out itself.
    EXPECT_FALSE(applyNavigationAction(navigation, A::ZOOM_IN, t0));
    EXPECT_FALSE(applyNavigationAction(navigation, A::NEXT_STEP, t0));
    EXPECT_FALSE(navigation.frameStale);

    EXPECT_TRUE(applyNavigationAction(navigation, A::TOGGLE_HELP, t0));
    EXPECT_TRUE(navigation.helpShown);
    EXPECT_TRUE(navigation.frameStale);
    EXPECT_TRUE(applyNavigationAction(navigation, A::TOGGLE_STATUS, t0));
    EXPECT_TRUE(navigation.statusToggled);
    EXPECT_TRUE(applyNavigationAction(navigation, A::FASTER, t0));
    EXPECT_EQ(playbackSpeed(navigation.playback), 10);
    // From 10 the first call goes back to 5 and the second to 2.
    EXPECT_TRUE(applyNavigationAction(navigation, A::SLOWER, t0));
    EXPECT_TRUE(applyNavigationAction(navigation, A::SLOWER, t0));
    EXPECT_EQ(playbackSpeed(navigation.playback), 2);
    EXPECT_TRUE(applyNavigationAction(navigation, A::TOGGLE_PLAYBACK, t0));
    EXPECT_TRUE(navigation.playback.playing);
    // Starting sets the due time to the moment of the key press, so the first step comes at once
    // and not one interval later.
    EXPECT_EQ(navigation.playback.due, t0);
    EXPECT_TRUE(applyNavigationAction(navigation, A::TOGGLE_PLAYBACK, t0));
    EXPECT_FALSE(navigation.playback.playing);
    // The action only opens the prompt; the time itself is still to be typed.
    EXPECT_TRUE(applyNavigationAction(navigation, A::GO_TO_TIME, t0));
    EXPECT_TRUE(navigation.prompt.open);
    EXPECT_EQ(navigation.prompt.label, "go to time:");
}

TEST(NavigationActions, The3dNavigationCommandsChangeTheirState) {
    using C = Command_t;
    GlNavigation_t navigation;
    EXPECT_FALSE(applyGlNavigation(navigation, C::MOVE_CAMERA, t0));
    // As in the 2D map, step commands are left to the caller.
    EXPECT_FALSE(applyGlNavigation(navigation, C::FIRST_STEP, t0));
    EXPECT_TRUE(applyGlNavigation(navigation, C::TOGGLE_HELP, t0));
    EXPECT_TRUE(navigation.helpShown);
    EXPECT_TRUE(applyGlNavigation(navigation, C::SLOWER, t0));
    EXPECT_EQ(playbackSpeed(navigation.playback), 2);
    EXPECT_TRUE(applyGlNavigation(navigation, C::TOGGLE_PLAYBACK, t0));
    EXPECT_TRUE(navigation.playback.playing);
    EXPECT_TRUE(applyGlNavigation(navigation, C::GO_TO_TIME, t0));
    EXPECT_EQ(navigation.prompt.label, "go to time:");
}

TEST(NavigationActions, The3dTextItemsStandOnTheFrameRateLineAndUnderTheLegend) {
    // Font size 0.25 in a 1536 x 864 window: the frame rate at (16 - 1536, 32 - 864), lines 48 units apart.
    const Text status = glStatusItem({"step 1", "[1.000 \xc2\xb5s, 2.000 \xc2\xb5s)"}, 0.25f, 1536, 864);
    // The origin is the window's centre and the left edge lies at -1536, so the status starts 400
    // units to the right of the frame rate, on the same line. These sums are whole numbers that a
    // float holds exactly, which is why plain equality works.
    EXPECT_EQ(status.x, 16.0f - 1536.0f + 400.0f);
    EXPECT_EQ(status.y, 32.0f - 864.0f);
    // The micro sign becomes a plain u in the 3D text, unlike in the 2D panel.
    EXPECT_EQ(status.text, "step 1 | [1.000 us, 2.000 us)");
    const std::vector<Text> help = glHelpItems({"one", "two"}, 0.25f, 1536, 864);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].x, 16.0f - 1536.0f);
    // Here y grows upwards, so later lines have smaller values: the first stands two line heights
    // (96) under the legend's 50 units, at 718, and the second three (144), at 670.
    EXPECT_EQ(help[0].y, 864.0f - 50.0f - 96.0f);
    EXPECT_EQ(help[1].y, 864.0f - 50.0f - 144.0f);
    EXPECT_EQ(help[1].text, "two");
}
