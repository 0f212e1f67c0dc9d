// The chronogram's time ruler: a strip along the bottom of the window with ticks at 1-2-5 steps of a time unit,
// their labels, the window's start and end times, and a note between them. Plain functions choose the step, place the
// ticks and write the labels; one function draws the strip into the window it is given. No state.
#ifndef DRAVIK_CHRONO_RULER_H
#define DRAVIK_CHRONO_RULER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chronogram.h"

// Places in the strip, pixels. From the strip's top edge: the line along it, the ticks hanging from the line,
// the tops of the tick labels (right of their tick) and of the line with the window's start and end times.
const int32_t rulerTickLength = 8, rulerTickLabelTop = 4, rulerBoundsTop = 29;
// From the tick to its label's left edge, and from the strip's sides to the start and end times.
const int32_t rulerLabelOffset = 4, rulerSideMargin = 4;
// Spacing of the ticks: at least rulerMinTickSpacing, and room for a label of rulerCharWidth per character (a
// character of the 20-point font is narrower, but for "m") and a gap of rulerLabelGap after it.
const int32_t rulerMinTickSpacing = 100, rulerCharWidth = 12, rulerLabelGap = 16;

// Top edge of the strip in a window `windowHeight` pixels tall, pixels.
inline int32_t rulerTop(int32_t windowHeight) { return windowHeight - rulerHeight; }
// Left edge of a text `textWidth` pixels wide that ends rulerSideMargin pixels before the right side of a window
// `windowWidth` pixels wide, pixels.
inline int32_t rightAlignedX(int32_t windowWidth, int32_t textWidth) {
    return windowWidth - rulerSideMargin - textWidth;
}

// One tick of the ruler.
struct RulerTick_t {
    simulationTime_t time;  // fs
    int64_t x;              // pixels
};

// The number of characters that bounds every tick label of a window reaching `start` and `end` (fs) with ticks
// `step` fs apart: a sign, four digits, the decimals the step needs with their point, a space and a two-character
// unit.
int32_t tickLabelBound(simulationTime_t start, simulationTime_t end, simulationTime_t step);
// The distance between two ticks of the window [start, start + duration] (fs, the end saturated) on `width`
// pixels, fs: the smallest of 1, 2 and 5 x 10^k fs (k = 0 to 18) whose ticks lie at least
// max(rulerMinTickSpacing, rulerCharWidth x tickLabelBound + rulerLabelGap) pixels apart; 5 x 10^18 when none
// does.
simulationTime_t rulerStep(simulationTime_t start, simulationTime_t duration, int32_t width);
// The ticks of that window: the multiples of rulerStep from start to the end, each with its x as an event's time
// (timeToX at width / duration pixels per fs), those with x inside the window, in increasing time. None when the
// width is not positive.
std::vector<RulerTick_t> rulerTicks(simulationTime_t start, simulationTime_t duration, int32_t width);
// The label of a tick at `time`, a multiple of `step` (fs): exactly the time, in its human unit with the decimals
// the step needs, trailing zeros dropped: "20 ns", "1.5 µs", "-250 ps", "1.00002 ms", "0 fs".
std::string tickLabel(simulationTime_t time, simulationTime_t step);

// The left edge of a note `noteWidth` pixels wide centred on the line of the window's start and end times, in a
// window `windowWidth` pixels wide where those two texts are `startWidth` and `endWidth` pixels wide, pixels; none
// when the note does not fit between them with rulerLabelGap pixels on each side.
std::optional<int32_t> rulerNoteX(int32_t windowWidth, int32_t startWidth, int32_t endWidth, int32_t noteWidth);

// Draws the ruler of `frame` over the bottom of the window: the strip cleared, the line and the ticks in grey,
// the tick labels in white, the start and end times in grey, and the note, when one is given and fits, between
// them in grey.
void drawChronoRuler(const Window2d_t& window, const ChronoFrame_t& frame, const std::string& note = "");

#endif
