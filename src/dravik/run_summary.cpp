// The run's summary: one pass over the events log counting each packet event, as the step model reads it, into its
// bucket of time and its node, and noting the blocks of the log that hold each node's lines; the counts of a span of
// time summed through the levels of buckets. Works only on the record and the reader given; the reader's messages
// are printed or dropped as the caller asks.
//
// Sections: counts, the pass, reading the record.
#include "dravik/run_summary.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "dravik/flow_filter.h"
#include "dravik/step_model.h"

// ============================================================================================================
// Counts
// ============================================================================================================

void countKind(KindCounts_t& counts, EventKind_t kind) {
    switch (kind) {
        case EventKind_t::SEND: counts.sends++; break;
        case EventKind_t::RECEPTION: counts.receptions++; break;
        case EventKind_t::COLLISION: counts.collisions++; break;
        case EventKind_t::IGNORED: counts.ignored++; break;
        default: break;
    }
}

void addCounts(KindCounts_t& to, const KindCounts_t& from) {
    to.sends += from.sends;
    to.receptions += from.receptions;
    to.collisions += from.collisions;
    to.ignored += from.ignored;
}

bool operator==(const KindCounts_t& a, const KindCounts_t& b) {
    return a.sends == b.sends && a.receptions == b.receptions && a.collisions == b.collisions && a.ignored == b.ignored;
}

// ============================================================================================================
// The pass
// ============================================================================================================

namespace {

// Bytes of a block of the node line lists at least: a node's chronogram reads whole blocks.
const int64_t nodeBlockBytes = 8 << 10;

// What the pass reads of a line format, looked up once, on the format's first line: its kind and the columns of the
// items it reads, so that a line costs neither a copy of its format's key nor a search of its items by key.
struct PassFormat_t {
    const OutputLineFormat* format;
    EventKind_t kind;
    LogColumn_t time, nodeId, transmitterId;
    // The format has every item that the chronogram reads from a packet event line.
    bool chronoItems;
};

// The current line's format as the pass reads it; null for a line without a format.
const PassFormat_t* passFormatOf(LogOutput& reader, std::vector<PassFormat_t>& known) {
    const OutputLineFormat* format = reader.lineFormat();
    if (format == nullptr) return nullptr;
    for (const PassFormat_t& f : known)
        if (f.format == format) return &f;
    PassFormat_t f{format,           eventKindOfKey(format->formatKey), reader.columnOf("time"),
                   reader.columnOf("nodeID"), reader.columnOf("transmitterID"), true};
    for (const char* key : {"nodeID", "transmitterID", "time", "beta", "size"})
        if (reader.columnOf(key).column < 0) f.chronoItems = false;
    known.push_back(f);
    return &known.back();
}

// The packet event of the current data line, read as readPacketEvent reads it (with the same messages), through the
// columns of its format.
PacketEvent_t passEvent(LogOutput& reader, const PassFormat_t* format, std::optional<int32_t> flow,
                        LogColumn_t& flowColumn) {
    // A line without a format: the reader's message of the missing format, as by the step model.
    if (format == nullptr) return readPacketEvent(reader, flow, flowColumn);
    PacketEvent_t event;
    if (!isPacketEvent(format->kind) || (flow && !lineOfFlow(reader, flowColumn, *flow))) return event;
    event.kind = format->kind;
    event.time = reader.getLogItemLongValue(format->time);
    event.nodeId = reader.getLogItemIntValue(format->nodeId);
    return event;
}

template <typename T>
T& growTo(std::vector<T>& table, int32_t id) {
    if (static_cast<size_t>(id) >= table.size()) table.resize(static_cast<size_t>(id) + 1);
    return table[static_cast<size_t>(id)];
}

// The finest buckets while the pass runs: `finestBucketsCapacity` of them from the record's bucketsStart, each of the
// record's bucketWidth. A time outside them widens the buckets (pairs merged, the start kept) or, below the start,
// moves the start down by whole buckets while the buckets in use still fit.
class FinestBuckets_t {
public:
    explicit FinestBuckets_t(RunSummary_t& summary) : s(summary) {
        if (s.packetEvents != 0) buckets = s.levels.empty() ? std::vector<KindCounts_t>() : s.levels[0];
        buckets.resize(finestBucketsCapacity);
        widthBits = __builtin_ctzll(static_cast<uint64_t>(s.bucketWidth));
    }
    void count(EventKind_t kind, simulationTime_t time) {
        if (s.packetEvents == 0) {
            s.bucketsStart = s.firstTime = s.lastTime = time;
            s.bucketWidth = 1;
            widthBits = 0;
        }
        countKind(buckets[place(time)], kind);
        s.firstTime = std::min(s.firstTime, time);
        s.lastTime = std::max(s.lastTime, time);
        s.packetEvents++;
    }
    // The buckets up to the last one in use become the finest level.
    void finish() {
        s.levels.clear();
        if (s.packetEvents == 0) return;
        buckets.resize(indexOf(s.lastTime) + 1);
        s.levels.push_back(std::move(buckets));
    }

private:
    RunSummary_t& s;
    std::vector<KindCounts_t> buckets;
    int widthBits = 0;  // the width is a power of two: 1 << widthBits fs

