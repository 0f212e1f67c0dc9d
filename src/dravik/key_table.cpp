// The table of every key and mouse action of the three views, its lookup and the keys overlays made from it.
#include "dravik/key_table.h"

namespace {

using C = Command_t;
using M = Modifiers_t;
using F = DisplayFilter_t;

// The value is 1 | 2 = 3, so a row with this mask matches either map, while 3 & CHRONOGRAM (4) is
// 0 and keeps it out of the chronogram. That lets one key carry different commands: c is a filter
// in the maps and the overlap marks in the chronogram.
const uint8_t maps = MAP_2D | MAP_3D;
// The value is 7. A view added to View_t needs its bit here too, or keys such as g, w and q find
// no row in it.
const uint8_t everyView = MAP_2D | MAP_3D | CHRONOGRAM;

// Runs of bindings that share an overlay line lie together; the lines come in the table's order.
const std::vector<KeyBinding_t> bindings = {
    {SDLK_n, M::ANY, C::NEXT_STEP, maps, "n, Space", "next step"},
    {SDLK_SPACE, M::ANY, C::NEXT_STEP, maps, "n, Space", "next step"},
    {SDLK_p, M::ANY, C::PREVIOUS_STEP, maps, "p, Backspace", "previous step"},
    {SDLK_BACKSPACE, M::ANY, C::PREVIOUS_STEP, maps, "p, Backspace", "previous step"},
    {SDLK_SPACE, M::ANY, C::SCROLL_RIGHT, CHRONOGRAM, "Space, Right / Left", "later / earlier times"},
    {SDLK_RIGHT, M::ANY, C::SCROLL_RIGHT, CHRONOGRAM, "Space, Right / Left", "later / earlier times"},
    {SDLK_LEFT, M::ANY, C::SCROLL_LEFT, CHRONOGRAM, "Space, Right / Left", "later / earlier times"},
    {SDLK_a, M::ANY, C::ZOOM_OUT, MAP_2D | CHRONOGRAM, "a / z", "zoom out / in"},
    {SDLK_z, M::ANY, C::ZOOM_IN, MAP_2D | CHRONOGRAM, "a / z", "zoom out / in"},
    {SDLK_a, M::ANY, C::CAMERA_CLOSER, MAP_3D, "a / z", "closer / further (with Shift: ten times)"},
    {SDLK_z, M::ANY, C::CAMERA_FURTHER, MAP_3D, "a / z", "closer / further (with Shift: ten times)"},
    {SDLK_LEFT, M::ANY, C::PAN_LEFT, MAP_2D, "arrows", "pan"},
    {SDLK_RIGHT, M::ANY, C::PAN_RIGHT, MAP_2D, "arrows", "pan"},
    {SDLK_UP, M::ANY, C::PAN_UP, MAP_2D, "arrows", "pan"},
    {SDLK_DOWN, M::ANY, C::PAN_DOWN, MAP_2D, "arrows", "pan"},
    {SDLK_LEFT, M::ANY, C::PAN_LEFT, MAP_3D, "arrows", "shift the scene (with Shift: ten times)"},
    {SDLK_RIGHT, M::ANY, C::PAN_RIGHT, MAP_3D, "arrows", "shift the scene (with Shift: ten times)"},
    {SDLK_UP, M::ANY, C::PAN_UP, MAP_3D, "arrows", "shift the scene (with Shift: ten times)"},
    {SDLK_DOWN, M::ANY, C::PAN_DOWN, MAP_3D, "arrows", "shift the scene (with Shift: ten times)"},
    {SDLK_h, M::ANY, C::PITCH_UP, MAP_3D, "h, k / j, u, left-button drag", "rotate the camera"},
    {SDLK_k, M::ANY, C::PITCH_DOWN, MAP_3D, "h, k / j, u, left-button drag", "rotate the camera"},
    {SDLK_j, M::ANY, C::ROLL_LEFT, MAP_3D, "h, k / j, u, left-button drag", "rotate the camera"},
    {SDLK_u, M::ANY, C::ROLL_RIGHT, MAP_3D, "h, k / j, u, left-button drag", "rotate the camera"},
    {SDLK_UP, M::ANY, C::ROW_UP, CHRONOGRAM, "Up / Down", "scroll the rows by one"},
    {SDLK_DOWN, M::ANY, C::ROW_DOWN, CHRONOGRAM, "Up / Down", "scroll the rows by one"},
    {SDLK_PAGEUP, M::ANY, C::PAGE_UP, CHRONOGRAM, "Page Up / Page Down", "scroll the rows by a window"},
    {SDLK_PAGEDOWN, M::ANY, C::PAGE_DOWN, CHRONOGRAM, "Page Up / Page Down", "scroll the rows by a window"},
    {SDLK_s, M::ANY, C::TOGGLE_FILTER, maps, "s, r, c, i", "show or hide senders, receivers, collisions, ignored",
     F::TRANSMISSIONS},
    {SDLK_r, M::ANY, C::TOGGLE_FILTER, maps, "s, r, c, i", "show or hide senders, receivers, collisions, ignored",
     F::RECEPTIONS},
    {SDLK_c, M::ANY, C::TOGGLE_FILTER, maps, "s, r, c, i", "show or hide senders, receivers, collisions, ignored",
     F::COLLISIONS},
    {SDLK_i, M::ANY, C::TOGGLE_FILTER, maps, "s, r, c, i", "show or hide senders, receivers, collisions, ignored",
     F::IGNORED},
    {SDLK_t, M::ANY, C::TOGGLE_FILTER, MAP_2D, "t, m", "show or hide inactive nodes, node values", F::INACTIVE_NODES},
    {SDLK_m, M::ANY, C::TOGGLE_FILTER, MAP_2D, "t, m", "show or hide inactive nodes, node values",
     F::COMPLEMENTARY_FLOAT},
    {SDLK_t, M::ANY, C::TOGGLE_FILTER, MAP_3D, "t, m", "switch the inactive-nodes and node-value labels",
     F::INACTIVE_NODES},
    {SDLK_m, M::ANY, C::TOGGLE_FILTER, MAP_3D, "t, m", "switch the inactive-nodes and node-value labels",
     F::COMPLEMENTARY_FLOAT},
    {SDLK_c, M::ANY, C::TOGGLE_COLLISIONS, CHRONOGRAM, "c", "show or hide the overlap marks"},
    {SDLK_f, M::ANY, C::FIT_ACTIVITY, CHRONOGRAM, "f", "fit the window to the node's activity"},
    {SDLK_g, M::ANY, C::GO_TO_TIME, everyView, "g", "go to a time"},
    {SDLK_w, M::ANY, C::SET_FLOW, everyView, "w", "count one flow only (empty: every flow)"},
    // "#" is Shift with "3" on US keyboards.
    {SDLK_HASH, M::ANY, C::FIND_NODE, MAP_2D, "#", "select a node by its id and centre it"},
    {SDLK_3, M::SHIFT, C::FIND_NODE, MAP_2D, "#", "select a node by its id and centre it"},
    {SDLK_HOME, M::ANY, C::FIRST_STEP, maps, "Home / End", "first / last step"},
    {SDLK_END, M::ANY, C::LAST_STEP, maps, "Home / End", "first / last step"},
    {SDLK_HOME, M::ANY, C::CENTRE_FIRST_EVENT, CHRONOGRAM, "Home / End", "centre the first / last event"},
    {SDLK_END, M::ANY, C::CENTRE_LAST_EVENT, CHRONOGRAM, "Home / End", "centre the first / last event"},
    {SDLK_RETURN, M::ANY, C::TOGGLE_PLAYBACK, maps, "Return", "play or stop"},
    // "+" is Shift with "=" on US keyboards.
    {SDLK_PLUS, M::ANY, C::FASTER, maps, "+ / -", "play faster / slower"},
    {SDLK_KP_PLUS, M::ANY, C::FASTER, maps, "+ / -", "play faster / slower"},
    {SDLK_EQUALS, M::SHIFT, C::FASTER, maps, "+ / -", "play faster / slower"},
    {SDLK_MINUS, M::ANY, C::SLOWER, maps, "+ / -", "play faster / slower"},
    {SDLK_KP_MINUS, M::ANY, C::SLOWER, maps, "+ / -", "play faster / slower"},
    {SDLK_o, M::ANY, C::OPEN_CHRONOGRAM, maps, "o", "open the selected node's chronogram"},
    // Shift+j rolls the 3D camera as j does: the 3D map's key is y.
    {SDLK_j, M::ANY, C::SHOW_JOURNEY, MAP_2D, "j", "show the journey of the selected node's last packet"},
    {SDLK_y, M::ANY, C::SHOW_JOURNEY, MAP_3D, "y", "show the journey of the selected node's last packet"},
    {SDLK_e, M::ANY, C::JOURNEY_PROMPT, maps, "e", "show the journey of a packet (flow:seqno)"},
    {SDLK_ESCAPE, M::ANY, C::HIDE_JOURNEY, maps, "Escape", "hide the journey"},
    // Shift+F1 comes first: F1 takes any modifiers.
    {SDLK_F1, M::SHIFT, C::TOGGLE_RUN_KEYS, everyView, "F1 / Shift+F1", "show or hide these keys / the overview's keys"},
    {SDLK_F1, M::ANY, C::TOGGLE_HELP, everyView, "F1 / Shift+F1", "show or hide these keys / the overview's keys"},
    {SDLK_F2, M::ANY, C::TOGGLE_STATUS, MAP_2D, "F2", "show or hide the step panel"},
    {SDLK_q, M::SOME, C::QUIT, everyView, "q with Ctrl (or any modifier)", "quit"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, maps, "left click", "select a node"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, MAP_2D, "left-button drag", "pan"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, MAP_2D, "wheel", "zoom about the pointer"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, MAP_2D, "pointer on a node", "its details"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, CHRONOGRAM, "left click", "print the packet's line, ring it on every row"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, CHRONOGRAM, "left-button drag", "move the time window"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, CHRONOGRAM, "wheel / with Shift", "zoom about the pointer / scroll the rows"},
    {SDLK_UNKNOWN, M::ANY, C::NONE, CHRONOGRAM, "pointer on a packet", "its details"},
    // The overlay of the run overview's keys (Shift+F1).
    {SDLK_v, M::ANY, C::TOGGLE_OVERVIEW, everyView, "v", "show or hide the run's overview strip", F::TRANSMISSIONS, 1},
    {SDLK_UNKNOWN, M::ANY, C::NONE, maps, "click or drag on the strip", "go to the step of that time",
     F::TRANSMISSIONS, 1},
    {SDLK_UNKNOWN, M::ANY, C::NONE, CHRONOGRAM, "click or drag on the strip", "centre the window on that time",
     F::TRANSMISSIONS, 1},
    {SDLK_b, M::ANY, C::TOGGLE_TOTALS, maps, "b", "colour the nodes by their totals, or by the step", F::TRANSMISSIONS,
     1},
    {SDLK_x, M::ANY, C::NEXT_TOTALS_KIND, maps, "x", "the count of b: sends, receptions, collisions, ignored",
     F::TRANSMISSIONS, 1},
    {SDLK_l, M::ANY, C::TOGGLE_MARK, maps, "l", "set or clear the mark: b counts from its step to the current one",
     F::TRANSMISSIONS, 1},
};

// Tests one row's rule against the modifier bits of the key press. A refusal only rules out that
// row: keyBinding goes on searching, so a later row with the same key can still match.
bool modifiersTaken(Modifiers_t rule, uint16_t modifiers) {
    switch (rule) {
        case M::ANY: return true;
        // A plain q arrives with no bits set, fails here and finds no other row, so it does not
        // quit.
        case M::SOME: return modifiers != 0;
        // KMOD_SHIFT holds the bits of both Shift keys, so the test is for a non-zero result;
        // equality would demand both at once. Other modifiers held along with Shift do not prevent
        // the match.
        case M::SHIFT: return (modifiers & KMOD_SHIFT) != 0;
    }
    // Each rule returns from its own case, so this serves only a value outside them. A rule added
    // to Modifiers_t without a case would end here, and its rows would never match.
    return false;
}

}  // namespace

