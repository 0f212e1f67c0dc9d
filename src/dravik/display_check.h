// The start of SDL's video for a window of the viewer, and the one error of a viewer that finds no display: over
// a connection without one, SDL would fall back to a driver that shows nothing and the viewer would run unseen.
// Starts SDL's video (SDL's own state); writes standard output and standard error on failure.
#ifndef DRAVIK_DISPLAY_CHECK_H
#define DRAVIK_DISPLAY_CHECK_H

#include <string>

// Whether SDL's video driver of this name shows no window on any screen ("offscreen", "dummy").
bool isWindowlessVideoDriver(const std::string& driver);

// The message of a viewer without a display, as written on standard error.
extern const char* const noDisplayMessage;

// Starts SDL's video for a window. When it cannot start (SDL's reason first, on standard output, as
// "SDL_Init Error: ...") or SDL chose a driver without windows, ends the process with noDisplayMessage and
// status 1.
void startVideoForWindow();

#endif
