// The spans of the packets' journey lines: their groups, the noting of each journey line into its group's span
// during a pass over the log, and the finding of a packet's span. Works only on the record and the reader given.
#include "dravik/packet_spans.h"

#include <algorithm>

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

PacketSpanPass_t::PacketSpanPass_t(PacketSpans_t& spans) : s(spans) {
    for (size_t i = 0; i < s.spans.size(); i++) where.emplace(s.spans[i].group, i);
}

const PacketSpanPass_t::SpanFormat_t& PacketSpanPass_t::formatOf(LogOutput& reader) {
    const OutputLineFormat* format = reader.lineFormat();
    for (const SpanFormat_t& f : formats)
        if (f.format == format) return f;
    const JourneyKind_t kind = journeyKindOfKey(format->formatKey);
    SpanFormat_t f{format, kind != JourneyKind_t::OTHER, reader.columnOf("flow"), reader.columnOf("seqno")};
    // The items that the journey's reading takes: without one, it reads 0 with a message that the pass would not give.
    if (f.journey) {
        std::vector<const char*> keys = {"time", "nodeID", "flow", "seqno"};
        if (kind != JourneyKind_t::DESTINATION) keys.push_back("transmitterID");
        if (hasHopCount(kind)) keys.push_back("hopCount");
        for (const char* key : keys)
            if (reader.columnOf(key).column < 0) s.usable = false;
    }
    formats.push_back(f);
    return formats.back();
}

size_t PacketSpanPass_t::spanOf(uint64_t group, int64_t lineStart) {
    Recent_t& slot = recent[(group ^ group >> 29) & 15];
    if (slot.index != SIZE_MAX && slot.group == group) return slot.index;
    const auto inserted = where.emplace(group, s.spans.size());
    if (inserted.second) s.spans.push_back(PacketSpan_t{group, lineStart, lineStart});
    slot = Recent_t{group, inserted.first->second};
    return slot.index;
}

void PacketSpanPass_t::note(LogOutput& reader, int64_t lineStart) {
    if (reader.lineFormat() == nullptr) {
        s.usable = false;
        return;
    }
    const SpanFormat_t& format = formatOf(reader);
    if (!format.journey || format.flow.column < 0 || format.seqno.column < 0) return;
    const uint64_t group =
        packetGroupOf(reader.getLogItemIntValue(format.flow), reader.getLogItemIntValue(format.seqno));
    s.spans[spanOf(group, lineStart)].lastLine = lineStart;
}

void PacketSpanPass_t::finish() {
    std::sort(s.spans.begin(), s.spans.end(),
              [](const PacketSpan_t& a, const PacketSpan_t& b) { return a.group < b.group; });
}
