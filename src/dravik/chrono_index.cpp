// The chronogram's load through the saved index: the index of the log read and checked, then only the blocks that
// hold the node's lines, or the whole log with the index made meanwhile on another thread. Reads the files; the
// console lines are those of the chronogram's load.
#include "dravik/chrono_index.h"

#include <sys/stat.h>

#include "dravik/output_file.h"

namespace {

// Whether the index of the log tells the chronogram all that a pass over the whole log would: the node line lists
// of a log read without any message, the index of the file that `output` reads. Only the chronogram node's block
// list is kept in `summary`: the only one its load reads.
bool indexServes(const std::string& logPath, const LogOutput& output, int32_t chronoNodeId, RunSummary_t& summary) {
    struct stat status;
    if (output.outputFile == nullptr || stat(logPath.c_str(), &status) != 0 || status.st_size < indexedLogBytes)
        return false;
    struct stat opened;
    if (fstat(fileno(output.outputFile), &opened) != 0 || opened.st_ino != status.st_ino ||
        opened.st_dev != status.st_dev)
        return false;
    return loadRunIndex(logPath, summary, chronoNodeId) == IndexState_t::SAME && summary.nodeLines.usable &&
           !summary.messagesMet && summary.readEnd == output.completeSize();
}

}  // namespace

ChronoData_t loadChronogramData(LogOutput& output, const std::string& logPath, const ViewOptions_t& options,
                                BackgroundSummary_t* indexing) {
    // The index holds every flow's lines.
    if (options.followLog || options.flow) return loadNodeEvents(output, options);
    RunSummary_t summary;
    if (indexServes(logPath, output, options.chronoNodeId, summary))
        return loadNodeEventsByIndex(output, options, summary);
    if (indexing != nullptr) startIndexing(*indexing, logPath);
    return loadNodeEvents(output, options);
}
