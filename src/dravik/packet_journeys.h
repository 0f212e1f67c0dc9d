// The journeys of the packets of a run: a packet is its pair (flow, seqno), and its journey the sends, receptions,
// collisions, ignored receptions and destination reaches ("s", "r", "c", "i", "dr" lines) that name it. The
// table gathers them line by line in one pass, in memory that grows with the packets and their distinct
// receiving nodes, never with the lines; the CSV rows and the summary line are computed from it apart from
// any file. Plain data owned by whoever reads the log.
#ifndef DRAVIK_PACKET_JOURNEYS_H
#define DRAVIK_PACKET_JOURNEYS_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"

// The kind of a journey line, by the key of its format; OTHER for every format that is not part of a journey.
enum class JourneyKind_t : uint8_t { SEND, RECEPTION, COLLISION, IGNORED, DESTINATION, OTHER };
JourneyKind_t journeyKindOfKey(std::string_view key);
// Whether lines of the kind carry a hop count (sends and receptions).
inline bool hasHopCount(JourneyKind_t kind) { return kind == JourneyKind_t::SEND || kind == JourneyKind_t::RECEPTION; }

// The items of one journey line that the table uses.
struct JourneyLine_t {
    JourneyKind_t kind;
    int32_t flow, seqno;
    simulationTime_t time;  // fs
    int32_t node;
    int32_t hopCount;  // sends and receptions only
};

// Receivers of a packet kept in its own record, before the table's set of receivers takes the others: most
// packets have a few, and their record is at hand while they travel.
const int inlineReceivers = 7;

// One packet's journey so far. A field without its line (no send, no destination, no hop count) is written empty.
struct PacketJourney_t {
    int32_t flow = 0, seqno = 0;
    int32_t source = 0;                       // the node of the first send, when sends > 0
    int32_t maxHop = INT32_MIN;               // the largest hop count of the sends and receptions, when there are any
    int32_t destination = 0;                  // the node of the first destination reach, when reached
    uint32_t nodesReached = 0;                // distinct nodes of the receptions
    simulationTime_t firstSend = 0;           // fs, when sends > 0
    simulationTime_t lastEvent = INT64_MIN;   // fs: the latest time of its lines
    simulationTime_t destinationReached = 0;  // fs, when reached
    uint32_t sends = 0, receptions = 0, collisions = 0, ignored = 0;
    int32_t firstReceivers[inlineReceivers] = {};  // the first min(nodesReached, inlineReceivers) distinct nodes
    bool reached = false;                          // a destination reach was seen
};

// A growing array kept in blocks of 4096 elements, so that it never copies itself as it grows.
template <typename T>
class BlockVector_t {
public:
    size_t size() const { return count; }
    T& operator[](size_t i) { return blocks[i / blockSize][i % blockSize]; }
    const T& operator[](size_t i) const { return blocks[i / blockSize][i % blockSize]; }
    // Appends a value-initialised element and returns its index.
    size_t append() {
        if (count == blocks.size() * blockSize) blocks.push_back(std::make_unique<T[]>(blockSize));
        return count++;
    }

private:
    static constexpr size_t blockSize = 1 << 12;
    std::vector<std::unique_ptr<T[]>> blocks;
    size_t count = 0;
};

// The packets of a log in the order of their first journey line, with their journeys.
class PacketJourneys_t {
public:
    // Accounts one journey line (kind other than OTHER).
    void add(const JourneyLine_t& line);
    size_t size() const { return packets.size(); }
    const PacketJourney_t& operator[](size_t i) const { return packets[i]; }

private:
    BlockVector_t<PacketJourney_t> packets;
    size_t lastPacket = SIZE_MAX;  // the packet of the last line, found again without a search
    // Packets by (flow, seqno): a chunk of `chunkSeqnos` consecutive seqnos of one flow holds the indexes + 1 of their
    // packets (0: none), and chunks are found by (flow, seqno / chunkSeqnos) through open addressing. The seqnos of
    // a flow follow each other, so the packets in flight share a few chunks; a chunk costs 64 bytes, at most one
    // per packet when seqnos are scattered.
    static constexpr uint32_t chunkSeqnos = 16;
    struct ChunkSlot_t {
        uint64_t key;    // flow and seqno / chunkSeqnos
        uint32_t chunk;  // index + 1, 0 for an empty slot
    };
    std::vector<ChunkSlot_t> chunkSlots;
    BlockVector_t<std::array<uint32_t, chunkSeqnos>> chunks;
    // Open addressing of the pairs (packet index + 1, node) of the receptions whose node is not among the packet's
    // first receivers; 0 is an empty slot.
    std::vector<uint64_t> receiverSlots;
    size_t receiverCount = 0;

    // The index of the packet (flow, seqno), a new packet appended when it is not known yet.
    size_t packetOf(int32_t flow, int32_t seqno);
    uint32_t& chunkEntry(int32_t flow, int32_t seqno);
    void growChunkSlots();
    // True when `node` had not received the packet before.
    bool addReceiver(PacketJourney_t& packet, size_t index, int32_t node);
    void growReceiverSlots();
};

// The first line of the CSV file.
extern const char* const journeysHeader;
// Appends the packet's row, its line feed included, to `out`.
void appendJourneyRow(std::string& out, const PacketJourney_t& journey);

// What the summary line tells: the packets, those that reached their destination, and the median of the latencies
// of those that have a send, kept as twice its value so that the mean of two middle latencies stays exact.
struct JourneySummary_t {
    uint64_t packets = 0;
    uint64_t reached = 0;
    uint64_t timed = 0;               // reached packets with a send: the latencies of the median
    __int128 twiceMedianLatency = 0;  // fs x 2, when timed > 0
};
JourneySummary_t summarizeJourneys(const PacketJourneys_t& journeys);
// "journeys: 1234 packets, 1000 reached their destination (81.0 %), median latency 123456 fs"; without a
// destination reached, "journeys: 12 packets, none reached their destination".
std::string journeySummaryLine(const JourneySummary_t& summary);

// The decimal text of a 128-bit value.
std::string int128Text(__int128 value);

#endif
