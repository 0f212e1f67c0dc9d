// The chronogram's data: the events of the chronogram node read once from the events log, or read on from where
// the last reading stopped as a followed log grows, the rows of the other nodes, and the index of the kept events by
// date. Reads the options record and the reader given; returns or extends the data. Its first pass over the log
// shows a progress line on standard error when that is a terminal; every reading prints the reader's messages in the
// log's order.
//
// Sections: rows and event roles, packet arithmetic, loading.
#include <algorithm>
#include <charconv>
#include <climits>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "dravik/chrono_events.h"
#include "dravik/flow_filter.h"
#include "dravik/output_file.h"
#include "dravik/progress.h"

// ============================================================================================================
// Rows and event roles
// ============================================================================================================

namespace {

// Marks the id in the table of the other nodes by id; false for an id outside the table, which only the set holds.
bool markOtherById(ChronoRows_t& rows, int32_t id) {
    if (id < 0 || id >= ChronoRows_t::denseIdLimit) return false;
    if (static_cast<size_t>(id) >= rows.othersById.size()) rows.othersById.resize(static_cast<size_t>(id) + 1, false);
    rows.othersById[static_cast<size_t>(id)] = true;
    return true;
}

void addToOthersSet(ChronoRows_t& rows, int32_t id) {
    rows.othersSet.insert(id);
    markOtherById(rows, id);
}

bool inOthersSet(const ChronoRows_t& rows, int32_t id) {
    if (id >= 0 && id < ChronoRows_t::denseIdLimit)
        return static_cast<size_t>(id) < rows.othersById.size() && rows.othersById[static_cast<size_t>(id)];
    return rows.othersSet.count(id) != 0;
}

}  // namespace

ChronoRows_t initialRows(int32_t chronoNodeId, const std::vector<int>& listedNodes) {
    ChronoRows_t rows;
    rows.rowByNodeId.insert({chronoNodeId, 0});
    rows.others.assign(listedNodes.begin(), listedNodes.end());
    rows.nextRow = 1;
    for (int id : listedNodes) {
        addToOthersSet(rows, id);
        rows.rowByNodeId.insert({id, rows.nextRow});  // no effect on an id that already has a row
        rows.nextRow++;
    }
    return rows;
}

void discoverTransmitters(ChronoRows_t& rows, const std::vector<int32_t>& transmitterIds) {
    // The new ids and their rows, filed in the set and the map afterwards in increasing order: a log of 10^5
    // transmitters fills both trees several times faster than in the order of discovery.
    std::vector<std::pair<int32_t, int32_t>> added;
    for (int32_t id : transmitterIds) {
        if (inOthersSet(rows, id)) continue;
        // The test of later ids outside the table reads the set.
        if (!markOtherById(rows, id)) rows.othersSet.insert(id);
        rows.others.push_back(id);
        added.emplace_back(id, rows.nextRow);
        rows.nextRow++;
    }
    std::sort(added.begin(), added.end());
    auto setHint = rows.othersSet.begin();
    auto mapHint = rows.rowByNodeId.begin();
    for (const std::pair<int32_t, int32_t>& entry : added) {
        setHint = std::next(rows.othersSet.insert(setHint, entry.first));
        mapHint = std::next(rows.rowByNodeId.insert(mapHint, entry));  // an id that has a row keeps it
    }
}

EventRole_t eventRole(int32_t chronoNodeId, bool discoverRows, int32_t nodeId, int32_t transmitterId) {
    if (discoverRows && transmitterId != chronoNodeId && nodeId != chronoNodeId)
        return EventRole_t::DISCOVERS_TRANSMITTER;
    if (nodeId == chronoNodeId) return EventRole_t::KEPT;
    return EventRole_t::IGNORED;
}

// ============================================================================================================
// Packet arithmetic
// ============================================================================================================
// Two's complement wrapping, done on unsigned values so that absurd log values cannot cause undefined
// behaviour; results are those of plain signed arithmetic whenever that does not overflow.

