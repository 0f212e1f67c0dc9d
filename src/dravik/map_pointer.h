// The 2D map under the mouse: which node is drawn at a window pixel, the texts that describe a node (the
// console line of a selection and the status panel's lines of a hovered node), and the pan offsets of a zoom
// about a point and of a node put at the centre. Plain functions of the step, the frame and the view record's
// values; no state.
#ifndef DRAVIK_MAP_POINTER_H
#define DRAVIK_MAP_POINTER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravik/map_drawing.h"

// The index in the step's nodes of the node whose circle is drawn on top at pixel (x, y), or none: the dots
// first (the last drawn wins), then the complementary circles, then the SLR zone circles, each a disc of the
// radius drawn (pixels whose distance to the centre is at most the radius); the histogram boxes drawn over the
// map hide what lies under them.
std::optional<size_t> nodeAtPixel(const StepData& step, const MapFrame_t& frame, int x, int y);

// The console line of a selected node: "node <id> at (<x>, <y>, <z>) nm zone (<cx>, <cy>, <cz>) value <v> step
// <n>: <s> sent, <r> received, <c> collisions, <i> ignored", the zone only when SLR zones were loaded and the
// value only when node values were loaded.
std::string nodeConsoleLine(const GraphicNode& node, const DisplayFilters_t& filters, unsigned long stepNumber);
// The status panel's lines of a hovered node:
//   "node 9 at (187500, 0, 187500) nm"
//   "(187.500, 0.000, 187.500) µm"
//   "zone (0, 0, 0)"                                   when SLR zones were loaded
//   "value 0.5"                                        when node values were loaded
//   "sends 1, receptions 0, collisions 0, ignored 0"   in the current step
//   "last send flow + seqno 6"
std::vector<std::string> nodeStatusLines(const GraphicNode& node, const DisplayFilters_t& filters);
// A distance in nm written in µm with three decimals, such as "-1.250".
std::string micrometres(int64_t nm);

// The pan offset (nm) of one axis after the zoom goes from `zoom` to `newZoom` (nm per pixel), such that the
// world point drawn at pixel `cursor` stays there; `centre` is the map centre on that axis (pixels).
float offsetZoomedAbout(float offset, double cursor, int64_t centre, double zoom, double newZoom);
// The pan offset (nm) of one axis that puts a node's coordinate (nm) at the map centre; `centreMap` is the
// layout's centring term of that axis (nm).
float offsetCentring(int64_t coordinate, int64_t centreMap);

#endif
