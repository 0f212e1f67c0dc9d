// The chronogram node's kept events and their index by date, which finds the events whose time span meets a given
// span without looking at every event, and knows which events another one overlaps. Plain records and functions;
// the chronogram's data holds them.
#ifndef DRAVIK_CHRONO_EVENT_INDEX_H
#define DRAVIK_CHRONO_EVENT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dravik/node.h"

// One event of the chronogram node: a packet that it sent, received, lost in a collision or ignored.
struct EventInfo_t {
    int32_t eventId;             // index among the kept events: 0, 1, 2, ... in log order
    EventKind_t type;            // a packet event kind, from the line format key "s", "r", "c" or "i"
    simulationTime_t startDate;  // fs: endDate minus the packet duration (after endDate when that is negative)
    simulationTime_t endDate;    // fs: the line's "time", the moment the packet ends
    int32_t beta;                // spacing between two pulse starts, in pulse durations
    int32_t size;                // packet size in bits, one pulse slot per bit
    int32_t transmitterId;       // the node that sent the packet; selects the row
};

// The kept events sorted by date, to find the events whose time span meets a given span without looking at
// every event. The span of an event is [min(startDate, endDate), max(startDate, endDate)]. Events are filed
// by span class (the bit length of their span length), and inside a class sorted by the earlier date: an
// event of a class whose longest span is S meets [low, high] only if its earlier date lies in [low - S, high].
struct EventSpanClass_t {
    uint64_t longestSpan;                 // fs
    std::vector<simulationTime_t> lows;   // earlier dates, fs, increasing
    std::vector<simulationTime_t> highs;  // later dates, fs, in the order of `lows`
    std::vector<uint32_t> positions;      // positions in the event vector, in the order of `lows`
};
struct EventIndex_t {
    size_t eventCount = 0;                  // size of the event vector the index was built from
    std::vector<EventSpanClass_t> classes;  // the classes that hold events
    // By position in the event vector: whether another event overlaps the event (eventsOverlap). Empty when
    // not worked out: the index then knows nothing of overlaps (an event ends before it starts, or the event
    // identifiers are not the positions).
    std::vector<uint8_t> overlapsAnother;
};

void buildEventIndex(const std::vector<EventInfo_t>& events, EventIndex_t& index);
// Whether another event may overlap the event at `position`: false only when the index knows none does.
bool mayOverlapAnother(const EventIndex_t& index, uint32_t position);
// Appends to `found` the positions of the events whose span meets [low, high] (closed, low <= high),
// class by class.
void findEventsMeeting(const EventIndex_t& index, simulationTime_t low, simulationTime_t high,
                       std::vector<uint32_t>& found);
// At least the number of events findEventsMeeting would find, at most a little more: the events of each class
// whose earlier date lies where that class's search looks.
size_t countEventsNear(const EventIndex_t& index, simulationTime_t low, simulationTime_t high);

#endif