simulationTime_t packetDuration(simulationTime_t pulseDuration, int32_t beta, int32_t size) {
    const int32_t sizeLessOne = static_cast<int32_t>(static_cast<uint32_t>(size) - 1u);
    const uint64_t tp = static_cast<uint64_t>(pulseDuration);
    const uint64_t spread = static_cast<uint64_t>(static_cast<int64_t>(sizeLessOne)) * tp *
                            static_cast<uint64_t>(static_cast<int64_t>(beta));
    return static_cast<simulationTime_t>(tp + spread);
}

simulationTime_t pulseStart(simulationTime_t startDate, int64_t index, int32_t beta, simulationTime_t pulseDuration) {
    const uint64_t interval = static_cast<uint64_t>(static_cast<int64_t>(beta)) * static_cast<uint64_t>(pulseDuration);
    return static_cast<simulationTime_t>(static_cast<uint64_t>(startDate) + static_cast<uint64_t>(index) * interval);
}

// ============================================================================================================
// Loading
// ============================================================================================================

namespace {

// What every line of the pass needs to know.
struct LoadRules_t {
    simulationTime_t pulseDuration;  // fs
    int32_t chronoNodeId;
    bool discoverRows;
    // Only the packet events of one flow are kept and discover rows, as if the log held no other (--flow).
    bool oneFlow;
    int32_t flow;
};

// The columns of one line format, looked up on its first line.
struct FormatColumns_t {
    const OutputLineFormat* format;
    EventKind_t kind;
    LogColumn_t nodeId, transmitterId, time, beta, size;
    // The format has "flow" and "seqno" items: its kept events carry their packet. Formats without both give
    // events of no packet, and nothing is reported.
    LogColumn_t flow, seqno;
    bool hasPacket;
    // The format has time, beta and size items: reading them prints nothing, so lines whose events are not kept
    // leave them unread. Otherwise every line reads them, each missing one reported as on every line before.
    bool timingComplete;
};

// What a stretch of the log gives: its kept events numbered from 0, the transmitters in the order it first saw
// them (each once), and its count of data lines.
struct LogPart_t {
    std::vector<EventInfo_t> events;
    std::vector<long> lineStarts;  // bytes: where each kept event's line starts
    std::vector<std::optional<PacketId_t>> packets;  // each kept event's packet
    std::vector<int32_t> transmitters;
    std::vector<bool> seenById;  // transmitters from 0 to denseIdLimit - 1 already listed
    std::set<int32_t> seenOthers;
    int64_t dataLines = 0;
    bool cut = false;  // the reading stopped before the end of the stretch: its reader kept too many messages
    // Where the reading stopped, and the start of the header lines read after its last data line (readEnd when
    // none), bytes: see ChronoData_t.
    long readEnd = 0, resumeFrom = 0;
};

// What becomes of the messages of a stretch's reader: printed as they come (the reader of the calling thread), or
// kept in the reader, to be printed after those of the stretch before.
enum class PartMessages_t { PRINTED, KEPT };

// Messages that a reader keeps at most (about 10 MiB of them): a log whose later part holds more is read as one
// reading after the first part.
const size_t keptMessagesLimit = 1 << 16;

// Prints the reader's messages, or checks that those it keeps stay within the limit; false when the reading of the
// stretch must stop here.
bool settleMessages(LogOutput& reader, PartMessages_t messages) {
    if (messages == PartMessages_t::KEPT) return reader.messageCount() < keptMessagesLimit;
    printLogMessages(reader);
    return true;
}

void noteTransmitter(LogPart_t& part, int32_t id) {
    if (id >= 0 && id < ChronoRows_t::denseIdLimit) {
        if (static_cast<size_t>(id) >= part.seenById.size()) part.seenById.resize(static_cast<size_t>(id) + 1, false);
        if (part.seenById[static_cast<size_t>(id)]) return;
        part.seenById[static_cast<size_t>(id)] = true;
    } else if (!part.seenOthers.insert(id).second) {
        return;
    }
    part.transmitters.push_back(id);
}

const FormatColumns_t* columnsOfLine(LogOutput& reader, std::vector<FormatColumns_t>& known) {
    const OutputLineFormat* format = reader.lineFormat();
    for (const FormatColumns_t& columns : known)
        if (columns.format == format) return &columns;
    const EventKind_t kind = eventKindOfKey(format->formatKey);
    FormatColumns_t columns{format,
                            kind,
                            reader.columnOf("nodeID"),
                            reader.columnOf("transmitterID"),
                            reader.columnOf("time"),
                            reader.columnOf("beta"),
                            reader.columnOf("size"),
                            reader.columnOf("flow"),
                            reader.columnOf("seqno"),
                            false,
                            false};
    columns.hasPacket = columns.flow.column >= 0 && columns.seqno.column >= 0;
    columns.timingComplete = columns.time.column >= 0 && columns.beta.column >= 0 && columns.size.column >= 0;
    known.push_back(columns);
    return &known.back();
}

// The packet of the current line, read only where its format has both items.
std::optional<PacketId_t> packetOfLine(LogOutput& reader, const FormatColumns_t& columns) {
    if (!columns.hasPacket) return std::nullopt;
    return PacketId_t{reader.getLogItemIntValue(columns.flow), reader.getLogItemIntValue(columns.seqno)};
}

// Bytes done of the whole pass when the reader of [0, end) stands at `pos`: every part advances alike.
int64_t partProgress(long pos, long end, int64_t totalBytes) {
    return end == LONG_MAX ? pos : static_cast<int64_t>(static_cast<double>(pos) * totalBytes / end);
}

// Reads the data lines that start before `end` (bytes) into `part`; reports progress when given a line. The messages
// of each line are printed or kept before the next line is read.
void readLogPart(LogOutput& reader, long end, const LoadRules_t& rules, LogPart_t& part, ProgressLine_t* progress,
                 PartMessages_t messages) {
    std::vector<FormatColumns_t> known;
    const bool oneFlow = rules.oneFlow;
    ResumePoint_t resume;
    for (uint32_t lines = 1;; lines++) {
        if (!settleMessages(reader, messages)) {
            part.cut = true;
            break;
        }
        // Where the line starts: the end of the stretch, and the place of a kept event's line. A log that did not
        // open reads as empty.
        const long lineStart = reader.outputFile != nullptr ? reader.getFilePos() : 0;
        if (lineStart >= end) break;
        if (progress != nullptr && lines % 65536 == 0)
            reportProgress(*progress, partProgress(lineStart, end, progress->totalBytes), ProgressClock_t::now());
        const LogOutput::LineType line = reader.readNextLine();
        if (line == LogOutput::END_OF_FILE) break;
        resume.noteLine(line, lineStart);
        if (line == LogOutput::COMMENT) continue;
        part.dataLines++;
        if (reader.lineFormat() == nullptr) {
            reader.currentLineFormatKey();  // reports the line without a format, as every reader of the log does
            continue;
        }
        const FormatColumns_t& columns = *columnsOfLine(reader, known);
        if (!isPacketEvent(columns.kind)) continue;
        if (__builtin_expect(oneFlow, false) && !columnNamesFlow(reader, columns.flow, rules.flow)) continue;
        const int32_t nodeId = reader.getLogItemIntValue(columns.nodeId);
        const int32_t transmitterId = reader.getLogItemIntValue(columns.transmitterId);
        const EventRole_t role = eventRole(rules.chronoNodeId, rules.discoverRows, nodeId, transmitterId);
        // Most lines are other nodes' events: their times are converted only where a missing item must be reported.
        if (role != EventRole_t::KEPT && columns.timingComplete) {
            if (role == EventRole_t::DISCOVERS_TRANSMITTER) noteTransmitter(part, transmitterId);
            continue;
        }
        const simulationTime_t time = reader.getLogItemLongValue(columns.time);
        const int32_t beta = reader.getLogItemIntValue(columns.beta);
        const int32_t size = reader.getLogItemIntValue(columns.size);
        switch (role) {
            case EventRole_t::DISCOVERS_TRANSMITTER: noteTransmitter(part, transmitterId); break;
            case EventRole_t::KEPT: {
                const simulationTime_t start =
                    static_cast<simulationTime_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(packetDuration(
                                                                                    rules.pulseDuration, beta, size)));
                part.events.push_back(
                    {static_cast<int32_t>(part.events.size()), columns.kind, start, time, beta, size, transmitterId});
                part.lineStarts.push_back(lineStart);
                part.packets.push_back(packetOfLine(reader, columns));
                break;
            }
            case EventRole_t::IGNORED: break;
        }
    }
    if (messages == PartMessages_t::PRINTED) printLogMessages(reader);
    part.readEnd = reader.outputFile != nullptr ? reader.getFilePos() : 0;
    part.resumeFrom = static_cast<long>(resume.at(part.readEnd));
}

