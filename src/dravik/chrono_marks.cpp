// The chronogram's visibility and overlap marks: which events a time window shows, found through the index by
// date, and the pulse-level marks of an event against the events that overlap it, from the walk of two pulse
// trains, or for trains of one interval from the run of pulses the walk marks, and for a frame only those its
// pixel columns show. Plain functions of the events, the index and the pulse duration given.
#include <algorithm>
#include <cmath>

#include "dravik/chrono_marks.h"
#include "dravik/chrono_view.h"

bool isEventVisible(simulationTime_t startDate, simulationTime_t endDate, simulationTime_t viewStart,
                    simulationTime_t viewEnd) {
    const bool covers = startDate <= viewStart && endDate >= viewEnd;
    const bool startsInside = startDate >= viewStart && startDate <= viewEnd;
    const bool endsInside = endDate >= viewStart && endDate <= viewEnd;
    return covers || startsInside || endsInside;
}

void findVisibleEvents(const std::vector<EventInfo_t>& events, const EventIndex_t& index, simulationTime_t viewStart,
                       simulationTime_t viewEnd, std::vector<uint32_t>& visible) {
    visible.clear();
    if (countEventsNear(index, viewStart, viewEnd) > events.size() / 8) {
        // A wide window: one pass over the events in vector order costs less than sorting the many found.
        for (size_t p = 0; p < events.size(); p++)
            if (isEventVisible(events[p].startDate, events[p].endDate, viewStart, viewEnd))
                visible.push_back(static_cast<uint32_t>(p));
        return;
    }
    // A visible event's span meets the window (it covers it, or one of its dates lies inside).
    findEventsMeeting(index, viewStart, viewEnd, visible);
    visible.erase(std::remove_if(visible.begin(), visible.end(),
                                 [&](uint32_t p) {
                                     return !isEventVisible(events[p].startDate, events[p].endDate, viewStart, viewEnd);
                                 }),
                  visible.end());
    std::sort(visible.begin(), visible.end());
}

bool eventsOverlap(const EventInfo_t& e, const EventInfo_t& p) {
    return e.startDate <= p.endDate && e.endDate >= p.startDate;
}

namespace {

// Whether every pulse of e starts and ends well inside the time range and the pulses move forward: the walk's
// arithmetic then never wraps nor saturates, and runs of pulses can be passed in one step.
bool pulsesMoveForwardInRange(const EventInfo_t& e, simulationTime_t pulseDuration) {
    const __int128 limit = static_cast<__int128>(1) << 61;
    const __int128 interval = static_cast<__int128>(e.beta) * pulseDuration;
    const __int128 lastStart = e.startDate + static_cast<__int128>(std::max(e.size - 1, 0)) * interval;
    return pulseDuration > 0 && pulseDuration < limit && interval > 0 && interval < limit && e.startDate > -limit &&
           lastStart < limit;
}

// How many pulses of a train, from the one starting at `start` (fs) on, end before `limit` (fs): those with
// start + k x interval + pulseDuration < limit, k >= 0, at most `remaining`. The first one does. Both trains
// move forward in range (pulsesMoveForwardInRange): every start, the limit and the duration lie within 2^61 fs
// of 0, so the room below fits in 64 bits and the division is a 64-bit one.
int64_t pulsesEndingBefore(uint64_t start, uint64_t interval, simulationTime_t pulseDuration, simulationTime_t limit,
                           int64_t remaining) {
    const int64_t room = limit - pulseDuration - static_cast<int64_t>(start);  // > 0
    const int64_t count = (room - 1) / static_cast<int64_t>(interval) + 1;
    return count < remaining ? count : remaining;
}

// a / b rounded up, a >= 0 and b > 0.
int64_t ceilDivide(int64_t a, int64_t b) { return a / b + (a % b != 0); }

// With one interval I the offset D = b1Start - b2Start of the current pulses changes only when one train moves on
// alone: by -I when p moves on (D > tp), by +I when e does (D < -tp). From D > tp, p moves on until D <= tp; from
// D < -tp, e moves on while D + I <= tp. Then either |D| <= tp, a meeting, after which both move on and D stays,
// so every later pair meets until a train ends; or D < -tp < tp < D + I, where every step moves both on, D stays
// and nothing ever meets. The run of markRunOfOneInterval for trains of one beta that both move forward in range
// (pulsesMoveForwardInRange): every value stays within 2^63, starts, tp and I within 2^61 of 0.
PulseRun_t runOfOneInterval(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp) {
    if (e.size <= 0 || p.size <= 0) return PulseRun_t{0, 0};
    const int64_t interval = pulseStart(0, 1, e.beta, tp);
    const int64_t d = e.startDate - p.startDate;
    int64_t first1 = 0, first2 = 0;  // the pulses of e and of p that meet first
    if (d > tp) {
        first2 = ceilDivide(d - tp, interval);
        if (first2 >= p.size || d - first2 * interval < -tp) return PulseRun_t{0, 0};
    } else if (d < -tp) {
        first1 = ceilDivide(-tp - d, interval);
        if (first1 >= e.size || d + first1 * interval > tp) return PulseRun_t{0, 0};
    }
    return PulseRun_t{first1, std::min<int64_t>(e.size - first1, p.size - first2)};
}

}  // namespace

