// The run's summary, built by one pass over the events log: the counts of the four packet event kinds per bucket of
// simulated time (a finest level and coarser ones), per node over the whole run, and what lets the chronogram read
// only the blocks of the log that hold its node's lines. The record is plain data: the view or command that asked for
// it owns it; the pass reads with the reader it is given and shares nothing else, so it may run on a thread of its
// own while its progress record is read by another.
#ifndef DRAVIK_RUN_SUMMARY_H
#define DRAVIK_RUN_SUMMARY_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "dravik/node.h"
#include "dravik/packet_spans.h"
#include "dravik/progress.h"
#include "log.h"

// Events of each packet kind, counted as the map views count them in a step (sends, receptions, collisions, ignored).
struct KindCounts_t {
    uint64_t sends = 0, receptions = 0, collisions = 0, ignored = 0;
};

// Adds one event of a packet kind; any other kind is counted nowhere.
void countKind(KindCounts_t& counts, EventKind_t kind);
void addCounts(KindCounts_t& to, const KindCounts_t& from);
bool operator==(const KindCounts_t& a, const KindCounts_t& b);
inline bool operator!=(const KindCounts_t& a, const KindCounts_t& b) { return !(a == b); }

// The first line of each transmitter as a transmitter: what the chronogram's discovery of its rows needs, for
// whatever chronogram node, without reading the log. The first packet event line of the transmitter ("transmitterID"),
// and the first one among those whose "nodeID" differs from the first's. Offsets in bytes, -1 when none.
struct FirstTransmissions_t {
    int64_t firstLine = -1;
    int32_t firstNodeId = 0;
    int64_t otherNodeLine = -1;
};

// What lets the chronogram of one node read only the blocks of the log that hold its lines. The log is cut into
// blocks of about 8 KiB that start at a packet event line: block k runs from blockStarts[k] to blockStarts[k + 1] (the last one to
// `RunSummary_t::readEnd`).
struct NodeLines_t {
    std::vector<int64_t> blockStarts;  // bytes, increasing
    // By node id: the blocks that hold a packet event line whose "nodeID" is the node, as increasing block numbers
    // written as differences from the one before (the first from -1), each an unsigned LEB128 number.
    std::vector<std::vector<uint8_t>> blocksByNode;
    // By transmitter id.
    std::vector<FirstTransmissions_t> transmitters;
    // The chronogram may read only blocks: every line was read without a message of the reader, every packet event
    // format has the five items the chronogram reads, and every node id and transmitter id lies in [0, nodeIdLimit).
    bool usable = true;
};

// Node ids counted per node: from 0 to nodeIdLimit - 1. The counts of other ids are in the buckets only.
const int32_t nodeIdLimit = 1 << 22;
// Buckets of the finest level at most: more than half of them hold the span once it is known.
const size_t finestBucketsCapacity = 8192;

struct RunSummary_t {
    // Set before the pass: only the packet event lines of this flow are counted, as a step counts them (flow_filter.h),
    // and the node line lists are not usable. None: every line.
    std::optional<int32_t> flow;
    simulationTime_t firstTime = 0, lastTime = 0;  // fs: the earliest and the latest time of a packet event
    simulationTime_t bucketsStart = 0;             // fs: the start of the finest level's first bucket (<= firstTime)
    simulationTime_t bucketWidth = 1;              // fs: the finest level's bucket, a power of two
    // levels[0]: the finest buckets (bucket i covers [bucketsStart + i x bucketWidth, + bucketWidth)), at least 4096
    // over the span when the span is at least 4096 fs; each next level merges pairs of the one before (its last
    // bucket alone when their count is odd), down to a level of one bucket. Empty when the log holds no packet event.
    std::vector<std::vector<KindCounts_t>> levels;
    std::vector<KindCounts_t> nodeTotals;  // by node id, over the whole run; as long as the largest id counted + 1
    uint64_t packetEvents = 0;             // packet event lines
    int64_t dataLines = 0;                 // data lines of any format, as the chronogram counts "events in total"
    // bytes: where a pass extending the summary goes on: the end of the log's complete lines, or the start of the
    // header lines that the log ended with
    int64_t readEnd = 0;
    int64_t linesEnd = 0;  // bytes: the end of the log's complete lines that the pass read
    bool messagesMet = false;              // the reader gave a message during the pass
    NodeLines_t nodeLines;
    PacketSpans_t packetSpans;  // where the journey lines of each group of packets lie
};

// The progress of a pass, written by the pass and read by any thread: bytes read of the total, and whether it ended.
// A view that owns it may ask the pass to stop (`cancel`).
struct SummaryProgress_t {
    ProgressLine_t* line = nullptr;  // a progress line on standard error that the pass updates, for a pass in front
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int64_t> bytesTotal{0};
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
};

// What becomes of the reader's messages during the pass: printed in the log's order (a fatal one ending the process
// with status 1), or dropped (a pass in the background, beside a view whose own reader prints them).
enum class SummaryMessages_t { PRINTED, DROPPED };

// Reads the log from the reader's position (the start of the log, or `summary.readEnd` of a summary of the same log's
// first bytes, which the pass then extends) to the end of its complete lines, counting into `summary`. False when the
// pass was cancelled or a fatal message stopped the reader: the summary is then incomplete. With `withSpans`, the
// packet spans of the same lines are noted meanwhile on another thread (SpansBeside_t), for a summary to be saved;
// without, they are left as they are.
bool readRunSummary(LogOutput& reader, RunSummary_t& summary, SummaryMessages_t messages,
                    SummaryProgress_t* progress = nullptr, bool withSpans = false);

// Builds the levels after the finest one again from it.
void rebuildCoarserLevels(RunSummary_t& summary);

// The counts of the finest buckets whose start lies in [from, to), fs, summed through the coarser levels.
KindCounts_t summaryCounts(const RunSummary_t& summary, simulationTime_t from, simulationTime_t to);
// The counts of node `id` over the whole run (none for an id not counted).
KindCounts_t nodeTotal(const RunSummary_t& summary, int32_t id);

// The transmitters that a chronogram of node `chronoNodeId` discovers as rows, in the order of their first line
// between two other nodes (a transmitter other than the chronogram node, seen at another node).
std::vector<int32_t> discoveredTransmitters(const RunSummary_t& summary, int32_t chronoNodeId);

// Calls `visit(block)` with each block number of a node's list in order, while it returns true.
template <typename Visit>
void forEachBlock(const std::vector<uint8_t>& list, Visit visit) {
    uint64_t blockPlusOne = 0, value = 0;
    int shift = 0;
    for (uint8_t byte : list) {
        if (shift < 64) value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        shift += 7;
        if (byte & 0x80) continue;
        blockPlusOne += value;
        value = 0;
        shift = 0;
        if (!visit(blockPlusOne - 1)) return;
    }
}

// The blocks of the log that hold lines of node `id`, as [start, end) byte ranges, adjacent blocks joined.
std::vector<std::pair<int64_t, int64_t>> nodeLineRanges(const RunSummary_t& summary, int32_t id);

#endif
