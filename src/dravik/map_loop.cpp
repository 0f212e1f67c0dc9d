// The 2D map mode's loop: it enters the first step, opens the window, and then waits for input, turning keys
// into step changes (through the step model) and view changes, and redraws only after a change.
// Owns the step model and the view record; writes the step lines to standard output.
#include "dravik/map_loop.h"
#include "scenario_parameters.h"

#include <iostream>

using namespace std;

MapKeyAction_t mapKeyAction(SDL_Keycode key, uint16_t modifiers, DisplayFilter_t& filter) {
    if (filterOfKey(key, filter)) return MapKeyAction_t::TOGGLE_FILTER;
    switch (key) {
        case SDLK_n:
        case SDLK_SPACE: return MapKeyAction_t::NEXT_STEP;
        case SDLK_BACKSPACE:
        case SDLK_p: return MapKeyAction_t::PREVIOUS_STEP;
        case SDLK_a: return MapKeyAction_t::ZOOM_OUT;
        case SDLK_z: return MapKeyAction_t::ZOOM_IN;
        case SDLK_LEFT: return MapKeyAction_t::PAN_LEFT;
        case SDLK_RIGHT: return MapKeyAction_t::PAN_RIGHT;
        case SDLK_UP: return MapKeyAction_t::PAN_UP;
        case SDLK_DOWN: return MapKeyAction_t::PAN_DOWN;
        // Any modifier state counts, a lit Caps Lock or Num Lock included.
        case SDLK_q: return modifiers != 0 ? MapKeyAction_t::QUIT : MapKeyAction_t::NONE;
        default: return MapKeyAction_t::NONE;
    }
}

float pannedOffset(float offset, double pixels, double zoom) {
    return static_cast<float>(static_cast<double>(offset) + pixels * zoom);
}

void applyViewAction(MapView_t& view, MapKeyAction_t action, DisplayFilter_t filter) {
    const double step = view.moveSpeed;  // pixels
    switch (action) {
        case MapKeyAction_t::ZOOM_OUT: view.zoom = view.zoom * 1.1; break;
        case MapKeyAction_t::ZOOM_IN: view.zoom = view.zoom / 1.1; break;
        case MapKeyAction_t::TOGGLE_FILTER: toggleFilter(view.filters, filter); break;
        // The pan in nm scales with the zoom, so the drawing moves by moveSpeed pixels.
        case MapKeyAction_t::PAN_LEFT: view.offsetX = pannedOffset(view.offsetX, step, view.zoom); break;
        case MapKeyAction_t::PAN_RIGHT: view.offsetX = pannedOffset(view.offsetX, -step, view.zoom); break;
        case MapKeyAction_t::PAN_UP: view.offsetY = pannedOffset(view.offsetY, step, view.zoom); break;
        case MapKeyAction_t::PAN_DOWN: view.offsetY = pannedOffset(view.offsetY, -step, view.zoom); break;
        case MapKeyAction_t::NONE:
        case MapKeyAction_t::NEXT_STEP:
        case MapKeyAction_t::PREVIOUS_STEP:
        case MapKeyAction_t::QUIT: break;
    }
}

namespace {

[[noreturn]] void quitMap() {
    SDL_Quit();
    endProcess(0);
}

// Handles one input event; true when the frame must be redrawn.
bool handleMapEvent(const SDL_Event& event, MapView_t& view, StepModel& model) {
    if (event.type == SDL_QUIT) quitMap();
    if (event.type != SDL_KEYDOWN) return false;
    DisplayFilter_t filter = DisplayFilter_t::TRANSMISSIONS;
    const MapKeyAction_t action = mapKeyAction(event.key.keysym.sym, event.key.keysym.mod, filter);
    switch (action) {
        case MapKeyAction_t::NONE: return false;
        case MapKeyAction_t::QUIT: quitMap();
        // A step without events (after the end of the log) is entered but not drawn.
        case MapKeyAction_t::NEXT_STEP: return model.next();
        case MapKeyAction_t::PREVIOUS_STEP: return model.previous();
        default: applyViewAction(view, action, filter); return true;
    }
}

}  // namespace

bool processSDLEvent(MapView_t& view, StepModel& model) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
        cout << "SDL_WaitEvent Error: " << SDL_GetError() << endl;
        endProcess(1);
    }
    // Events already queued are consumed until one asks for a redraw or none is left. The queue is read
    // directly: polling would stop early at the marker that ends each batch of pumped input.
    for (;;) {
        const bool render = handleMapEvent(event, view, model);
        if (render || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return render;
    }
}

void mainSDLLoopMap(const RunInputs_t& inputs) {
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    model.advanceStep(0);
    MapView_t view = openMapView(initialiseSDL(), sp->getNodeZoom(), startFilters(inputs));
    renderStep(view, 0, model.step());
    for (;;)
        if (processSDLEvent(view, model)) renderStep(view, static_cast<int>(model.stepNumber()), model.step());
}
