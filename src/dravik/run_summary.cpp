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
const int64_t nodeBlockBytes = 16 << 10;

// The columns of a line format that the pass looks up once, on the format's first line.
struct PassFormat_t {
    const OutputLineFormat* format;
    LogColumn_t transmitterId, flow;
    // The format has every item that the chronogram reads from a packet event line.
    bool chronoItems;
};

const PassFormat_t& passFormatOf(LogOutput& reader, std::vector<PassFormat_t>& known) {
    const OutputLineFormat* format = reader.lineFormat();
    for (const PassFormat_t& f : known)
        if (f.format == format) return f;
    PassFormat_t f{format, reader.columnOf("transmitterID"), reader.columnOf("flow"), true};
    for (const char* key : {"nodeID", "transmitterID", "time", "beta", "size"})
        if (reader.columnOf(key).column < 0) f.chronoItems = false;
    known.push_back(f);
    return known.back();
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
// lines as a transmitter, and the tail of its block list not yet appended to the list. A line then touches one entry
// of one table, however many nodes the log has.
struct alignas(64) PassNode_t {
    KindCounts_t totals;
    int64_t firstLine = -1, otherNodeLine = -1;  // as FirstTransmissions_t
    int32_t firstNodeId = 0;
    uint32_t lastBlockPlusOne = 0;  // the block noted last, + 1 (0: none)
    uint8_t pendingBytes = 0;
    uint8_t pending[7];
};
static_assert(sizeof(PassNode_t) == 64, "one cache line a node");

// The pass's table of nodes, filled from the record's tables and put back into them at the end, each as long as the
// largest id it holds + 1.
class PassNodes_t {
public:
    // The record's node line lists move into the table until the end, so that the pass's other thread writes
    // nothing near them.
    explicit PassNodes_t(RunSummary_t& summary) : s(summary), lines(std::move(summary.nodeLines)) {
        s.nodeLines = NodeLines_t();
        s.nodeLines.usable = lines.usable;
        const size_t count = std::max({s.nodeTotals.size(), lines.transmitters.size(), lines.blocksByNode.size()});
        nodes.resize(count);
        for (size_t id = 0; id < s.nodeTotals.size(); id++) nodes[id].totals = s.nodeTotals[id];
        for (size_t id = 0; id < lines.transmitters.size(); id++) {
            const FirstTransmissions_t& t = lines.transmitters[id];
            nodes[id].firstLine = t.firstLine, nodes[id].otherNodeLine = t.otherNodeLine, nodes[id].firstNodeId = t.firstNodeId;
        }
        for (size_t id = 0; id < lines.blocksByNode.size(); id++)
            forEachBlock(lines.blocksByNode[id], [&](uint64_t block) {
                nodes[id].lastBlockPlusOne = static_cast<uint32_t>(block + 1);
                return true;
            });
    }
    // An event line of node `nodeId` (a node of the log or not) at `lineStart`; blocks start at such lines.
    void noteEvent(EventKind_t kind, int64_t lineStart, int32_t nodeId) {
        if (lines.blockStarts.empty() || lineStart >= lines.blockStarts.back() + nodeBlockBytes)
            lines.blockStarts.push_back(lineStart);
        if (nodeId < 0 || nodeId >= nodeIdLimit) {
            usable = false;
            return;
        }
        PassNode_t& node = entry(nodeId);
        countKind(node.totals, kind);
        totalsCount = std::max(totalsCount, static_cast<size_t>(nodeId) + 1);
        const uint32_t blockPlusOne = static_cast<uint32_t>(lines.blockStarts.size());
        if (node.lastBlockPlusOne == blockPlusOne) return;
        uint32_t delta = blockPlusOne - node.lastBlockPlusOne;
        node.lastBlockPlusOne = blockPlusOne;
        if (node.pendingBytes + 5 > static_cast<int>(sizeof node.pending)) flush(nodeId);
        for (; delta >= 0x80; delta >>= 7) node.pending[node.pendingBytes++] = static_cast<uint8_t>(delta | 0x80);
        node.pending[node.pendingBytes++] = static_cast<uint8_t>(delta);
    }
    void noteTransmitter(int64_t lineStart, int32_t nodeId, int32_t transmitterId) {
        if (transmitterId < 0 || transmitterId >= nodeIdLimit) {
            usable = false;
            return;
        }
        PassNode_t& t = entry(transmitterId);
        transmittersCount = std::max(transmittersCount, static_cast<size_t>(transmitterId) + 1);
        if (t.firstLine < 0) {
            t.firstLine = lineStart;
            t.firstNodeId = nodeId;
        } else if (t.otherNodeLine < 0 && nodeId != t.firstNodeId) {
            t.otherNodeLine = lineStart;
        }
    }
    void finish() {
        usable = usable && s.nodeLines.usable;
        s.nodeTotals.resize(totalsCount);
        for (size_t id = 0; id < totalsCount; id++) s.nodeTotals[id] = nodes[id].totals;
        lines.transmitters.resize(transmittersCount);
        for (size_t id = 0; id < transmittersCount; id++)
            lines.transmitters[id] = FirstTransmissions_t{nodes[id].firstLine, nodes[id].firstNodeId, nodes[id].otherNodeLine};
        for (size_t id = 0; id < nodes.size(); id++)
            if (nodes[id].pendingBytes != 0) flush(static_cast<int32_t>(id));
        s.nodeLines = std::move(lines);
        s.nodeLines.usable = usable;
    }

private:
    RunSummary_t& s;
    NodeLines_t lines;
    std::vector<PassNode_t> nodes;
    bool usable = true;  // every id fits the tables
    size_t totalsCount = s.nodeTotals.size(), transmittersCount = lines.transmitters.size();

    PassNode_t& entry(int32_t id) {
        if (static_cast<size_t>(id) >= nodes.size()) nodes.resize(std::max(nodes.size() * 2, static_cast<size_t>(id) + 1));
        return nodes[static_cast<size_t>(id)];
    }
    void flush(int32_t id) {
        PassNode_t& node = nodes[static_cast<size_t>(id)];
        std::vector<uint8_t>& list = growTo(lines.blocksByNode, id);
        list.insert(list.end(), node.pending, node.pending + node.pendingBytes);
        node.pendingBytes = 0;
    }
};

// One packet event line as the node tables take it.
struct NodeLine_t {
    int64_t lineStart;
    int32_t nodeId, transmitterId;
    EventKind_t kind;
    bool hasTransmitter;
};

// The node tables filled on a thread of their own, from batches of lines that the pass hands over: their memory is
// touched at random, one line after another, and that wait overlaps the reading of the next lines.
class NodeWorker_t {
public:
    explicit NodeWorker_t(RunSummary_t& summary) : nodes(summary), thread([this] { run(); }) {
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
    void finish() {
        end();
        nodes.finish();
    }

private:
    static constexpr size_t batchLines = 1 << 14;
    static constexpr size_t batchesWaiting = 4;
    // Apart in memory: the reading thread writes `filling`, the other one the tables.
    alignas(64) PassNodes_t nodes;
    alignas(64) std::vector<NodeLine_t> filling;
    std::deque<std::vector<NodeLine_t>> batches;
    alignas(64) std::mutex lock;
    std::condition_variable changed;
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
            for (const NodeLine_t& line : batch) {
                nodes.noteEvent(line.kind, line.lineStart, line.nodeId);
                if (line.hasTransmitter) nodes.noteTransmitter(line.lineStart, line.nodeId, line.transmitterId);
            }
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

bool readRunSummary(LogOutput& reader, RunSummary_t& summary, SummaryMessages_t messages, SummaryProgress_t* progress) {
    NodeLines_t& lines = summary.nodeLines;
    if (summary.flow) lines.usable = false;
    FinestBuckets_t finest(summary);
    NodeWorker_t nodes(summary);
    std::vector<PassFormat_t> formats;
    if (progress != nullptr) progress->bytesTotal = reader.completeSize();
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
        if (line != LogOutput::DATA) continue;
        summary.dataLines++;
        const PacketEvent_t event = readPacketEvent(reader);
        if (!isPacketEvent(event.kind)) continue;
        const PassFormat_t& format = passFormatOf(reader, formats);
        if (summary.flow && reader.getLogItemIntValue(format.flow) != *summary.flow) continue;
        const bool hasTransmitter = format.transmitterId.column >= 0;
        const int32_t transmitterId = hasTransmitter ? reader.getLogItemIntValue(format.transmitterId) : 0;
        finest.count(event.kind, event.time);
        nodes.add(NodeLine_t{lineStart, event.nodeId, transmitterId, event.kind, hasTransmitter});
        if (!format.chronoItems) lines.usable = false;
    }
    settle(reader, messages, summary);
    nodes.finish();
    finest.finish();
    rebuildCoarserLevels(summary);
    summary.readEnd = reader.outputFile != nullptr ? reader.getFilePos() : 0;
    if (progress != nullptr) {
        progress->bytesDone = summary.readEnd;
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
    forEachBlock(lines.blocksByNode[static_cast<size_t>(id)], [&](uint64_t block) {
        if (block >= lines.blockStarts.size()) return false;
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
