// The viewer's start-up and the reading of the whole events log as a test program, for inputs that get past
// loading: after the parameter summary, the loading and a "--- loaded N nodes" marker, it walks the run as the
// map views do (every step forward, then three steps back) or, with --chrono, extracts the chronogram node's
// events, and prints what it found in one "--- replayed" line.
#include <iostream>

#include "dravik/chrono_events.h"
#include "dravik/input_files.h"
#include "dravik/step_model.h"
#include "scenario_parameters.h"

int main(int argc, char** argv) {
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    const RunInputs_t inputs = initialiseVisualizer();
    std::cout << "--- loaded " << inputs.vectGraphicNode.size() << " nodes" << std::endl;
    if (sp->getChronoNodeId() != -1) {
        LogOutput reader;
        reader.open(inputs.eventsPath);
        const ChronoData_t data = loadNodeEvents(reader, viewOptions());
        std::cout << "--- replayed " << data.vectEventInfo.size() << " events, "
                  << data.othersNodesToDisplayVector.size() << " other rows" << std::endl;
        endProcess(0);
    }
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    const StepData& step = model.step();
    int64_t steps = 0, events = 0, marked = 0, binned = 0;
    for (bool more = model.advanceStep(0); more; more = model.advanceStep(nextStepStart(step))) {
        steps++;
        events += step.nbEvents;
        for (int32_t count : step.histoTotal) binned += count;
        for (const GraphicNode& n : step.vectGraphicNode) marked += n.wasActive ? 1 : 0;
    }
    for (int i = 0; i < 3; i++) model.backStep();
    std::cout << "--- replayed " << steps << " steps, " << events << " events, " << binned << " in histograms, "
              << marked << " node marks; back at [" << step.startTime << ", " << nextStepStart(step) << ") with "
              << step.nbEvents << " events" << std::endl;
    endProcess(0);
}
