// The run's summary: one pass over the events log counting each packet event, as the step model reads it, into its
// bucket of time and its node, and noting the blocks of the log that hold each node's lines; the counts of a span of
// time summed through the levels of buckets. Works only on the record and the reader given; the reader's messages
// are printed or dropped as the caller asks.
//
// Sections: counts, the pass, reading the record.
#include "dravik/run_summary.h"

#include <algorithm>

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
    LogColumn_t transmitterId;
    // The format has every item that the chronogram reads from a packet event line.
    bool chronoItems;
};

const PassFormat_t& passFormatOf(LogOutput& reader, std::vector<PassFormat_t>& known) {
    const OutputLineFormat* format = reader.lineFormat();
    for (const PassFormat_t& f : known)
        if (f.format == format) return f;
    PassFormat_t f{format, reader.columnOf("transmitterID"), true};
    for (const char* key : {"nodeID", "transmitterID", "time", "beta", "size"})
        if (reader.columnOf(key).column < 0) f.chronoItems = false;
    known.push_back(f);
    return known.back();
}

void appendLeb128(std::vector<uint8_t>& bytes, uint64_t value) {
    while (value >= 0x80) {
        bytes.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(value));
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
    }
    void count(EventKind_t kind, simulationTime_t time) {
        if (s.packetEvents == 0) {
            s.bucketsStart = s.firstTime = s.lastTime = time;
            s.bucketWidth = 1;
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

    uint64_t width() const { return static_cast<uint64_t>(s.bucketWidth); }
    size_t indexOf(simulationTime_t time) const {
        return static_cast<size_t>((static_cast<uint64_t>(time) - static_cast<uint64_t>(s.bucketsStart)) / width());
    }
    void widen() {
        for (size_t i = 0; i < buckets.size() / 2; i++) {
            KindCounts_t merged = buckets[2 * i];
            addCounts(merged, buckets[2 * i + 1]);
            buckets[i] = merged;
        }
        std::fill(buckets.begin() + static_cast<long>(buckets.size() / 2), buckets.end(), KindCounts_t());
        s.bucketWidth *= 2;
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

// The blocks of the node line lists: a new block at the first data line at or after the end of the last one.
void noteNodeLine(NodeLines_t& lines, int64_t lineStart, int32_t nodeId) {
    if (lines.blockStarts.empty() || lineStart >= lines.blockStarts.back() + nodeBlockBytes)
        lines.blockStarts.push_back(lineStart);
    const uint32_t blockPlusOne = static_cast<uint32_t>(lines.blockStarts.size());
    if (nodeId < 0 || nodeId >= nodeIdLimit) {
        lines.usable = false;
        return;
    }
    uint32_t& last = growTo(lines.lastBlockOfNode, nodeId);
    if (last == blockPlusOne) return;
    appendLeb128(growTo(lines.blocksByNode, nodeId), blockPlusOne - last);
    last = blockPlusOne;
}

void noteTransmitter(NodeLines_t& lines, int64_t lineStart, int32_t nodeId, int32_t transmitterId) {
    if (transmitterId < 0 || transmitterId >= nodeIdLimit) {
        lines.usable = false;
        return;
    }
    FirstTransmissions_t& t = growTo(lines.transmitters, transmitterId);
    if (t.firstLine < 0) {
        t.firstLine = lineStart;
        t.firstNodeId = nodeId;
    } else if (t.otherNodeLine < 0 && nodeId != t.firstNodeId) {
        t.otherNodeLine = lineStart;
    }
}

// Prints or drops the reader's messages; any message makes the node line lists unusable, since a chronogram reading
// only some lines would not print the same.
void settle(LogOutput& reader, SummaryMessages_t messages, NodeLines_t& lines) {
    if (!reader.hasMessages()) return;
    lines.usable = false;
    if (messages == SummaryMessages_t::PRINTED)
        printLogMessages(reader);
    else
        reader.takeMessages();
}

// The last block noted for each node, from its list, when the record came without them (read from a file).
void restoreLastBlocks(NodeLines_t& lines) {
    if (lines.lastBlockOfNode.size() == lines.blocksByNode.size()) return;
    lines.lastBlockOfNode.assign(lines.blocksByNode.size(), 0);
    for (size_t id = 0; id < lines.blocksByNode.size(); id++)
        forEachBlock(lines.blocksByNode[id], [&](uint64_t block) {
            lines.lastBlockOfNode[id] = static_cast<uint32_t>(block + 1);
            return true;
        });
}

void buildCoarserLevels(RunSummary_t& summary) {
    while (!summary.levels.empty() && summary.levels.back().size() > 1) {
        const std::vector<KindCounts_t>& finer = summary.levels.back();
        std::vector<KindCounts_t> coarser((finer.size() + 1) / 2);
        for (size_t i = 0; i < finer.size(); i++) addCounts(coarser[i / 2], finer[i]);
        summary.levels.push_back(std::move(coarser));
    }
}

}  // namespace

bool readRunSummary(LogOutput& reader, RunSummary_t& summary, SummaryMessages_t messages, SummaryProgress_t* progress) {
    NodeLines_t& lines = summary.nodeLines;
    restoreLastBlocks(lines);
    FinestBuckets_t finest(summary);
    std::vector<PassFormat_t> formats;
    if (progress != nullptr) progress->bytesTotal = reader.completeSize();
    bool cancelled = false;
    for (uint32_t count = 1; reader.outputFile != nullptr; count++) {
        settle(reader, messages, lines);
        const int64_t lineStart = reader.getFilePos();
        if (progress != nullptr && count % 65536 == 0) {
            progress->bytesDone = lineStart;
            if ((cancelled = progress->cancel)) break;
        }
        const LogOutput::LineType line = reader.readNextLine();
        if (line == LogOutput::END_OF_FILE) break;
        if (line != LogOutput::DATA) continue;
        summary.dataLines++;
        const PacketEvent_t event = readPacketEvent(reader);
        if (!isPacketEvent(event.kind)) continue;
        finest.count(event.kind, event.time);
        if (event.nodeId >= 0 && event.nodeId < nodeIdLimit) countKind(growTo(summary.nodeTotals, event.nodeId), event.kind);
        noteNodeLine(lines, lineStart, event.nodeId);
        const PassFormat_t& format = passFormatOf(reader, formats);
        if (!format.chronoItems) lines.usable = false;
        if (format.transmitterId.column >= 0)
            noteTransmitter(lines, lineStart, event.nodeId, reader.getLogItemIntValue(format.transmitterId));
    }
    settle(reader, messages, lines);
    finest.finish();
    buildCoarserLevels(summary);
    summary.readEnd = reader.outputFile != nullptr ? reader.getFilePos() : 0;
    if (progress != nullptr) {
        progress->bytesDone = summary.readEnd;
        progress->done = true;
    }
    return !cancelled && !reader.stopped();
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
