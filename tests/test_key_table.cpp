// The one table of keys of the three views: every binding reached in each of its views (none hidden behind an
// earlier one), the keys overlays made from it with every key and mouse action of their view, the modifier rules;
// and the press, drag and click rule that the three views share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dravik/key_table.h"
#include "dravik/view_input.h"
#include "test_support.h"

namespace {

// A modifier state that a binding's rule takes.
uint16_t modifiersFor(Modifiers_t rule) {
    // One state per rule is enough for the lookup: no modifier for ANY, and one held key for the
    // other two. Ctrl serves SOME because that rule is not tied to Shift. The right-hand keys and
    // the lock keys are tried in the table of cases further down.
    switch (rule) {
        case Modifiers_t::ANY: return 0;
        case Modifiers_t::SOME: return KMOD_LCTRL;
        case Modifiers_t::SHIFT: return KMOD_LSHIFT;
    }
    // Reached only with a value outside the three enumerators, since each case returns by itself.
    return 0;
}

}  // namespace

// The lookup is fed each binding's own key with a modifier state its rule takes, and must return
// that very element of the table. Two bindings with the same key, view and rule fail here, because
// the lookup can return just one of them.
TEST(KeyTable, EveryBindingIsTheOneItsKeyFindsInEachOfItsViews) {
    for (const KeyBinding_t& b : keyBindings()) {
        // The rows for mouse actions carry SDLK_UNKNOWN in place of a key. They exist for the
        // overlays, and the lookup gives no command for that code.
        if (b.key == SDLK_UNKNOWN) continue;
        for (const View_t view : {MAP_2D, MAP_3D, CHRONOGRAM}) {
            // The views field is a bit mask, so a binding shared by the two maps is looked up
            // twice, once in each.
            if ((b.views & view) == 0) continue;
            SCOPED_TRACE(std::string(SDL_GetKeyName(b.key)) + " in view " + std::to_string(view));
            // Addresses are compared, not contents: an equal-looking row elsewhere in the table
            // does not pass. This needs keyBindings() to hand out the same table that keyBinding()
            // points into.
            EXPECT_EQ(keyBinding(view, b.key, modifiersFor(b.modifiers)), &b);
        }
    }
}

// Whole lists are compared, so wording, order and number of lines are all fixed here. A binding
// added to or reworded in the table needs the same change in the list of each view it belongs to.
TEST(KeyTable, EachViewsOverlayListsItsKeysAndMouseActionsOnceEach) {
    const std::vector<std::string> map2d = {
        "n, Space: next step",
        "p, Backspace: previous step",
        "a / z: zoom out / in",
        "arrows: pan",
        "s, r, c, i: show or hide senders, receivers, collisions, ignored",
        "t, m: show or hide inactive nodes, node values",
        "g: go to a time",
        "w: count one flow only (empty: every flow)",
        "#: select a node by its id and centre it",
        "Home / End: first / last step",
        "Return: play or stop",
        "+ / -: play faster / slower",
        "o: open the selected node's chronogram",
        "j: show the journey of the selected node's last packet",
        "e: show the journey of a packet (flow:seqno)",
        "Escape: hide the journey",
        "F1 / Shift+F1: show or hide these keys / the overview's keys",
        "F2: show or hide the step panel",
        "q with Ctrl (or any modifier): quit",
        "left click: select a node",
        "left-button drag: pan",
        "wheel: zoom about the pointer",
        "pointer on a node: its details",
    };
    // The 3D map differs from the 2D one in more than wording: j turns the camera, so the journey
    // is on y, and there are no lines for #, F2, the wheel or the pointer.
    const std::vector<std::string> map3d = {
        "n, Space: next step",
        "p, Backspace: previous step",
        "a / z: closer / further (with Shift: ten times)",
        "arrows: shift the scene (with Shift: ten times)",
        "h, k / j, u, left-button drag: rotate the camera",
        "s, r, c, i: show or hide senders, receivers, collisions, ignored",
        "t, m: switch the inactive-nodes and node-value labels",
        "g: go to a time",
        "w: count one flow only (empty: every flow)",
        "Home / End: first / last step",
        "Return: play or stop",
        "+ / -: play faster / slower",
        "o: open the selected node's chronogram",
        "y: show the journey of the selected node's last packet",
        "e: show the journey of a packet (flow:seqno)",
        "Escape: hide the journey",
        "F1 / Shift+F1: show or hide these keys / the overview's keys",
        "q with Ctrl (or any modifier): quit",
        "left click: select a node",
    };
    // Keys shared with the maps can mean something else here: Space moves in time instead of by
    // step, and c concerns the overlap marks.
    const std::vector<std::string> chronogram = {
        "Space, Right / Left: later / earlier times",
        "a / z: zoom out / in",
        "Up / Down: scroll the rows by one",
        "Page Up / Page Down: scroll the rows by a window",
        "c: show or hide the overlap marks",
        "f: fit the window to the node's activity",
        "g: go to a time",
        "w: count one flow only (empty: every flow)",
        "Home / End: centre the first / last event",
        "F1 / Shift+F1: show or hide these keys / the overview's keys",
        "q with Ctrl (or any modifier): quit",
        "left click: print the packet's line, ring it on every row",
        "left-button drag: move the time window",
        "wheel / with Shift: zoom about the pointer / scroll the rows",
        "pointer on a packet: its details",
    };
    // Without a page argument the call gives the ordinary overlay; page 1, used below, gives the
    // keys of the overview.
    EXPECT_EQ(keyHelpLines(MAP_2D), map2d);
    EXPECT_EQ(keyHelpLines(MAP_3D), map3d);
    EXPECT_EQ(keyHelpLines(CHRONOGRAM), chronogram);
    // The overview's keys, on the overlay of Shift+F1.
    const std::vector<std::string> mapRun = {
        "v: show or hide the run's overview strip",
        "click or drag on the strip: go to the step of that time",
        "b: colour the nodes by their totals, or by the step",
        "x: the count of b: sends, receptions, collisions, ignored",
        "l: set or clear the mark: b counts from its step to the current one",
    };
    // The totals and the mark (b, x, l) belong to the maps, so this page has just the strip's two
    // lines.
    const std::vector<std::string> chronogramRun = {
        "v: show or hide the run's overview strip",
        "click or drag on the strip: centre the window on that time",
    };
    EXPECT_EQ(keyHelpLines(MAP_2D, 1), mapRun);
    EXPECT_EQ(keyHelpLines(MAP_3D, 1), mapRun);
    EXPECT_EQ(keyHelpLines(CHRONOGRAM, 1), chronogramRun);
    // Every binding's line is in each of its views' overlays.
    for (const KeyBinding_t& b : keyBindings())
        for (const View_t view : {MAP_2D, MAP_3D, CHRONOGRAM}) {
            if ((b.views & view) == 0) continue;
            // The binding's own page chooses the overlay, so a line put on the wrong page counts
            // as absent.
            const std::vector<std::string> lines = keyHelpLines(view, b.page);
            // An overlay line is the keys text, a colon and the help: "g" and "go to a time" give
            // "g: go to a time". Several keys may share a line, as n and Space do in the maps, and
            // it must still appear once, not once per key.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(b.keys) + ": " + b.help), 1) << b.keys;
        }
}

