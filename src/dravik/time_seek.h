// Places in an events log found from times without reading what lies before them: bisection over byte
// offsets, each probe reading one line resynchronised on the next line start and skipping header lines, and
// a backward search for the last event before a place. Moves the given reader; holds no state of its own.
#ifndef DRAVIK_TIME_SEEK_H
#define DRAVIK_TIME_SEEK_H

#include <cstdint>
#include <optional>

#include "common.h"
#include "log.h"

// A packet event line of the log (send, reception, collision, ignored): where it starts and ends, its time.
struct EventLine_t {
    bool found = false;
    long pos = 0, end = 0;  // bytes
    simulationTime_t time = 0;
};

// The first packet event line starting at or after the reader's position and before `limit` (bytes), of flow
// `flow` only when one is given (flow_filter.h); the reader is left after it. Header lines are skipped unread
// and lines of other kinds read past.
EventLine_t nextEventLine(LogOutput& reader, long limit, std::optional<int32_t> flow = std::nullopt);

// Where the first packet event at or after `time` starts, in a log whose events are in time order: `found`
// false when every event is earlier. `ordered` false when the probes met times going backwards, and the
// answer cannot be trusted.
struct EventSearch_t {
    bool ordered = true;
    EventLine_t line;
};
EventSearch_t firstEventAtOrAfter(LogOutput& reader, simulationTime_t time);

// The last packet event line that ends at or before `pos` (a line start, bytes), of flow `flow` only when one is
// given, searched backwards a block at a time; `found` false when there is none.
EventLine_t lastEventBefore(LogOutput& reader, long pos, std::optional<int32_t> flow = std::nullopt);

#endif
