// The viewer's start-up up to the loading of the input files, as a test program: after the parameter
// summary and a "--- loading" marker it loads the run, then prints every node and the settings it produced.
#include <iostream>

#include "dravik/dravik.h"

int main(int argc, char** argv) {
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    std::cout << "--- loading" << std::endl;
    NodeVect nodes;
    initialiseVisualizer(nodes);
    std::cout << "--- loaded" << std::endl;
    for (const GraphicNode& n : nodes)
        std::cout << "node " << n.id << " " << n.x << " " << n.y << " " << n.z << " zone " << n.corX << " " << n.corY
                  << " " << n.corZ << " value " << n.complementaryFloatValue << " rgb " << n.complementaryRed << " "
                  << n.complementaryGreen << " " << n.complementaryBlue << "\n";
    std::cout << "useSLRZones " << DisplayProperties::useSLRZones << " hasComplementaryFloat "
              << DisplayProperties::hasComplementaryFloat << " stepDuration " << DisplayProperties::stepDuration
              << " normalStepDuration " << DisplayProperties::normalStepDuration << " initialTimeSkip "
              << DisplayProperties::initialTimeSkip << " nodeZoom " << DisplayProperties::nodeZoom << std::endl;
    endProcess(0);
}
