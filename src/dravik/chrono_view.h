// The chronogram's frame context, pixel arithmetic and view changes: the frame of a time window, the x of a time
// and the top of a row, the time windows that the keys, the fit and the centring give, the node's activity, the
// row scrolling, and which keys print the frame's console line. Plain functions and records, no window.
#ifndef DRAVIK_CHRONO_VIEW_H
#define DRAVIK_CHRONO_VIEW_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "dravik/chrono_events.h"
#include "dravik/chrono_marks.h"
#include "dravik/key_table.h"

// Height of a row, pixels.
const int32_t rowHeight = 25;
// Height of the time ruler, a strip along the bottom of the window drawn over the rows it covers, pixels.
const int32_t rulerHeight = 56;
// A pulse collision line spans these window rows whatever the event's row, pixels.
const int32_t collisionLineTop = 20, collisionLineBottom = 200;
// Geometry of an event on its row, pixels from the row's top edge.
const int32_t outlineTop = 2, outlineHeight = 16;
const int32_t pulseTop = 6, pulseHeight = 10;
const int32_t tickLength = 10;
// Pixels kept beyond each side of the window when a box is cut, so that no cut edge shows.
const int32_t clipGuard = 2;

// ============================================================================================================
// Frame context and pixel arithmetic
// ============================================================================================================

// The time window, the scale and the first row of one chronogram frame, computed once per frame.
struct ChronoFrame_t {
    simulationTime_t viewStart, viewEnd;  // fs
    simulationTime_t duration;            // fs: the window's length, viewEnd - viewStart unless viewEnd saturates
    double zoom;                          // pixels per fs
    simulationTime_t pulseDuration;       // fs
    int32_t windowWidth;                  // pixels
    bool showCollisions;
    int32_t firstRow = 0;  // the row drawn at the top of the window: the rows above it are scrolled off
};
// The frame of a time window, scrolled to row 0.
ChronoFrame_t chronoFrame(simulationTime_t currentTime, simulationTime_t stepDuration, int32_t windowWidth,
                          simulationTime_t pulseDuration, bool showCollisions);
MarkDetail_t markDetail(const EventInfo_t& e, const ChronoFrame_t& frame);

// a + b saturated to the 64-bit range (fs).
inline simulationTime_t saturatingAdd(simulationTime_t a, simulationTime_t b) {
    simulationTime_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}
// A value truncated toward zero, saturated to the 64-bit range (NaN gives 0).
inline int64_t saturatingTrunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return INT64_MAX;  // 2^63
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}
// The small functions of the pixel arithmetic are defined here: every frame calls them for every event.
// Width of the span from `from` to `to` (fs), pixels: trunc((to - from) x zoom), saturated to the 64-bit range.
inline int64_t spanWidth(simulationTime_t from, simulationTime_t to, double zoom) {
    // to - from as a double: exact before the conversion unless the difference leaves the 64-bit range.
    simulationTime_t d;
    const double difference = __builtin_sub_overflow(to, from, &d) ? static_cast<double>(to) - static_cast<double>(from)
                                                                   : static_cast<double>(d);
    return saturatingTrunc(difference * zoom);
}
// x of time t, pixels: trunc((t - viewStart) x zoom), saturated to the 64-bit range.
inline int64_t timeToX(simulationTime_t t, simulationTime_t viewStart, double zoom) {
    return spanWidth(viewStart, t, zoom);
}
// A pixel coordinate clamped to the int range.
inline int32_t clampToInt(int64_t pixels) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(pixels, INT32_MIN), INT32_MAX));
}
// The horizontal extent [x, x + width) cut to a band reaching `guard` pixels beyond both sides of a window of
// `windowWidth` pixels: the part inside the window and the place of every edge inside it stay the same.
void clipSpan(int64_t x, int64_t width, int32_t windowWidth, int32_t guard, int32_t& clippedX, int32_t& clippedWidth);

// Row of a transmitter; a transmitter without a row is drawn on row 0.
int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId);
// y of the top edge of `row` with `firstRow` at the top of the window, pixels: rowHeight x (row - firstRow),
// clamped to the int range.
inline int32_t rowTop(int32_t row, int32_t firstRow) {
    return clampToInt(static_cast<int64_t>(rowHeight) * (static_cast<int64_t>(row) - firstRow));
}
// The shade counter after one more drawn event: (counter + 100) mod 155, the shades of an ever-growing
// counter that starts at 100 and grows by 100.
inline int32_t nextShade(int32_t counter) { return (counter + 100) % 155; }

// ============================================================================================================
// View changes and keys
// ============================================================================================================

// Time window after a key: scrolling by a quarter of the width, zooming about the centre.
struct ChronoView_t {
    simulationTime_t currentTime;   // left edge, fs
    simulationTime_t stepDuration;  // width, fs
};
ChronoView_t scrolledRight(const ChronoView_t& view);
ChronoView_t scrolledLeft(const ChronoView_t& view);
// The width shrinks to trunc(0.8 x width) but never below 1 fs.
ChronoView_t zoomedIn(const ChronoView_t& view);
ChronoView_t zoomedOut(const ChronoView_t& view);

// The window of [from, to] (fs, from <= to) with a margin of 2 % of to - from, rounded up to a whole fs, on each
// side; the edges are cut to the 64-bit range, a window longer than the largest time keeps that length about the
// middle of the two edges, and the window is never shorter than 1 fs.
ChronoView_t fittedView(simulationTime_t from, simulationTime_t to);
// The window of the same width whose middle is `time`: its left edge at time - trunc(width / 2), clamped to the
// 64-bit range.
ChronoView_t centredOn(const ChronoView_t& view, simulationTime_t time);

// The span of an event, [min(startDate, endDate), max(startDate, endDate)] (fs), and its middle rounded down.
inline simulationTime_t spanStart(const EventInfo_t& e) { return std::min(e.startDate, e.endDate); }
inline simulationTime_t spanEnd(const EventInfo_t& e) { return std::max(e.startDate, e.endDate); }
simulationTime_t spanMiddle(const EventInfo_t& e);
// The events that bound a node's activity, by position in the event vector: the one whose span starts first
// (the first in vector order among equals) and the one whose span ends last (the last among equals). `any` is
// false when there is no event.
struct ChronoActivity_t {
    bool any;
    uint32_t first, last;
};
ChronoActivity_t nodeActivity(const std::vector<EventInfo_t>& events);

// Vertical scrolling, by whole rows. The rows shown whole above the ruler in a window of `windowHeight` pixels,
// at least 1.
int32_t rowsPerScreen(int32_t windowHeight);
// The first row after scrolling `rows` rows down (up when negative): never above row 0, and at most the last of
// `rowCount` rows, which then shows at the top.
int32_t scrolledFirstRow(int32_t firstRow, int64_t rows, int32_t rowCount);

// Whether a key's frame comes with the frame's console line: it does for the keys that move the time window and
// for `c`; the row scrolling, the keys overlays, the overview strip and the opening of the prompt print nothing.
bool printsFrameLine(Command_t command);

#endif
