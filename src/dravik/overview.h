// The run's overview strip and the whole-run colouring of the map views, as arithmetic: where the strip stands in
// each view, the run summary's buckets binned into its pixel columns and stacked in the kinds' colours, the mark of
// the current step or time window, the time under a pixel of the strip, and the colour scale of a node's totals
// with its legend. Plain functions and records; the drawing is in overview_drawing.h.
#ifndef DRAVIK_OVERVIEW_H
#define DRAVIK_OVERVIEW_H

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common.h"
#include "dravik/run_summary.h"

// Height of the strip in every view, pixels.
const int32_t overviewHeight = 48;

// ============================================================================================================
// Layout
// ============================================================================================================

// The strip of the 2D map: over the bottom of the map area, 10 pixels in from its sides, 8 pixels above the prompt
// band of a window `windowHeight` pixels tall whose map area is `renderWidth` pixels wide.
SDL_Rect mapOverviewStrip(int32_t renderWidth, int32_t windowHeight);
// The strip of the chronogram: the window's full width, right above the prompt band that stands above the ruler.
SDL_Rect chronoOverviewStrip(int32_t windowWidth, int32_t windowHeight);
// The strip of the 3D map, whose text is drawn at `fontSize` text units per glyph pixel: 10 pixels in from the
// window's sides, its bottom trunc(352 x fontSize) pixels above the window's bottom, half a line above the prompt
// line (which stands two lines above the frame-rate label and the status line), pixels.
SDL_Rect glOverviewStrip(int32_t windowWidth, int32_t windowHeight, float fontSize);

// ============================================================================================================
// Columns and bars
// ============================================================================================================

// The times the strip shows: [from, to) fs, from the run's first packet event to just after its last; none for a
// summary without events.
struct OverviewSpan_t {
    simulationTime_t from, to;
};
std::optional<OverviewSpan_t> overviewSpan(const RunSummary_t& summary);

// The start of column `column` of a strip `width` pixels wide over `span`: from + floor(column x length / width), fs.
simulationTime_t columnStart(const OverviewSpan_t& span, int32_t width, int32_t column);
// The column that holds `time`, clamped to [0, width - 1].
int32_t columnOfTime(const OverviewSpan_t& span, int32_t width, simulationTime_t time);

// One pixel column of the strip: the counts of the finest buckets starting within it, and how many there are.
struct OverviewColumn_t {
    KindCounts_t counts;
    uint32_t buckets = 0;
};
// The columns of a strip `width` pixels wide over the summary's span (none without events or width).
std::vector<OverviewColumn_t> overviewColumns(const RunSummary_t& summary, int32_t width);

// One filled bar of the strip.
struct OverviewBar_t {
    SDL_Rect rect;  // pixels
    SDL_Color colour;
};
// The columns stacked in `strip`, sends at the bottom, then receptions, collisions and ignored, in the kinds'
// colours: each part trunc(rate x inner height / largest rate) pixels tall, the rate of a column being its
// events per finest bucket (so that columns of 3 and 4 buckets show the same activity at the same height), the
// inner height the strip's less a 2-pixel margin at the top and bottom. A part of no height gives no bar.
std::vector<OverviewBar_t> overviewBars(const std::vector<OverviewColumn_t>& columns, const SDL_Rect& strip);

// The mark of [from, to) fs in the strip: the columns from the one holding `from` to the one holding the last fs
// before `to`, at least 2 pixels wide (within the strip), over its full height.
SDL_Rect overviewMark(const OverviewSpan_t& span, const SDL_Rect& strip, simulationTime_t from, simulationTime_t to);

// The time under window pixel (x, y): that of the middle of its column; none outside the strip.
std::optional<simulationTime_t> overviewTimeAt(const OverviewSpan_t& span, const SDL_Rect& strip, int32_t x, int32_t y);
// The time under column x, x clamped to the strip's columns: a drag that leaves the strip scrubs to its ends.
simulationTime_t overviewTimeAtColumn(const OverviewSpan_t& span, const SDL_Rect& strip, int32_t x);

// The strip's background and the frame of its mark.
const SDL_Color overviewBackground{40, 40, 40, 255};
const SDL_Color overviewMarkColour{255, 255, 255, 255};

// Paints the strip into opaque ARGB pixels holding the window's pixels of `strip`, rows `pitch` pixels apart: the
// background, the bars, then the mark's one-pixel frame when there is one, each clipped to the strip.
void paintOverviewStrip(uint32_t* pixels, int32_t pitch, const SDL_Rect& strip, const std::vector<OverviewBar_t>& bars,
                        const std::optional<SDL_Rect>& mark);

// ============================================================================================================
// Whole-run colouring
// ============================================================================================================

// The count of the whole-run colouring, cycled by `x`.
enum class TotalsKind_t { SENDS, RECEPTIONS, COLLISIONS, IGNORED };
TotalsKind_t nextTotalsKind(TotalsKind_t kind);
uint64_t countOfKind(const KindCounts_t& counts, TotalsKind_t kind);
// "sends", "receptions", "collisions", "ignored".
const char* totalsKindName(TotalsKind_t kind);

// The colour of a node that counted `count` of `maximum`: grey (200, 200, 200) for none, otherwise the ramp's
// colour at count / maximum.
SDL_Color totalsColour(uint64_t count, uint64_t maximum);
// The ramp from pale yellow to dark red at t in [0, 1] (clamped): (255, 237, 160) at 0, (254, 178, 76) at 1/3,
// (240, 59, 32) at 2/3, (128, 0, 38) at 1, each channel interpolated linearly and rounded.
SDL_Color totalsRamp(double t);

// The legend of the whole-run colouring: its title, then "0", the ramp's bar, and the largest count.
struct TotalsLegend_t {
    SDL_Rect box;  // the light box behind it, pixels
    SDL_Rect bar;  // pixels
    int32_t titleX, textY;
    int32_t zeroX, maximumX;
};
// Width and height of the legend's bar, pixels.
const int32_t totalsBarWidth = 200, totalsBarHeight = 16;
// The legend in one line 24 pixels tall over the bottom left corner of the 2D map, 8 pixels above `above` (the
// strip's top when it is shown, the prompt band's otherwise): the title from 18 pixels in, "0" 12 pixels after the
// title's `titleWidth`, the bar 30 pixels after that, and the largest count 10 pixels after the bar; the box holds
// them with 8 pixels after the largest count's `maximumWidth`.
TotalsLegend_t totalsLegendLayout(int32_t above, int32_t titleWidth, int32_t maximumWidth);
// The colour of column `column` of the bar: the ramp at (column + 1) / width.
SDL_Color totalsLegendColour(int32_t column);

// The legend's title: "sends over the run", or "sends, steps 3 to 7" over the steps from a mark.
std::string totalsTitle(TotalsKind_t kind, bool fromMark, unsigned long firstStep, unsigned long lastStep);
// A node's totals as its hover lines and click line end with them: "run: sends 4, receptions 2, collisions 0,
// ignored 1", or "steps 3 to 7: ..." over the steps from a mark.
std::string totalsLine(const KindCounts_t& counts, bool fromMark, unsigned long firstStep, unsigned long lastStep);

#endif
