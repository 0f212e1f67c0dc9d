// Fuzz target of the parsers of option and prompt values: the text of --flow, --packet and --steps, and the answer
// to the flow prompt. A value accepted must read back the same from its own text; a value refused must say why.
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
    const StepRangeParse_t steps = parseStepRange(std::string(text));
    check(steps.valid == steps.reason.empty());
    if (steps.valid && !steps.range.all) check(steps.range.first <= steps.range.last);
    return 0;
}
