// The chronogram's load through the saved index of the events log: from the index when it is the log's and its node
// line lists are usable, otherwise a pass over the whole log while a pass of the run's summary on another thread
// leaves the index behind. The caller owns the background pass's record, which must outlive the view.
#ifndef DRAVIK_CHRONO_INDEX_H
#define DRAVIK_CHRONO_INDEX_H

#include <string>

#include "dravik/chrono_events.h"
#include "dravik/run_index.h"

// The chronogram's data read with `output`, open on the log at `logPath` and not yet read, by the rules of
// loadNodeEvents, with the same data and console lines. A log followed as it grows (--follow), or read for one flow,
// is read whole, without the index. A log without its index has it made meanwhile by `indexing`, when not null.
ChronoData_t loadChronogramData(LogOutput& output, const std::string& logPath, const ViewOptions_t& options,
                                BackgroundSummary_t* indexing);

#endif
