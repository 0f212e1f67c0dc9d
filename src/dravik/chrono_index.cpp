// The chronogram's load through the saved index: the index of the log read and checked, then only the blocks that
// hold the node's lines, or the whole log with the index made meanwhile on another thread. Reads the files; the
// console lines are those of the chronogram's load.
#include "dravik/chrono_index.h"

#include "dravik/output_file.h"

ChronoData_t loadChronogramData(LogOutput& output, const std::string& logPath, const ViewOptions_t& options,
                                BackgroundSummary_t* indexing) {
    // The index holds every flow's lines.
    if (options.followLog || options.flow) return loadNodeEvents(output, options);
    RunSummary_t summary;
    // The node line lists tell all that a pass over the whole log would when they are usable; only the chronogram
    // node's block list is kept: the only one its load reads.
    if (loadIndexOfReadLog(logPath, output, summary, options.chronoNodeId) && summary.nodeLines.usable)
        return loadNodeEventsByIndex(output, options, summary);
    if (indexing != nullptr) startIndexing(*indexing, logPath);
    return loadNodeEvents(output, options);
}
