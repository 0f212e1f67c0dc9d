// The viewer's start-up up to the loading of the input files, as a test program: after the parameter
// summary and a "--- loading" marker it loads the run, then prints every node and the settings the views use.
#include <iostream>

#include "dravik/input_files.h"
#include "scenario_parameters.h"

int main(int argc, char** argv) {
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    std::cout << "--- loading" << std::endl;
    const RunInputs_t inputs = initialiseVisualizer();
    std::cout << "--- loaded" << std::endl;
    for (const GraphicNode& n : inputs.vectGraphicNode)
        std::cout << "node " << n.id << " " << n.x << " " << n.y << " " << n.z << " zone " << n.corX << " " << n.corY
                  << " " << n.corZ << " value " << n.complementaryFloatValue << " rgb " << n.complementaryRed << " "
                  << n.complementaryGreen << " " << n.complementaryBlue << "\n";
    // The views take their step lengths and dot size from the parameters.
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    std::cout << "useSLRZones " << inputs.useSLRZones << " hasComplementaryFloat " << inputs.hasComplementaryFloat
              << " stepDuration " << sp->getStepDuration() << " normalStepDuration " << sp->getStepDuration()
              << " initialTimeSkip " << sp->getInitialTimeSkip() << " nodeZoom " << sp->getNodeZoom() << std::endl;
    endProcess(0);
}
