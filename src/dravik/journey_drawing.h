// A packet's journey drawn on the maps: the segments from transmitter to receiver of its receptions, collisions and
// ignored receptions up to the end of the step shown, coloured by their outcome as the nodes are and those of the
// step emphasised, the rings of its source and destination, and its panel on the 2D map; the same segments as lines
// of the 3D scene. The records are plain functions of the journey, the step and the projection; the drawing
// functions write only to the window or renderer given.
#ifndef DRAVIK_JOURNEY_DRAWING_H
#define DRAVIK_JOURNEY_DRAWING_H

#include <SDL2/SDL.h>

#include <optional>
#include <vector>

#include "dravik/map_drawing.h"
#include "dravik/packet_journey.h"
#include "renderer.h"

// One segment of a journey on the 2D map, clipped to the window.
struct JourneySegment_t {
    MapPoint_t from, to;  // pixels: the transmitter's end, the receiver's end
    SDL_Color colour;     // of the outcome: reception green, collision red, ignored yellow
    bool current;         // of the step shown: drawn emphasised
};
// Width of an emphasised segment, pixels (the others are 1 pixel wide).
const int currentSegmentWidth = 3;

// Clips the segment from `a` to `b` to the rectangle [0, width] x [0, height] (pixels); false when no part of it is
// inside.
bool clipSegment(MapPoint_t& a, MapPoint_t& b, double width, double height);

// The segments of the "r", "c" and "i" lines before `stepEnd` (fs), in log order, those from `stepStart` on current;
// lines whose transmitter or receiver is not a loaded node, or is the other one, give none. End points are the nodes'
// pixel positions in `frame`, clipped to a window of width x height pixels.
std::vector<JourneySegment_t> journeySegments(const Journey_t& journey, const NodeVect& nodes,
                                              simulationTime_t stepStart, simulationTime_t stepEnd,
                                              const MapFrame_t& frame, int width, int height);

// A ring of two circles one pixel apart around a node.
struct JourneyRing_t {
    MapPoint_t centre;  // pixels
    int32_t radius;     // the inner circle's, pixels
    SDL_Color colour;
};
// Colours of the rings: the source in the colour of sends, the destination in black.
const SDL_Color sourceRingColour{0, 0, 255, 255};
const SDL_Color destinationRingColour{0, 0, 0, 255};
// The rings of the journey's source (its first send) and destination (its first destination reach) when they are
// loaded nodes: outside the selection ring, the destination's outside the source's.
std::vector<JourneyRing_t> journeyRings(const Journey_t& journey, const NodeVect& nodes, const MapFrame_t& frame);

// Draws the segments, the older ones first, then the rings.
void drawJourney(const Window2d_t& window, const Journey_t& journey, const StepData& step, const MapFrame_t& frame);
// Draws the journey's panel where journeyPanelPlacement puts it, clear of its rings and of the step's nodes if it can.
void drawJourneyPanel(const Window2d_t& window, const Journey_t& journey, const StepData& step,
                      const MapFrame_t& frame, size_t statusLineCount, bool legendShown);

// The vertex pairs of the 3D scene's lines: the same segments between the nodes' positions (nm), opaque for the step
// shown, half transparent before it.
std::vector<Point> journeyLinePoints(const Journey_t& journey, const NodeVect& nodes, simulationTime_t stepStart,
                                     simulationTime_t stepEnd);

#endif
