// The --stats table: the CSV rows of the steps that a forward pass of the step model enters, written to a
// temporary file renamed at the end. Reads the options record; writes the table's file, the step model's
// lines on standard output, the note of a range cut short and the errors on standard error.
#include "dravik/step_stats.h"

#include <iostream>

#include "dravik/output_file.h"
#include "dravik/run_index.h"
#include "dravik/step_pass.h"

const char* const stepStatsHeader = "step,start_fs,end_fs,sent,received,collisions,ignored,active_nodes";

std::string stepStatsRow(unsigned long number, const StepData& step, size_t activeNodes) {
    return std::to_string(number) + "," + std::to_string(step.startTime) + "," + std::to_string(nextStepStart(step)) +
           "," + std::to_string(step.nbTransmissions) + "," + std::to_string(step.nbReceptions) + "," +
           std::to_string(step.nbCollisions) + "," + std::to_string(step.nbIgnored) + "," + std::to_string(activeNodes);
}

void writeStepStats(const RunInputs_t& inputs, const ViewOptions_t& options) {
    OutputFile_t out = openTableFile(options.statsFileName, "statistics");
    fprintf(out.file, "%s\n", stepStatsHeader);

    // The run's index is made meanwhile, on another thread, when the log has none.
    BackgroundSummary_t indexing;
    startIndexing(indexing, inputs.eventsPath);
    StepRange_t range = options.stepRange;
    if (!range.given) range.all = true;
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, options.initialTimeSkip, options.stepDuration,
                    options.flow);
    const StepPassEnd_t end = passSteps(model, range, "counting steps", [&](unsigned long number) {
        fprintf(out.file, "%s\n",
                stepStatsRow(number, model.step(), static_cast<size_t>(model.step().nbActiveNodes)).c_str());
    });
    commitTableFile(out, "statistics");
    if (end.rangeCut) std::cerr << rangeCutNote(range, end.lastStep) << std::endl;
    finishBackgroundSummary(indexing);
    endProcess(0);
}