// Each case goes through keyCommand(), where NONE is the answer for a key without a binding in
// that view or with a modifier state its rule refuses.
TEST(KeyTable, KeysTakeTheirModifierRulesAndMeanWhatTheirViewMakesOfThem) {
    struct Case_t {
        View_t view;
        SDL_Keycode key;
        uint16_t modifiers;
        Command_t command;
    };
    using C = Command_t;
    // The rows to watch when changing the table are the pairs. SDLK_EQUALS gives FASTER just with
    // Shift, as + is typed on a US keyboard, and 3 with Shift stands for # in the same way, while
    // a # key of its own needs no modifier. F1 with Shift gives TOGGLE_RUN_KEYS but F1 with Ctrl
    // gives TOGGLE_HELP, so the Shift row has to win over the row that takes any state.
    const std::vector<Case_t> cases = {
        {MAP_2D, SDLK_q, 0, C::NONE},
        {MAP_2D, SDLK_q, KMOD_RCTRL, C::QUIT},
        {CHRONOGRAM, SDLK_q, KMOD_CAPS, C::QUIT},  // a lit lock key counts
        {MAP_3D, SDLK_q, KMOD_NUM, C::QUIT},
        {MAP_2D, SDLK_n, KMOD_LCTRL, C::NEXT_STEP},  // other keys ignore the modifiers
        {MAP_2D, SDLK_EQUALS, 0, C::NONE},
        {MAP_3D, SDLK_EQUALS, KMOD_RSHIFT, C::FASTER},
        {MAP_2D, SDLK_3, 0, C::NONE},
        {MAP_2D, SDLK_3, KMOD_LSHIFT, C::FIND_NODE},
        {MAP_2D, SDLK_HASH, 0, C::FIND_NODE},
        {MAP_3D, SDLK_HASH, 0, C::NONE},
        {MAP_2D, SDLK_SPACE, 0, C::NEXT_STEP},
        {CHRONOGRAM, SDLK_SPACE, 0, C::SCROLL_RIGHT},
        {MAP_2D, SDLK_c, 0, C::TOGGLE_FILTER},
        {CHRONOGRAM, SDLK_c, 0, C::TOGGLE_COLLISIONS},
        {MAP_2D, SDLK_a, 0, C::ZOOM_OUT},
        {CHRONOGRAM, SDLK_a, 0, C::ZOOM_OUT},
        {MAP_3D, SDLK_a, 0, C::CAMERA_CLOSER},
        {CHRONOGRAM, SDLK_HOME, 0, C::CENTRE_FIRST_EVENT},
        {MAP_3D, SDLK_HOME, 0, C::FIRST_STEP},
        {CHRONOGRAM, SDLK_F1, 0, C::TOGGLE_HELP},
        {CHRONOGRAM, SDLK_o, 0, C::NONE},
        {CHRONOGRAM, SDLK_n, 0, C::NONE},
        {MAP_3D, SDLK_F2, 0, C::NONE},
        {MAP_2D, SDLK_j, 0, C::SHOW_JOURNEY},
        {MAP_3D, SDLK_j, 0, C::ROLL_LEFT},
        {MAP_3D, SDLK_j, KMOD_LSHIFT, C::ROLL_LEFT},  // Shift+j rolls the camera too: y shows the journey
        {MAP_3D, SDLK_y, 0, C::SHOW_JOURNEY},
        {MAP_2D, SDLK_y, 0, C::NONE},
        {MAP_2D, SDLK_e, 0, C::JOURNEY_PROMPT},
        {MAP_3D, SDLK_e, 0, C::JOURNEY_PROMPT},
        {MAP_3D, SDLK_ESCAPE, 0, C::HIDE_JOURNEY},
        {CHRONOGRAM, SDLK_ESCAPE, 0, C::NONE},
        {MAP_2D, SDLK_w, 0, C::SET_FLOW},
        {MAP_3D, SDLK_w, KMOD_LSHIFT, C::SET_FLOW},
        {CHRONOGRAM, SDLK_w, 0, C::SET_FLOW},
        {MAP_2D, SDLK_UNKNOWN, 0, C::NONE},  // the mouse rows are no keys
        {MAP_2D, SDLK_F1, KMOD_LSHIFT, C::TOGGLE_RUN_KEYS},
        {CHRONOGRAM, SDLK_F1, KMOD_RSHIFT, C::TOGGLE_RUN_KEYS},
        {MAP_3D, SDLK_F1, KMOD_LCTRL, C::TOGGLE_HELP},
        {CHRONOGRAM, SDLK_v, 0, C::TOGGLE_OVERVIEW},
        {MAP_2D, SDLK_b, 0, C::TOGGLE_TOTALS},
        {CHRONOGRAM, SDLK_b, 0, C::NONE},
        {MAP_3D, SDLK_x, 0, C::NEXT_TOTALS_KIND},
        {MAP_2D, SDLK_l, 0, C::TOGGLE_MARK},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " in view " + std::to_string(c.view) + " modifiers " +
                     std::to_string(c.modifiers));
        EXPECT_EQ(keyCommand(c.view, c.key, c.modifiers), c.command);
    }
    // A toggle command does not say which display filter it switches; the binding carries that in
    // its filter field, so it is checked apart from the commands.
    EXPECT_EQ(keyBinding(MAP_2D, SDLK_m, 0)->filter, DisplayFilter_t::COMPLEMENTARY_FLOAT);
    EXPECT_EQ(keyBinding(MAP_3D, SDLK_r, 0)->filter, DisplayFilter_t::RECEPTIONS);
}

