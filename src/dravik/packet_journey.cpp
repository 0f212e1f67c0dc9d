// One packet's journey: the pass over the events log, or over the stretch of it that the saved index names, that
// keeps its lines and accounts them into its --journeys row, the journey brought up to a log that a view follows,
// the pass that finds a node's last packet, the console line, the warning and the panel's lines. Writes the console
// line on standard output, the warning, the progress line and the reader's messages where they go.
#include "dravik/packet_journey.h"

#include <iostream>

#include "dravik/journeys_file.h"
#include "dravik/run_index.h"

bool readPacketJourney(LogOutput& reader, const PacketId_t& packet, Journey_t& journey, int64_t lastLine) {
    journey.packet = packet;
    journey.events.clear();
    PacketJourneys_t table;  // of the one packet: the same row as the --journeys file's
    const auto keep = [&](const JourneyColumns_t& columns) {
        if (reader.getLogItemIntValue(columns.flow) != packet.flow ||
            reader.getLogItemIntValue(columns.seqno) != packet.seqno)
            return true;
        const JourneyLine_t line = journeyLine(reader, columns);
        const int32_t transmitter =
            line.kind == JourneyKind_t::DESTINATION ? 0 : reader.getLogItemIntValue(columns.transmitter);
        journey.events.push_back(JourneyEvent_t{line.kind, line.time, line.node, transmitter, line.hopCount});
        table.add(line);
        return true;
    };
    const bool read = passJourneyLines(reader, "finding the journey of packet " + packetText(packet), keep, lastLine,
                                       &journey.readEnd);
    if (table.size() == 1) journey.row = table[0];
    return read;
}

bool readJourneyOfLog(LogOutput& reader, const std::string& eventsPath, const PacketId_t& packet, Journey_t& journey) {
    RunSummary_t summary;
    // No node's block list is kept: the journey reads none.
    if (!loadIndexOfReadLog(eventsPath, reader, summary, -1) || !summary.packetSpans.usable)
        return readPacketJourney(reader, packet, journey);
    const PacketSpan_t* span = packetSpanOf(summary.packetSpans, packet.flow, packet.seqno);
    if (span == nullptr) {
        journey = Journey_t();
        journey.packet = packet;
        journey.readEnd = summary.readEnd;  // where a pass over the grown log goes on
        return true;
    }
    // The reader declares the formats of the header blocks before the span when its lines need them.
    reader.setFilePos(span->firstLine);
    reader.readAheadTo(span->lastLine);
    const bool read = readPacketJourney(reader, packet, journey, span->lastLine);
    reader.readAheadTo(0);
    // The packet has no line after its span up to the end of the lines that the index covers.
    journey.readEnd = summary.readEnd;
    return read;
}

std::optional<PacketId_t> lastPacketOfNode(LogOutput& reader, int32_t node, simulationTime_t end,
                                           std::optional<int32_t> flow) {
    std::optional<PacketId_t> last;
    simulationTime_t lastTime = INT64_MIN;  // fs
    // Until the first line at or after `end`, as a step's reading stops there.
    const auto keepLatest = [&](const JourneyColumns_t& columns) {
        if (columns.kind == JourneyKind_t::DESTINATION) return true;
        const simulationTime_t time = reader.getLogItemLongValue(columns.time);
        if (time >= end) return false;
        if (reader.getLogItemIntValue(columns.nodeId) != node || time < lastTime) return true;
        const int32_t lineFlow = reader.getLogItemIntValue(columns.flow);
        if (flow && lineFlow != *flow) return true;
        lastTime = time;
        last = PacketId_t{lineFlow, reader.getLogItemIntValue(columns.seqno)};
        return true;
    };
    if (!passJourneyLines(reader, "finding the last packet of node " + std::to_string(node), keepLatest))
        return std::nullopt;
    return last;
}

namespace {

// A pass stopped by a fatal message ends the process with the reader's messages, the fatal one last.
void endOnFatal(LogOutput& reader, bool read) {
    if (read) return;
    printLogMessages(reader);
    endProcess(1);
}

// The --journeys row of a packet from its journey's lines, as the pass that read them accounts them.
PacketJourney_t journeyRow(const PacketId_t& packet, const std::vector<JourneyEvent_t>& events) {
    PacketJourneys_t table;
    for (const JourneyEvent_t& e : events)
        table.add(JourneyLine_t{e.kind, packet.flow, packet.seqno, e.time, e.node, e.hopCount});
    return table.size() == 1 ? table[0] : PacketJourney_t();
}

}  // namespace