// With |d| < 2^50 the product x = d x inverse lies within 1/4 of d / interval, and x +- 1/2 truncated (exact
// below 2^53) within 3/4 of it, so the multiple nearest to d is one of the three around that one; the differences
// from those fit in 64 bits. Otherwise d mod interval.
bool offsetNearAMultiple(int64_t d, int64_t interval, double inverse, simulationTime_t pulseDuration) {
    const int64_t limit = int64_t{1} << 50;
    if (d <= -limit || d >= limit) {
        const int64_t r = (d % interval + interval) % interval;  // 0 <= r < interval
        return r <= pulseDuration || interval - r <= pulseDuration;
    }
    const double x = static_cast<double>(d) * inverse;
    const int64_t nearest = static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5);
    const int64_t r = d - nearest * interval;
    return std::abs(r) <= pulseDuration || std::abs(r - interval) <= pulseDuration ||
           std::abs(r + interval) <= pulseDuration;
}

// Of trains that move forward in range, those of one interval are those of one beta: both intervals are exact
// products below 2^61.
bool markRunOfOneInterval(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration, PulseRun_t& run) {
    if (e.beta != p.beta || !pulsesMoveForwardInRange(e, pulseDuration) || !pulsesMoveForwardInRange(p, pulseDuration))
        return false;
    run = runOfOneInterval(e, p, pulseDuration);
    return true;
}

