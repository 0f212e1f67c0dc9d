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

// How much of an event's overlap marks a frame can show. Its tick and its collision lines all lie at its
// pulse starts (the tick at the first): NONE when they all fall outside the window, ANY when they all fall on
// one pixel column (one mark shows as much as all of them), ALL otherwise.
// TICK, asked for only when every collision line the event could have is drawn again later in the frame: whether
// another event overlaps it, nothing more.
enum class MarkDetail_t { NONE, ANY, ALL, TICK };

// The overlap marks of one event against all the other events.
struct OverlapMarks_t {
    bool overlapsAnother = false;  // another event overlaps it (one tick per such event, all at one place)
    std::vector<simulationTime_t> pulseCollisions;  // fs: the pulse starts walkPulseTrains marks against the
                                                    // events that overlap it; increasing, no repeats
};
// The marks of e in the given detail: all of them, or (ANY) stopped at the first collision, or (NONE) none.
// `candidates` is scratch space.
void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, std::vector<uint32_t>& candidates,
                      OverlapMarks_t& marks);

#endif