// The table is filled before main starts and stays constant, so references and pointers into it
// hold while the program runs. Initializers of globals in other files must not count on it being
// filled yet.
const std::vector<KeyBinding_t>& keyBindings() { return bindings; }

// The first matching row in table order wins, so a row with a narrow rule must stand before an ANY
// row of the same key and view. With F1 and no Shift, the SHIFT row is refused and the next one
// gives TOGGLE_HELP. The pointer returned is into the table and is not the caller's to free.
const KeyBinding_t* keyBinding(View_t view, SDL_Keycode key, uint16_t modifiers) {
    // SDL also reports SDLK_UNKNOWN for keys it cannot name. Without this test such a key would
    // match a mouse row, and the caller would get a binding instead of null.
    if (key == SDLK_UNKNOWN) return nullptr;
    // The page is not tested: v or b works whichever overlay is shown, or none.
    for (const KeyBinding_t& b : bindings)
        if (b.key == key && (b.views & view) != 0 && modifiersTaken(b.modifiers, modifiers)) return &b;
    return nullptr;
}

// The filter is lost here: s, r, c and i in a map all come back as TOGGLE_FILTER. A caller that
// must know which filter to switch takes the row from keyBinding, as glKeyInput does.
Command_t keyCommand(View_t view, SDL_Keycode key, uint16_t modifiers) {
    const KeyBinding_t* binding = keyBinding(view, key, modifiers);
    // Rows with the command NONE are the mouse rows, which the lookup never returns, so NONE here
    // means that no row matched.
    return binding == nullptr ? Command_t::NONE : binding->command;
}