// The line start right after the first data line at or after byte `at` (at least 1) of the log: the part after it
// is read from there by a reader of its own. Each header block thus lies whole in one part, and is parsed in order
// by the reader of its part, with its messages; a later part's reader declares the formats it meets from the blocks
// before its start too, out of order.
long partStart(LogOutput& reader, long at) {
    reader.setFilePos(at - 1);
    reader.skipLine();
    while (reader.peekLine() == LogOutput::COMMENT) reader.skipLine();
    reader.skipLine();
    return reader.getFilePos();
}

// The messages of a later part's reader that one reader of the whole log prints after the earlier parts': without
// those of the header blocks it declared out of order, which the reading in order of their own part reports. (A fatal
// one among those is met in order by an earlier part's reader: its messages, printed first, end the process.)
std::vector<LogMessage_t> inOrderMessages(std::vector<LogMessage_t> messages) {
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const LogMessage_t& message) { return message.outOfOrder; }),
                   messages.end());
    return messages;
}

LoadRules_t loadRules(const ViewOptions_t& options) {
    return LoadRules_t{options.pulseDuration, options.chronoNodeId, options.othersNodesToDisplay.empty(),
                       options.flow.has_value(), options.flow.value_or(0)};
}

// The rows as the data holds them, moved out of it, with the table of the other nodes by id built again.
ChronoRows_t takeRows(ChronoData_t& data) {
    ChronoRows_t rows;
    rows.others = std::move(data.othersNodesToDisplayVector);
    rows.othersSet = std::move(data.othersNodesToDisplaySet);
    rows.rowByNodeId = std::move(data.verticalPositionByNodeIdMap);
    // Every entry of `others` used up one row after the chronogram node's.
    rows.nextRow = static_cast<int32_t>(rows.others.size()) + 1;
    for (int32_t id : rows.othersSet) markOtherById(rows, id);
    return rows;
}