void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly) {
    const simulationTime_t tp = pulseDuration;
    // Trains of one interval, the common case (one beta for the whole run), give their marks at once.
    PulseRun_t marked;
    if (markRunOfOneInterval(e, p, tp, marked)) {
        const int64_t interval = pulseStart(0, 1, e.beta, tp);
        const int64_t count = firstOnly ? std::min<int64_t>(marked.count, 1) : marked.count;
        for (int64_t i = marked.first; i < marked.first + count; i++) marks.push_back(e.startDate + i * interval);
        return;
    }
    // Pulse starts move on by their interval (fs), wrapping as pulseStart does.
    const uint64_t interval1 = static_cast<uint64_t>(pulseStart(0, 1, e.beta, tp));
    const uint64_t interval2 = static_cast<uint64_t>(pulseStart(0, 1, p.beta, tp));
    uint64_t start1 = static_cast<uint64_t>(e.startDate), start2 = static_cast<uint64_t>(p.startDate);
    int64_t p1Count = 0, p2Count = 0;
    // Where nothing wraps, a run of pulses of one train that all end before the other train's current pulse
    // starts is passed at once: those pulses meet nothing and move nothing else.
    const bool passRuns = pulsesMoveForwardInRange(e, tp) && pulsesMoveForwardInRange(p, tp);
    while (p1Count < e.size && p2Count < p.size) {
        const simulationTime_t b1Start = static_cast<simulationTime_t>(start1);
        const simulationTime_t b1End = saturatingAdd(b1Start, tp);
        const simulationTime_t b2Start = static_cast<simulationTime_t>(start2);
        const simulationTime_t b2End = saturatingAdd(b2Start, tp);
        if (b1End < b2Start) {
            // All but the last pulse of e's run: the step past the last one may move p's train on too.
            const int64_t run = passRuns ? pulsesEndingBefore(start1, interval1, tp, b2Start, e.size - p1Count) : 1;
            if (run > 1) {
                p1Count += run - 1;
                start1 += static_cast<uint64_t>(run - 1) * interval1;
                continue;
            }
            p1Count++;
            start1 += interval1;
            if (b2End < static_cast<simulationTime_t>(start1)) {
                p2Count++;
                start2 += interval2;
            }
        } else if (b2End < b1Start) {
            const int64_t run = passRuns ? pulsesEndingBefore(start2, interval2, tp, b1Start, p.size - p2Count) : 1;
            p2Count += run;
            start2 += static_cast<uint64_t>(run) * interval2;
        } else {
            marks.push_back(b1Start);
            if (firstOnly) return;
            p1Count++;
            start1 += interval1;
            p2Count++;
            start2 += interval2;
        }
    }
}

