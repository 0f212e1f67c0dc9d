// The overview strip's and the whole-run colouring's arithmetic: placements, columns binned from the run summary's
// finest buckets, stacked bars, the mark of a span, the time under a pixel, the colour ramp and the legend's
// layout. No state, no drawing.
#include "dravik/overview.h"

#include <algorithm>
#include <cmath>

#include "dravik/node.h"

using namespace std;

namespace {

// Maps the run's time onto the pixel columns of a strip and node counts onto a colour ramp.
// overviewSpan fixes the time interval, and columnOfTime and columnStart convert between times and
// columns for the binning, the mark and the time under a pixel. Counts go from overviewColumns
// through overviewBars to paintOverviewStrip, which writes the pixels. The colouring half shares
// one ramp between nodes and legend, so both read on the same scale. Results depend only on the
// arguments and these constants.
const int32_t sideMargin = 10;        // pixels between a strip and the sides of its area
const int32_t bandGap = 8;            // pixels between a strip and the prompt band below it
const int32_t promptBandHeight = 32;  // pixels, promptBand's
const int32_t barMargin = 2;          // pixels above and below the stacked bars inside the strip
const int32_t rulerBandHeight = 56;   // pixels, the chronogram's ruler

}  // namespace

// ============================================================================================================
// Layout
// ============================================================================================================

SDL_Rect mapOverviewStrip(int32_t renderWidth, int32_t windowHeight) {
    // A very narrow area still gives a strip one pixel wide. For an area 800 wide in a window 600
    // tall the strip is 780 wide with its top at 600 - 32 - 8 - 48 = 512.
    const int32_t width = max(1, renderWidth - 2 * sideMargin);
    return SDL_Rect{sideMargin, windowHeight - promptBandHeight - bandGap - overviewHeight, width, overviewHeight};
}

SDL_Rect chronoOverviewStrip(int32_t windowWidth, int32_t windowHeight) {
    // In a window 600 pixels tall the top is at 600 - 56 - 32 - 48 = 464.
    return SDL_Rect{0, windowHeight - rulerBandHeight - promptBandHeight - overviewHeight, max(1, windowWidth),
                    overviewHeight};
}

SDL_Rect glOverviewStrip(int32_t windowWidth, int32_t windowHeight, float fontSize) {
    // At a font size of 0.5 in a window 600 tall the bottom is at 600 - 176 = 424 and the top at
    // 376.
    const int32_t bottom = windowHeight - static_cast<int32_t>(352.0f * fontSize);
    return SDL_Rect{sideMargin, bottom - overviewHeight, max(1, windowWidth - 2 * sideMargin), overviewHeight};
}

// ============================================================================================================
// Columns and bars
// ============================================================================================================

optional<OverviewSpan_t> overviewSpan(const RunSummary_t& summary) {
    if (summary.levels.empty() || summary.packetEvents == 0) return nullopt;
    // The end is exclusive, so one is added to keep the last event inside, except at INT64_MAX,
    // where adding would overflow.
    const simulationTime_t to = summary.lastTime < INT64_MAX ? summary.lastTime + 1 : INT64_MAX;
    // The span is kept at least 1 fs long because columnOfTime divides by its length.
    return OverviewSpan_t{summary.firstTime, max(to, summary.firstTime + 1)};
}

simulationTime_t columnStart(const OverviewSpan_t& span, int32_t width, int32_t column) {
    // The product needs 128 bits: an hour is 3.6e18 fs, and three times that already exceeds a
    // 64-bit integer. Column width itself is a valid argument and gives span.to, which
    // overviewTimeAtColumn uses as the end of the last column.
    const __int128 length = static_cast<__int128>(span.to) - span.from;
    return static_cast<simulationTime_t>(span.from + length * column / max(1, width));
}

int32_t columnOfTime(const OverviewSpan_t& span, int32_t width, simulationTime_t time) {
    const __int128 length = static_cast<__int128>(span.to) - span.from;
    const __int128 column = (static_cast<__int128>(time) - span.from) * max(1, width) / length;
    // The clamp comes before the narrowing to 32 bits, so a time far outside the span ends in the
    // first or last column instead of wrapping. Over [0, 1000) and 300 columns, time 500 gives 150
    // and time 2000 gives 299.
    return static_cast<int32_t>(min<__int128>(max<__int128>(column, 0), max(1, width) - 1));
}

