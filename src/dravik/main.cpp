// Entry point of the viewer: prints the banner and builds the scenario parameters from the command line
// and the scenario file (which prints the start-up summary).
#include <iostream>

#include "utils.h"

int main(int argc, char** argv) {
    std::cout << "Dravik 0.9.5+" << std::endl;
    ScenarioParameters::initialize(argc, argv, 1);
    endProcess(0);
}
