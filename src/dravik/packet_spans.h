// Where the journey lines of each group of packets lie in the events log: for the packets (flow, seqno) of one
// flow whose seqnos share seqno / 64, the starts of the first and the last "s", "r", "c", "i" or "dr" line of any of
// them. The run summary's pass notes them (run_summary.h) and the saved index keeps them, so that a packet's journey
// is read from that stretch of the log alone. Plain data owned by the summary that holds it.
#ifndef DRAVIK_PACKET_SPANS_H
#define DRAVIK_PACKET_SPANS_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "log.h"

// Packets of one flow whose seqnos share their quotient by this share a span.
const int32_t packetGroupSeqnos = 64;

struct PacketSpan_t {
    uint64_t group;                 // packetGroupOf
    int64_t firstLine, lastLine;    // bytes: the starts of the group's first and last journey lines
};

struct PacketSpans_t {
    std::vector<PacketSpan_t> spans;  // by increasing group once the pass has ended
    // A journey may be read from its span alone: every journey format has every item its reading takes, and every
    // data line has a format.
    bool usable = true;
};

// The group of the packet (flow, seqno): the flow in the high 32 bits, floor(seqno / 64) in the low ones.
uint64_t packetGroupOf(int32_t flow, int32_t seqno);
// The span of the group of the packet (flow, seqno); null when the group has no journey line.
const PacketSpan_t* packetSpanOf(const PacketSpans_t& spans, int32_t flow, int32_t seqno);

// The spans noted line after line by a pass over the log, from those of the log's first bytes when it extends them.
class PacketSpanPass_t {
public:
    explicit PacketSpanPass_t(PacketSpans_t& spans);
    // Notes the data line just read, which starts at `lineStart` (bytes).
    void note(LogOutput& reader, int64_t lineStart);
    // Sorts the spans by group.
    void finish();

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

    const SpanFormat_t& formatOf(LogOutput& reader);
    size_t spanOf(uint64_t group, int64_t lineStart);
};

#endif
