// One frame of the 2D map: the view record of the 2D map (layout, pan, zoom, filters, window, circle cache, the
// chronograms it opened), the per-frame context computed from it, the draw records computed from a step (circles
// in spans of drawing order, labels, bars), and the thin functions that draw them.
//
// Sections:
//   - View and frame context
//   - Projection and node colours
//   - Node circles
//   - Circle drawing
//   - Labels and histograms
//   - Frame
#ifndef DRAVIK_MAP_DRAWING_H
#define DRAVIK_MAP_DRAWING_H

#include <SDL2/SDL.h>

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dravik/chrono_launch.h"
#include "dravik/display_filters.h"
#include "dravik/map_window.h"
#include "dravik/playback.h"
#include "dravik/prompt.h"
#include "dravik/step_model.h"
#include "dravik/view_input.h"

// ============================================================================================================
// View and frame context
// ============================================================================================================

// The pixels of a filled circle as runs of one row each, relative to its centre (pixels).
struct CircleRun_t {
    int dy;            // row offset, downwards
    int dxFrom, dxTo;  // first and last column offsets of the run, both filled
};
struct CircleShape_t {
    std::vector<CircleRun_t> runs;  // row by row, left to right
    int reach = 0;                  // largest row or column offset of a run, pixels
};

// What the mouse does on the 2D map and the nodes it picked, as indices in the step's nodes (the same in every
// step).
struct MapPointer_t {
    std::optional<size_t> selected;  // by a left click or the node id prompt (#); ringed in every step
    std::optional<size_t> hovered;   // under the cursor; described in the status panel
    PressDrag_t press;               // the left button: a drag pans, a click selects
    int lastX = 0, lastY = 0;        // the cursor at the last press or drag motion, pixels
    int cursorX = 0, cursorY = 0;    // the cursor where the hovered node was last looked for, pixels
};

// What the open prompt asks for: a time (g) or a node id (#).
enum class MapPromptKind_t { TIME, NODE_ID };

// What the 2D map shows over its frame and how it steps on its own: the keys overlay (F1), the status panel's
// toggle (F2), the time prompt (g) and the playback (Return, +, -).
struct MapNavigation_t {
    bool helpShown = false;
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
};

// One filled circle, ready for the circle primitive.
struct CircleDraw_t {
    int16_t x, y;    // centre, pixels
    int16_t radius;  // pixels
    SDL_Color colour;
};

// Circles stored one after the other, drawn in that order.
struct CircleSpan_t {
    const CircleDraw_t* first;
    size_t count;
};

