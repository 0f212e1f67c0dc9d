// The 2D window shared by the 2D map and the chronogram: its layout computed from the desktop and the world
// size, its opening with the renderer and the font, the one text-drawing function of the 2D views, and the
// drawing of an image painted in memory. The window record is returned to the view that opens it.
#ifndef DRAVIK_MAP_WINDOW_H
#define DRAVIK_MAP_WINDOW_H

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common.h"

// Size of one histogram box of the 2D map, pixels.
const int32_t histoWidth = 600, histoHeight = 120;

// The desktop of display 0: its size, or `known` false when SDL could not report its mode.
struct DesktopSize_t {
    bool known;
    int32_t width, height;  // pixels
};

// Geometry of the 2D window: its size, the map area and the scale at which the whole world fits it.
struct WindowLayout_t {
    int32_t windowWidth, windowHeight;           // pixels
    int32_t renderWidth;                         // width of the map area, pixels
    int32_t renderHeight;                        // window height less the histogram box height, pixels
    int64_t offsetXCenter, offsetYCenter;        // centre of the map area, pixels
    int64_t offsetXCenterMap, offsetYCenterMap;  // minus half the world size along X and Z, nm
    double zoom;                                 // nm per pixel
};

// Maximum window size allowed by the desktop: 80 % of it, or 1220 x 800 pixels when it is unknown.
void maximumWindowSize(const DesktopSize_t& desktop, int32_t& maxWindowWidth, int32_t& maxWindowHeight);

// The layout for a desktop, a histogram box of histoWidth x histoHeight pixels and a world of
// worldXSize x worldZSize nm (worldXSize must be positive).
WindowLayout_t computeWindowLayout(const DesktopSize_t& desktop, int32_t histoWidth, int32_t histoHeight,
                                   distance_t worldXSize, distance_t worldZSize);

// The layout of a window of windowWidth x windowHeight pixels by the rules of the start: the map area takes the
// width left of the histogram column and the height below the histogram box height, with its centre and the
// scale at which the world fits it. A window narrower or shorter than the boxes need keeps a map area of at
// least 1 pixel across and 1 pixel below the top band, so that the scale stays finite.
WindowLayout_t layoutForWindowSize(int32_t windowWidth, int32_t windowHeight, int32_t histoWidth, int32_t histoHeight,
                                   distance_t worldXSize, distance_t worldZSize);

// The layout of the current desktop (SDL's video must be up) for a world of worldXSize x worldZSize nm.
WindowLayout_t computeWindowSize(distance_t worldXSize, distance_t worldZSize);

// An open 2D window: its layout, the window, its renderer and the font of its texts.
struct Window2d_t {
    WindowLayout_t layout;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
};

// Starts SDL's video, computes the layout for a world of worldXSize x worldZSize nm and opens the window, its
// renderer and the font; every failure ends the process with status 1, no display with the message of
// startVideoForWindow.
Window2d_t initialiseSDL(distance_t worldXSize, distance_t worldZSize);
// The window of `layout`, its renderer and the font, SDL's video being up (with any driver); every failure ends
// the process with status 1.
Window2d_t openWindow2d(const WindowLayout_t& layout);
// Draws UTF-8 text with its top left corner at (_xPos, _yPos) pixels.
void drawText(const Window2d_t& window, int _xPos, int _yPos, const std::string& _text, SDL_Color _color);
// Width of a UTF-8 text in the window's font, pixels; 0 for an empty text.
int32_t textWidth(const Window2d_t& window, const std::string& text);
// Draws an image of the output's `area` (pixels) painted in memory over what the renderer holds: `paint` gets
// its ARGB8888 pixels, rows `pitch` pixels apart, in a texture of one frame blended so that pixels of alpha 0
// leave what lies below as it was. False, with nothing drawn, when the renderer gives no such texture.
bool drawPaintedImage(SDL_Renderer* renderer, const SDL_Rect& area,
                      const std::function<void(uint32_t* pixels, int32_t pitch)>& paint);

#endif
