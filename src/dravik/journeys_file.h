// The --journeys table: one pass over the events log gathering every packet's journey, then the CSV of one row
// per packet written without a window and the summary line. Reads the options record; owns the reader, the table
// and the output file of its pass.
#ifndef DRAVIK_JOURNEYS_FILE_H
#define DRAVIK_JOURNEYS_FILE_H

#include "dravik/input_files.h"
#include "dravik/packet_journeys.h"
#include "dravik/view_options.h"
#include "log.h"

// Reads the log from the reader's position to its end into `journeys`: the "s", "r", "c", "i" and "dr" lines,
// every other line skipped. The reader's messages are printed as they come (an item missing from a line is
// reported and read as 0, as every reader of the log does); a line on standard error tells how far the log is
// read, when standard error is a terminal. False when a fatal message stopped the reader: its messages not
// printed yet, the fatal one last, are left in the reader.
bool readJourneys(LogOutput& reader, PacketJourneys_t& journeys);

// Writes the table of the run's packets into the --journeys file, then the summary line on standard output, and
// ends the process with status 0; a file that cannot be written ends it with its message and status 1, before
// the log is read when it cannot be created.
[[noreturn]] void writeJourneys(const RunInputs_t& inputs, const ViewOptions_t& options);

#endif
