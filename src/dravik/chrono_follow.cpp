// The chronogram's follow rules for a log still being written: which keys start or stop following the newest
// events, and what a look at the log changes in the data. Changes only the ChronoFollow_t record, the data and the
// reader given; prints the warning of a replaced log and the reader's messages.
#include "dravik/chrono_follow.h"

#include "dravik/input_files.h"

bool movesTimeWindow(Command_t command) {
    switch (command) {
        case Command_t::SCROLL_RIGHT:
        case Command_t::SCROLL_LEFT:
        case Command_t::ZOOM_IN:
        case Command_t::ZOOM_OUT:
        case Command_t::FIT_ACTIVITY:
        case Command_t::CENTRE_FIRST_EVENT:
        case Command_t::CENTRE_LAST_EVENT: return true;
        default: return false;
    }
}

void followChronoCommand(ChronoFollow_t& follow, Command_t command) {
    if (!follow.on || !movesTimeWindow(command)) return;
    follow.following = command == Command_t::CENTRE_LAST_EVENT;
}

ChronoLogChange_t takeInLogChange(ChronoFollow_t& follow, LogOutput& events, const ViewOptions_t& options,
                                  ChronoData_t& data) {
    if (!follow.on) return ChronoLogChange_t::NONE;
    switch (events.refresh()) {
        case LogOutput::Change_t::SAME: return ChronoLogChange_t::NONE;
        case LogOutput::Change_t::GREW:
            return readNewNodeEvents(events, options, data) ? ChronoLogChange_t::GREW : ChronoLogChange_t::NONE;
        case LogOutput::Change_t::REPLACED: break;
    }
    reopenReplacedLog(events);
    data = noNodeEvents(options);
    readNewNodeEvents(events, options, data);
    follow.following = false;
    return ChronoLogChange_t::REPLACED;
}

std::string chronoFollowNote(const ChronoFollow_t& follow) {
    if (!follow.on) return "";
    return follow.following ? "following the newest events" : "watching the log";
}