void keepRows(ChronoData_t& data, ChronoRows_t&& rows) {
    data.othersNodesToDisplayVector = std::move(rows.others);
    data.othersNodesToDisplaySet = std::move(rows.othersSet);
    data.verticalPositionByNodeIdMap = std::move(rows.rowByNodeId);
}

// A stretch's events appended after the data's, numbered on.
void appendEvents(ChronoData_t& data, const LogPart_t& part) {
    const int32_t firstId = static_cast<int32_t>(data.vectEventInfo.size());
    for (EventInfo_t e : part.events) {
        e.eventId += firstId;
        data.vectEventInfo.push_back(e);
    }
    data.lineStarts.insert(data.lineStarts.end(), part.lineStarts.begin(), part.lineStarts.end());
    data.packets.insert(data.packets.end(), part.packets.begin(), part.packets.end());
}

// Readers of a long log at most, one part of the log each.
const size_t maxLogParts = 4;

// Parts of a long log: one per core, two at least (a second core may be free later) and maxLogParts at most.
size_t logPartCount() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, maxLogParts);
}

// Whether the later parts' readers took the declarations of every format they know that one reader of the whole log
// takes: those of the readers of the parts before, which were right where they read in order.
bool laterPartsDeclareAlike(const LogOutput& first, const std::vector<std::unique_ptr<LogOutput>>& later) {
    for (size_t k = 0; k < later.size(); k++) {
        if (!first.declaresAlike(*later[k])) return false;
        for (size_t j = 0; j < k; j++)
            if (!later[j]->declaresAlike(*later[k])) return false;
    }
    return true;
}

