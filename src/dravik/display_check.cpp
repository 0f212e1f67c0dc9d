// The start of SDL's video for a viewer window, refused with one message when no display can show it. Starts
// SDL's video (SDL's own state); writes the failure on standard output (SDL's reason) and standard error.
#include "dravik/display_check.h"

#include <SDL2/SDL.h>

#include <iostream>

#include "common.h"

const char* const noDisplayMessage =
    "*** ERROR *** no display found: the viewer's windows need one; without a display, --export DIR writes the "
    "views as images and --stats FILE the step counts";

bool isWindowlessVideoDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

void startVideoForWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cout << "SDL_Init Error: " << SDL_GetError() << std::endl;
        fatalError(noDisplayMessage);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && !isWindowlessVideoDriver(driver)) return;
    SDL_Quit();
    fatalError(noDisplayMessage);
}