// Rows are listed whether or not they have a command, which is how the mouse actions get their
// lines. For MAP_2D and page 0 the first four rows give two lines, "n, Space: next step" and "p,
// Backspace: previous step".
std::vector<std::string> keyHelpLines(View_t view, uint8_t page) {
    std::vector<std::string> lines;
    for (const KeyBinding_t& b : bindings) {
        // Rows of other views or pages are dropped before the comparison below, so they may lie
        // between two rows of one line without splitting it.
        if ((b.views & view) == 0 || b.page != page) continue;
        const std::string line = std::string(b.keys) + ": " + b.help;
        // Only the last line kept is compared, so a text that returns after a different one is
        // listed again; rows sharing a line must stay together. The empty test comes first because
        // back() needs an element.
        if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
    return lines;
}

// With page 0 shown, asking for page 1 keeps the overlay up and switches it; asking for page 1
// again hides it.
void toggleKeysOverlay(bool& shown, uint8_t& shownPage, uint8_t page) {
    // This must read shownPage before the next line overwrites it. Afterwards the pages would
    // always be equal, and asking for the other overlay would hide the one shown instead of
    // switching.
    shown = !(shown && shownPage == page);
    shownPage = page;
}

// Going to a time or setting a flow also moves the maps, but those keys only open a prompt; in the
// 3D map the playback stops once the entry is accepted, so they are not listed here.
bool stepsTheModel(Command_t command) {
    switch (command) {
        case C::NEXT_STEP:
        case C::PREVIOUS_STEP:
        case C::FIRST_STEP:
        case C::LAST_STEP: return true;
        // A new command counts as not stepping until it is added above; the 3D map would then
        // leave the playback running when its key is pressed.
        default: return false;
    }
}
