// Where the journey lines of each group of packets lie in the events log: for the packets (flow, seqno) of one
// flow whose seqnos share seqno / 64, the starts of the first and the last "s", "r", "c", "i" or "dr" line of any of
// them. A pass of their own notes them beside the run summary's (run_summary.h) and the saved index keeps them, so
// that a packet's journey is read from that stretch of the log alone. Plain data owned by the summary that holds it.
#ifndef DRAVIK_PACKET_SPANS_H
#define DRAVIK_PACKET_SPANS_H

#include <atomic>
#include <cstdint>
#include <thread>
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
    // A journey may be read from its span alone: the spans were noted over every line that the summary holding them
    // counts, every journey format has a flow and a seqno, and every data line has a format.
    bool usable = false;
};

// The group of the packet (flow, seqno): the flow in the high 32 bits, floor(seqno / 64) in the low ones.
uint64_t packetGroupOf(int32_t flow, int32_t seqno);
// The span of the group of the packet (flow, seqno); null when the group has no journey line.
const PacketSpan_t* packetSpanOf(const PacketSpans_t& spans, int32_t flow, int32_t seqno);

// Reads the log from the reader's position, a line start (the start of the log, or where a pass that noted
// `spans` stopped), up to the first line that starts at or after `end` (bytes) or the end of the file, noting the
// journey lines into `spans`; the spans of a pass from the log's start are made anew. The reader's messages are
// dropped: a pass over the same lines beside it, which the spans go with, tells them. Ends early once `stop` is
// set. False when the spans are unusable, as they are when it read less than up to `end`.
bool readPacketSpans(LogOutput& reader, int64_t end, PacketSpans_t& spans, const std::atomic<bool>& stop);

// The spans of the lines that a reader is to read from its position, noted on a thread of their own by a reader of
// the same file (readPacketSpans): a pass over those lines takes another core for them, not its own time.
class SpansBeside_t {
public:
    // Starts noting the lines that `reader` is to read from its position into `into`, which is taken meanwhile;
    // a reader not open on a regular file makes them unusable.
    SpansBeside_t(LogOutput& reader, PacketSpans_t& into);
    ~SpansBeside_t() { finish(false, 0); }
    SpansBeside_t(const SpansBeside_t&) = delete;
    SpansBeside_t& operator=(const SpansBeside_t&) = delete;
    // Waits for the noting (stopped early unless the reader's pass is `complete`) and puts the spans back, usable
    // when the lines noted are those that the reader's pass read, up to `readEnd` (bytes).
    void finish(bool complete, int64_t readEnd);

private:
    PacketSpans_t& to;
    PacketSpans_t spans;
    LogOutput own;
    int64_t end = 0;  // bytes: the end of the complete lines that the reader reads
    std::atomic<bool> stop{false};
    bool finished = false;
    std::thread thread;
};

#endif
