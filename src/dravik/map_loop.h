// The 2D map mode's loop and the meaning of its keys: steps through the step model, view changes (zoom, pan,
// filters) on the view record; both are held by the loop.
#ifndef DRAVIK_MAP_LOOP_H
#define DRAVIK_MAP_LOOP_H

#include <SDL2/SDL.h>

#include "dravik/input_files.h"
#include "dravik/map_drawing.h"
#include "dravik/step_model.h"

// What a key press does on the map; the filter keys are those of the shared filter table.
enum class MapKeyAction_t {
    NONE,
    NEXT_STEP,
    PREVIOUS_STEP,
    ZOOM_OUT,
    ZOOM_IN,
    TOGGLE_FILTER,
    PAN_LEFT,
    PAN_RIGHT,
    PAN_UP,
    PAN_DOWN,
    QUIT
};

// The action of a key, from its symbol (the character of the user's layout) and its modifier state; for
// TOGGLE_FILTER, `filter` receives the filter.
MapKeyAction_t mapKeyAction(SDL_Keycode key, uint16_t modifiers, DisplayFilter_t& filter);
// A pan offset moved by `pixels` (signed) at `zoom` nm per pixel, computed in double, stored as float (nm).
float pannedOffset(float offset, double pixels, double zoom);
// Applies a view action (zoom, filter or pan) to the view.
void applyViewAction(MapView_t& view, MapKeyAction_t action, DisplayFilter_t filter);

// Waits for input and handles it until an input asks for a redraw; true then.
bool processSDLEvent(MapView_t& view, StepModel& model);
// The 2D map mode: enters the first step, opens the window, and redraws after each change until the user quits.
[[noreturn]] void mainSDLLoopMap(const RunInputs_t& inputs);

#endif
