// The forward pass over a map's steps of --stats and --export: the step model's first and next steps, a range
// of step numbers, a progress line on standard error. Moves the caller's step model; writes standard error
// through the progress line and the messages of the model's reader.
#include "dravik/step_pass.h"

#include "dravik/progress.h"

StepPassEnd_t passSteps(StepModel& model, const StepRange_t& range, const std::string& progress,
                        const std::function<void(unsigned long)>& visit) {
    ProgressLine_t line = startProgress(progress, model.reader().completeSize(), ProgressClock_t::now());
    model.keepLastStepOnly();
    model.first();
    StepPassEnd_t end{0, false};
    for (;;) {
        end.lastStep = model.stepNumber();
        if (inStepRange(range, end.lastStep)) visit(end.lastStep);
        if (pastStepRange(range, end.lastStep)) break;
        const long pos = model.reader().getFilePos();
        printLogMessages(model.reader());
        reportProgress(line, pos, ProgressClock_t::now());
        // A step without events is past the end of the log: the steps of a run end before it.
        if (!model.next()) {
            end.rangeCut = !range.all;
            break;
        }
    }
    endProgress(line);
    return end;
}

std::string rangeCutNote(const StepRange_t& range, unsigned long lastStep) {
    return "*** WARNING *** the run's last step is step " + std::to_string(lastStep) + ": no step after it (--steps " +
           std::to_string(range.first) + ":" + std::to_string(range.last) + ")";
}
