// Fuzz target of the parsers of option and prompt values: the text of --flow, --packet and --steps, the answer to
// the flow prompt and the packet typed in the packet prompt. A value accepted must read back the same from its own
// text; a value refused must say why; the prompt's packet is the option's value once the spaces around it are gone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "packet_id.h"
#include "step_range.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FlowParse_t flow = parseFlow(text);
    check(flow.valid == flow.reason.empty());
    if (flow.valid) {
        const FlowParse_t again = parseFlow(std::to_string(flow.flow));
        check(again.valid && again.flow == flow.flow);
    }
    const FlowEntryParse_t entry = parseFlowEntry(text);
    check(entry.valid == entry.reason.empty());
    if (!entry.valid) check(!entry.flow);
    // An entry that names a flow names the one the option reads from the same text without its blanks.
    if (entry.flow) check(parseFlowEntry(std::to_string(*entry.flow)).flow == entry.flow);
    if (!entry.valid) check(!parseFlow(text).valid);
    const PacketParse_t packet = parsePacket(text);
    check(packet.valid == packet.reason.empty());
    if (packet.valid) {
        const PacketParse_t again = parsePacket(packetText(packet.packet));
        check(again.valid && again.packet == packet.packet);
    }
    // The prompt's packet: the value of --packet once the spaces around it are gone.
    const PacketParse_t prompt = parsePacketPrompt(text);
    check(prompt.valid == prompt.reason.empty());
    const size_t first = text.find_first_not_of(' ');
    const std::string_view trimmed = first == std::string_view::npos
                                         ? std::string_view()
                                         : text.substr(first, text.find_last_not_of(' ') + 1 - first);
    const PacketParse_t bare = parsePacket(trimmed);
    check(prompt.valid == bare.valid && (!prompt.valid || prompt.packet == bare.packet));
    const StepRangeParse_t steps = parseStepRange(std::string(text));
    check(steps.valid == steps.reason.empty());
    if (steps.valid && !steps.range.all) check(steps.range.first <= steps.range.last);
    return 0;
}