namespace {

// Sorts the runs by their first pulse and merges those that overlap or touch, so that they are apart and in order.
void mergeRuns(std::vector<PulseRun_t>& runs) {
    std::sort(runs.begin(), runs.end(), [](const PulseRun_t& a, const PulseRun_t& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t k = 0; k < runs.size(); k++) {
        const PulseRun_t run = runs[k];
        if (kept > 0 && run.first <= runs[kept - 1].first + runs[kept - 1].count) {
            PulseRun_t& last = runs[kept - 1];
            last.count = std::max(last.count, run.first + run.count - last.first);
        } else {
            runs[kept++] = run;
        }
    }
    runs.resize(kept);
}

// Whether the columns of the times from `first` to `last` (fs) never decrease as the times grow: the scale is a
// positive number and no time lies more than the 64-bit range away from the window's left edge, so that each
// column is one rounding of an exact difference.
bool columnsInOrder(simulationTime_t first, simulationTime_t last, const MarkColumns_t& columns) {
    simulationTime_t difference;
    return columns.zoom > 0 && std::isfinite(columns.zoom) &&
           !__builtin_sub_overflow(first, columns.viewStart, &difference) &&
           !__builtin_sub_overflow(last, columns.viewStart, &difference);
}

// Appends the starts (fs) of e's pulses of `run`, increasing, pulses `interval` fs apart: all of them, or given the
// columns, where their columns never decrease, only the first one of each of the window's columns.
void appendRunMarks(const EventInfo_t& e, int64_t interval, const PulseRun_t& run, const MarkColumns_t* columns,
                    std::vector<simulationTime_t>& marks) {
    const auto start = [&](int64_t i) { return e.startDate + i * interval; };
    const int64_t from = run.first, to = run.first + run.count;
    if (columns == nullptr || !columnsInOrder(start(from), start(to - 1), *columns)) {
        for (int64_t i = from; i < to; i++) marks.push_back(start(i));
        return;
    }
    const auto column = [&](int64_t i) { return timeToX(start(i), columns->viewStart, columns->zoom); };
    // The first pulse of [low, high) whose column lies right of column x, or high when none does.
    const auto firstRightOf = [&](int64_t low, int64_t high, int64_t x) {
        while (low < high) {
            const int64_t middle = low + (high - low) / 2;
            if (column(middle) > x)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const int64_t end = firstRightOf(from, to, static_cast<int64_t>(columns->windowWidth) - 1);
    for (int64_t i = firstRightOf(from, end, -1); i < end;) {
        marks.push_back(start(i));
        const int64_t x = column(i);
        // Pulses a column apart or more: the next pulse mostly lies on a later column.
        i = i + 1 < end && column(i + 1) > x ? i + 1 : firstRightOf(i + 1, end, x);
    }
}

// Adds the marks of the runs of e's pulses (emptied) to the walked marks (fs, increasing, no repeats), which stay
// increasing without repeats: all of them, or given the columns, at least the first one of each of the window's.
void addRunMarks(const EventInfo_t& e, simulationTime_t pulseDuration, std::vector<PulseRun_t>& runs,
                 const MarkColumns_t* columns, std::vector<simulationTime_t>& marks) {
    if (runs.empty()) return;
    mergeRuns(runs);
    const size_t walked = marks.size();
    const int64_t interval = pulseStart(0, 1, e.beta, pulseDuration);
    for (const PulseRun_t& run : runs) appendRunMarks(e, interval, run, columns, marks);
    runs.clear();
    std::inplace_merge(marks.begin(), marks.begin() + static_cast<ptrdiff_t>(walked), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
}

// Keeps of the marks (increasing times, fs) those on the window's columns, the first one of each column.
void keepFirstOfEachColumn(std::vector<simulationTime_t>& marks, const MarkColumns_t& columns) {
    size_t kept = 0;
    int64_t previous = -1;
    for (simulationTime_t t : marks) {
        const int64_t x = timeToX(t, columns.viewStart, columns.zoom);
        if (x < 0 || x >= columns.windowWidth || x == previous) continue;
        previous = x;
        marks[kept++] = t;
    }
    marks.resize(kept);
}

}  // namespace

void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, OverlapScratch_t& scratch,
                      OverlapMarks_t& marks, const MarkColumns_t* columns) {
    marks.overlapsAnother = false;
    marks.pulsesMeet = false;
    marks.pulseCollisions.clear();
    if (detail == MarkDetail_t::NONE) return;
    std::vector<simulationTime_t>& found = marks.pulseCollisions;
    scratch.candidates.clear();
    scratch.runs.clear();
    // Every event that overlaps e has a span that meets e's span.
    findEventsMeeting(index, std::min(e.startDate, e.endDate), std::max(e.startDate, e.endDate), scratch.candidates);
    const bool firstOnly = detail == MarkDetail_t::ANY;
    const bool runs = !firstOnly && pulsesMoveForwardInRange(e, pulseDuration);  // see markRunOfOneInterval
    const int64_t interval = pulseStart(0, 1, e.beta, pulseDuration);            // fs, > 0 with runs
    const double inverse = runs ? 1.0 / static_cast<double>(interval) : 0;
    for (uint32_t position : scratch.candidates) {
        const EventInfo_t& p = events[position];
        if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
        marks.overlapsAnother = true;
        if (detail == MarkDetail_t::TICK) break;
        // The marks of trains of one interval are kept as runs of e's pulses, merged before they are written out:
        // against many events most runs cover one another. Of pairs that all overlap most never meet at all, which
        // the offset of their starts tells before any run is worked out.
        if (runs && p.beta == e.beta && pulsesMoveForwardInRange(p, pulseDuration)) {
            if (!offsetNearAMultiple(e.startDate - p.startDate, interval, inverse, pulseDuration)) continue;
            const PulseRun_t run = runOfOneInterval(e, p, pulseDuration);
            if (run.count > 0) scratch.runs.push_back(run);
            continue;
        }
        walkPulseTrains(e, p, pulseDuration, found, firstOnly);
        if (firstOnly && !found.empty()) break;
    }
    marks.pulsesMeet = !found.empty() || !scratch.runs.empty();
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    addRunMarks(e, pulseDuration, scratch.runs, columns, found);
    if (columns != nullptr) keepFirstOfEachColumn(found, *columns);
}