    uint64_t width() const { return static_cast<uint64_t>(s.bucketWidth); }
    size_t indexOf(simulationTime_t time) const {
        return static_cast<size_t>((static_cast<uint64_t>(time) - static_cast<uint64_t>(s.bucketsStart)) >> widthBits);
    }
    void widen() {
        for (size_t i = 0; i < buckets.size() / 2; i++) {
            KindCounts_t merged = buckets[2 * i];
            addCounts(merged, buckets[2 * i + 1]);
            buckets[i] = merged;
        }
        std::fill(buckets.begin() + static_cast<long>(buckets.size() / 2), buckets.end(), KindCounts_t());
        s.bucketWidth *= 2;
        widthBits++;
    }
    // Moves the start down by whole buckets so that `time` lies in the first (or, within one bucket of the lowest
    // time, as near as the start can go); false when the buckets in use would not fit.
    bool lowerStart(simulationTime_t time) {
        const uint64_t below = static_cast<uint64_t>(s.bucketsStart) - static_cast<uint64_t>(time);
        const uint64_t room = static_cast<uint64_t>(s.bucketsStart) - static_cast<uint64_t>(INT64_MIN);
        const uint64_t shift = std::min(below / width() + (below % width() != 0), room / width());
        const size_t used = indexOf(s.lastTime) + 1;
        if (shift > buckets.size() - used) return false;
        std::copy_backward(buckets.begin(), buckets.begin() + static_cast<long>(used),
                           buckets.begin() + static_cast<long>(used + shift));
        std::fill(buckets.begin(), buckets.begin() + static_cast<long>(shift), KindCounts_t());
        s.bucketsStart = static_cast<simulationTime_t>(static_cast<uint64_t>(s.bucketsStart) - shift * width());
        return true;
    }
    size_t place(simulationTime_t time) {
        for (;;) {
            if (time >= s.bucketsStart) {
                const size_t index = indexOf(time);
                if (index < buckets.size()) return index;
            } else if (lowerStart(time)) {
                return time >= s.bucketsStart ? indexOf(time) : 0;
            }
            widen();
        }
    }
};

// What the pass keeps of each node id while it runs, in one cache line: its counts as the node of events, its first
// lines as a transmitter, and the tail of its block list not yet appended to the list.
struct alignas(64) PassNode_t {
    KindCounts_t totals;
    int64_t firstLine = -1, otherNodeLine = -1;  // as FirstTransmissions_t
    int32_t firstNodeId = 0;
    uint32_t lastBlockPlusOne = 0;  // the block noted last, + 1 (0: none)
    uint8_t pendingBytes = 0;
    uint8_t pending[7];
};
static_assert(sizeof(PassNode_t) == 64, "one cache line a node");

// One packet event line as the node tables take it; its ids were checked to lie in [0, nodeIdLimit).
struct NodeLine_t {
    int64_t lineStart;
    uint32_t blockPlusOne;  // the block of the line + 1
    int32_t nodeId, transmitterId;
    EventKind_t kind;
    bool hasTransmitter;
};

// The node tables, filled from the record's tables and put back into them at the end, each as long as the largest id
// it holds + 1.
class PassNodes_t {
public:
    explicit PassNodes_t(const RunSummary_t& s) {
        const NodeLines_t& lines = s.nodeLines;
        nodes.resize(std::max({s.nodeTotals.size(), lines.transmitters.size(), lines.blocksByNode.size()}));
        for (size_t id = 0; id < nodes.size(); id++) {
            PassNode_t& n = nodes[id];
            if (id < s.nodeTotals.size()) n.totals = s.nodeTotals[id], totalsCount = id + 1;
            if (id < lines.transmitters.size()) {
                const FirstTransmissions_t& t = lines.transmitters[id];
                n.firstLine = t.firstLine, n.otherNodeLine = t.otherNodeLine, n.firstNodeId = t.firstNodeId;
                transmittersCount = id + 1;
            }
            if (id >= lines.blocksByNode.size()) continue;
            growTo(lists, static_cast<int32_t>(id)) = lines.blocksByNode[id];
            forEachBlock(lists[id], [&](uint64_t block) {
                n.lastBlockPlusOne = static_cast<uint32_t>(block + 1);
                return true;
            });
        }
    }
    void note(const NodeLine_t& line) {
        noteEvent(line);
        if (line.hasTransmitter) noteTransmitter(line);
    }
    // Puts the tables into the record's.
    void finish(RunSummary_t& s) {
        s.nodeTotals.resize(totalsCount);
        for (size_t id = 0; id < totalsCount; id++) s.nodeTotals[id] = nodes[id].totals;
        s.nodeLines.transmitters.resize(transmittersCount);
        for (size_t id = 0; id < transmittersCount; id++)
            s.nodeLines.transmitters[id] =
                FirstTransmissions_t{nodes[id].firstLine, nodes[id].firstNodeId, nodes[id].otherNodeLine};
        for (size_t id = 0; id < nodes.size(); id++)
            if (nodes[id].pendingBytes != 0) flush(static_cast<int32_t>(id));
        s.nodeLines.blocksByNode = std::move(lists);
    }

private:
    std::vector<PassNode_t> nodes;
    std::vector<std::vector<uint8_t>> lists;  // the block lists
    size_t totalsCount = 0, transmittersCount = 0;