// The later parts' messages, after the first part's, a fatal one ending the process there. Where a later reader took
// another declaration of a format than one reader of the whole log does, or kept too many messages, the parts after
// the first are read again here instead, as one, after the first: `parts` then holds two.
void joinLaterParts(LogOutput& output, const std::vector<std::unique_ptr<LogOutput>>& later, const LoadRules_t& rules,
                    std::vector<LogPart_t>& parts, ProgressLine_t& progress) {
    const bool cut = std::any_of(parts.begin() + 1, parts.end(), [](const LogPart_t& part) { return part.cut; });
    if (cut || !laterPartsDeclareAlike(output, later)) {
        parts.resize(1);
        parts.emplace_back();
        readLogPart(output, LONG_MAX, rules, parts.back(), &progress, PartMessages_t::PRINTED);
        return;
    }
    for (const std::unique_ptr<LogOutput>& reader : later) printLogMessages(inOrderMessages(reader->takeMessages()));
}

// The parts of the log read from `output`, in log order: one, or those of a long log read at once.
std::vector<LogPart_t> readLogParts(LogOutput& output, const ViewOptions_t& options, const LoadRules_t& rules,
                                    int64_t splitBytes, size_t partsWanted) {
    const int64_t size = output.completeSize();
    ProgressLine_t progress = startProgress("Reading the events log", size, ProgressClock_t::now());
    // A long log is read in parts at once, one reader each, on as many cores where there are; the parts join in log
    // order. A log followed as it grows has one reader, whose place is where its reading goes on.
    const bool longLog = !options.followLog && output.outputFile != nullptr && size >= splitBytes && size > 1 &&
                         output.getFilePos() == 0;
    const size_t partCount = !longLog ? 1 : partsWanted != 0 ? std::max<size_t>(partsWanted, 2) : logPartCount();
    std::vector<std::unique_ptr<LogOutput>> later;  // the readers of the parts after the first
    bool split = longLog;
    for (size_t k = 1; k < partCount && split; k++) {
        later.push_back(std::make_unique<LogOutput>());
        later.back()->open(output.fileName());
        split = sameFile(later.back()->outputFile, output.outputFile);
    }
    // Part k runs from bounds[k] to bounds[k + 1]; the last one, read by a reader opened later, stops where the
    // lines whole at the first reader's opening end: a line finished since is left out, as by one pass, and every
    // kept line can be read again through `output`.
    std::vector<long> bounds{0};
    for (size_t k = 1; split && k < partCount; k++)
        bounds.push_back(partStart(output, std::max<long>(1, static_cast<long>(size * k / partCount))));
    bounds.push_back(split ? static_cast<long>(size) : LONG_MAX);
    std::vector<LogPart_t> parts(split ? partCount : 1);
    std::vector<std::thread> readers;
    if (split) {
        output.setFilePos(0);
        for (size_t k = 1; k < partCount; k++) {
            later[k - 1]->setFilePos(bounds[k]);
            readers.emplace_back([&, k] {
                readLogPart(*later[k - 1], bounds[k + 1], rules, parts[k], nullptr, PartMessages_t::KEPT);
            });
        }
    }
    readLogPart(output, bounds[1], rules, parts[0], &progress, PartMessages_t::PRINTED);
    for (std::thread& reader : readers) reader.join();
    if (split) joinLaterParts(output, later, rules, parts, progress);
    endProgress(progress);
    return parts;
}

// The data read up to where the reading of the stretch, the last one read, stopped.
void readTo(ChronoData_t& data, const LogPart_t& last) {
    data.readEnd = last.readEnd;
    data.resumeFrom = last.resumeFrom;
}

