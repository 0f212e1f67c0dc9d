// The journey lines of the events log and the --journeys table: the columns of the journey lines and the pass over
// them that every reader of journeys makes; one pass gathering every packet's journey, then the CSV of one row per
// packet written without a window and the summary line. Reads the options record; owns the reader, the table and
// the output file of its pass.
#ifndef DRAVIK_JOURNEYS_FILE_H
#define DRAVIK_JOURNEYS_FILE_H

#include <cstdint>
#include <vector>

#include "dravik/input_files.h"
#include "dravik/packet_journeys.h"
#include "dravik/progress.h"
#include "dravik/view_options.h"
#include "log.h"

// The columns of one line format that the journeys read, looked up on its first line.
struct JourneyColumns_t {
    const OutputLineFormat* format;
    JourneyKind_t kind;
    LogColumn_t time, nodeId, transmitter, flow, seqno, hopCount;
};
// The columns of the current line's format (which it must have), from `known` or looked up and added there.
const JourneyColumns_t& columnsOfLine(LogOutput& reader, std::vector<JourneyColumns_t>& known);
// The items of the current journey line but its transmitter, in the column order of the standard formats, so that
// the messages of missing items come in that order.
JourneyLine_t journeyLine(LogOutput& reader, const JourneyColumns_t& columns);

// Reads the log from the reader's position and calls visit(columns) on each line of a journey format (a kind other
// than OTHER), the reader on that line, until the end of the log or until visit returns false. The reader's
// messages are printed as they come (an item missing from a line is reported and read as 0, as every reader of the
// log does); a line on standard error starting with `progress` tells how far the log is read, when standard error is
// a terminal. False when a fatal message stopped the reader: its messages not printed yet, the fatal one last, are
// left in the reader. The pass also ends before a line that starts after `lastLine` (bytes). With `resume`, it tells
// where a reading of the same log grown since goes on (ResumePoint_t, bytes).
template <typename Visit>
bool passJourneyLines(LogOutput& reader, const std::string& progress, Visit visit, int64_t lastLine = INT64_MAX,
                      int64_t* resume = nullptr) {
    ProgressLine_t line = startProgress(progress, reader.completeSize(), ProgressClock_t::now());
    std::vector<JourneyColumns_t> known;
    ResumePoint_t resumePoint;
    for (uint32_t lines = 1;; lines++) {
        if (reader.stopped()) break;
        printLogMessages(reader);
        const int64_t lineStart = reader.getFilePos();
        if (lines % 65536 == 0) reportProgress(line, lineStart, ProgressClock_t::now());
        if (lastLine != INT64_MAX && lineStart > lastLine) break;
        const LogOutput::LineType type = reader.readNextLine();
        if (type == LogOutput::END_OF_FILE) break;
        resumePoint.noteLine(type, lineStart);
        if (type == LogOutput::COMMENT) continue;
        if (reader.lineFormat() == nullptr) {
            reader.currentLineFormatKey();  // reports the line without a format, as every reader of the log does
            continue;
        }
        const JourneyColumns_t& columns = columnsOfLine(reader, known);
        if (columns.kind != JourneyKind_t::OTHER && !visit(columns)) break;
    }
    endProgress(line);
    if (resume != nullptr) *resume = resumePoint.at(reader.getFilePos());
    if (reader.stopped()) return false;
    printLogMessages(reader);
    return true;
}

// Reads the log from the reader's position to its end into `journeys`: the "s", "r", "c", "i" and "dr" lines, by
// passJourneyLines (its messages, progress line and result).
bool readJourneys(LogOutput& reader, PacketJourneys_t& journeys);

// Writes the table of the run's packets into the --journeys file, then the summary line on standard output, and
// ends the process with status 0; a file that cannot be written ends it with its message and status 1, before
// the log is read when it cannot be created.
[[noreturn]] void writeJourneys(const RunInputs_t& inputs, const ViewOptions_t& options);

#endif