    PassNode_t& entry(int32_t id) {
        if (static_cast<size_t>(id) >= nodes.size()) nodes.resize(std::max(nodes.size() * 2, static_cast<size_t>(id) + 1));
        return nodes[static_cast<size_t>(id)];
    }
    void noteEvent(const NodeLine_t& line) {
        PassNode_t& node = entry(line.nodeId);
        countKind(node.totals, line.kind);
        totalsCount = std::max(totalsCount, static_cast<size_t>(line.nodeId) + 1);
        if (node.lastBlockPlusOne == line.blockPlusOne) return;
        uint32_t delta = line.blockPlusOne - node.lastBlockPlusOne;
        node.lastBlockPlusOne = line.blockPlusOne;
        if (node.pendingBytes + 5 > static_cast<int>(sizeof node.pending)) flush(line.nodeId);
        for (; delta >= 0x80; delta >>= 7) node.pending[node.pendingBytes++] = static_cast<uint8_t>(delta | 0x80);
        node.pending[node.pendingBytes++] = static_cast<uint8_t>(delta);
    }
    void noteTransmitter(const NodeLine_t& line) {
        PassNode_t& t = entry(line.transmitterId);
        transmittersCount = std::max(transmittersCount, static_cast<size_t>(line.transmitterId) + 1);
        if (t.firstLine < 0) {
            t.firstLine = line.lineStart;
            t.firstNodeId = line.nodeId;
        } else if (t.otherNodeLine < 0 && line.nodeId != t.firstNodeId) {
            t.otherNodeLine = line.lineStart;
        }
    }
    void flush(int32_t id) {
        PassNode_t& node = nodes[static_cast<size_t>(id)];
        std::vector<uint8_t>& list = growTo(lists, id);
        list.insert(list.end(), node.pending, node.pending + node.pendingBytes);
        node.pendingBytes = 0;
    }
};

// The node tables filled on a thread of their own, from batches of lines that the pass hands over: their memory is
// touched at random, one line after another, and that wait overlaps the reading of the next lines.
class NodeWorker_t {
public:
    explicit NodeWorker_t(const RunSummary_t& summary) : nodes(summary), thread([this] { run(); }) {
        filling.reserve(batchLines);
    }
    ~NodeWorker_t() { end(); }
    NodeWorker_t(const NodeWorker_t&) = delete;
    NodeWorker_t& operator=(const NodeWorker_t&) = delete;

