// One packet's journey as the maps show it (--packet, j, e): its "s", "r", "c", "i" and "dr" lines with their
// transmitters, found by one pass over the events log, its row of the --journeys table, its console line and the
// lines of its panel; and the packet that a node handled last up to a time, found by a pass over the log's start.
// The records are plain data held by the view that shows the journey; the passes own their readers.
#ifndef DRAVIK_PACKET_JOURNEY_H
#define DRAVIK_PACKET_JOURNEY_H

#include <optional>
#include <string>
#include <vector>

#include "common.h"
#include "dravik/packet_journeys.h"
#include "log.h"
#include "packet_id.h"

// One line of a packet's journey.
struct JourneyEvent_t {
    JourneyKind_t kind;  // never OTHER
    simulationTime_t time;  // fs
    int32_t node;
    int32_t transmitter;  // the MAC-level transmitter of a send, reception, collision or ignored reception; 0 on "dr"
    int32_t hopCount;     // sends and receptions; 0 on the others
};

// A packet's journey: its lines in log order and its row of the --journeys table.
struct Journey_t {
    PacketId_t packet;
    std::vector<JourneyEvent_t> events;
    PacketJourney_t row;
    int64_t readEnd = 0;  // bytes: where a reading of the lines appended to its log goes on (passJourneyLines)
};

// Reads the log from the reader's position to its end, keeping the packet's journey lines; a line on standard error
// tells how far the log is read, when standard error is a terminal. The reader's messages are printed as they come;
// false when a fatal message stopped the reader (it is left there, last). The reading ends before a line that starts
// after `lastLine` (bytes).
bool readPacketJourney(LogOutput& reader, const PacketId_t& packet, Journey_t& journey, int64_t lastLine = INT64_MAX);
// The same from the start of the log at `eventsPath`, which `reader` opened and has not read yet: through the saved
// index when it tells all that the whole pass would, only the stretch of the log between the first and the last
// journey line of the packet's group (nothing for a group without any), otherwise the whole log.
bool readJourneyOfLog(LogOutput& reader, const std::string& eventsPath, const PacketId_t& packet, Journey_t& journey);
// The packet whose send, reception, collision or ignored reception at `node` comes last before `end` (fs), the later
// line of two at the same time, read from the reader's position up to the first such line of any node at or after
// `end`, as a step's reading stops there; none when the node has no such line. With a flow, the lines of that flow
// only, as the maps count them under a flow filter. Progress and messages as above.
std::optional<PacketId_t> lastPacketOfNode(LogOutput& reader, int32_t node, simulationTime_t end,
                                           std::optional<int32_t> flow);

// The journey of `packet` in the events log at `eventsPath` (readJourneyOfLog), its console line printed on standard
// output; a packet without any journey line gives none, with one warning on standard error. A fatal reader message
// ends the process.
std::optional<Journey_t> loadJourney(const std::string& eventsPath, const PacketId_t& packet);
// The journey shown by a view that follows the log at `eventsPath`, brought up to the log after the `change` that the
// view's model found: the lines appended since the journey was read (a log that grew) added, its row made again
// from all its lines; or the whole log read anew (a log replaced), the journey gone when the new log has no line of
// its packet. No console line; the reader's messages as by loadJourney. True when the journey changed.
bool followJourney(std::optional<Journey_t>& shown, const std::string& eventsPath, LogOutput::Change_t change);
// lastPacketOfNode over the events log at `eventsPath` from its start; a fatal reader message ends the process.
std::optional<PacketId_t> loadLastPacketOfNode(const std::string& eventsPath, int32_t node, simulationTime_t end,
                                               std::optional<int32_t> flow);

// The journey of the packet typed in a prompt (parsePacketPrompt), as loadJourney gives it; none, with the message
// that the prompt refuses the entry with in `refusal`, for a text that is not a packet or a packet without lines.
std::optional<Journey_t> promptedJourney(const std::string& eventsPath, const std::string& text, std::string& refusal);
// The journey of the packet that `node` last handled before `end` (fs), as loadLastPacketOfNode and loadJourney give
// them; none when the node handled no packet.
std::optional<Journey_t> lastJourneyOfNode(const std::string& eventsPath, int32_t node, simulationTime_t end,
                                           std::optional<int32_t> flow);

// "journey flow F seqno S: source N at T fs, n sends, n receptions, n collisions, n ignored, n nodes reached, max hop
// H, destination D at T fs"; "source unknown" without a send, "max hop none" without a send or a reception,
// "destination not reached" without a destination reach.
std::string journeyConsoleLine(const Journey_t& journey);
// The warning of a packet without any journey line.
std::string absentPacketWarning(const PacketId_t& packet);
// The numbers of its --journeys row, as the map's panel shows them, one text a line:
//   "packet 1:3"
//   "source 0, first send 100 fs"                  ("source unknown")
//   "last event 1600 fs"
//   "sends 3, receptions 4, collisions 1, ignored 1"
//   "nodes reached 4, max hop 3"                   ("max hop none")
//   "destination 4 at 1600 fs"                     ("destination not reached")
//   "latency 1500 fs"                              ("latency unknown" without a send or a destination reach)
std::vector<std::string> journeyPanelLines(const Journey_t& journey);

#endif
