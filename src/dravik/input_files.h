// Loading of a run's input files before any view opens: the node positions (required), the SLR zone coordinates
// and the complementary float values (optional), and the check that the events log can be read. The loaded
// inputs are returned to the caller; the scenario parameters are read.
#ifndef DRAVIK_INPUT_FILES_H
#define DRAVIK_INPUT_FILES_H

#include <cstdint>
#include <string>

#include "dravik/display_filters.h"
#include "dravik/node.h"
#include "log.h"

// What the input files of a run gave.
struct RunInputs_t {
    NodeVect vectGraphicNode;            // in the order of the positions file
    bool useSLRZones = false;            // an SLR positions file was loaded
    bool hasComplementaryFloat = false;  // a complementary node float file was loaded
    // The ends of the node values' colour ramp: the smallest value of the file and the largest (at least the
    // smallest positive float); both 0 without a file.
    float valueMinimum = 0.0f, valueMaximum = 0.0f;
    std::string eventsPath;  // the events log, checked readable
};

// The paths of a run's input files, from the scenario parameters; `values` is empty without a node values file.
struct RunPaths_t {
    std::string scenario, positions, slrZones, values, events;
};
RunPaths_t runPaths();
// Ends the process with an error naming `option` when the output file `output` is one of the run's input files,
// which writing it would replace; does nothing when it does not exist yet.
void refuseOutputOverInputs(const char* option, const std::string& output, const RunPaths_t& paths);

// Prints the provisional window size, loads the positions, SLR and complementary files and checks the events
// log; every failure ends the process with its message.
RunInputs_t initialiseVisualizer();

// For an events log followed as its writer writes it (--follow), found replaced (LogOutput::refresh): says so on
// standard error, in one warning line, and opens the log of that name anew, its formats forgotten, to be read again
// from its start.
void reopenReplacedLog(LogOutput& events);

// The filters of a map view at its start: the default filters, with what the inputs loaded.
DisplayFilters_t startFilters(const RunInputs_t& inputs);

// Number of whitespace-separated signed decimal integers at the start of `line`, at most `maxCount`,
// stored into `values`; stops at the first text that is not such an integer.
int scanIntegers(const char* line, int64_t* values, int maxCount);

// Colour of a complementary value on the ramp of `ratio` = 255 / (max - min), in single precision.
void complementaryColour(float value, float ratio, int32_t& red, int32_t& green, int32_t& blue);

#endif