vector<OverviewColumn_t> overviewColumns(const RunSummary_t& summary, int32_t width) {
    vector<OverviewColumn_t> columns;
    const optional<OverviewSpan_t> span = overviewSpan(summary);
    if (!span || width <= 0) return columns;
    columns.resize(static_cast<size_t>(width));
    // Each finest bucket goes to the column holding its start, or the first one for a start before the span.
    const vector<KindCounts_t>& finest = summary.levels[0];
    for (size_t i = 0; i < finest.size(); i++) {
        const __int128 start = summary.bucketsStart + static_cast<__int128>(summary.bucketWidth) * i;
        // Bucket starts rise with i, so the first one past the span ends the loop.
        if (start >= span->to) break;
        const int32_t column =
            columnOfTime(*span, width, static_cast<simulationTime_t>(max<__int128>(start, span->from)));
        addCounts(columns[static_cast<size_t>(column)].counts, finest[i]);
        // Empty buckets count too, since the rate is events per bucket. With fewer buckets than
        // columns some columns keep 0 buckets and show as gaps.
        columns[static_cast<size_t>(column)].buckets++;
    }
    return columns;
}

namespace {

uint64_t totalOf(const KindCounts_t& c) { return c.sends + c.receptions + c.collisions + c.ignored; }

// A column without buckets has rate 0 rather than a division by zero.
double rate(uint64_t count, uint32_t buckets) { return buckets == 0 ? 0.0 : static_cast<double>(count) / buckets; }

}  // namespace

vector<OverviewBar_t> overviewBars(const vector<OverviewColumn_t>& columns, const SDL_Rect& strip) {
    vector<OverviewBar_t> bars;
    double largest = 0;
    for (const OverviewColumn_t& c : columns) largest = max(largest, rate(totalOf(c.counts), c.buckets));
    // Without events there is nothing to stack, and the scale below would divide by zero.
    if (largest <= 0) return bars;
    // A strip 48 tall has 44 pixels inside its margins; at a largest rate of 11 each event per
    // bucket is 4 pixels, so rates of 5 sends and 2 receptions give bars of 20 and 8.
    const double scale = (strip.h - 2 * barMargin) / largest;  // pixels per event per bucket
    const int32_t count = min<int32_t>(strip.w, static_cast<int32_t>(columns.size()));
    for (int32_t x = 0; x < count; x++) {
        const OverviewColumn_t& c = columns[static_cast<size_t>(x)];
        // The two arrays run in parallel, and their order is the stacking order from the bottom
        // up.
        const uint64_t parts[] = {c.counts.sends, c.counts.receptions, c.counts.collisions, c.counts.ignored};
        const EventKind_t kinds[] = {EventKind_t::SEND, EventKind_t::RECEPTION, EventKind_t::COLLISION,
                                     EventKind_t::IGNORED};
        // Window y grows downwards, so base starts at the inner bottom and moves up by each height
        // before the bar is placed. With the strip's top at 512 it starts at 558; parts of 20 and
        // 8 then have their tops at 538 and 530. Truncated heights keep the stack within the inner
        // height.
        int32_t base = strip.y + strip.h - barMargin;
        for (int k = 0; k < 4; k++) {
            const int32_t height = static_cast<int32_t>(rate(parts[k], c.buckets) * scale);
            if (height <= 0) continue;
            base -= height;
            bars.push_back(OverviewBar_t{SDL_Rect{strip.x + x, base, 1, height}, kindColour(kinds[k])});
        }
    }
    return bars;
}

