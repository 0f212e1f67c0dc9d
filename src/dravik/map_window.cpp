// The 2D window: its layout (window size, map area, map scale) computed from the desktop and the world size,
// its opening with the renderer and the font, the one text-drawing function of the 2D views, and the drawing of an
// image painted in memory.
// The opened window's record goes to its caller. Holds the
// X library's default error handler, which Xlib's handler interface leaves no other place for.
//
// Sections:
//   - Layout
//   - X errors
//   - Window, renderer and font
//   - Text and painted images
#include <algorithm>
#include <iostream>

#include "dravik/display_check.h"
#include "dravik/map_window.h"

#include "renderer.h"

// Last: the X library's macros (None, Status, ...) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

using namespace std;

// ============================================================================================================
// Layout
// ============================================================================================================

namespace {

// Height of the top band holding the toggle labels above the cumulative histogram box, pixels.
const int32_t topBandHeight = 40;

}  // namespace

void maximumWindowSize(const DesktopSize_t& desktop, int32_t& maxWindowWidth, int32_t& maxWindowHeight) {
    maxWindowWidth = 1220;
    maxWindowHeight = 800;
    if (desktop.known) {
        maxWindowWidth = static_cast<int32_t>(0.8 * desktop.width);
        maxWindowHeight = static_cast<int32_t>(0.8 * desktop.height);
    }
}

WindowLayout_t computeWindowLayout(const DesktopSize_t& desktop, int32_t histoWidth, int32_t histoHeight,
                                   distance_t worldXSize, distance_t worldZSize) {
    int32_t maxWindowWidth = 0, maxWindowHeight = 0;
    maximumWindowSize(desktop, maxWindowWidth, maxWindowHeight);
    // The integer quotient, not the exact proportion: 0 for any world less deep than wide.
    const double ratio = static_cast<double>(worldZSize / worldXSize);
    const int32_t maxRenderWidth = maxWindowWidth - histoWidth;
    const int32_t maxRenderHeight = maxWindowHeight - histoHeight;

    int32_t windowWidth = 0, windowHeight = 0;
    if (maxRenderWidth * ratio > maxRenderHeight) {
        // The height limits the map; the window is at least two histogram boxes wide.
        const int32_t renderWidth = static_cast<int32_t>(maxRenderHeight / ratio);
        windowWidth = max(renderWidth + histoWidth, 2 * histoWidth);
        windowHeight = maxWindowHeight;
    } else {
        // The width limits the map; the window is at least four histogram boxes tall.
        const int32_t renderHeight = static_cast<int32_t>(maxRenderWidth * ratio);
        windowWidth = maxWindowWidth;
        windowHeight = max(renderHeight + histoHeight, 4 * histoHeight);
    }
    return layoutForWindowSize(windowWidth, windowHeight, histoWidth, histoHeight, worldXSize, worldZSize);
}

WindowLayout_t layoutForWindowSize(int32_t windowWidth, int32_t windowHeight, int32_t histoWidth, int32_t histoHeight,
                                   distance_t worldXSize, distance_t worldZSize) {
    WindowLayout_t layout{};
    layout.windowWidth = windowWidth;
    layout.windowHeight = windowHeight;
    layout.renderWidth = max(windowWidth - histoWidth, 1);
    layout.renderHeight = max(windowHeight - histoHeight, topBandHeight + 1);
    layout.offsetXCenter = layout.renderWidth / 2;
    layout.offsetYCenter = histoHeight + topBandHeight + (layout.renderHeight - topBandHeight) / 2;
    layout.offsetXCenterMap = -(worldXSize / 2);
    layout.offsetYCenterMap = -(worldZSize / 2);
    // A margin of 10 % around the world.
    layout.zoom = 1.1 * max(static_cast<double>(worldZSize) / (layout.renderHeight - topBandHeight),
                            static_cast<double>(worldXSize) / layout.renderWidth);
    return layout;
}

WindowLayout_t computeWindowSize(distance_t worldXSize, distance_t worldZSize) {
    SDL_DisplayMode mode;
    DesktopSize_t desktop{false, 0, 0};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        desktop = DesktopSize_t{true, mode.w, mode.h};
    else
        cout << "SDL_GetDesktopDisplayMode failed: " << SDL_GetError() << endl;
    return computeWindowLayout(desktop, histoWidth, histoHeight, worldXSize, worldZSize);
}

