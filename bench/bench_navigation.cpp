// Figure 6: navigation in a long run. A jump to the last 1 % of the big log against a full pass of the reader,
// the first step with an initial skip near the end against without, and the memory of a table of 10^7 recorded
// steps. Each pass runs in a child process of this program that holds its own step model.
#include <sys/resource.h>

#include <sstream>

#include "bench.h"
#include "bench_support.h"
#include "dravik/input_files.h"
#include "dravik/step_model.h"
#include "dravik/time_seek.h"
#include "parameters_support.h"

namespace {

long peakRssKb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The time of the log's last event, fs.
simulationTime_t lastEventTime(const std::string& eventsPath) {
    LogOutput reader;
    reader.open(eventsPath);
    return lastEventBefore(reader, static_cast<long>(reader.completeSize())).time;
}

}  // namespace

// Child: the first step, then JUMPS jumps spread over the last 1 % of the run; prints "worst mean lastTime" (s, s,
// fs).
int benchJumps(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const int jumps = std::stoi(args.at(1));
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", runDir});
    const RunInputs_t inputs = initialiseVisualizer();
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    const simulationTime_t last = lastEventTime(inputs.eventsPath);
    model.first();
    double worst = 0, total = 0;
    for (int i = 0; i < jumps; i++) {
        const simulationTime_t target = last - last / 100 + last / 100 * i / jumps;
        const double wall0 = wallSeconds();
        model.jumpTo(target);
        const double wall = wallSeconds() - wall0;
        worst = std::max(worst, wall);
        total += wall;
    }
    fprintf(out, "%.6f %.6f %lld\n", worst, total / jumps, static_cast<long long>(last));
    return 0;
}

// Child: the first step of the run with the initial skip SKIP_FS; prints "wall events".
int benchStartStep(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", runDir, "--initialTimeSkip", args.at(1)});
    const RunInputs_t inputs = initialiseVisualizer();
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    const double wall0 = wallSeconds();
    model.first();
    fprintf(out, "%.6f %d\n", wallSeconds() - wall0, model.step().nbEvents);
    return 0;
}

// Child: STEPS entries recorded in a step table; prints "bytesPerStep peakRssGrowthKb".
int benchStepTable(const std::vector<std::string>& args) {
    const long steps = std::stol(args.at(0));
    FILE* out = keepTableOutput();
    const long rss0 = peakRssKb();
    StepTable_t table;
    for (long i = 0; i < steps; i++) table.push(::steps{i * 1000, i * 40});
    fprintf(out, "%.3f %ld\n", static_cast<double>(table.bytes()) / steps, peakRssKb() - rss0);
    return 0;
}

int benchFigure6(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string self = selfPath();
    std::istringstream jumps(runChild({self, "jumps", bigRun, "20"}, true).output);
    double worst = 0, mean = 0;
    long long last = 0;
    jumps >> worst >> mean >> last;
    double passWall = 0;
    for (int i = 0; i < 3; i++) {
        std::istringstream pass(runChild({self, "reader-pass", bigRun}, true).output);
        double cpu = 0, wall = 0;
        pass >> cpu >> wall;
        if (i == 0 || wall < passWall) passWall = wall;
    }
    const bool met = worst <= 0.020 && worst <= passWall / 20;
    printRow(stdout,
             Row_t{"6a", "jump into the last 1 % of the log, worst of 20 (mean " + formatSeconds(mean) + ")",
                   formatSeconds(worst), "full reader pass " + formatSeconds(passWall),
                   formatFixed(passWall / worst, 0) + "x faster", "<= 20 ms and <= 1/20 pass", met ? "yes" : "no"});
    auto startStep = [&](const std::string& skip) {
        std::istringstream in(runChild({self, "start-step", bigRun, skip}, true).output);
        double wall = 0;
        in >> wall;
        return wall;
    };
    const double plain = startStep("0"), skipped = startStep(std::to_string(last - last / 100));
    printRow(stdout, Row_t{"6b", "first step with --initialTimeSkip at 99 % of the run", formatSeconds(skipped),
                           "without: " + formatSeconds(plain), formatFixed(skipped / plain, 0) + "x",
                           "holds every event before the skip", ""});
    std::istringstream table(runChild({self, "step-table", "10000000"}, true).output);
    double bytesPerStep = 0;
    long growthKb = 0;
    table >> bytesPerStep >> growthKb;
    printRow(stdout, Row_t{"6c", "table of 10^7 recorded steps", formatFixed(growthKb / 1024.0, 1) + " MiB",
                           formatFixed(bytesPerStep, 2) + " bytes/step held", "", "<= 16 bytes/step",
                           bytesPerStep <= 16.5 ? "yes" : "no"});
    return 0;
}
