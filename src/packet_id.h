// The packet and the flow that the viewer's --packet and --flow options and its prompts name: the records and
// their parsing from text ("FLOW:SEQNO" and "FLOW", decimal integers within 32 bits). Plain values; no shared
// state.
#ifndef DRAVIK_PACKET_ID_H
#define DRAVIK_PACKET_ID_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A packet of the log: the flow and sequence number that its journey lines carry.
struct PacketId_t {
    int32_t flow = 0;
    int32_t seqno = 0;
};
inline bool operator==(const PacketId_t& a, const PacketId_t& b) { return a.flow == b.flow && a.seqno == b.seqno; }

// What parsing a value gave: the value, or the reason of the refusal for the option's or the prompt's message.
struct FlowParse_t {
    bool valid;
    int32_t flow;
    std::string reason;
};
struct PacketParse_t {
    bool valid;
    PacketId_t packet;
    std::string reason;
};

// "F": an optional minus sign and decimal digits, within 32 bits; nothing else, no spaces.
FlowParse_t parseFlow(std::string_view text);
// The answer to the windows' flow prompt: blanks (spaces and tabs) around it are dropped; nothing left clears
// the filter (flow none), otherwise the text is read as parseFlow reads it, with its reason of a refusal.
struct FlowEntryParse_t {
    bool valid;
    std::optional<int32_t> flow;
    std::string reason;
};
FlowEntryParse_t parseFlowEntry(std::string_view text);
// "FLOW:SEQNO": two such integers around one colon.
PacketParse_t parsePacket(std::string_view text);

// The packet typed in a prompt: "FLOW:SEQNO" between any number of spaces, as parsePacket reads it.
PacketParse_t parsePacketPrompt(std::string_view text);

// "FLOW:SEQNO" of a packet, as parsePacket reads it.
std::string packetText(const PacketId_t& packet);

#endif
