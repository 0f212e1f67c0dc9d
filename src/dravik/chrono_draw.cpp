// The draw records of a chronogram event: its outline, pulse boxes (merged where they touch, those outside the
// window left out), tick and collision lines in pixels of one frame, its colour, and how much of its overlap
// marks the frame can show. Plain functions of the event, the frame and the marks given.
#include <algorithm>

#include "dravik/chronogram.h"

// ============================================================================================================
// Draw records
// ============================================================================================================

void clipSpan(int64_t x, int64_t width, int32_t windowWidth, int32_t guard, int32_t& clippedX, int32_t& clippedWidth) {
    const int64_t lowest = -static_cast<int64_t>(guard), highest = static_cast<int64_t>(windowWidth) + guard;
    const int64_t end = saturatingAdd(x, width);
    const int64_t from = std::min(std::max(x, lowest), highest), to = std::min(std::max(end, lowest), highest);
    clippedX = static_cast<int32_t>(from);
    clippedWidth = static_cast<int32_t>(to - from);
}

MarkDetail_t markDetail(const EventInfo_t& e, const ChronoFrame_t& frame) {
    const int64_t first = timeToX(e.startDate, frame.viewStart, frame.zoom);
    if (e.size <= 0) return first >= 0 && first < frame.windowWidth ? MarkDetail_t::ANY : MarkDetail_t::NONE;
    const simulationTime_t lastStart = pulseStart(e.startDate, e.size - 1, e.beta, frame.pulseDuration);
    // Only pulse starts that never go back in time keep x in order.
    if (pulseStart(0, 1, e.beta, frame.pulseDuration) < 0 || lastStart < e.startDate || frame.zoom <= 0)
        return MarkDetail_t::ALL;
    const int64_t last = timeToX(lastStart, frame.viewStart, frame.zoom);
    if (last < 0 || first >= frame.windowWidth) return MarkDetail_t::NONE;
    return first == last ? MarkDetail_t::ANY : MarkDetail_t::ALL;
}

SDL_Color eventColour(EventKind_t type, int32_t shade) {
    if (!isPacketEvent(type)) return kindColour(type);
    return kindShade(type, 255, static_cast<uint8_t>(shade));
}

namespace {

// Appends the part of the pulse boxes [from, to) (pixels) that the window can show.
void addPulseBox(int64_t from, int64_t to, int32_t yBase, const ChronoFrame_t& frame, std::vector<SDL_Rect>& boxes) {
    if (to <= 0 || from >= frame.windowWidth) return;
    SDL_Rect box;
    clipSpan(from, to - from, frame.windowWidth, clipGuard, box.x, box.w);
    box.y = yBase + pulseTop;
    box.h = pulseHeight;
    boxes.push_back(box);
}

// Of a train whose pulse starts move forward (x never decreases from pulse to pulse), the last pulse whose box,
// `width` pixels from its x, ends left of `edge` (pixels), or 0 when none does. The boxes of the pulses before it
// end there too: they form runs that end left of the window, or lie in the run of that pulse, which starts left
// of `edge` either way, so that they can be passed over. 0 when the starts wrap, where x is not in order.
int64_t lastPulseEndingLeftOf(const EventInfo_t& e, const ChronoFrame_t& frame, int64_t width, int64_t edge) {
    const simulationTime_t interval = pulseStart(0, 1, e.beta, frame.pulseDuration);  // fs, >= 0
    const __int128 lastStart = e.startDate + static_cast<__int128>(e.size - 1) * interval;
    if (lastStart > INT64_MAX) return 0;
    const auto endsLeft = [&](int64_t i) {
        const int64_t x = timeToX(pulseStart(e.startDate, i, e.beta, frame.pulseDuration), frame.viewStart, frame.zoom);
        return saturatingAdd(x, width) < edge;
    };
    int64_t low = 0, high = e.size;  // endsLeft holds below low and fails from high on
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (endsLeft(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 ? low - 1 : 0;
}

// The pulse boxes of e: box i spans [x(pulse i start), + width) and the boxes are all of one colour, so boxes
// that overlap or touch are merged into one.
void pulseBoxes(const EventInfo_t& e, int32_t yBase, const ChronoFrame_t& frame, std::vector<SDL_Rect>& boxes) {
    boxes.clear();
    if (e.size <= 0) return;
    const simulationTime_t tp = frame.pulseDuration;
    const int64_t width = std::max<int64_t>(1, spanWidth(0, tp, frame.zoom));
    const simulationTime_t interval = pulseStart(0, 1, e.beta, tp);  // fs
    const bool forward = interval >= 0 && frame.zoom > 0;            // x never decreases from pulse to pulse
    if (forward && static_cast<double>(interval) * frame.zoom < 0.5) {
        // Consecutive boxes at most one pixel apart, each at least one pixel wide: one contiguous run.
        const int64_t first = timeToX(e.startDate, frame.viewStart, frame.zoom);
        const int64_t last = timeToX(pulseStart(e.startDate, e.size - 1, e.beta, tp), frame.viewStart, frame.zoom);
        addPulseBox(first, saturatingAdd(last, width), yBase, frame, boxes);
        return;
    }
    int64_t runFrom = 0, runTo = 0;
    bool inRun = false;
    for (int64_t i = forward ? lastPulseEndingLeftOf(e, frame, width, -clipGuard) : 0; i < e.size; i++) {
        const int64_t x = timeToX(pulseStart(e.startDate, i, e.beta, tp), frame.viewStart, frame.zoom);
        if (forward && x >= frame.windowWidth) break;  // this box and all the later ones are right of the window
        const int64_t end = saturatingAdd(x, width);
        if (inRun && x <= runTo && end >= runFrom) {
            runFrom = std::min(runFrom, x);
            runTo = std::max(runTo, end);
            continue;
        }
        if (inRun) addPulseBox(runFrom, runTo, yBase, frame, boxes);
        runFrom = x;
        runTo = end;
        inRun = true;
    }
    if (inRun) addPulseBox(runFrom, runTo, yBase, frame, boxes);
}

}  // namespace

void computeEventDraw(const EventInfo_t& e, int32_t row, int32_t shade, const ChronoFrame_t& frame,
                      const OverlapMarks_t& marks, EventDraw_t& draw) {
    const int32_t yBase = rowTop(row, frame.firstRow);
    draw.colour = eventColour(e.type, shade);

    const int64_t x = timeToX(e.startDate, frame.viewStart, frame.zoom);
    clipSpan(x, spanWidth(e.startDate, e.endDate, frame.zoom), frame.windowWidth, clipGuard, draw.outline.x,
             draw.outline.w);
    draw.outline.y = yBase + outlineTop;
    draw.outline.h = outlineHeight;

    pulseBoxes(e, yBase, frame, draw.pulses);

    draw.tick = marks.overlapsAnother;
    draw.tickX = clampToInt(x);
    draw.tickTop = yBase;
    draw.tickBottom = yBase + tickLength;

    draw.collisionXs.clear();
    for (simulationTime_t t : marks.pulseCollisions) {  // increasing times give non-decreasing x
        const int64_t lineX = timeToX(t, frame.viewStart, frame.zoom);
        if (lineX < 0 || lineX >= frame.windowWidth) continue;
        if (draw.collisionXs.empty() || draw.collisionXs.back() != lineX)
            draw.collisionXs.push_back(static_cast<int32_t>(lineX));
    }
}
