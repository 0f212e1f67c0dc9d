// The --totals table: one CSV row per loaded node, in id order, with its position and its counts of sends,
// receptions, collisions and ignored packets over the whole run (of one flow with --flow), written without a
// window. Reads the options record; owns the summary and the output file of its pass.
#ifndef DRAVIK_TOTALS_FILE_H
#define DRAVIK_TOTALS_FILE_H

#include <string>

#include "dravik/input_files.h"
#include "dravik/run_summary.h"
#include "dravik/view_options.h"

// The table's first line.
extern const char* const nodeTotalsHeader;

// The row of a node: its id, its position (nm) and its four counts; no line feed.
std::string nodeTotalsRow(const GraphicNode& node, const KindCounts_t& counts);

// Writes the table of the loaded nodes into the --totals file and ends the process with status 0; a file that
// cannot be written ends it with its message and status 1, before the log is read when it cannot be created, and
// so does a fatal message of the reader, leaving no file.
[[noreturn]] void writeNodeTotals(const RunInputs_t& inputs, const ViewOptions_t& options);

#endif