// ============================================================================================================
// X errors
// ============================================================================================================

namespace {

XErrorHandler defaultXErrorHandler = nullptr;

// SDL wakes its blocking event wait by sending a message to its own window over a second connection to the
// X server. When the user quits, the window is destroyed on the first connection, and such a message still in
// flight on the second one fails: that error says nothing about the viewer, and must not turn a quit into a
// failure. Every other X error goes to the default handler, which reports it and ends the process.
int filterXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return defaultXErrorHandler(display, error);
}

}  // namespace

// ============================================================================================================
// Window, renderer and font
// ============================================================================================================

namespace {

// Size of the 2D views' font, points; the files are tried in the order of the shared font list.
const int fontPointSize = 20;

}  // namespace

Window2d_t initialiseSDL(distance_t worldXSize, distance_t worldZSize) {
    // Before SDL is up: SDL passes on to the handler it finds, and puts it back when it closes its connections.
    // A second window's start finds the filter in force: the handler it passes on to stays the first one found.
    const XErrorHandler previous = XSetErrorHandler(filterXError);
    if (previous != filterXError) defaultXErrorHandler = previous;
    startVideoForWindow();
    return openWindow2d(computeWindowSize(worldXSize, worldZSize));
}

Window2d_t openWindow2d(const WindowLayout_t& layout) {
    Window2d_t w;
    w.layout = layout;
    // Resizable, and so maximisable: the views lay themselves out again for the new size.
    SDL_Window* window = SDL_CreateWindow("Dravik 0.9.5+", 100, 100, w.layout.windowWidth, w.layout.windowHeight,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        cout << "SDL_CreateWindow Error: " << SDL_GetError() << endl;
        SDL_Quit();
        endProcess(1);
    }
    w.window = window;
    w.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (w.renderer == nullptr) {
        SDL_DestroyWindow(window);
        cout << "SDL_CreateRenderer Error: " << SDL_GetError() << endl;
        SDL_Quit();
        endProcess(1);
    }
    // Without the text library no font opens below, which ends the process there.
    if (TTF_Init() != 0) {
        cout << " Failed to initialize TTF: " << SDL_GetError() << endl;
        SDL_Quit();
    }
    for (const char* file : fontFiles) {
        w.font = TTF_OpenFont(file, fontPointSize);
        if (w.font != nullptr) break;
    }
    if (w.font == nullptr) {
        cerr << "*** ERROR ***  no font file found (LiberationSans-Regular, Arial), please create a file called "
                "font.ttf in the current directory"
             << endl;
        endProcess(1);
    }
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    return w;
}

// ============================================================================================================
// Text
// ============================================================================================================

void drawText(const Window2d_t& window, int _xPos, int _yPos, const string& _text, SDL_Color _color) {
    SDL_Surface* surface = TTF_RenderUTF8_Solid(window.font, _text.c_str(), _color);
    // An empty text gives no surface and draws nothing.
    if (surface == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(window.renderer, surface);
    SDL_Rect target{_xPos, _yPos, 0, 0};
    SDL_QueryTexture(texture, nullptr, nullptr, &target.w, &target.h);
    SDL_FreeSurface(surface);
    SDL_RenderCopy(window.renderer, texture, nullptr, &target);
    SDL_DestroyTexture(texture);
}

int32_t textWidth(const Window2d_t& window, const string& text) {
    int width = 0, height = 0;
    if (text.empty() || TTF_SizeUTF8(window.font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

// The texture lives for one frame: the renderer may be replaced between frames.
bool drawPaintedImage(SDL_Renderer* renderer, const SDL_Rect& area,
                      const std::function<void(uint32_t* pixels, int32_t pitch)>& paint) {
    SDL_Texture* image =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
    if (image == nullptr) return false;
    SDL_SetTextureBlendMode(image, SDL_BLENDMODE_BLEND);
    void* locked = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(image, nullptr, &locked, &pitchBytes) != 0) {
        SDL_DestroyTexture(image);
        return false;
    }
    paint(static_cast<uint32_t*>(locked), pitchBytes / 4);
    SDL_UnlockTexture(image);
    SDL_RenderCopy(renderer, image, nullptr, &area);
    SDL_DestroyTexture(image);
    return true;
}
