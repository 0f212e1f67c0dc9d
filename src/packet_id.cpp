// Parsing of the flow and packet values of --flow, --packet and the prompts. Plain functions on values.
#include "packet_id.h"

namespace {

// A decimal integer with an optional minus sign, within int32_t; false for anything else.
bool parseInt32(std::string_view text, int32_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // 2^31 is the magnitude of the least int32_t; stopping there keeps the product within 64 bits.
        if (magnitude > (int64_t{1} << 31)) return false;
    }
    if (!negative && magnitude > INT32_MAX) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// `text` without the `blanks` at its two ends; empty when it holds nothing else.
std::string_view withoutBlanks(std::string_view text, const char* blanks) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

}  // namespace

FlowParse_t parseFlow(std::string_view text) {
    FlowParse_t result{false, 0, ""};
    result.valid = parseInt32(text, result.flow);
    if (!result.valid) result.reason = "the flow must be a decimal integer within 32 bits";
    return result;
}

FlowEntryParse_t parseFlowEntry(std::string_view text) {
    text = withoutBlanks(text, " \t");
    if (text.empty()) return FlowEntryParse_t{true, std::nullopt, ""};
    const FlowParse_t flow = parseFlow(text);
    if (!flow.valid) return FlowEntryParse_t{false, std::nullopt, flow.reason};
    return FlowEntryParse_t{true, flow.flow, ""};
}

PacketParse_t parsePacket(std::string_view text) {
    PacketParse_t result{false, PacketId_t{}, ""};
    const size_t colon = text.find(':');
    result.valid = colon != std::string_view::npos && parseInt32(text.substr(0, colon), result.packet.flow) &&
                   parseInt32(text.substr(colon + 1), result.packet.seqno);
    if (!result.valid) result.reason = "the packet must be FLOW:SEQNO, two decimal integers within 32 bits";
    return result;
}

PacketParse_t parsePacketPrompt(std::string_view text) { return parsePacket(withoutBlanks(text, " ")); }

std::string packetText(const PacketId_t& packet) {
    return std::to_string(packet.flow) + ":" + std::to_string(packet.seqno);
}
