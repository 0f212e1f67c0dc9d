// The saved index of an events log: the run's summary (run_summary.h) kept in a file next to the log, or in the
// user's cache directory when the run's directory cannot be written, so that a later opening of the same log reads
// the summary instead of the log, and a node's chronogram only the blocks that hold its lines. An index is trusted
// only while the log's size, modification time, device, inode and a hash of its first and last 64 KiB are those it
// recorded; a log that only grew has its index extended from the old end; any other index is rebuilt. The records
// belong to their callers; the only shared state is the file system.
#ifndef DRAVIK_RUN_INDEX_H
#define DRAVIK_RUN_INDEX_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "dravik/run_summary.h"

// Logs shorter than this are read whole at every opening, which is as fast as reading an index: no index is kept.
const int64_t indexedLogBytes = 1 << 20;

// What identifies the log an index was made from.
struct LogIdentity_t {
    int64_t size = 0;         // bytes, the whole file
    int64_t modifiedNs = 0;   // modification time, ns since the epoch
    uint64_t device = 0, inode = 0;
    uint64_t headHash = 0;    // of the first 64 KiB (fewer in a shorter log)
    uint64_t tailHash = 0;    // of the 64 KiB before the end of the summary's complete lines
};

// The index file's bytes for a summary of the log of that identity (a version number in its header, a hash of the
// whole at its end), and the reading of them back: false, `summary` then unspecified, for any bytes that are not
// such a file, whatever they are. With `onlyNode`, the block list of that node alone is kept (the others are
// checked as ever, and left empty): what a node's chronogram needs, without copying the lists of every node.
std::string encodeRunIndex(const RunSummary_t& summary, const LogIdentity_t& identity);
// The hash that ends the file: of all the bytes before it, as eight bytes, lowest first.
std::string runIndexHash(const std::string& bytes);
bool decodeRunIndex(const std::string& bytes, RunSummary_t& summary, LogIdentity_t& identity,
                    std::optional<int32_t> onlyNode = std::nullopt);

// The places of the index of the log at `logPath`: beside the log, and in the cache directory ($XDG_CACHE_HOME/dravik,
// or ~/.cache/dravik; empty when neither variable names a directory).
std::string indexPathBeside(const std::string& logPath);
std::string indexPathInCache(const std::string& logPath);

// What an opening found of the log's index.
enum class IndexState_t {
    NONE,   // no index, a damaged one, or one of another log or of a log since changed
    SAME,   // the index of the log as it stands
    GREW    // the index of the log's first bytes, which has grown since: to be extended from summary.readEnd
};
// Reads the index of the log, if any, into `summary` (with `onlyNode`, as decodeRunIndex keeps it).
IndexState_t loadRunIndex(const std::string& logPath, RunSummary_t& summary,
                          std::optional<int32_t> onlyNode = std::nullopt);
// Whether an index of the log as it stands is there, told by its header alone (its body unchecked).
bool runIndexStands(const std::string& logPath);
// Reads the index of the log at `logPath` into `summary` (with `onlyNode`, as decodeRunIndex keeps it) when it tells
// all that a pass over the whole log that `output` (open on that file, by its device and inode) reads would: the
// index of the log as it stands, whose reading gave no message, of a log long enough to be indexed.
bool loadIndexOfReadLog(const std::string& logPath, const LogOutput& output, RunSummary_t& summary,
                        std::optional<int32_t> onlyNode = std::nullopt);
// Writes the index of `summary`, made from the log of `identity`, beside the log at `logPath`, else into the cache
// directory; false when neither place could be written.
bool saveRunIndex(const std::string& logPath, const RunSummary_t& summary, const LogIdentity_t& identity);

// Where the reader's messages go, and whether the index is used and kept.
struct SummaryRules_t {
    SummaryMessages_t messages = SummaryMessages_t::PRINTED;
    int64_t indexedBytes = indexedLogBytes;  // logs of at least this many bytes have an index
    // The pass only leaves the index behind: an index of the log as it stands (runIndexStands) is left as it is,
    // and the summary then left empty.
    bool indexOnly = false;
};

// The summary of the log at `logPath` (counted for summary.flow alone when set before): from its index when that is
// the log's, extended over the lines added since, or from a pass over the whole log, whose index is then saved (the
// summary of one flow is never saved). Printed messages come as a pass over the whole log prints them: an index of a
// log whose reading gave messages is then not used. Where no place can hold the index, one warning on standard error
// per process, and the summary is the same. False when the pass was cancelled or met a fatal message of the reader
// (printed, or dropped with the others).
bool summarizeRun(const std::string& logPath, RunSummary_t& summary, const SummaryRules_t& rules = SummaryRules_t(),
                  SummaryProgress_t* progress = nullptr);

// A summary made on a thread of its own, its index saved, while its owner goes on: a view that shows its progress,
// or a pass that reads the log otherwise (--stats, --journeys, the chronogram's load) and leaves the index behind.
// The reader's messages are dropped: the owner's own reading prints them.
struct BackgroundSummary_t {
    RunSummary_t summary;
    SummaryProgress_t progress;
    std::atomic<bool> complete{false};  // the pass ended with the whole summary
    std::thread thread;

    BackgroundSummary_t() = default;
    BackgroundSummary_t(const BackgroundSummary_t&) = delete;
    BackgroundSummary_t& operator=(const BackgroundSummary_t&) = delete;
    // Asks the pass to stop and waits for it.
    ~BackgroundSummary_t();
};
void startBackgroundSummary(BackgroundSummary_t& background, const std::string& logPath, bool indexOnly = false);
// The same for a pass that only leaves the index behind (indexOnly): nothing is started for a log too short to be
// indexed.
void startIndexing(BackgroundSummary_t& background, const std::string& logPath);
// Waits for the pass to end; true when the summary is complete.
bool finishBackgroundSummary(BackgroundSummary_t& background);

#endif
