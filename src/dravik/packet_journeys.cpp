// The journeys of the packets of a run: the table of packets by (flow, seqno) with the distinct receiving nodes of
// each, the CSV row of a packet and the summary line. Writes only the table given and the texts it returns.
#include "dravik/packet_journeys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

JourneyKind_t journeyKindOfKey(std::string_view key) {
    if (key == "dr") return JourneyKind_t::DESTINATION;
    if (key.size() != 1) return JourneyKind_t::OTHER;
    switch (key[0]) {
        case 's': return JourneyKind_t::SEND;
        case 'r': return JourneyKind_t::RECEPTION;
        case 'c': return JourneyKind_t::COLLISION;
        case 'i': return JourneyKind_t::IGNORED;
        default: return JourneyKind_t::OTHER;
    }
}

namespace {

// A 64-bit mix whose every output bit depends on every input bit: neighbouring keys spread over the whole table.
inline uint64_t mixed(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Two 32-bit values side by side, as their bits.
inline uint64_t pairKey(uint32_t high, uint32_t low) { return static_cast<uint64_t>(high) << 32 | low; }

const size_t firstSlots = 1 << 10;

}  // namespace

// ============================================================================================================
// Table
// ============================================================================================================

void PacketJourneys_t::add(const JourneyLine_t& line) {
    const size_t index = packetOf(line.flow, line.seqno);
    PacketJourney_t& p = packets[index];
    p.lastEvent = std::max(p.lastEvent, line.time);
    if (hasHopCount(line.kind)) p.maxHop = std::max(p.maxHop, line.hopCount);
    switch (line.kind) {
        case JourneyKind_t::SEND:
            if (p.sends == 0) p.source = line.node, p.firstSend = line.time;
            p.sends++;
            break;
        case JourneyKind_t::RECEPTION:
            p.receptions++;
            if (addReceiver(p, index, line.node)) p.nodesReached++;
            break;
        case JourneyKind_t::COLLISION: p.collisions++; break;
        case JourneyKind_t::IGNORED: p.ignored++; break;
        case JourneyKind_t::DESTINATION:
            if (!p.reached) p.destination = line.node, p.destinationReached = line.time;
            p.reached = true;
            break;
        case JourneyKind_t::OTHER: break;
    }
}

size_t PacketJourneys_t::packetOf(int32_t flow, int32_t seqno) {
    // The lines of a packet often follow each other: its receptions all end at about the same time.
    if (lastPacket < packets.size()) {
        const PacketJourney_t& last = packets[lastPacket];
        if (last.flow == flow && last.seqno == seqno) return lastPacket;
    }
    uint32_t& entry = chunkEntry(flow, seqno);
    if (entry == 0) {
        // An entry holds the index + 1 in 32 bits; a log of that many packets holds hundreds of gigabytes of lines.
        if (packets.size() + 1 >= UINT32_MAX)
            fatalError("*** ERROR *** the events log holds more than 4294967294 packets");
        const size_t index = packets.append();
        packets[index].flow = flow;
        packets[index].seqno = seqno;
        entry = static_cast<uint32_t>(index + 1);
    }
    return lastPacket = entry - 1;
}

uint32_t& PacketJourneys_t::chunkEntry(int32_t flow, int32_t seqno) {
    if ((chunks.size() + 1) * 2 > chunkSlots.size()) growChunkSlots();
    const uint64_t key = pairKey(static_cast<uint32_t>(flow), static_cast<uint32_t>(seqno) / chunkSeqnos);
    const size_t mask = chunkSlots.size() - 1;
    size_t i = mixed(key) & mask;
    while (chunkSlots[i].chunk != 0 && chunkSlots[i].key != key) i = (i + 1) & mask;
    if (chunkSlots[i].chunk == 0) chunkSlots[i] = ChunkSlot_t{key, static_cast<uint32_t>(chunks.append() + 1)};
    return chunks[chunkSlots[i].chunk - 1][static_cast<uint32_t>(seqno) % chunkSeqnos];
}

void PacketJourneys_t::growChunkSlots() {
    std::vector<ChunkSlot_t> slots(std::max(firstSlots, chunkSlots.size() * 2), ChunkSlot_t{0, 0});
    const size_t mask = slots.size() - 1;
    for (const ChunkSlot_t& slot : chunkSlots) {
        if (slot.chunk == 0) continue;
        size_t i = mixed(slot.key) & mask;
        while (slots[i].chunk != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    chunkSlots.swap(slots);
}

bool PacketJourneys_t::addReceiver(PacketJourney_t& packet, size_t index, int32_t node) {
    const uint32_t inRecord = std::min<uint32_t>(packet.nodesReached, inlineReceivers);
    for (uint32_t k = 0; k < inRecord; k++)
        if (packet.firstReceivers[k] == node) return false;
    if (inRecord < inlineReceivers) {
        packet.firstReceivers[inRecord] = node;
        return true;
    }
    // Up to three quarters full: the probes of linear probing stay within a cache line or two.
    if ((receiverCount + 1) * 4 > receiverSlots.size() * 3) growReceiverSlots();
    const uint64_t key = pairKey(static_cast<uint32_t>(index + 1), static_cast<uint32_t>(node));
    const size_t mask = receiverSlots.size() - 1;
    for (size_t i = mixed(key) & mask;; i = (i + 1) & mask) {
        if (receiverSlots[i] == key) return false;
        if (receiverSlots[i] == 0) {
            receiverSlots[i] = key;
            receiverCount++;
            return true;
        }
    }
}

void PacketJourneys_t::growReceiverSlots() {
    std::vector<uint64_t> slots(std::max(firstSlots, receiverSlots.size() * 2), 0);
    const size_t mask = slots.size() - 1;
    for (const uint64_t key : receiverSlots) {
        if (key == 0) continue;
        size_t i = mixed(key) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = key;
    }
    receiverSlots.swap(slots);
}

// ============================================================================================================
// Rows and summary
// ============================================================================================================

const char* const journeysHeader =
    "flow,seqno,source,first_send_fs,last_event_fs,sends,receptions,collisions,ignored,nodes_reached,max_hop,"
    "destination,destination_reached_fs,latency_fs";

std::string int128Text(__int128 value) {
    // Digits from the last, on the magnitude as an unsigned value: the most negative value has no opposite.
    unsigned __int128 magnitude = value < 0 ? -static_cast<unsigned __int128>(value) : value;
    char digits[48];
    char* p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return std::string(p, digits + sizeof digits);
}

namespace {

template <typename Number>
void appendNumber(std::string& out, Number value) {
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<size_t>(end.ptr - text));
}

// The number and its comma, or the comma alone when the field is empty.
template <typename Number>
void appendField(std::string& out, bool present, Number value) {
    if (present) appendNumber(out, value);
    out += ',';
}

}  // namespace

void appendJourneyRow(std::string& out, const PacketJourney_t& j) {
    const bool sent = j.sends > 0;
    appendField(out, true, j.flow);
    appendField(out, true, j.seqno);
    appendField(out, sent, j.source);
    appendField(out, sent, j.firstSend);
    appendField(out, true, j.lastEvent);
    appendField(out, true, j.sends);
    appendField(out, true, j.receptions);
    appendField(out, true, j.collisions);
    appendField(out, true, j.ignored);
    appendField(out, true, j.nodesReached);
    appendField(out, j.sends + j.receptions > 0, j.maxHop);
    appendField(out, j.reached, j.destination);
    appendField(out, j.reached, j.destinationReached);
    // The difference of two 64-bit times may need 65 bits.
    if (sent && j.reached) out += int128Text(static_cast<__int128>(j.destinationReached) - j.firstSend);
    out += '\n';
}

JourneySummary_t summarizeJourneys(const PacketJourneys_t& journeys) {
    JourneySummary_t summary;
    summary.packets = journeys.size();
    std::vector<__int128> latencies;
    for (size_t i = 0; i < journeys.size(); i++) {
        const PacketJourney_t& j = journeys[i];
        if (!j.reached) continue;
        summary.reached++;
        if (j.sends > 0) latencies.push_back(static_cast<__int128>(j.destinationReached) - j.firstSend);
    }
    summary.timed = latencies.size();
    if (latencies.empty()) return summary;
    // The middle latency, or the two middle ones of an even count: the upper one and the largest below it.
    const auto upper = latencies.begin() + static_cast<std::ptrdiff_t>(latencies.size() / 2);
    std::nth_element(latencies.begin(), upper, latencies.end());
    const __int128 lower = latencies.size() % 2 == 1 ? *upper : *std::max_element(latencies.begin(), upper);
    summary.twiceMedianLatency = lower + *upper;
    return summary;
}

namespace {

std::string counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Half of `twice`, exact: a whole number, or one ending in ".5".
std::string halfText(__int128 twice) {
    const unsigned __int128 magnitude = twice < 0 ? -static_cast<unsigned __int128>(twice) : twice;
    const std::string whole = int128Text(static_cast<__int128>(magnitude / 2));
    return (twice < 0 ? "-" : "") + whole + (magnitude % 2 == 1 ? ".5" : "");
}

}  // namespace

std::string journeySummaryLine(const JourneySummary_t& s) {
    std::string line = "journeys: " + counted(s.packets, "packet", "packets") + ", ";
    if (s.reached == 0) return line + "none reached their destination";
    char share[32];
    snprintf(share, sizeof share, "%.1f", 100.0 * static_cast<double>(s.reached) / static_cast<double>(s.packets));
    line += counted(s.reached, "reached its destination", "reached their destination") + " (" + share + " %), ";
    if (s.timed == 0) return line + "no latency: none of them has a send";
    line += "median latency " + halfText(s.twiceMedianLatency) + " fs";
    if (s.timed < s.reached) line += " (of the " + std::to_string(s.timed) + " with a send)";
    return line;
}
