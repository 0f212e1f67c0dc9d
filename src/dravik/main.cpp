// Entry point of the viewer: prints the banner, builds the scenario parameters from the command line and the
// scenario file (which prints the start-up summary) and the options record from them, loads the run's input files
// and runs the mode the options ask for, or writes the step counts of --stats, the packets' journeys of --journeys,
// the node totals of --totals, or the images of --export without a window. Each mode's loop holds its own state.
#include <iostream>

#include "dravik/chrono_index.h"
#include "dravik/chrono_launch.h"
#include "dravik/chronogram.h"
#include "dravik/export_views.h"
#include "dravik/flow_filter.h"
#include "dravik/input_files.h"
#include "dravik/journeys_file.h"
#include "dravik/map3d.h"
#include "dravik/map_loop.h"
#include "dravik/step_stats.h"
#include "dravik/totals_file.h"
#include "dravik/view_options.h"
#include "scenario_parameters.h"

int main(int argc, char** argv) {
    const ProgramArguments_t program = programArguments(argc, argv);
    std::cout << "Dravik 0.9.5+" << std::endl;
    ScenarioParameters::initialize(argc, argv, ProgramKind_t::VIEWER);
    ViewOptions_t options = viewOptions();
    // An output that names one of the run's inputs is refused before anything of the run is read.
    if (!options.statsFileName.empty()) refuseOutputOverInputs("--stats", options.statsFileName, runPaths());
    if (!options.journeysFileName.empty())
        refuseOutputOverInputs("--journeys", options.journeysFileName, runPaths());
    if (!options.totalsFileName.empty()) refuseOutputOverInputs("--totals", options.totalsFileName, runPaths());
    const RunInputs_t inputs = initialiseVisualizer();
    dropAbsentFlow(options, inputs.eventsPath);
    // The step counts and the journeys are written without a window, whatever view the other options name; the
    // images of the view they name, without a window either.
    if (!options.statsFileName.empty()) writeStepStats(inputs, options);
    if (!options.journeysFileName.empty()) writeJourneys(inputs, options);
    if (!options.totalsFileName.empty()) writeNodeTotals(inputs, options);
    if (!options.exportDirectory.empty()) exportViews(inputs, options);
    // A chronogram node wins over the 3D map, which wins over the 2D map.
    if (options.chronoNodeId != -1) {
        const Window2d_t window = initialiseSDL(options.worldXSize, options.worldZSize);
        LogOutput events;
        events.open(inputs.eventsPath);
        // The index is made meanwhile when the log has none; the loop never returns.
        BackgroundSummary_t indexing;
        mainSDLLoopChrono(window, loadChronogramData(events, inputs.eventsPath, options, &indexing), events, options);
    }
    if (options.d3Mode) mainGLLoopMap(inputs, program, options);
    mainSDLLoopMap(inputs, program, options);
}
