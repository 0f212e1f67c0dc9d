// The chronogram's data: the events of the chronogram node read from the events log (once, or as the log grows
// under --follow), the rows of the other nodes, and the index of the kept events by date, returned to the
// chronogram's loop that holds them.
#ifndef DRAVIK_CHRONO_EVENTS_H
#define DRAVIK_CHRONO_EVENTS_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "dravik/chrono_event_index.h"
#include "dravik/run_summary.h"
#include "dravik/view_options.h"
#include "dravik/node.h"
#include "log.h"
#include "packet_id.h"

// Rows of the chronogram: row 0 is the chronogram node, rows 1, 2, ... the other nodes in order.
struct ChronoRows_t {
    std::vector<int32_t> others;             // the other nodes in row order; may hold a node twice
    std::set<int32_t> othersSet;             // the same nodes
    std::map<int32_t, int32_t> rowByNodeId;  // an id keeps the first row it was given
    int32_t nextRow;                         // row of the next node to be added
    // Whether othersSet holds each id from 0 up to the largest one of it below denseIdLimit: the test made for
    // every event line, without a search of the set.
    std::vector<bool> othersById;
    static constexpr int32_t denseIdLimit = 1 << 26;
};

// The rows before the log is read: the chronogram node on row 0, then the listed nodes in list order, each
// list entry using up one row even when its node already has one.
ChronoRows_t initialRows(int32_t chronoNodeId, const std::vector<int>& listedNodes);
// Gives each transmitter seen in the log, in the order given, the next row, unless it is already one of the
// other nodes.
void discoverTransmitters(ChronoRows_t& rows, const std::vector<int32_t>& transmitterIds);

// What an event line does to the chronogram.
enum class EventRole_t {
    KEPT,                   // observed at the chronogram node
    DISCOVERS_TRANSMITTER,  // between other nodes, while the rows are discovered from the log
    IGNORED
};
EventRole_t eventRole(int32_t chronoNodeId, bool discoverRows, int32_t nodeId, int32_t transmitterId);

// Duration of a time-spread on-off keyed packet, fs: `size` pulses of `pulseDuration` fs, the starts of two
// consecutive pulses beta x pulseDuration fs apart; size - 1 wraps in 32 bits, the rest wraps in 64 bits.
simulationTime_t packetDuration(simulationTime_t pulseDuration, int32_t beta, int32_t size);
// Start of pulse `index` of a packet starting at `startDate`, fs (64 bits, wrapping).
simulationTime_t pulseStart(simulationTime_t startDate, int64_t index, int32_t beta, simulationTime_t pulseDuration);

// What the chronogram shows, read once from the events log.
struct ChronoData_t {
    std::vector<EventInfo_t> vectEventInfo;                  // kept events, in log order; never sorted
    std::set<int32_t> othersNodesToDisplaySet;               // the other nodes
    std::vector<int32_t> othersNodesToDisplayVector;         // the other nodes in row order (row 1 first)
    std::map<int32_t, int32_t> verticalPositionByNodeIdMap;  // node id to row
    EventIndex_t eventIndex;                                 // index of vectEventInfo by date
    bool chronoDisplayAllNodes = false;                      // no node was listed: the rows are discovered from the log
    // By position in vectEventInfo: the byte offset in the log of the event's line, where the items the event
    // does not keep are read again on demand. Empty when the events did not come from a log.
    std::vector<long> lineStarts;
    // By position in vectEventInfo: the packet of the event, none when its line format lacks the "flow" or the
    // "seqno" item. Empty when the events did not come from a log.
    std::vector<std::optional<PacketId_t>> packets;
    // Where the reading of the log stopped, bytes: the end of its complete lines then, and the start of the header
    // lines read since its last data line (readEnd when none), from which a reading that goes on as the log grows
    // (readNewNodeEvents) starts again when the reader was moved since.
    long readEnd = 0, resumeFrom = 0;
};

// Reads the whole events log from `output`, keeps the events of the options' chronogram node, sets the rows (the
// options' listed nodes, or every node that transmits to the chronogram node), builds the index and prints the
// counts. A log of `splitBytes` or more, opened and not yet read, is read in parts at once (one per core, two to
// four), with the same result. The reader's messages are printed in the log's order; a fatal one ends the process
// (status 1). `partsWanted`, when not 0, is the count of parts of a long log instead (at least 2).
// With the options' followLog (--follow) the log is read in one pass, by `output` alone.
const int64_t chronoSplitBytes = 32 << 20;
ChronoData_t loadNodeEvents(LogOutput& output, const ViewOptions_t& options, int64_t splitBytes = chronoSplitBytes,
                            size_t partsWanted = 0);

// The same data from the saved index of the log (its summary, whose node line lists are usable): only the blocks of
// the log that hold the chronogram node's lines are read, through `output`; the rows discovered and the count of
// data lines are the index's.
ChronoData_t loadNodeEventsByIndex(LogOutput& output, const ViewOptions_t& options, const RunSummary_t& summary);

// For a log that its writer may still be writing (--follow). The data before any line is read: the options' rows,
// no event, the index built for none.
ChronoData_t noNodeEvents(const ViewOptions_t& options);
// Reads with `output`, the reader that read `data` and that found the log grown since (LogOutput::refresh), the
// lines from where that reading stopped to the end of the complete lines, by the rules of loadNodeEvents: the new
// kept events are appended, the transmitters they discover get the next rows, the index is built again. The data
// is then what loadNodeEvents gives for the log as it stands (the console counts aside, which it does not print).
// The reader may have been moved in between (to read a packet's line again). The reader's messages are printed
// in the log's order; a fatal one ends the process (status 1). True when an event or a row came.
bool readNewNodeEvents(LogOutput& output, const ViewOptions_t& options, ChronoData_t& data);

#endif