SDL_Rect overviewMark(const OverviewSpan_t& span, const SDL_Rect& strip, simulationTime_t from, simulationTime_t to) {
    const int32_t first = columnOfTime(span, strip.w, from);
    // The end is exclusive, so the last fs inside is to - 1; an empty span marks the column of
    // from alone.
    const int32_t last = columnOfTime(span, strip.w, to > from ? to - 1 : from);
    int32_t left = first, width = last - first + 1;
    if (width < 2) {
        width = min(2, strip.w);
        // Widening at the right edge moves the mark left: column 779 of a 780-pixel strip becomes
        // 778 and 779. A strip one pixel wide keeps a one-pixel mark.
        left = min(left, strip.w - width);
    }
    return SDL_Rect{strip.x + left, strip.y, width, strip.h};
}

optional<simulationTime_t> overviewTimeAt(const OverviewSpan_t& span, const SDL_Rect& strip, int32_t x, int32_t y) {
    if (x < strip.x || x >= strip.x + strip.w || y < strip.y || y >= strip.y + strip.h) return nullopt;
    return overviewTimeAtColumn(span, strip, x);
}

simulationTime_t overviewTimeAtColumn(const OverviewSpan_t& span, const SDL_Rect& strip, int32_t x) {
    const int32_t column = min(max(x - strip.x, 0), strip.w - 1);
    const simulationTime_t start = columnStart(span, strip.w, column);
    const simulationTime_t end = columnStart(span, strip.w, column + 1);
    // Adding half the difference avoids the overflow that start + end could cause for late times.
    return start + (end - start) / 2;
}

