// The --journeys table: the pass over the events log into the packets' journeys, their CSV written to a temporary
// file renamed at the end, and the summary line. Writes the table's file, the summary on standard output, the
// progress line and the errors on standard error, and the reader's messages where they go.
#include "dravik/journeys_file.h"

#include <iostream>

#include "dravik/output_file.h"
#include "dravik/run_index.h"
#include "dravik/progress.h"

const JourneyColumns_t& columnsOfLine(LogOutput& reader, std::vector<JourneyColumns_t>& known) {
    const OutputLineFormat* format = reader.lineFormat();
    for (const JourneyColumns_t& columns : known)
        if (columns.format == format) return columns;
    known.push_back(JourneyColumns_t{format, journeyKindOfKey(format->formatKey), reader.columnOf("time"),
                                     reader.columnOf("nodeID"), reader.columnOf("transmitterID"),
                                     reader.columnOf("flow"), reader.columnOf("seqno"), reader.columnOf("hopCount")});
    return known.back();
}

JourneyLine_t journeyLine(LogOutput& reader, const JourneyColumns_t& c) {
    JourneyLine_t line;
    line.kind = c.kind;
    line.time = reader.getLogItemLongValue(c.time);
    line.node = reader.getLogItemIntValue(c.nodeId);
    line.flow = reader.getLogItemIntValue(c.flow);
    line.seqno = reader.getLogItemIntValue(c.seqno);
    line.hopCount = hasHopCount(c.kind) ? reader.getLogItemIntValue(c.hopCount) : 0;
    return line;
}

namespace {

// Writes the header and the rows, a buffer of rows at a time.
void writeRows(FILE* file, const PacketJourneys_t& journeys) {
    const size_t flushAt = 1 << 20;  // bytes
    std::string text = std::string(journeysHeader) + "\n";
    for (size_t i = 0; i < journeys.size(); i++) {
        appendJourneyRow(text, journeys[i]);
        if (text.size() < flushAt) continue;
        fwrite(text.data(), 1, text.size(), file);
        text.clear();
    }
    fwrite(text.data(), 1, text.size(), file);
}

}  // namespace

bool readJourneys(LogOutput& reader, PacketJourneys_t& journeys) {
    return passJourneyLines(reader, "reading the journeys", [&](const JourneyColumns_t& columns) {
        journeys.add(journeyLine(reader, columns));
        return true;
    });
}

void writeJourneys(const RunInputs_t& inputs, const ViewOptions_t& options) {
    OutputFile_t out = openTableFile(options.journeysFileName, "journeys");
    LogOutput reader;
    reader.open(inputs.eventsPath);
    // The run's index is made meanwhile, on another thread, when the log has none.
    BackgroundSummary_t indexing;
    startIndexing(indexing, inputs.eventsPath);
    PacketJourneys_t journeys;
    memoryUse = "gathering the packets' journeys";
    if (!readJourneys(reader, journeys)) {
        // The fatal message ends the process: no half table is left beside the file's name.
        discardOutputFile(out);
        printLogMessages(reader);
        endProcess(1);
    }
    memoryUse.clear();
    writeRows(out.file, journeys);
    commitTableFile(out, "journeys");
    std::cout << journeySummaryLine(summarizeJourneys(journeys)) << std::endl;
    finishBackgroundSummary(indexing);
    endProcess(0);
}
