// Figures 1 and 2: the full pass over an events log through the log reader (what the chronogram load does)
// against wc -l and mawk, and stepping through a whole log with the step model, with its peak memory against
// a log ten times shorter. The measured passes run in child processes of this program, so that every pass,
// the viewer's or a command's, is timed by the kernel the same way and peak memory is the child's own.
// Each child holds what it measures: an events reader with the chronogram data, or a step model.
#include <sstream>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/chrono_events.h"
#include "dravik/input_files.h"
#include "dravik/step_model.h"

namespace {

// The times of a child's pass as it measured them, from its first output line "cpu wall count".
struct PassFigures_t {
    double cpu = 0, wall = 0;  // s
    double count = 0;          // lines, events or steps, as the pass says
};

PassFigures_t bestPass(const std::vector<std::string>& args, int runs) {
    PassFigures_t best;
    for (int i = 0; i < runs; i++) {
        const ChildRun_t run = runChild(args, true);
        std::istringstream in(run.output);
        PassFigures_t figures;
        in >> figures.cpu >> figures.wall >> figures.count;
        if (i == 0 || figures.wall < best.wall) best = figures;
    }
    return best;
}

std::string eventsLog(const std::string& runDir) { return runDir + "/events.log"; }

}  // namespace

// Child: one loadNodeEvents pass over the run's events log; prints "cpu wall lines".
int benchChronoPass(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    buildViewerParameters({"-D", runDir, "--chrono", "0"});
    LogOutput reader;
    reader.open(eventsLog(runDir));
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    // The data lives to the end of the child, as in the viewer: freeing it is not part of the pass.
    const ChronoData_t data = loadNodeEvents(reader, viewOptions());
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    // loadNodeEvents counts the data lines: every kept event and every other one.
    size_t lines = 0;
    for (reader.setFilePos(0); reader.readNextLine() != LogOutput::END_OF_FILE; printLogMessages(reader)) lines++;
    printLogMessages(reader);
    fprintf(out, "%.6f %.6f %zu\n", cpu, wall, lines);
    return 0;
}

// Child: readNextLine alone over the whole log; prints "cpu wall lines".
int benchReaderPass(const std::vector<std::string>& args) {
    FILE* out = keepTableOutput();
    LogOutput reader;
    reader.open(eventsLog(args.at(0)));
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    size_t lines = 0;
    for (; reader.readNextLine() != LogOutput::END_OF_FILE; printLogMessages(reader)) lines++;
    printLogMessages(reader);
    fprintf(out, "%.6f %.6f %zu\n", cpuSeconds() - cpu0, wallSeconds() - wall0, lines);
    return 0;
}

// Child: every step of the log forward with advanceStep, then BACK_STEPS backSteps; prints
// "cpu wall events steps backCpu backWall".
int benchStepping(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const std::string& stepLength = args.at(1);
    const int backSteps = std::stoi(args.at(2));
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", runDir, "-s", stepLength});
    const RunInputs_t inputs = initialiseVisualizer();
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    const StepData& step = model.step();
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    double events = 0, steps = 0;
    for (bool more = model.advanceStep(0); more; more = model.advanceStep(nextStepStart(step))) {
        events += step.nbEvents;
        steps++;
    }
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    const double backCpu0 = cpuSeconds(), backWall0 = wallSeconds();
    for (int i = 0; i < backSteps; i++) model.backStep();
    fprintf(out, "%.6f %.6f %.0f %.0f %.6f %.6f\n", cpu, wall, events, steps, cpuSeconds() - backCpu0,
            wallSeconds() - backWall0);
    return 0;
}

