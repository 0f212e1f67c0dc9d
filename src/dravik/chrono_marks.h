// The chronogram's visibility and overlap marks: which events a time window shows, and the pulse-level marks
// of an event against the events that overlap it. Plain functions of the events, the index by date and the
// pulse duration given.
#ifndef DRAVIK_CHRONO_MARKS_H
#define DRAVIK_CHRONO_MARKS_H

#include <cstdint>
#include <vector>

#include "dravik/chrono_events.h"

// Whether an event is drawn in the window [viewStart, viewEnd] (fs, closed): it covers the window, or it
// starts or ends inside it.
bool isEventVisible(simulationTime_t startDate, simulationTime_t endDate, simulationTime_t viewStart,
                    simulationTime_t viewEnd);
// Positions of the events visible in [viewStart, viewEnd] (viewStart <= viewEnd), increasing, found through the
// index.
void findVisibleEvents(const std::vector<EventInfo_t>& events, const EventIndex_t& index, simulationTime_t viewStart,
                       simulationTime_t viewEnd, std::vector<uint32_t>& visible);
// Whether two events overlap: e starts at or before p ends and ends at or after p starts (touching counts).
bool eventsOverlap(const EventInfo_t& e, const EventInfo_t& p);
// Walks the pulse trains of e and p together, from the first pulse of each, and appends to `marks` the start
// (fs) of e's current pulse each time the current pulses of the two trains meet (touching ends included). A train
// moves on by one pulse when its current pulse ends before the other's starts; after a meeting both move on, so
// in the walk a pulse of either train meets at most one pulse of the other, and not every pulse of e that meets a
// pulse of p is marked. Where the starts never go back in time, a pulse of e is marked exactly when it meets a
// pulse of p that has not met an earlier pulse of e in the walk: of a run of touching pulses of e over one pulse
// of p, only the first is marked. With `firstOnly`, stops after the first mark.
void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly = false);

// Pulses first to first + count - 1 of a train.
struct PulseRun_t {
    int64_t first, count;
};
// The marks of walkPulseTrains when e and p have one interval and no start nor end wraps: once two current pulses
// meet, both trains move on by that interval and keep their offset, so every later pair meets too until a train
// ends, and the marks are the starts of a run of e's pulses. False (run untouched) for other trains; true with
// the run of e's marked pulses otherwise (count 0 when the walk marks nothing).
bool markRunOfOneInterval(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration, PulseRun_t& run);

// Whether the offset d (fs) between the starts of two trains of one interval (fs, > 0) lies within `pulseDuration`
// of a multiple of it: only then can a pulse of one meet a pulse of the other. `inverse` is 1.0 / interval; where
// |d| < 2^50 the nearest multiple comes from it without a division, which frames of thousands of events that
// all overlap ask for every pair.
bool offsetNearAMultiple(int64_t d, int64_t interval, double inverse, simulationTime_t pulseDuration);

// How much of an event's overlap marks a frame can show. Its tick and its collision lines all lie at its
// pulse starts (the tick at the first): NONE when they all fall outside the window, ANY when they all fall on
// one pixel column (one mark shows as much as all of them), ALL otherwise.
// TICK, asked for only when every collision line the event could have is drawn again later in the frame: whether
// another event overlaps it, nothing more.
enum class MarkDetail_t { NONE, ANY, ALL, TICK };

// The overlap marks of one event against all the other events.
struct OverlapMarks_t {
    bool overlapsAnother = false;  // another event overlaps it (one tick per such event, all at one place)
    bool pulsesMeet = false;       // walkPulseTrains marks a pulse of it against one of them, in the window or not
    std::vector<simulationTime_t> pulseCollisions;  // fs: the pulse starts walkPulseTrains marks against the
                                                    // events that overlap it; increasing, no repeats
};
// The pixel columns of a frame's window: a mark at t (fs) lies on column trunc((t - viewStart) x zoom) and shows
// when that column is one of the window's, 0 to windowWidth - 1.
struct MarkColumns_t {
    simulationTime_t viewStart;  // fs
    double zoom;                 // pixels per fs
    int32_t windowWidth;         // pixels
};
// Scratch space of findOverlapMarks, kept by its caller from event to event.
struct OverlapScratch_t {
    std::vector<uint32_t> candidates;  // positions of the events whose span meets e's
    std::vector<PulseRun_t> runs;      // the marks of trains of one interval, as runs of e's pulses
};
// The marks of e in the given detail: all of them, or (ANY) stopped at the first collision, or (NONE) none.
// Given the frame's columns, all of them (ALL) only as far as the frame shows them: the marks of the window's
// columns, one per column, the first of each.
void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, OverlapScratch_t& scratch,
                      OverlapMarks_t& marks, const MarkColumns_t* columns = nullptr);

#endif