// What composing circles needs to know of them: gathered as they are made, or in one reading.
struct CircleSurvey_t {
    size_t count = 0;
    int largestRadius = -1;  // pixels
    std::vector<int> radii;  // each radius drawn, once
    // Extent of the squares around the circles that their shapes are read back from, pixels.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};
// The survey with one more circle.
void surveyCircle(CircleSurvey_t& survey, const CircleDraw_t& circle);
CircleSurvey_t surveyCircles(const std::vector<CircleSpan_t>& order);
// The survey of the circles of both.
CircleSurvey_t mergedSurveys(const CircleSurvey_t& a, const CircleSurvey_t& b);

// The circles of a frame, built for the two halves of the nodes at once: each half's circles of each pass (zones,
// complementary circles, dots) in storage of their own, and the spans in drawing order, pass by pass, the first
// half's circles of a pass before the second half's.
using PassCircles_t = std::array<std::vector<CircleDraw_t>, 3>;
struct FrameCircles_t {
    PassCircles_t halves[2];
    std::vector<CircleSpan_t> order;
    CircleSurvey_t survey;  // of all of them
};

// When the painter of the 2D map shares a frame's work between two threads: the circles are built for the two
// halves of the nodes at once from `nodesForTwoThreads` nodes on, and painted into two bands of the image's rows
// at once from `circlesForTwoBands` circles on; neither unless `twoThreads`, which by default says whether the
// machine has two cores or more. One thread or two, a frame has the same pixels.
const size_t mapNodesForTwoThreads = 8192;
const size_t mapCirclesForTwoBands = 4096;
struct MapPainterThreads_t {
    bool twoThreads = std::thread::hardware_concurrency() >= 2;
    size_t nodesForTwoThreads = mapNodesForTwoThreads;  // nodes
    size_t circlesForTwoBands = mapCirclesForTwoBands;  // circles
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
};

MapFrame_t mapFrame(const MapView_t& view);

// ============================================================================================================
// Projection and node colours
// ============================================================================================================

// Colours of sending nodes, by the parity of their "flow" + "seqno" sum: even, odd.
extern const SDL_Color flowColors[2];

// Pixel position of a node: (coordinate + pan + centring) summed in single precision, divided by the zoom
// and moved to the map centre in double precision, truncated toward zero (whole numbers, any magnitude).
struct MapPoint_t {
    double x, y;  // pixels
};
MapPoint_t projectNode(const GraphicNode& node, const MapFrame_t& frame);

// Whether a filled circle of `radius` pixels around `centre` stays within the 16-bit signed coordinates of
// the circle primitive; a circle that does not is left out rather than drawn at a wrapped place.
bool circleFitsCoordinates(const MapPoint_t& centre, int64_t radius);

// Shade of one SLR zone coordinate: 100 when even, 200 when odd and positive, 0 when odd and negative.
uint8_t zoneShade(int32_t coordinate);
SDL_Color zoneColour(const GraphicNode& node);
// Whether the node shows at least one kind of activity whose filter is on.
bool showsEnabledActivity(const GraphicNode& node, const DisplayFilters_t& filters);
// The colour of the node's dot, the state seen on top (ignored over sent over collision over received over
// inactive); false when no state applies and the node gets no dot.
bool nodeDotColour(const GraphicNode& node, const DisplayFilters_t& filters, SDL_Color& colour);

// ============================================================================================================
// Node circles
// ============================================================================================================

// The circles of a frame in drawing order: the zone pass, the complementary pass, then one dot per node; written
// into `circles`, whose storage is reused. A step of many nodes is split between two threads as `threads` says.
void nodeCircles(const StepData& step, const MapFrame_t& frame, FrameCircles_t& circles,
                 const MapPainterThreads_t& threads);

// ============================================================================================================
// Circle drawing
// ============================================================================================================

// The runs of the pixels of alpha other than 0 in a side x side ARGB image whose centre pixel is
// (centre, centre).
CircleShape_t circleShapeFromPixels(const std::vector<uint32_t>& argb, int side, int centre);
// An image being painted with circles from the last drawn to the first: its pixels, one bit per pixel, set once a
// circle has painted the pixel (bit c % 8 of byte c / 8 of its row for column c), and one bit per block of 8 x 8
// pixels (block b of a row of blocks holds columns 8b to 8b + 7), set once all its pixels are.
struct CircleCanvas_t {
    uint32_t* pixels;
    int width, height, pitch;  // pixels; rows `pitch` pixels apart
    uint8_t* covered;
    size_t coverBytes;  // per row, room for a 64-bit load from any column
    uint8_t* coveredBlocks;
    size_t blockBytes;  // per row of blocks, room for a 64-bit load from any block
};
// The canvas of an image, its coverage in the vectors given, nothing covered.
CircleCanvas_t circleCanvas(uint32_t* pixels, int width, int height, int pitch, std::vector<uint8_t>& covered,
                            std::vector<uint8_t>& coveredBlocks);
// Paints the pixels of `shape` centred on (x, y) that no circle painted before covers, in `argb`, and marks them
// covered; the parts outside the image are left out. Painted from the last to the first this way, the circles
// leave every pixel in the colour of the last circle over it, and each pixel is written once.
void paintCircleUnder(const CircleCanvas_t& canvas, int x, int y, const CircleShape_t& shape, uint32_t argb);
// An opaque colour as an ARGB8888 pixel.
uint32_t opaqueArgb(SDL_Color colour);
// Draws the circles in order, one filledCircleRGBA call each.
void drawCirclesOneByOne(SDL_Renderer* renderer, CircleSpan_t circles);
// Draws the circles of the spans in order, with the pixels of drawCirclesOneByOne: composed in memory in one
// image, with the shape of each radius read back from the circle primitive into `shapes` the first time it is
// drawn (one by one beyond a radius of 512 pixels); the image is painted in two bands at once as `threads` says.
void drawCircles(SDL_Renderer* renderer, std::map<int, CircleShape_t>& shapes, const std::vector<CircleSpan_t>& order,
                 const MapPainterThreads_t& threads);
// drawCircles with the circles' survey given.
void drawCircles(SDL_Renderer* renderer, std::map<int, CircleShape_t>& shapes, const std::vector<CircleSpan_t>& order,
                 const CircleSurvey_t& survey, const MapPainterThreads_t& threads);

// ============================================================================================================
// Labels and histograms
// ============================================================================================================

// One text, its top left corner at (x, y) pixels.
struct TextDraw_t {
    int x, y;
    std::string text;
    SDL_Color colour;
};
// The six toggle labels on the top line, coloured by their filter.
std::vector<TextDraw_t> toggleLabels(const DisplayFilters_t& filters);

// Top left corners of the five histogram boxes, in pixels.
struct HistogramPlacement_t {
    SDL_Point ignored, collisions, receptions, transmissions, cumulative;
};
HistogramPlacement_t histogramPlacement(int32_t windowWidth, int32_t histoWidth, int32_t histoHeight);

// One filled bar of a histogram.
struct BarDraw_t {
    SDL_Rect rect;  // pixels
    SDL_Color colour;
};
// The largest bin, at least 0.
int32_t histogramMaximum(const histData& histogram);
// The bars of one histogram in a box at (x, y) of width x height pixels, scaled to its own maximum.
std::vector<BarDraw_t> histogramBars(const histData& histogram, int x, int y, int width, int height, SDL_Color colour);
// The four kinds stacked bin by bin (transmissions at the bottom, then receptions, collisions, ignored),
// scaled to the largest bin of `total`.
std::vector<BarDraw_t> cumulativeHistogramBars(const histData& transmissions, const histData& receptions,
                                               const histData& collisions, const histData& ignored,
                                               const histData& total, int x, int y, int width, int height);
// The three white labels of a histogram box: its maximum, its zero line and its event count.
std::vector<TextDraw_t> histogramLabels(int32_t maximum, int nbEvents, int x, int y, int width, int height);

// ============================================================================================================
// Frame
// ============================================================================================================

// Prints the step line, then redraws as redrawMap.
void renderStep(MapView_t& view, int stepNum, const StepData& data);
// Draws the frame, the status panel, the keys overlay and the prompt over it, and presents it; the frame is no
// longer stale.
void redrawMap(MapView_t& view, int stepNum, const StepData& data);
// redrawMap's picture without the present, left in the renderer's output: the frame and what goes over it.
void composeMap(MapView_t& view, int stepNum, const StepData& data);
// The frame of renderStep without the step line and the present: background, nodes, labels, histograms.
void drawMapFrame(MapView_t& view, const StepData& data, const MapFrame_t& frame);
// The parts of a frame: the node circles, the toggle labels, one histogram box, the stacked histogram box.
void drawNodes(MapView_t& view, const StepData& step, const MapFrame_t& frame);
// Radii of the selection ring, pixels: two circles just outside the node's zone circle.
int32_t selectionRingRadius(int32_t nodeZoom);
// Colour of the selection ring: magenta, which no activity, zone or node value colour uses.
const SDL_Color selectionRingColour{255, 0, 255, 255};
// Draws the ring around the selected node, if any.
void drawSelection(const MapView_t& view, const StepData& step, const MapFrame_t& frame);
void drawDrawingModesStates(const Window2d_t& window, const MapFrame_t& frame);
void drawHisto(const Window2d_t& window, const histData& _vect, int _xRect, int _yRect, SDL_Color _color,
               int _nbEvents);
void drawCumulativeHisto(const Window2d_t& window, const StepData& data, int _xRect, int _yRect);

#endif