    void add(const NodeLine_t& line) {
        filling.push_back(line);
        if (filling.size() == batchLines) hand();
    }
    // Waits for every line handed over, then puts the tables into the record.
    void finish(RunSummary_t& summary) {
        end();
        nodes.finish(summary);
    }

private:
    static constexpr size_t batchLines = 1 << 14;
    static constexpr size_t batchesWaiting = 4;
    // Apart in memory: the reading thread writes `filling`, the other one the tables.
    alignas(64) PassNodes_t nodes;
    alignas(64) std::vector<NodeLine_t> filling;
    alignas(64) std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<NodeLine_t>> batches;
    bool ended = false;
    std::thread thread;

    void hand() {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this] { return batches.size() < batchesWaiting; });
        batches.push_back(std::move(filling));
        changed.notify_all();
        held.unlock();
        filling = std::vector<NodeLine_t>();
        filling.reserve(batchLines);
    }
    void end() {
        if (!thread.joinable()) return;
        if (!filling.empty()) hand();
        {
            std::lock_guard<std::mutex> held(lock);
            ended = true;
        }
        changed.notify_all();
        thread.join();
    }
    void run() {
        for (;;) {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [this] { return !batches.empty() || ended; });
            if (batches.empty()) return;
            std::vector<NodeLine_t> batch = std::move(batches.front());
            batches.pop_front();
            changed.notify_all();
            held.unlock();
            for (const NodeLine_t& line : batch) nodes.note(line);
        }
    }
};

// Prints or drops the reader's messages; any message makes the node line lists unusable, since a chronogram reading
// only some lines would not print the same.
void settle(LogOutput& reader, SummaryMessages_t messages, RunSummary_t& summary) {
    if (!reader.hasMessages()) return;
    summary.nodeLines.usable = false;
    summary.messagesMet = true;
    if (messages == SummaryMessages_t::PRINTED)
        printLogMessages(reader);
    else
        reader.takeMessages();
}

}  // namespace

bool readRunSummary(LogOutput& reader, RunSummary_t& summary, SummaryMessages_t messages, SummaryProgress_t* progress,
                    bool withSpans) {
    NodeLines_t& lines = summary.nodeLines;
    if (summary.flow) lines.usable = false;
    std::optional<SpansBeside_t> spans;
    if (withSpans) spans.emplace(reader, summary.packetSpans);
    FinestBuckets_t finest(summary);
    NodeWorker_t nodes(summary);
    std::vector<PassFormat_t> formats;
    LogColumn_t flowColumn;
    if (progress != nullptr) progress->bytesTotal = reader.completeSize();
    ResumePoint_t resume;
    bool cancelled = false;
    for (uint32_t count = 1; reader.outputFile != nullptr; count++) {
        settle(reader, messages, summary);
        const int64_t lineStart = reader.getFilePos();
        if (progress != nullptr && count % 65536 == 0) {
            progress->bytesDone = lineStart;
            if (progress->line != nullptr) reportProgress(*progress->line, lineStart, ProgressClock_t::now());
            if ((cancelled = progress->cancel)) break;
        }
        const LogOutput::LineType line = reader.readNextLine();
        if (line == LogOutput::END_OF_FILE) break;
        resume.noteLine(line, lineStart);
        if (line != LogOutput::DATA) continue;
        summary.dataLines++;
        const PassFormat_t* format = passFormatOf(reader, formats);
        const PacketEvent_t event = passEvent(reader, format, summary.flow, flowColumn);
        if (!isPacketEvent(event.kind)) continue;
        bool hasTransmitter = format->transmitterId.column >= 0;
        const int32_t transmitterId = hasTransmitter ? reader.getLogItemIntValue(format->transmitterId) : 0;
        finest.count(event.kind, event.time);
        // A new block at the first packet event line at or after the end of the last one.
        if (lines.blockStarts.empty() || lineStart >= lines.blockStarts.back() + nodeBlockBytes)
            lines.blockStarts.push_back(lineStart);
        if (!format->chronoItems) lines.usable = false;
        if (hasTransmitter && (transmitterId < 0 || transmitterId >= nodeIdLimit)) {
            lines.usable = false;
            hasTransmitter = false;
        }
        if (event.nodeId < 0 || event.nodeId >= nodeIdLimit) {
            lines.usable = false;
            continue;
        }
        nodes.add(NodeLine_t{lineStart, static_cast<uint32_t>(lines.blockStarts.size()), event.nodeId, transmitterId,
                             event.kind, hasTransmitter});
    }
    settle(reader, messages, summary);
    nodes.finish(summary);
    finest.finish();
    rebuildCoarserLevels(summary);
    const int64_t linesEnd = reader.outputFile != nullptr ? reader.getFilePos() : 0;
    summary.readEnd = resume.at(linesEnd);
    summary.linesEnd = linesEnd;
    if (spans) spans->finish(!cancelled && !reader.stopped(), linesEnd);
    if (progress != nullptr) {
        progress->bytesDone = linesEnd;
        progress->done = true;
    }
    return !cancelled && !reader.stopped();
}

