// The flow filter's line test, the search of a log for a flow's first packet event, the warning of a flow absent
// from the log and the flow prompt's answer. Reads the log through a reader of its own; writes the warning to
// standard error.
#include "dravik/flow_filter.h"

#include <iostream>

#include "dravik/node.h"
#include "dravik/prompt_window.h"
#include "packet_id.h"

const char* const flowPromptLabel = "flow (empty: every flow):";

bool lineOfFlow(LogOutput& reader, LogColumn_t& column, int32_t flow) {
    const OutputLineFormat* format = reader.lineFormat();
    if (format == nullptr) return false;
    if (column.format != format) column = reader.columnOf("flow");
    return columnNamesFlow(reader, column, flow);
}

bool logHasFlow(const std::string& eventsPath, int32_t flow) {
    LogOutput reader;
    reader.open(eventsPath);
    LogColumn_t column;
    for (;;) {
        const LogOutput::LineType line = reader.readNextLine();
        reader.takeMessages();
        if (line == LogOutput::END_OF_FILE || reader.stopped()) return false;
        if (line != LogOutput::DATA || !reader.hasFormat()) continue;
        if (isPacketEvent(eventKindOfKey(reader.lineFormat()->formatKey)) && lineOfFlow(reader, column, flow))
            return true;
    }
}

std::string absentFlowWarning(int32_t flow) {
    return "*** WARNING *** no packet event of flow " + std::to_string(flow) +
           " in the events log: every flow is counted";
}

void dropAbsentFlow(ViewOptions_t& options, const std::string& eventsPath) {
    if (!options.flow || logHasFlow(eventsPath, *options.flow)) return;
    std::cerr << absentFlowWarning(*options.flow) << std::endl;
    options.flow.reset();
}

bool submittedFlow(Prompt_t& prompt, const std::string& eventsPath, std::optional<int32_t>& flow) {
    const FlowEntryParse_t entry = parseFlowEntry(prompt.text);
    if (!entry.valid) {
        refusePromptEntry(prompt, entry.reason);
        return false;
    }
    if (entry.flow && !logHasFlow(eventsPath, *entry.flow)) {
        refusePromptEntry(prompt, "no packet event of flow " + std::to_string(*entry.flow) + " in the events log");
        return false;
    }
    closePrompt(prompt);
    followPromptTextInput(prompt);
    flow = entry.flow;
    return true;
}