// The data of the parts read, in log order, with the rows, the index and the console counts.
ChronoData_t joinNodeEvents(const ViewOptions_t& options, const std::vector<LogPart_t>& parts, int64_t totalEventsCount) {
    const LoadRules_t rules = loadRules(options);
    ChronoData_t data;
    ChronoRows_t rows = initialRows(rules.chronoNodeId, options.othersNodesToDisplay);
    data.chronoDisplayAllNodes = rules.discoverRows;
    size_t events = 0;
    for (const LogPart_t& part : parts) events += part.events.size();
    data.vectEventInfo.reserve(events);
    data.lineStarts.reserve(events);
    data.packets.reserve(events);
    for (const LogPart_t& part : parts) {
        discoverTransmitters(rows, part.transmitters);
        appendEvents(data, part);
    }
    readTo(data, parts.back());
    keepRows(data, std::move(rows));
    buildEventIndex(data.vectEventInfo, data.eventIndex);

    std::cout << data.vectEventInfo.size() << " events for selected node(s)" << std::endl;
    std::cout << totalEventsCount << " events in total" << std::endl;
    std::cout << "Point of view: node " << rules.chronoNodeId << std::endl;
    // One write of the whole list: a log may name 10^5 nodes or more.
    std::string list = "Others nodes to display: ";
    char digits[16];
    for (int32_t id : data.othersNodesToDisplaySet) {
        list += ' ';
        list.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
    }
    std::cout << list << std::endl;
    return data;
}

}  // namespace

ChronoData_t loadNodeEvents(LogOutput& output, const ViewOptions_t& options, int64_t splitBytes, size_t partsWanted) {
    const std::vector<LogPart_t> parts = readLogParts(output, options, loadRules(options), splitBytes, partsWanted);
    int64_t totalEventsCount = 0;
    for (const LogPart_t& part : parts) totalEventsCount += part.dataLines;
    return joinNodeEvents(options, parts, totalEventsCount);
}

ChronoData_t loadNodeEventsByIndex(LogOutput& output, const ViewOptions_t& options, const RunSummary_t& summary) {
    LoadRules_t reading = loadRules(options);
    const bool discoverRows = reading.discoverRows;
    reading.discoverRows = false;
    std::vector<LogPart_t> parts(1);
    for (const std::pair<int64_t, int64_t>& range : nodeLineRanges(summary, options.chronoNodeId)) {
        output.setFilePos(range.first);
        output.readAheadTo(range.second);
        printLogMessages(output);
        readLogPart(output, range.second, reading, parts[0], nullptr, PartMessages_t::PRINTED);
    }
    output.readAheadTo(0);
    if (discoverRows) parts[0].transmitters = discoveredTransmitters(summary, options.chronoNodeId);
    parts[0].readEnd = summary.linesEnd;
    parts[0].resumeFrom = summary.readEnd;
    return joinNodeEvents(options, parts, summary.dataLines);
}

ChronoData_t noNodeEvents(const ViewOptions_t& options) {
    ChronoData_t data;
    keepRows(data, initialRows(options.chronoNodeId, options.othersNodesToDisplay));
    data.chronoDisplayAllNodes = options.othersNodesToDisplay.empty();
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    return data;
}

bool readNewNodeEvents(LogOutput& output, const ViewOptions_t& options, ChronoData_t& data) {
    if (output.outputFile == nullptr) return false;
    // A reader moved since reads again the header lines after the last data line, which the move dropped.
    if (output.getFilePos() != data.readEnd) output.resumeAt(data.resumeFrom);
    LogPart_t part;
    readLogPart(output, LONG_MAX, loadRules(options), part, nullptr, PartMessages_t::PRINTED);
    // The rows are taken out of the data only for transmitters that have none yet.
    std::vector<int32_t> unseen;
    for (int32_t id : part.transmitters)
        if (data.othersNodesToDisplaySet.count(id) == 0) unseen.push_back(id);
    if (!unseen.empty()) {
        ChronoRows_t rows = takeRows(data);
        discoverTransmitters(rows, unseen);
        keepRows(data, std::move(rows));
    }
    appendEvents(data, part);
    readTo(data, part);
    if (unseen.empty() && part.events.empty()) return false;
    buildEventIndex(data.vectEventInfo, data.eventIndex);
    return true;
}
