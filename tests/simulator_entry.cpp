// The simulator's start-up as a test program: builds the parameter object with the simulator's option set,
// so that its help, parse errors and summary can be checked on a real process.
#include "scenario_parameters.h"

int main(int argc, char** argv) {
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::SIMULATOR);
    endProcess(0);
}
