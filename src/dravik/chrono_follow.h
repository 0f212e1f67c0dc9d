// Following an events log that the simulator is still writing (--follow), as the chronogram does it: the new events
// of its node and the rows of new transmitters taken in as their lines come, End following the newest events until
// another key or the mouse moves the time window, a log replaced read again from its start. Plain functions of a
// ChronoFollow_t record, the chronogram's data and its reader; no window.
#ifndef DRAVIK_CHRONO_FOLLOW_H
#define DRAVIK_CHRONO_FOLLOW_H

#include <string>

#include "dravik/chrono_events.h"
#include "dravik/key_table.h"
#include "dravik/view_options.h"
#include "log.h"

// The follow state of one chronogram, held by its view.
struct ChronoFollow_t {
    bool on = false;         // --follow
    bool following = false;  // End was pressed: the time window moves with the newest events as they come
};

// Whether a key's command moves the chronogram's time window: the scrolling, the zooms, f, Home and End. (The
// time prompt's key only opens the prompt; its entry moves the window.)
bool movesTimeWindow(Command_t command);
// Applies the follow rules to a key's command, before the view carries it out: End starts following, any other
// command that moves the time window stops it.
void followChronoCommand(ChronoFollow_t& follow, Command_t command);

// What a look at the followed log changed in the data.
enum class ChronoLogChange_t {
    NONE,     // no new event nor row (or no --follow)
    GREW,     // new events or rows, appended
    REPLACED  // the log was replaced: its events dropped, and it was read again from its start
};
// Takes in what the writer added to the log since the data was read (readNewNodeEvents). A log replaced (shrunk,
// its name naming another file, or its first bytes changed) is reopened with its warning line on standard error, and
// the data read again from its start; following stops then, as in the maps.
ChronoLogChange_t takeInLogChange(ChronoFollow_t& follow, LogOutput& events, const ViewOptions_t& options,
                                  ChronoData_t& data);

// The follow state as the chronogram shows it, in the middle of its ruler: empty without --follow.
std::string chronoFollowNote(const ChronoFollow_t& follow);

#endif
