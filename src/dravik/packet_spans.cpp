// The spans of the packets' journey lines: their groups, the pass over the log that notes each journey line into
// its group's span, and the finding of a packet's span. Works only on the record and the reader given.
#include "dravik/packet_spans.h"

#include <algorithm>
#include <unordered_map>

#include "dravik/output_file.h"
#include "dravik/packet_journeys.h"

uint64_t packetGroupOf(int32_t flow, int32_t seqno) {
    // The arithmetic shift rounds negative seqnos down too, so that each group holds 64 consecutive seqnos.
    static_assert(packetGroupSeqnos == 64, "a group is a shift by 6 bits");
    return static_cast<uint64_t>(static_cast<uint32_t>(flow)) << 32 | static_cast<uint32_t>(seqno >> 6);
}

const PacketSpan_t* packetSpanOf(const PacketSpans_t& spans, int32_t flow, int32_t seqno) {
    const uint64_t group = packetGroupOf(flow, seqno);
    const auto found = std::lower_bound(spans.spans.begin(), spans.spans.end(), group,
                                        [](const PacketSpan_t& span, uint64_t g) { return span.group < g; });
    return found != spans.spans.end() && found->group == group ? &*found : nullptr;
}

namespace {

// The spans noted line after line, in the order of the lines, from those that the record holds.
class SpanPass_t {
public:
    explicit SpanPass_t(PacketSpans_t& spans) : s(spans) {
        for (size_t i = 0; i < s.spans.size(); i++) where.emplace(s.spans[i].group, i);
    }
    // Notes the data line just read, which starts at `lineStart` (bytes).
    void note(LogOutput& reader, int64_t lineStart) {
        const SpanFormat_t* format = formatOf(reader);
        if (format == nullptr || !format->journey) return;
        const uint64_t group =
            packetGroupOf(reader.getLogItemIntValue(format->flow), reader.getLogItemIntValue(format->seqno));
        s.spans[spanOf(group, lineStart)].lastLine = lineStart;
    }
    // Sorts the spans by group.
    void finish() {
        std::sort(s.spans.begin(), s.spans.end(),
                  [](const PacketSpan_t& a, const PacketSpan_t& b) { return a.group < b.group; });
    }

private:
    // The columns of a line format that the spans read, looked up on its first line.
    struct SpanFormat_t {
        const OutputLineFormat* format;
        bool journey;
        LogColumn_t flow, seqno;
    };
    PacketSpans_t& s;
    std::unordered_map<uint64_t, size_t> where;  // group -> index in s.spans
    std::vector<SpanFormat_t> formats;
    // The spans of the groups met last, by a few bits of their group: the lines of the packets in flight, of a few
    // flows, come from a few groups, found again without a search.
    struct Recent_t {
        uint64_t group;
        size_t index = SIZE_MAX;  // none
    };
    Recent_t recent[16];

    // The current line's format as the spans read it; null, with the spans unusable, for a line without a format.
    const SpanFormat_t* formatOf(LogOutput& reader) {
        const OutputLineFormat* format = reader.lineFormat();
        if (format == nullptr) {
            s.usable = false;
            return nullptr;
        }
        for (const SpanFormat_t& f : formats)
            if (f.format == format) return &f;
        SpanFormat_t f{format, journeyKindOfKey(format->formatKey) != JourneyKind_t::OTHER, reader.columnOf("flow"),
                       reader.columnOf("seqno")};
        // A journey reads the flow and the seqno of every journey line, and its other items on its packet's lines
        // alone: without a flow or a seqno, the pass over the whole log reports every line of the format, which the
        // stretch of one packet does not hold.
        if (f.journey && (f.flow.column < 0 || f.seqno.column < 0)) {
            s.usable = false;
            f.journey = false;
        }
        formats.push_back(f);
        return &formats.back();
    }
    size_t spanOf(uint64_t group, int64_t lineStart) {
        Recent_t& slot = recent[(group ^ group >> 29) & 15];
        if (slot.index != SIZE_MAX && slot.group == group) return slot.index;
        const auto inserted = where.emplace(group, s.spans.size());
        if (inserted.second) s.spans.push_back(PacketSpan_t{group, lineStart, lineStart});
        slot = Recent_t{group, inserted.first->second};
        return slot.index;
    }
};

}  // namespace

bool readPacketSpans(LogOutput& reader, int64_t end, PacketSpans_t& spans, const std::atomic<bool>& stop) {
    if (reader.outputFile == nullptr) {
        spans.usable = false;
        return false;
    }
    if (reader.getFilePos() == 0) spans = PacketSpans_t{{}, true};
    SpanPass_t pass(spans);
    for (uint32_t count = 1;; count++) {
        if (reader.hasMessages()) reader.takeMessages();
        const int64_t lineStart = reader.getFilePos();
        if (lineStart >= end || (count % 65536 == 0 && stop)) break;
        const LogOutput::LineType line = reader.readNextLine();
        if (line == LogOutput::END_OF_FILE) break;
        if (line == LogOutput::DATA) pass.note(reader, lineStart);
    }
    pass.finish();
    if (reader.getFilePos() != end || reader.stopped()) spans.usable = false;
    return spans.usable;
}

SpansBeside_t::SpansBeside_t(LogOutput& reader, PacketSpans_t& into) : to(into), spans(std::move(into)) {
    if (reader.outputFile != nullptr) own.open(reader.fileName());
    // The same file that the reader reads, not one that its name names now.
    if (!sameFile(own.outputFile, reader.outputFile)) {
        spans.usable = false;
        return;
    }
    end = reader.completeSize();
    own.setFilePos(reader.getFilePos());
    thread = std::thread([this] { readPacketSpans(own, end, spans, stop); });
}

void SpansBeside_t::finish(bool complete, int64_t readEnd) {
    if (finished) return;
    finished = true;
    if (!complete) stop = true;
    if (thread.joinable()) thread.join();
    if (!complete || readEnd != end) spans.usable = false;
    to = std::move(spans);
}