// The distance is taken on each axis by itself: (53, 57) is 3 away from (50, 60) on both axes and
// still a click, though more than 4 away in a straight line.
TEST(PressDrag, APressIsAClickUntilTheCursorGoesMoreThanThreePixelsAway) {
    struct Motion_t {
        int x, y;
    };
    struct Case_t {
        const char* what;
        std::vector<Motion_t> motions;  // after the press at (50, 60)
        Motion_t release;
        bool dragging;  // after the last motion
        bool click;
    };
    // "Out and back" shows that a drag stays a drag once begun, even with the release on the
    // starting point. The last case shows that the release position is measured too, so a jump
    // without a motion event is no click.
    const std::vector<Case_t> cases = {
        {"in place", {}, {50, 60}, false, true},
        {"three pixels off on both axes", {{53, 57}}, {53, 57}, false, true},
        {"four pixels off", {{54, 60}}, {54, 60}, true, false},
        {"out and back", {{50, 70}, {50, 60}}, {50, 60}, true, false},
        {"released four pixels off without a motion", {}, {50, 64}, false, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each case, so that nothing of the previous press carries over.
        PressDrag_t press;
        EXPECT_TRUE(pressStarts(press, mouseButtonEvent(SDL_MOUSEBUTTONDOWN, 50, 60)));
        // Starts as false because a case without motions makes no call that could set it.
        bool dragging = false;
        // Only the answer to the last motion is kept, which for "out and back" is the one given at
        // the starting point.
        for (const Motion_t& m : c.motions) dragging = dragFollows(press, m.x, m.y);
        EXPECT_EQ(dragging, c.dragging);
        EXPECT_EQ(clickEnds(press, mouseButtonEvent(SDL_MOUSEBUTTONUP, c.release.x, c.release.y)), c.click);
        // The release ends the press: a second release clicks nothing and a motion drags nothing.
        EXPECT_FALSE(clickEnds(press, mouseButtonEvent(SDL_MOUSEBUTTONUP, 50, 60)));
        // The point (200, 200) is far beyond the three pixels, so a false answer can come only
        // from there being no press.
        EXPECT_FALSE(dragFollows(press, 200, 200));
    }
    PressDrag_t press;
    // The right button neither starts a press nor ends one. The left release that follows on the
    // same spot then shows that the right press left no state behind.
    EXPECT_FALSE(pressStarts(press, mouseButtonEvent(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(clickEnds(press, mouseButtonEvent(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(clickEnds(press, mouseButtonEvent(SDL_MOUSEBUTTONUP, 5, 5)));  // no press before
}
