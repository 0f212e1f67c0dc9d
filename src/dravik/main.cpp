// Entry point of the viewer: prints the banner, builds the scenario parameters from the command line and the
// scenario file (which prints the start-up summary), and runs the mode the command line asks for.
// Reads the scenario parameters; the 2D map loads its nodes into a vector of its own.
#include <iostream>

#include "dravik.h"

int main(int argc, char** argv) {
    std::cout << "Dravik 0.9.5+" << std::endl;
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    // A chronogram node wins over the 3D map, which wins over the 2D map.
    if (sp->getChronoNodeId() != -1) {
        initialiseVisualizer(Data::vectGraphicNode);
        initialiseSDL();
        loadNodeEvents();
        mainSDLLoopChrono();
    } else if (sp->getD3Mode()) {
        NodeVect nodes;
        initialiseVisualizer(nodes);
        mainGLLoopMap(nodes);
    } else {
        NodeVect nodes;
        initialiseVisualizer(nodes);
        mainSDLLoopMap(nodes);
    }
    endProcess(0);
}
