// The chronogram's frame context and view arithmetic: the frame of a time window, the windows that the keys, the
// fit and the centring give, the node's activity, the row scrolling and which keys print the frame line. Plain
// functions of the values given.
#include <algorithm>

#include "dravik/chrono_view.h"

// ============================================================================================================
// Frame context
// ============================================================================================================

ChronoFrame_t chronoFrame(simulationTime_t currentTime, simulationTime_t stepDuration, int32_t windowWidth,
                          simulationTime_t pulseDuration, bool showCollisions) {
    ChronoFrame_t frame;
    frame.viewStart = currentTime;
    // Near the largest time the end saturates, and viewEnd - viewStart is then smaller than
    // duration.
    frame.viewEnd = saturatingAdd(currentTime, stepDuration);
    frame.duration = stepDuration;
    // Scale in pixels per fs, taken from the requested width and not from the saturated end: 800
    // pixels over 1000 fs give 0.8. The duration must be positive.
    frame.zoom = static_cast<double>(windowWidth) / static_cast<double>(stepDuration);
    frame.pulseDuration = pulseDuration;
    frame.windowWidth = windowWidth;
    frame.showCollisions = showCollisions;
    // Rows start unscrolled; a caller showing a scrolled chronogram sets firstRow on the returned
    // frame.
    frame.firstRow = 0;
    return frame;
}

// ============================================================================================================
// View changes and keys
// ============================================================================================================

ChronoView_t scrolledRight(const ChronoView_t& view) {
    return {saturatingAdd(view.currentTime, view.stepDuration / 4), view.stepDuration};
}

ChronoView_t scrolledLeft(const ChronoView_t& view) {
    // Dividing before negating keeps the negation within range. This undoes scrolledRight exactly
    // unless the start was saturated.
    return {saturatingAdd(view.currentTime, -(view.stepDuration / 4)), view.stepDuration};
}

ChronoView_t zoomedIn(const ChronoView_t& view) {
    const double width = static_cast<double>(view.stepDuration);
    ChronoView_t zoomed;
    // Moving the start by a tenth and keeping eight tenths holds the middle still: start 1000 and
    // width 1000 become 1100 and 800, both centred on 1500.
    zoomed.currentTime = saturatingTrunc(static_cast<double>(view.currentTime) + 0.1 * width);
    // Never narrower than 1 fs: the scale (pixels per fs) stays finite.
    zoomed.stepDuration = std::max<simulationTime_t>(1, saturatingTrunc(0.8 * width));
    return zoomed;
}

ChronoView_t zoomedOut(const ChronoView_t& view) {
    ChronoView_t zoomed;
    // The new width is computed first because the start below is moved by a tenth of it. Factor
    // 1.25 is the inverse of 0.8, so 1100 and 800 go back to 1000 and 1000, apart from rounding.
    zoomed.stepDuration = saturatingTrunc(1.25 * static_cast<double>(view.stepDuration));
    zoomed.currentTime =
        saturatingTrunc(static_cast<double>(view.currentTime) - 0.1 * static_cast<double>(zoomed.stepDuration));
    return zoomed;
}

namespace {

const simulationTime_t largestTime = INT64_MAX, smallestTime = INT64_MIN;  // fs

// A time computed in 128 bits, clamped to the 64-bit range (fs).
simulationTime_t clampedTime(__int128 time) {
    // Clamping comes before the cast, which would otherwise wrap a value outside 64 bits.
    return static_cast<simulationTime_t>(std::min<__int128>(std::max<__int128>(time, smallestTime), largestTime));
}

}  // namespace

ChronoView_t fittedView(simulationTime_t from, simulationTime_t to) {
    // The difference of two 64-bit times can need 65 bits. The times are expected in order, from
    // not after to.
    const __int128 span = static_cast<__int128>(to) - from;
    // A span of 1000 gives a margin of 20, so 1000 to 2000 is shown as 980 to 2020; a span of 101
    // gives 3, and a span of 0 gives none.
    const __int128 margin = (span + 49) / 50;  // 2 % of the span, rounded up
    const __int128 start = clampedTime(from - margin), end = clampedTime(to + margin);
    if (end - start > largestTime) {
        // Longer than any window: the longest one about the middle, inside the range.
        const __int128 middle = (start + end) >> 1;  // rounded down
        // The limits cannot cross, because this branch has end - largestTime above start. For the
        // whole 64-bit range the middle is -1 and the left edge -2^62.
        const __int128 left =
            std::min<__int128>(std::max<__int128>(middle - largestTime / 2, start), end - largestTime);
        return {static_cast<simulationTime_t>(left), largestTime};
    }
    // A single instant has no span, and the minimum of 1 fs keeps chronoFrame from dividing by
    // zero.
    return {static_cast<simulationTime_t>(start),
            std::max<simulationTime_t>(1, static_cast<simulationTime_t>(end - start))};
}

ChronoView_t centredOn(const ChronoView_t& view, simulationTime_t time) {
    // Close to either end of the time range the start is clamped, and the given time is then off
    // the middle.
    return {clampedTime(static_cast<__int128>(time) - view.stepDuration / 2), view.stepDuration};
}

simulationTime_t spanMiddle(const EventInfo_t& e) {
    // Shifting rounds down for negative sums too, where a division would round toward zero: a sum
    // of -1 gives -1.
    return static_cast<simulationTime_t>((static_cast<__int128>(spanStart(e)) + spanEnd(e)) >> 1);
}

ChronoActivity_t nodeActivity(const std::vector<EventInfo_t>& events) {
    // Both positions begin at event 0. For an empty list they stay 0 with the flag false, and must
    // not be used as indices.
    ChronoActivity_t activity{!events.empty(), 0, 0};
    for (uint32_t p = 1; p < events.size(); p++) {
        // Ties go to the lowest position for first and, through >= below, to the highest for last:
        // starts 5, 3, 3 give 1 and ends 9, 12, 12 give 2.
        if (spanStart(events[p]) < spanStart(events[activity.first])) activity.first = p;
        if (spanEnd(events[p]) >= spanEnd(events[activity.last])) activity.last = p;
    }
    return activity;
}

// Only whole rows count, and a window too short for one still gives 1.
int32_t rowsPerScreen(int32_t windowHeight) { return std::max(1, (windowHeight - rulerHeight) / rowHeight); }

int32_t scrolledFirstRow(int32_t firstRow, int64_t rows, int32_t rowCount) {
    const __int128 row = static_cast<__int128>(firstRow) + rows;
    // The last row can be scrolled to the top but not past it: with 8 rows, 3 + 100 gives 7 and 3
    // - 10 gives 0. No rows give 0.
    return static_cast<int32_t>(std::max<__int128>(0, std::min<__int128>(row, std::max(0, rowCount - 1))));
}

bool printsFrameLine(Command_t command) {
    switch (command) {
        case Command_t::ROW_UP:
        case Command_t::ROW_DOWN:
        case Command_t::PAGE_UP:
        case Command_t::PAGE_DOWN:
        case Command_t::GO_TO_TIME:
        case Command_t::SET_FLOW:
        case Command_t::TOGGLE_HELP:
        case Command_t::NONE:
        case Command_t::QUIT: return false;
        // A command not listed above prints the line, so a new one that should stay silent has to
        // be added to the cases.
        default: return true;
    }
}

// ============================================================================================================
// Rows
// ============================================================================================================

int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId) {
    const auto found = rowByNodeId.find(transmitterId);
    // An unknown transmitter falls on row 0, and hit testing and outlines both use this lookup, so
    // they stay on the same row.
    return found == rowByNodeId.end() ? 0 : found->second;
}
