// The viewer's start-up and the reading of the whole events log as a test program, for inputs that get past
// loading: after the parameter summary, the loading and a "--- loaded N nodes" marker, it walks the run as the
// map views do (every step forward, then three steps back) or, with --chrono, extracts the chronogram node's
// events, and prints what it found in one "--- replayed" line.
#include <iostream>

#include "dravik/dravik.h"

int main(int argc, char** argv) {
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    NodeVect nodes;
    initialiseVisualizer(nodes);
    std::cout << "--- loaded " << nodes.size() << " nodes" << std::endl;
    if (sp->getChronoNodeId() != -1) {
        loadNodeEvents();
        std::cout << "--- replayed " << Data::vectEventInfo.size() << " events, " << Data::othersNodesToDisplayVector.size()
                  << " other rows" << std::endl;
        endProcess(0);
    }
    StepData step;
    step.vectGraphicNode = nodes;
    int64_t steps = 0, events = 0, marked = 0, binned = 0;
    for (bool more = advanceStep(step, 0); more; more = advanceStep(step, nextStepStart(step))) {
        steps++;
        events += step.nbEvents;
        for (int32_t count : step.histoTotal) binned += count;
        for (const GraphicNode& n : step.vectGraphicNode) marked += n.wasActive ? 1 : 0;
    }
    for (int i = 0; i < 3; i++) backStep(step);
    std::cout << "--- replayed " << steps << " steps, " << events << " events, " << binned << " in histograms, "
              << marked << " node marks; back at [" << step.startTime << ", " << nextStepStart(step) << ") with "
              << step.nbEvents << " events" << std::endl;
    endProcess(0);
}
