// The one table of the viewer's keys and mouse actions: for each binding its key and modifiers, the command it
// gives, the views it applies to and its line in the keys overlay (F1). Each view's key handling looks its keys
// up here and each view's overlay is made from here, so a key cannot be bound without being listed. Plain data
// and lookups: no window, no view state.
#ifndef DRAVIK_KEY_TABLE_H
#define DRAVIK_KEY_TABLE_H

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravik/display_filters.h"

// The views, as a set of bits: a binding applies to each view whose bit it holds.
enum View_t : uint8_t { MAP_2D = 1, MAP_3D = 2, CHRONOGRAM = 4 };

// What a key or a mouse action asks of a view. Each view acts on the commands of its bindings.
enum class Command_t {
    NONE,
    // Every view
    QUIT,
    TOGGLE_HELP,  // F1
    GO_TO_TIME,   // g: opens the time prompt
    SET_FLOW,     // w: opens the flow prompt
    TOGGLE_RUN_KEYS,  // Shift+F1: the keys of the run's overview
    TOGGLE_OVERVIEW,  // v: the run's overview strip
    // Both maps
    NEXT_STEP,
    PREVIOUS_STEP,
    FIRST_STEP,       // Home
    LAST_STEP,        // End
    TOGGLE_PLAYBACK,  // Return
    FASTER,           // +, the keypad's +, = with Shift
    SLOWER,           // -, the keypad's -
    TOGGLE_FILTER,    // the binding's filter
    OPEN_CHRONOGRAM,  // o: the selected node's chronogram
    TOGGLE_TOTALS,     // b: the nodes coloured by their totals over the run or from the mark
    NEXT_TOTALS_KIND,  // x: the count that colours them
    TOGGLE_MARK,       // l: the mark at the current step
    JOURNEY_PROMPT,   // e: opens the packet prompt, whose packet's journey is shown
    SHOW_JOURNEY,     // j in the 2D map, y in the 3D map: the journey of the selected node's last packet
    HIDE_JOURNEY,     // Escape
    // The 2D map, and the chronogram's time window for the zooms
    ZOOM_OUT,
    ZOOM_IN,
    PAN_LEFT,
    PAN_RIGHT,
    PAN_UP,
    PAN_DOWN,
    TOGGLE_STATUS,  // F2
    FIND_NODE,      // #: opens the node id prompt
    // The 3D map's camera: the keys give the first six, the 3D map turns them into the last two
    CAMERA_CLOSER,
    CAMERA_FURTHER,
    PITCH_UP,
    PITCH_DOWN,
    ROLL_LEFT,
    ROLL_RIGHT,
    MOVE_CAMERA,
    ROTATE_CAMERA,
    // The chronogram
    SCROLL_RIGHT,
    SCROLL_LEFT,
    TOGGLE_COLLISIONS,
    ROW_UP,
    ROW_DOWN,
    PAGE_UP,
    PAGE_DOWN,
    FIT_ACTIVITY,
    CENTRE_FIRST_EVENT,
    CENTRE_LAST_EVENT,
};

// Which modifier states a binding takes. Keys of ANY ignore the modifiers, a lit Caps Lock or Num Lock included.
enum class Modifiers_t {
    ANY,
    SOME,   // at least one modifier, a lock included
    SHIFT,  // either Shift
};

// One binding. A mouse action has the key SDLK_UNKNOWN and no command: it is listed, its view handles it.
struct KeyBinding_t {
    SDL_Keycode key;
    Modifiers_t modifiers;
    Command_t command;
    uint8_t views;     // View_t bits
    const char* keys;  // the keys as the overlay names them, shared by the bindings of one overlay line
    const char* help;  // what they do
    DisplayFilter_t filter = DisplayFilter_t::TRANSMISSIONS;  // for TOGGLE_FILTER
    // The overlay that lists it: 0 the keys overlay (F1), 1 the overlay of the run overview's keys (Shift+F1).
    uint8_t page = 0;
};

// Every binding of every view, in the order of the overlays' lines.
const std::vector<KeyBinding_t>& keyBindings();

// The binding of a key in a view with the modifier state `modifiers`; null when the key does nothing there.
const KeyBinding_t* keyBinding(View_t view, SDL_Keycode key, uint16_t modifiers);
// The command of a key in a view; NONE when it has none.
Command_t keyCommand(View_t view, SDL_Keycode key, uint16_t modifiers);

// The keys overlay of a view: a line "keys: help" for each run of its bindings of overlay `page` that share their
// line.
std::vector<std::string> keyHelpLines(View_t view, uint8_t page = 0);

// A keys overlay's toggle, `page` the overlay asked for (0 for F1, 1 for Shift+F1): the overlay shown is hidden,
// any other shown instead.
void toggleKeysOverlay(bool& shown, uint8_t& shownPage, uint8_t page);

// Whether a command moves the maps to another step, which stops the playback.
bool stepsTheModel(Command_t command);

#endif
