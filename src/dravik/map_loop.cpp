// The 2D map mode's loop: it enters the first step, opens the window, and then waits for input, turning keys
// into step changes (through the step model) and view changes, and redraws only after a change.
// Reads and writes DisplayProperties' zoom, pan offsets and display filters; reads moveSpeed; owns the step.
#include <iostream>

#include "dravik.h"

using namespace std;

MapKeyAction_t mapKeyAction(SDL_Keycode key, uint16_t modifiers) {
    switch (key) {
        case SDLK_n:
        case SDLK_SPACE: return MapKeyAction_t::NEXT_STEP;
        case SDLK_BACKSPACE:
        case SDLK_p: return MapKeyAction_t::PREVIOUS_STEP;
        case SDLK_a: return MapKeyAction_t::ZOOM_OUT;
        case SDLK_z: return MapKeyAction_t::ZOOM_IN;
        case SDLK_s: return MapKeyAction_t::TOGGLE_TRANSMISSIONS;
        case SDLK_r: return MapKeyAction_t::TOGGLE_RECEPTIONS;
        case SDLK_c: return MapKeyAction_t::TOGGLE_COLLISIONS;
        case SDLK_i: return MapKeyAction_t::TOGGLE_IGNORED;
        case SDLK_t: return MapKeyAction_t::TOGGLE_INACTIVE_NODES;
        case SDLK_m: return MapKeyAction_t::TOGGLE_COMPLEMENTARY_FLOAT;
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

void applyViewAction(MapKeyAction_t action) {
    using namespace DisplayProperties;
    const double step = moveSpeed;  // pixels
    switch (action) {
        case MapKeyAction_t::ZOOM_OUT: zoom = zoom * 1.1; break;
        case MapKeyAction_t::ZOOM_IN: zoom = zoom / 1.1; break;
        case MapKeyAction_t::TOGGLE_TRANSMISSIONS: drawTransmissions = !drawTransmissions; break;
        case MapKeyAction_t::TOGGLE_RECEPTIONS: drawReceptions = !drawReceptions; break;
        case MapKeyAction_t::TOGGLE_COLLISIONS: drawCollisions = !drawCollisions; break;
        case MapKeyAction_t::TOGGLE_IGNORED: drawIgnored = !drawIgnored; break;
        case MapKeyAction_t::TOGGLE_INACTIVE_NODES: drawInactiveNodes = !drawInactiveNodes; break;
        case MapKeyAction_t::TOGGLE_COMPLEMENTARY_FLOAT: drawComplementaryFloat = !drawComplementaryFloat; break;
        // The pan in nm scales with the zoom, so the drawing moves by moveSpeed pixels.
        case MapKeyAction_t::PAN_LEFT: offsetX = pannedOffset(offsetX, step, zoom); break;
        case MapKeyAction_t::PAN_RIGHT: offsetX = pannedOffset(offsetX, -step, zoom); break;
        case MapKeyAction_t::PAN_UP: offsetY = pannedOffset(offsetY, step, zoom); break;
        case MapKeyAction_t::PAN_DOWN: offsetY = pannedOffset(offsetY, -step, zoom); break;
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
bool handleMapEvent(const SDL_Event& event, unsigned long& currentStep, StepData& step) {
    if (event.type == SDL_QUIT) quitMap();
    if (event.type != SDL_KEYDOWN) return false;
    const MapKeyAction_t action = mapKeyAction(event.key.keysym.sym, event.key.keysym.mod);
    switch (action) {
        case MapKeyAction_t::NONE: return false;
        case MapKeyAction_t::QUIT: quitMap();
        case MapKeyAction_t::NEXT_STEP: {
            // A step without events (after the end of the log) is entered but not drawn.
            const bool render = advanceStep(step, nextStepStart(step));
            if (render) currentStep++;
            return render;
        }
        case MapKeyAction_t::PREVIOUS_STEP:
            if (!backStep(step)) return false;
            if (currentStep > 0) currentStep--;
            return true;
        default: applyViewAction(action); return true;
    }
}

}  // namespace

bool processSDLEvent(unsigned long& currentStep, StepData& step) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
        cout << "SDL_WaitEvent Error: " << SDL_GetError() << endl;
        endProcess(1);
    }
    // Events already queued are consumed until one asks for a redraw or none is left. The queue is read
    // directly: polling would stop early at the marker that ends each batch of pumped input.
    for (;;) {
        const bool render = handleMapEvent(event, currentStep, step);
        if (render || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return render;
    }
}

void mainSDLLoopMap(NodeVect& nodes) {
    StepData step;
    step.vectGraphicNode = nodes;
    advanceStep(step, 0);
    initialiseSDL();
    unsigned long currentStep = 0;
    renderStep(0, step);
    for (;;)
        if (processSDLEvent(currentStep, step)) renderStep(static_cast<int>(currentStep), step);
}