namespace {

uint32_t argb(const SDL_Color& c) {
    // Alpha is always opaque, whatever the colour's own alpha; the background (40, 40, 40) becomes
    // 0xff282828.
    return 0xff000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Fills the window rectangle `r`, clipped to the strip.
void fillInStrip(uint32_t* pixels, int32_t pitch, const SDL_Rect& strip, const SDL_Rect& r, uint32_t colour) {
    // Coordinates become relative to the strip, since pixels points at its top left corner.
    const int32_t x0 = max(r.x, strip.x) - strip.x, x1 = min(r.x + r.w, strip.x + strip.w) - strip.x;
    const int32_t y0 = max(r.y, strip.y) - strip.y, y1 = min(r.y + r.h, strip.y + strip.h) - strip.y;
    for (int32_t y = y0; y < y1; y++) {
        // The pointer is to 32-bit pixels, so pitch counts pixels, not bytes as SDL's surface
        // pitch does.
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        // A rectangle wholly beside the strip gives x1 below x0; the max turns that into an empty
        // range, as fill must not get a reversed one.
        fill(row + x0, row + max(x0, x1), colour);
    }
}

}  // namespace

void paintOverviewStrip(uint32_t* pixels, int32_t pitch, const SDL_Rect& strip, const vector<OverviewBar_t>& bars,
                        const optional<SDL_Rect>& mark) {
    // Later fills overwrite earlier ones: the background clears the whole strip, and the mark
    // comes last so that bars cannot hide its frame.
    fillInStrip(pixels, pitch, strip, strip, argb(overviewBackground));
    for (const OverviewBar_t& bar : bars) fillInStrip(pixels, pitch, strip, bar.rect, argb(bar.colour));
    if (!mark) return;
    const SDL_Rect& m = *mark;
    const uint32_t c = argb(overviewMarkColour);
    for (const SDL_Rect& side : {SDL_Rect{m.x, m.y, m.w, 1}, SDL_Rect{m.x, m.y + m.h - 1, m.w, 1},
                                 SDL_Rect{m.x, m.y, 1, m.h}, SDL_Rect{m.x + m.w - 1, m.y, 1, m.h}})
        fillInStrip(pixels, pitch, strip, side, c);
}

// ============================================================================================================
// Whole-run colouring
// ============================================================================================================

TotalsKind_t nextTotalsKind(TotalsKind_t kind) {
    switch (kind) {
        case TotalsKind_t::SENDS: return TotalsKind_t::RECEPTIONS;
        case TotalsKind_t::RECEPTIONS: return TotalsKind_t::COLLISIONS;
        case TotalsKind_t::COLLISIONS: return TotalsKind_t::IGNORED;
        // The last kind wraps to the first, which closes the cycle.
        default: return TotalsKind_t::SENDS;
    }
}

uint64_t countOfKind(const KindCounts_t& counts, TotalsKind_t kind) {
    switch (kind) {
        case TotalsKind_t::SENDS: return counts.sends;
        case TotalsKind_t::RECEPTIONS: return counts.receptions;
        case TotalsKind_t::COLLISIONS: return counts.collisions;
        default: return counts.ignored;
    }
}

const char* totalsKindName(TotalsKind_t kind) {
    switch (kind) {
        case TotalsKind_t::SENDS: return "sends";
        case TotalsKind_t::RECEPTIONS: return "receptions";
        case TotalsKind_t::COLLISIONS: return "collisions";
        default: return "ignored";
    }
}

SDL_Color totalsRamp(double t) {
    static const double stops[4][3] = {{255, 237, 160}, {254, 178, 76}, {240, 59, 32}, {128, 0, 38}};
    const double at = min(max(t, 0.0), 1.0) * 3.0;
    // The lower stop is capped at 2 so that t = 1 uses the last segment with f = 1 instead of
    // reading past the table. At t = 0.5, at is 1.5, so halfway between stops 1 and 2 gives (247,
    // 119, 54).
    const int lower = min(2, static_cast<int>(at));
    const double f = at - lower;
    uint8_t channel[3];
    for (int i = 0; i < 3; i++)
        channel[i] = static_cast<uint8_t>(lround(stops[lower][i] + (stops[lower + 1][i] - stops[lower][i]) * f));
    return SDL_Color{channel[0], channel[1], channel[2], 255};
}

SDL_Color totalsColour(uint64_t count, uint64_t maximum) {
    // Grey lies off the ramp, so a node with even one event differs from a node with none; the
    // test also prevents a division by zero.
    if (count == 0 || maximum == 0) return SDL_Color{200, 200, 200, 255};
    return totalsRamp(static_cast<double>(count) / static_cast<double>(maximum));
}

TotalsLegend_t totalsLegendLayout(int32_t above, int32_t titleWidth, int32_t maximumWidth) {
    const int32_t lineHeight = 24, margin = 8;  // pixels
    TotalsLegend_t legend;
    // Each x builds on the one before. With above at 512, a title 100 wide and a maximum 40 wide,
    // textY is 480, zeroX 130, the bar starts at 160, maximumX is 370 and the box is 408 wide from
    // x = 10.
    legend.textY = above - bandGap - lineHeight;
    legend.titleX = sideMargin + margin;
    legend.zeroX = legend.titleX + titleWidth + 12;
    const int32_t barLeft = legend.zeroX + 30;
    legend.bar = SDL_Rect{barLeft, legend.textY + (lineHeight - totalsBarHeight) / 2, totalsBarWidth, totalsBarHeight};
    legend.maximumX = barLeft + totalsBarWidth + 10;
    legend.box =
        SDL_Rect{sideMargin, legend.textY - 2, legend.maximumX + maximumWidth + margin - sideMargin, lineHeight + 4};
    return legend;
}

// Counting from column + 1 makes the last column exactly the maximum's colour, and the first one
// 1/200 of it, since a zero count is grey and not on the bar.
SDL_Color totalsLegendColour(int32_t column) { return totalsRamp(static_cast<double>(column + 1) / totalsBarWidth); }

namespace {

string spanName(bool fromMark, unsigned long firstStep, unsigned long lastStep) {
    // The step numbers are ignored without a mark, so nodeTotalsLine may pass zeros for them.
    if (!fromMark) return "run";
    return "steps " + to_string(firstStep) + " to " + to_string(lastStep);
}

}  // namespace

string totalsTitle(TotalsKind_t kind, bool fromMark, unsigned long firstStep, unsigned long lastStep) {
    if (!fromMark) return string(totalsKindName(kind)) + " over the run";
    return string(totalsKindName(kind)) + ", " + spanName(true, firstStep, lastStep);
}

string totalsLine(const KindCounts_t& counts, bool fromMark, unsigned long firstStep, unsigned long lastStep) {
    return spanName(fromMark, firstStep, lastStep) + ": sends " + to_string(counts.sends) + ", receptions " +
           to_string(counts.receptions) + ", collisions " + to_string(counts.collisions) + ", ignored " +
           to_string(counts.ignored);
}
