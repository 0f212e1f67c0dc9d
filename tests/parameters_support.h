// Parameter objects built inside a process from a command line, as main builds them, any number of times:
// shared by the tests, the fuzz targets and the benchmarks. Writes ScenarioParameters::scenarioParameters.
#ifndef DRAVIK_TESTS_PARAMETERS_SUPPORT_H
#define DRAVIK_TESTS_PARAMETERS_SUPPORT_H

#include <string>
#include <vector>

#include "scenario_parameters.h"

// A new parameter object of the viewer or the simulator from a command line given without the program name;
// ScenarioParameters::scenarioParameters points to it. The objects built before stay valid.
ScenarioParameters* buildViewerParameters(const std::vector<std::string>& args);
ScenarioParameters* buildSimulatorParameters(const std::vector<std::string>& args);

#endif
