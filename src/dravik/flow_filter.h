// The filter on one flow of every view and output (--flow, and the windows' flow prompt): which lines of the events
// log name the flow, whether the log holds any packet event of it, and the prompt's answer taken in. A filter on
// flow F counts the packet events ("s", "r", "c", "i") whose "flow" item is F, so that each view shows what it
// shows of a log holding only those lines; a line whose format has no "flow" item names no flow. Plain functions
// on the reader, the options record and the prompt record given; no state of their own.
#ifndef DRAVIK_FLOW_FILTER_H
#define DRAVIK_FLOW_FILTER_H

#include <cstdint>
#include <optional>
#include <string>

#include "dravik/prompt.h"
#include "dravik/view_options.h"
#include "log.h"

// Whether the reader's current data line, of the format in which `column` was looked up, names flow `flow` in that
// column; a column of -1 (the format has no "flow" item) names none.
inline bool columnNamesFlow(LogOutput& reader, const LogColumn_t& column, int32_t flow) {
    return column.column >= 0 && reader.getLogItemIntValue(column) == flow;
}
// Whether the reader's current data line names flow `flow` in its "flow" item. `column` keeps that item's column
// for the following lines of the same format; another format's line looks it up again.
bool lineOfFlow(LogOutput& reader, LogColumn_t& column, int32_t flow);

// Whether the events log at `eventsPath` holds a packet event of flow `flow`: read from its start, up to that
// event's line. The reader's messages are dropped, since the view's own reading of the log prints them.
bool logHasFlow(const std::string& eventsPath, int32_t flow);

// The warning of a flow of which the log holds no packet event.
std::string absentFlowWarning(int32_t flow);
// A flow filter of the options whose flow has no packet event in the log is dropped, with its warning on standard
// error: the views and outputs then count every flow.
void dropAbsentFlow(ViewOptions_t& options, const std::string& eventsPath);

// The flow prompt's text submitted, read by parseFlowEntry. An entry refused, or a flow without a packet event in
// the log at `eventsPath`, leaves the prompt open on its text with the reason; otherwise the prompt closes (with
// SDL's text input) and `flow` is the filter asked for, none for every flow.
bool submittedFlow(Prompt_t& prompt, const std::string& eventsPath, std::optional<int32_t>& flow);

// The prompt's label.
extern const char* const flowPromptLabel;

#endif
