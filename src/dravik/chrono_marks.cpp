// The chronogram's visibility and overlap marks: which events a time window shows, found through the index by
// date, and the pulse-level marks of an event against the events that overlap it, from the walk of two pulse
// trains. Plain functions of the events, the index and the pulse duration given.
#include <algorithm>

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

// a / b rounded down and up, b > 0.
int64_t floorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilDivide(int64_t a, int64_t b) { return -floorDivide(-a, b); }

// The first pulse of e that meets a pulse of p, for two trains of one interval (fs) that move forward in range
// (pulsesMoveForwardInRange): pulse i of e and pulse k of p meet exactly when d - m x interval lies in
// [-tp, tp], with d = e's start - p's start and m = k - i, that is for m from ceil((d - tp) / interval) to
// floor((d + tp) / interval), and i and k inside their trains for m from 1 - e.size to p.size - 1. The first
// pulse of e among them is that of the largest m. False when no pulses meet. Every value stays within 2^63.
bool firstMeetingOfOneInterval(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp, int64_t interval,
                               simulationTime_t& first) {
    if (e.size <= 0 || p.size <= 0) return false;
    const int64_t d = e.startDate - p.startDate;
    const int64_t lowest = std::max<int64_t>(ceilDivide(d - tp, interval), 1 - static_cast<int64_t>(e.size));
    const int64_t highest = std::min<int64_t>(floorDivide(d + tp, interval), static_cast<int64_t>(p.size) - 1);
    if (lowest > highest) return false;
    first = e.startDate + std::max<int64_t>(0, -highest) * interval;
    return true;
}

}  // namespace

void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly) {
    const simulationTime_t tp = pulseDuration;
    // Pulse starts move on by their interval (fs), wrapping as pulseStart does.
    const uint64_t interval1 = static_cast<uint64_t>(pulseStart(0, 1, e.beta, tp));
    const uint64_t interval2 = static_cast<uint64_t>(pulseStart(0, 1, p.beta, tp));
    uint64_t start1 = static_cast<uint64_t>(e.startDate), start2 = static_cast<uint64_t>(p.startDate);
    int64_t p1Count = 0, p2Count = 0;
    // Where nothing wraps, a run of pulses of one train that all end before the other train's current pulse
    // starts is passed at once: those pulses meet nothing and move nothing else.
    const bool passRuns = pulsesMoveForwardInRange(e, tp) && pulsesMoveForwardInRange(p, tp);
    // Trains of one interval, the common case (one beta for the whole run), give their first meeting at once.
    if (firstOnly && passRuns && interval1 == interval2) {
        simulationTime_t first;
        if (firstMeetingOfOneInterval(e, p, tp, static_cast<int64_t>(interval1), first)) marks.push_back(first);
        return;
    }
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

void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, std::vector<uint32_t>& candidates,
                      OverlapMarks_t& marks) {
    marks.overlapsAnother = false;
    marks.pulseCollisions.clear();
    if (detail == MarkDetail_t::NONE) return;
    candidates.clear();
    // Every event that overlaps e has a span that meets e's span.
    findEventsMeeting(index, std::min(e.startDate, e.endDate), std::max(e.startDate, e.endDate), candidates);
    const bool firstOnly = detail == MarkDetail_t::ANY;
    for (uint32_t position : candidates) {
        const EventInfo_t& p = events[position];
        if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
        marks.overlapsAnother = true;
        if (detail == MarkDetail_t::TICK) break;
        walkPulseTrains(e, p, pulseDuration, marks.pulseCollisions, firstOnly);
        if (firstOnly && !marks.pulseCollisions.empty()) break;
    }
    std::sort(marks.pulseCollisions.begin(), marks.pulseCollisions.end());
    marks.pulseCollisions.erase(std::unique(marks.pulseCollisions.begin(), marks.pulseCollisions.end()),
                                marks.pulseCollisions.end());
}

