// What the 2D map draws over its frame: the status panel of the step (in the space the layout leaves free under
// the histograms, or over the map on F2 where there is none), the lines of the hovered node (clear of the cursor
// and the node), the overlay listing the keys (F1), the time prompt and the notice shown in its band, and the place of
// a journey's panel. Placements
// and texts are plain functions of the layout and the step; the drawing functions read the view's navigation
// record and write only to the window given.
#ifndef DRAVIK_MAP_OVERLAYS_H
#define DRAVIK_MAP_OVERLAYS_H

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "dravik/map_drawing.h"

// Height of one line of the 2D views' 20-point font, pixels.
const int overlayLineHeight = 24;
// Width of the keys overlay (F1) of the 2D views, pixels, and its fill.
const int helpOverlayWidth = 700;
const SDL_Color keysOverlayGrey{40, 40, 40, 255};

// Height of a box of `lineCount` lines with its margins, pixels.
int boxHeight(size_t lineCount);

// Where the status panel of `lineCount` lines has room without covering anything: under the right-hand
// histogram column, 20 pixels below its last box and as wide as it; none when the window is too short.
std::optional<SDL_Rect> statusPanelFreeSpace(const WindowLayout_t& layout, size_t lineCount);
// Where the status panel stands: in its free space unless F2 hid it there, and where there is none, over the
// top left corner of the map once F2 asked for it; none when it is hidden.
std::optional<SDL_Rect> statusPanelPlacement(const WindowLayout_t& layout, size_t lineCount, bool statusToggled);
// What the box of a hovered node's lines must leave in sight: the cursor, and the node up to `nodeReach` pixels
// from its centre on either axis.
struct HoverSpot_t {
    SDL_Point cursor;  // pixels
    SDL_Point node;    // the node's centre, pixels
    int nodeReach;     // pixels
};
// The spot of a node whose centre is at `centre`, under the cursor at (cursorX, cursorY): the node reaches as far
// as the outer circle of its selection ring, the largest circle drawn for a node.
HoverSpot_t hoverSpot(const MapPoint_t& centre, int32_t nodeZoom, int cursorX, int cursorY);
// Where the lines of a hovered node stand, as a box that never covers the spot: right under the status panel
// `panel` (when shown) as more lines of it, when the window has room for them there; otherwise in the corner of
// the map across its centre from the cursor on both axes, under the stacked histogram or above the prompt band;
// and where the map is too short for that corner to clear the spot, in the corner's column right above the spot
// (over the window's top band if need be), or right below it when there is no room above. Only a spot too tall for
// both is covered, by the corner's box.
SDL_Rect nodeDetailsPlacement(const WindowLayout_t& layout, const std::optional<SDL_Rect>& panel, size_t lineCount,
                              const HoverSpot_t& spot);
// Where the panel of a packet's journey of `lineCount` lines stands: in the free space under the status panel of
// `statusLineCount` lines (and under the node values' legend there when it is shown) when the window has room for
// it; otherwise over the map, in the first of its corners (bottom right and bottom left above the prompt band, top
// right and top left under the stacked histogram) that overlaps the fewest of the `rings` (the squares around the
// journey's source and destination rings, pixels), then covers the fewest of the nodes' centres in `frame`; a corner
// under the node values' legend over the map is left out.
SDL_Rect journeyPanelPlacement(const WindowLayout_t& layout, size_t statusLineCount, bool legendShown,
                               size_t lineCount, const std::vector<SDL_Rect>& rings, const NodeVect& nodes,
                               const MapFrame_t& frame);
// Whether a panel placed by journeyPanelPlacement stands in free space rather than over the map.
bool journeyPanelInFreeSpace(const WindowLayout_t& layout, size_t statusLineCount, bool legendShown,
                             size_t lineCount);
// The keys overlay of `lineCount` lines: over the map under the stacked histogram when the window is tall
// enough, over the top of the window otherwise.
SDL_Rect helpOverlayPlacement(const WindowLayout_t& layout, size_t lineCount);
// The texts of `lines` in `box`, one line per overlayLineHeight pixels inside an 8-pixel margin.
std::vector<TextDraw_t> boxTexts(const SDL_Rect& box, const std::vector<std::string>& lines, SDL_Color colour);
// Draws the box filled with `fill` and `lines` in it in the colour `text`.
void drawBox(const Window2d_t& window, const SDL_Rect& box, SDL_Color fill, const std::vector<std::string>& lines,
             SDL_Color text);

// The node values' legend: a bar of the values' colour ramp, the smallest value at its left end and the largest at
// its right end, with both values as text beside it.
struct ValueLegend_t {
    SDL_Rect bar;  // pixels
    TextDraw_t minimum, maximum;
};
// Width and height of the legend's bar, pixels.
const int legendBarWidth = 300, legendBarHeight = 16;
// The legend in one line of overlayLineHeight pixels, 8 pixels under the free space of a status panel of
// `statusLineCount` lines when the window has room for it there (F2 does not move it), over the bottom left corner
// of the map above the prompt band otherwise: the smallest value, then the bar 150 pixels from the left, then the
// largest value 10 pixels after the bar.
ValueLegend_t valueLegendLayout(const WindowLayout_t& layout, size_t statusLineCount, float minimum, float maximum);
// The colour of column `column` of the bar: that of the value at the same place between `minimum` and
// `maximum`, on the ramp of the node values (complementaryColour, through the low 8 bits of each component).
SDL_Color legendColour(int column, float minimum, float maximum);
// Whether the node values' legend is drawn: values loaded and shown (m).
bool valueLegendShown(const DisplayFilters_t& filters);
// The number of lines of the status panel of `step`, which the placements under its free space depend on.
size_t statusLineCount(const MapNavigation_t& navigation, const StepData& step);
// Draws the legend when it is shown, under the status panel of `step`.
void drawValueLegend(const MapView_t& view, const StepData& step);

// Draws the status panel with the lines of the hovered node, the keys overlay and the prompt (or, while none is
// open, the notice in its band) as the navigation record asks; the frame's filters say whether zones and node
// values were loaded, and its projection where the hovered node is drawn. A non-empty `hoveredTotals` ends the
// hovered node's lines (the whole-run colouring's totals); the summary's progress line ends the panel's while the
// pass reads.
void drawNavigation(const Window2d_t& window, const MapNavigation_t& navigation, const MapFrame_t& frame,
                    unsigned long stepNumber, const StepData& step, const std::string& hoveredTotals = "");

#endif