std::optional<Journey_t> loadJourney(const std::string& eventsPath, const PacketId_t& packet) {
    LogOutput reader;
    reader.open(eventsPath);
    Journey_t journey;
    endOnFatal(reader, readJourneyOfLog(reader, eventsPath, packet, journey));
    if (journey.events.empty()) {
        std::cerr << absentPacketWarning(packet) << std::endl;
        return std::nullopt;
    }
    std::cout << journeyConsoleLine(journey) << std::endl;
    return journey;
}

bool followJourney(std::optional<Journey_t>& shown, const std::string& eventsPath, LogOutput::Change_t change) {
    if (!shown || change == LogOutput::Change_t::SAME) return false;
    LogOutput reader;
    reader.open(eventsPath);
    Journey_t added;
    if (change == LogOutput::Change_t::REPLACED) {
        endOnFatal(reader, readJourneyOfLog(reader, eventsPath, shown->packet, added));
        if (added.events.empty())
            shown.reset();
        else
            shown = std::move(added);
        return true;
    }
    reader.setFilePos(shown->readEnd);
    endOnFatal(reader, readPacketJourney(reader, shown->packet, added));
    shown->readEnd = added.readEnd;
    if (added.events.empty()) return false;
    shown->events.insert(shown->events.end(), added.events.begin(), added.events.end());
    shown->row = journeyRow(shown->packet, shown->events);
    return true;
}

std::optional<PacketId_t> loadLastPacketOfNode(const std::string& eventsPath, int32_t node, simulationTime_t end,
                                               std::optional<int32_t> flow) {
    LogOutput reader;
    reader.open(eventsPath);
    const std::optional<PacketId_t> packet = lastPacketOfNode(reader, node, end, flow);
    endOnFatal(reader, !reader.stopped());
    return packet;
}

std::optional<Journey_t> promptedJourney(const std::string& eventsPath, const std::string& text, std::string& refusal) {
    const PacketParse_t parsed = parsePacketPrompt(text);
    if (!parsed.valid) {
        refusal = "not FLOW:SEQNO";
        return std::nullopt;
    }
    std::optional<Journey_t> journey = loadJourney(eventsPath, parsed.packet);
    if (!journey) refusal = "no line of packet " + packetText(parsed.packet);
    return journey;
}

std::optional<Journey_t> lastJourneyOfNode(const std::string& eventsPath, int32_t node, simulationTime_t end,
                                           std::optional<int32_t> flow) {
    const std::optional<PacketId_t> packet = loadLastPacketOfNode(eventsPath, node, end, flow);
    if (!packet) return std::nullopt;
    return loadJourney(eventsPath, *packet);
}

// ============================================================================================================
// Texts
// ============================================================================================================

namespace {

std::string fs(simulationTime_t time) { return std::to_string(time) + " fs"; }

std::string maxHopText(const PacketJourney_t& row) {
    return "max hop " + (row.sends + row.receptions > 0 ? std::to_string(row.maxHop) : std::string("none"));
}

}  // namespace

std::string journeyConsoleLine(const Journey_t& journey) {
    const PacketJourney_t& r = journey.row;
    std::string line = "journey flow " + std::to_string(journey.packet.flow) + " seqno " +
                       std::to_string(journey.packet.seqno) + ": ";
    line += r.sends > 0 ? "source " + std::to_string(r.source) + " at " + fs(r.firstSend) : "source unknown";
    line += ", " + std::to_string(r.sends) + " sends, " + std::to_string(r.receptions) + " receptions, " +
            std::to_string(r.collisions) + " collisions, " + std::to_string(r.ignored) + " ignored, " +
            std::to_string(r.nodesReached) + " nodes reached, " + maxHopText(r) + ", ";
    line += r.reached ? "destination " + std::to_string(r.destination) + " at " + fs(r.destinationReached)
                      : "destination not reached";
    return line;
}

std::string absentPacketWarning(const PacketId_t& packet) {
    return "*** WARNING *** packet " + packetText(packet) + " has no line in the events log: no journey shown";
}

std::vector<std::string> journeyPanelLines(const Journey_t& journey) {
    const PacketJourney_t& r = journey.row;
    std::string latency = "latency unknown";
    if (r.reached && r.sends > 0)
        latency = "latency " + int128Text(static_cast<__int128>(r.destinationReached) - r.firstSend) + " fs";
    return {"packet " + packetText(journey.packet),
            r.sends > 0 ? "source " + std::to_string(r.source) + ", first send " + fs(r.firstSend) : "source unknown",
            "last event " + fs(r.lastEvent),
            "sends " + std::to_string(r.sends) + ", receptions " + std::to_string(r.receptions) + ", collisions " +
                std::to_string(r.collisions) + ", ignored " + std::to_string(r.ignored),
            "nodes reached " + std::to_string(r.nodesReached) + ", " + maxHopText(r),
            r.reached ? "destination " + std::to_string(r.destination) + " at " + fs(r.destinationReached)
                      : "destination not reached",
            latency};
}
