// One frame of the 2D map: the draw records computed from a step and the frame context (the node circles in spans
// of drawing order, labels, bars), and the thin functions that draw them. The view record is in map_view.h, the
// circle painter in circle_painter.h.
//
// Sections:
//   - Projection and node colours
//   - Node circles
//   - Labels and histograms
//   - Frame
#ifndef DRAVIK_MAP_DRAWING_H
#define DRAVIK_MAP_DRAWING_H

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravik/circle_painter.h"
#include "dravik/map_view.h"
#include "dravik/step_model.h"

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