int benchFigure1(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const std::string log = eventsLog(runDir);
    const ChildRun_t wc = bestChildRun({"wc", "-l", log}, 3);
    const ChildRun_t awk = bestChildRun({"mawk", "{n[$1]++}", log}, 3);
    const PassFigures_t pass = bestPass({selfPath(), "chrono-pass", runDir}, 3);
    const PassFigures_t reader = bestPass({selfPath(), "reader-pass", runDir}, 3);
    const std::string lines = formatCount(pass.count) + " lines";
    // The load reads a long log in parts on two to four cores: its figure is the wall time, against the commands'.
    printRow(stdout,
             Row_t{"1a", "full pass, " + lines + " (chronogram load), wall (CPU " + formatSeconds(pass.cpu) + ")",
                   formatSeconds(pass.wall), "wc -l " + formatSeconds(wc.wall),
                   formatFixed(pass.wall / wc.wall, 1) + "x", "<= 8x wc -l", pass.wall <= 8 * wc.wall ? "yes" : "no"});
    printRow(stdout,
             Row_t{"1b", "same pass against mawk, wall", formatSeconds(pass.wall),
                   "mawk '{n[$1]++}' " + formatSeconds(awk.wall), formatFixed(awk.wall / pass.wall, 1) + "x faster",
                   ">= 4x faster than mawk", awk.wall >= 4 * pass.wall ? "yes" : "no"});
    printRow(stdout,
             Row_t{"1c", "readNextLine alone, CPU (wall " + formatSeconds(reader.wall) + ")", formatSeconds(reader.cpu),
                   "wc -l " + formatSeconds(wc.cpu), formatFixed(reader.cpu / wc.cpu, 1) + "x", "", ""});
    printRow(stdout, Row_t{"1d", "  same against mawk", formatSeconds(reader.cpu), "mawk " + formatSeconds(awk.cpu),
                           formatFixed(awk.cpu / reader.cpu, 1) + "x faster", "", ""});
    return 0;
}

int benchFigure2(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string& smallRun = args.at(1);
    const std::string self = selfPath();
    struct SteppingRun_t {
        ChildRun_t child;
        double cpu = 0, wall = 0, events = 0, steps = 0, backCpu = 0, backWall = 0;
    };
    auto stepping = [&](const std::string& runDir, const std::string& stepLength, const std::string& backSteps) {
        SteppingRun_t s;
        s.child = runChild({self, "stepping", runDir, stepLength, backSteps}, true);
        std::istringstream in(s.child.output);
        in >> s.cpu >> s.wall >> s.events >> s.steps >> s.backCpu >> s.backWall;
        return s;
    };
    const SteppingRun_t steps = stepping(bigRun, "1000000", "1000");  // 1 ns, the default
    const SteppingRun_t shortSteps = stepping(bigRun, "1000", "0");   // 1 ps
    const SteppingRun_t smallLog = stepping(smallRun, "1000000", "1000");
    const PassFigures_t pass = bestPass({self, "chrono-pass", bigRun}, 1);

    const double rate = steps.events / steps.cpu, passRate = pass.count / pass.cpu;
    printRow(stdout, Row_t{"2a",
                           "stepping " + formatCount(steps.events) + " events in " + formatCount(steps.steps) +
                               " steps of 1 ns, CPU",
                           formatCount(rate) + " events/s", "full pass " + formatCount(passRate) + " lines/s",
                           formatFixed(rate / passRate, 2), "", ""});
    // Cost per step = fixed part + events x cost per event, from the two step lengths.
    const double perEvent = (steps.cpu / steps.steps - shortSteps.cpu / shortSteps.steps) /
                            (steps.events / steps.steps - shortSteps.events / shortSteps.steps);
    const double fixed = shortSteps.cpu / shortSteps.steps - perEvent * shortSteps.events / shortSteps.steps;
    printRow(stdout, Row_t{"2b",
                           "steps of 1 ps: " + formatCount(shortSteps.steps) + " steps of " +
                               formatFixed(shortSteps.events / shortSteps.steps, 1) + " events, CPU",
                           formatSeconds(shortSteps.cpu / shortSteps.steps) + "/step",
                           "1 ns: " + formatSeconds(steps.cpu / steps.steps) + "/step of " +
                               formatCount(steps.events / steps.steps),
                           "", "", ""});
    printRow(stdout, Row_t{"2c", "  cost of a step = fixed + events x per event",
                           formatSeconds(fixed) + " + n x " + formatFixed(perEvent * 1e9, 0) + " ns", "", "",
                           "proportional to events", ""});
    printRow(stdout, Row_t{"2d", "1000 backSteps after the last 1 ns step",
                           formatSeconds(steps.backWall / 1000) + " each", "", "", "", ""});
    const double rssRatio = static_cast<double>(steps.child.peakRssKb) / smallLog.child.peakRssKb;
    printRow(stdout, Row_t{"2e", "peak RSS stepping the " + formatCount(steps.events) + "-event log",
                           formatFixed(steps.child.peakRssKb / 1024.0, 1) + " MiB",
                           formatCount(smallLog.events) +
                               " events: " + formatFixed(smallLog.child.peakRssKb / 1024.0, 1) + " MiB",
                           formatFixed(rssRatio, 3), "<= 1.10", rssRatio <= 1.10 ? "yes" : "no"});
    return 0;
}