void rebuildCoarserLevels(RunSummary_t& summary) {
    if (summary.levels.size() > 1) summary.levels.resize(1);
    while (!summary.levels.empty() && summary.levels.back().size() > 1) {
        const std::vector<KindCounts_t>& finer = summary.levels.back();
        std::vector<KindCounts_t> coarser((finer.size() + 1) / 2);
        for (size_t i = 0; i < finer.size(); i++) addCounts(coarser[i / 2], finer[i]);
        summary.levels.push_back(std::move(coarser));
    }
}

// ============================================================================================================
// Reading the record
// ============================================================================================================

namespace {

// The first finest bucket whose start is at or after `time`, within [0, count].
size_t firstBucketFrom(const RunSummary_t& summary, simulationTime_t time, size_t count) {
    const __int128 offset = static_cast<__int128>(time) - summary.bucketsStart;
    if (offset <= 0) return 0;
    const __int128 index = (offset + summary.bucketWidth - 1) / summary.bucketWidth;
    return index >= static_cast<__int128>(count) ? count : static_cast<size_t>(index);
}

}  // namespace

KindCounts_t summaryCounts(const RunSummary_t& summary, simulationTime_t from, simulationTime_t to) {
    KindCounts_t counts;
    if (summary.levels.empty() || to <= from) return counts;
    const size_t count = summary.levels[0].size();
    size_t first = firstBucketFrom(summary, from, count);
    const size_t end = firstBucketFrom(summary, to, count);
    // The largest bucket that starts at `first` and ends by `end`, level after level.
    while (first < end) {
        size_t level = 0;
        while (level + 1 < summary.levels.size() && (first >> (level + 1) << (level + 1)) == first &&
               first + (size_t(2) << level) <= end)
            level++;
        addCounts(counts, summary.levels[level][first >> level]);
        first += size_t(1) << level;
    }
    return counts;
}

KindCounts_t nodeTotal(const RunSummary_t& summary, int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= summary.nodeTotals.size()) return KindCounts_t();
    return summary.nodeTotals[static_cast<size_t>(id)];
}

std::vector<int32_t> discoveredTransmitters(const RunSummary_t& summary, int32_t chronoNodeId) {
    std::vector<std::pair<int64_t, int32_t>> firstLines;
    const std::vector<FirstTransmissions_t>& table = summary.nodeLines.transmitters;
    for (size_t id = 0; id < table.size(); id++) {
        const FirstTransmissions_t& t = table[id];
        if (static_cast<int32_t>(id) == chronoNodeId) continue;
        const int64_t line = t.firstNodeId != chronoNodeId ? t.firstLine : t.otherNodeLine;
        if (line >= 0) firstLines.emplace_back(line, static_cast<int32_t>(id));
    }
    std::sort(firstLines.begin(), firstLines.end());
    std::vector<int32_t> ids;
    ids.reserve(firstLines.size());
    for (const auto& entry : firstLines) ids.push_back(entry.second);
    return ids;
}

std::vector<std::pair<int64_t, int64_t>> nodeLineRanges(const RunSummary_t& summary, int32_t id) {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    const NodeLines_t& lines = summary.nodeLines;
    if (id < 0 || static_cast<size_t>(id) >= lines.blocksByNode.size()) return ranges;
    uint64_t next = 0;  // the first block that may come next: a list read from a file may be anything
    forEachBlock(lines.blocksByNode[static_cast<size_t>(id)], [&](uint64_t block) {
        if (block < next || block >= lines.blockStarts.size()) return false;
        next = block + 1;
        const int64_t start = lines.blockStarts[block];
        const int64_t end = block + 1 < lines.blockStarts.size() ? lines.blockStarts[block + 1] : summary.readEnd;
        if (!ranges.empty() && ranges.back().second == start)
            ranges.back().second = end;
        else
            ranges.emplace_back(start, end);
        return true;
    });
    return ranges;
}
