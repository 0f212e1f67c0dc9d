// The 2D map as its loop holds it: the view record (layout, pan, zoom, filters, window, the circles of the last
// frame and the painter's threads, the navigation and pointer records, the chronograms it opened, the journey
// shown) and the frame context read from it once per frame. Records and two plain functions.
#ifndef DRAVIK_MAP_VIEW_H
#define DRAVIK_MAP_VIEW_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_launch.h"
#include "dravik/circle_painter.h"
#include "dravik/display_filters.h"
#include "dravik/map_window.h"
#include "dravik/node_totals.h"
#include "dravik/packet_journey.h"
#include "dravik/playback.h"
#include "dravik/prompt.h"
#include "dravik/run_overview.h"
#include "dravik/step_follow.h"
#include "dravik/view_input.h"

// What the mouse does on the 2D map and the nodes it picked, as indices in the step's nodes (the same in every
// step).
struct MapPointer_t {
    std::optional<size_t> selected;  // by a left click or the node id prompt (#); ringed in every step
    std::optional<size_t> hovered;   // under the cursor; described in the status panel
    PressDrag_t press;               // the left button: a drag pans, a click selects
    int lastX = 0, lastY = 0;        // the cursor at the last press or drag motion, pixels
    int cursorX = 0, cursorY = 0;    // the cursor where the hovered node was last looked for, pixels
};

// What the open prompt asks for: a time (g), a node id (#), the flow counted (w) or a packet whose journey to show
// (e).
enum class MapPromptKind_t { TIME, NODE_ID, FLOW, PACKET };

// What the 2D map shows over its frame and how it steps on its own: the keys overlay (F1), the status panel's
// toggle (F2), the prompt (g, #, w) and the playback (Return, +, -).
struct MapNavigation_t {
    bool helpShown = false;
    uint8_t helpPage = 0;  // the overlay shown: 0 the keys (F1), 1 the overview's keys (Shift+F1)
    // F2 pressed an odd number of times: hides the status panel where the layout has room for it, shows it over
    // the map where it has none.
    bool statusToggled = false;
    Prompt_t prompt;
    MapPromptKind_t promptKind = MapPromptKind_t::TIME;
    Playback_t playback;
    MapPointer_t pointer;
    // A short message in the prompt band until the next key: o without a selected node, or a chronogram that
    // could not start.
    std::string notice;
    bool frameStale = false;  // something shown changed without a change of step: redraw, no step line
    // With --follow: the follow state, and the watch of the log (none without the option).
    StepFollow_t follow;
    std::unique_ptr<ViewLogWatch_t> logWatch;
    // The run's summary read in the background, and its strip (v).
    RunOverview_t overview;
};

// The circles of a frame, built for the two halves of the nodes at once: each half's circles of each pass (zones,
// complementary circles, dots) in storage of their own, and the spans in drawing order, pass by pass, the first
// half's circles of a pass before the second half's.
using PassCircles_t = std::array<std::vector<CircleDraw_t>, 3>;
struct FrameCircles_t {
    PassCircles_t halves[2];
    std::vector<CircleSpan_t> order;
    CircleSurvey_t survey;  // of all of them
};

// The 2D map as its loop holds it.
struct MapView_t {
    Window2d_t window;
    double zoom = 1000.0;                  // nm per pixel
    float offsetX = 0.0f, offsetY = 0.0f;  // user pan, nm
    float moveSpeed = 10.0f;               // pixels per arrow key press
    int32_t nodeZoom = 2;                  // node dot radius, pixels
    DisplayFilters_t filters;
    // The pixels that the circle primitive fills for each radius drawn so far, read back from the renderer once.
    std::map<int, CircleShape_t> circleShapes;
    // The circles of the last frame drawn: their storage is kept, so that a frame of 10^6 nodes does not allocate.
    FrameCircles_t frameCircles;
    MapPainterThreads_t painterThreads;
    MapNavigation_t navigation;
    // The ends of the node values' colour ramp (RunInputs_t), for the legend.
    float valueMinimum = 0.0f, valueMaximum = 0.0f;
    distance_t worldXSize = 1000000, worldZSize = 1000000;  // nm: the world laid out again for a new window size
    // The chronograms opened with o, in processes of their own.
    ChronoLaunches_t chronograms;
    // The whole-run colouring (b, x, l), the log it counts from, and its nodes' colours by index in the step's nodes
    // with the largest count of the last frame.
    NodeTotals_t totals;
    std::string eventsPath;
    std::vector<SDL_Color> totalsColours;
    uint64_t totalsLargest = 0;
    // The packet's journey shown over the map (--packet, j, e), until Escape.
    std::optional<Journey_t> journey;
};

// The view with its window opened by initialiseSDL, at the layout's zoom.
MapView_t openMapView(const Window2d_t& window, int32_t nodeZoom, const DisplayFilters_t& filters);

// Everything a map frame is drawn from besides the step, read from the view once per frame.
struct MapFrame_t {
    double zoom;                                 // nm per pixel
    float offsetX, offsetY;                      // user pan, nm
    int64_t offsetXCenterMap, offsetYCenterMap;  // nm
    int64_t offsetXCenter, offsetYCenter;        // pixels
    int32_t nodeZoom;                            // dot radius, pixels
    DisplayFilters_t filters;
    int32_t windowWidth;              // pixels
    int32_t histoWidth, histoHeight;  // pixels
    // The whole-run colouring: each node's dot colour by index in the step's nodes; null for the step's activity.
    const SDL_Color* nodeColours = nullptr;
};

MapFrame_t mapFrame(const MapView_t& view);

#endif
