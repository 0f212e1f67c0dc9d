// Places in an events log found from times: bisection over byte offsets for the first event at or after a
// time, and a backward search for the last event before a place. Each function moves the reader it is given;
// header lines met on the way are skipped, and the reader declares a skipped format when a line needs it. The
// reader's messages are printed right after the reading or move that gave them.
#include "dravik/time_seek.h"

#include <algorithm>

#include "dravik/flow_filter.h"
#include "dravik/node.h"

namespace {

// Below this span (bytes) the bisection stops and reads on line by line: one block of the reader.
const long linearSpan = 1 << 16;

// Moves the reader to the first line start at or after `offset`.
void lineStartFrom(LogOutput& reader, long offset) {
    // The byte before is a line feed exactly when `offset` starts a line: skipping from it lands there.
    reader.setFilePos(offset <= 0 ? 0 : offset - 1);
    if (offset > 0) reader.skipLine();
    printLogMessages(reader);
}

}  // namespace

EventLine_t nextEventLine(LogOutput& reader, long limit, std::optional<int32_t> flow) {
    LogColumn_t flowColumn;
    for (;;) {
        const long pos = reader.getFilePos();
        printLogMessages(reader);
        if (pos >= limit) return EventLine_t{};
        const LogOutput::LineType next = reader.peekLine();
        if (next == LogOutput::END_OF_FILE) return EventLine_t{};
        if (next == LogOutput::COMMENT) {
            reader.skipLine();
            continue;
        }
        reader.readNextLine();
        if (!reader.hasFormat() || !isPacketEvent(eventKindOfKey(reader.currentLineFormatKey()))) continue;
        if (flow && !lineOfFlow(reader, flowColumn, *flow)) continue;
        EventLine_t line;
        line.found = true;
        line.pos = pos;
        line.end = reader.getFilePos();
        line.time = reader.getLogItemLongValue("time");
        printLogMessages(reader);
        return line;
    }
}

EventSearch_t firstEventAtOrAfter(LogOutput& reader, simulationTime_t time) {
    EventSearch_t search;
    // Every event starting before lo is earlier than `time`; the event at hi, if any, is not.
    long lo = 0, hi = static_cast<long>(reader.completeSize());
    simulationTime_t loTime = INT64_MIN, hiTime = INT64_MAX;
    while (hi - lo > linearSpan) {
        const long mid = lo + (hi - lo) / 2;
        lineStartFrom(reader, mid);
        const EventLine_t probe = nextEventLine(reader, hi);
        if (!probe.found) {
            hi = mid;
            continue;
        }
        if (probe.time < loTime || probe.time > hiTime) search.ordered = false;
        if (probe.time < time) {
            lo = probe.end;
            loTime = probe.time;
        } else {
            hi = probe.pos;
            hiTime = probe.time;
        }
    }
    reader.setFilePos(lo);
    printLogMessages(reader);
    simulationTime_t previous = loTime;
    for (EventLine_t line = nextEventLine(reader, INT64_MAX); line.found; line = nextEventLine(reader, INT64_MAX)) {
        if (line.time < previous) search.ordered = false;
        previous = line.time;
        if (line.time >= time) {
            search.line = line;
            break;
        }
    }
    return search;
}

EventLine_t lastEventBefore(LogOutput& reader, long pos, std::optional<int32_t> flow) {
    for (long blockEnd = pos; blockEnd > 0;) {
        const long blockStart = std::max(0L, blockEnd - linearSpan);
        lineStartFrom(reader, blockStart);
        EventLine_t last;
        for (EventLine_t line = nextEventLine(reader, blockEnd, flow); line.found && line.end <= pos;
             line = nextEventLine(reader, blockEnd, flow))
            last = line;
        if (last.found) return last;
        blockEnd = blockStart;
    }
    return EventLine_t{};
}
