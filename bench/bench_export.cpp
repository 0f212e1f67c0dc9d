// Figures 7 to 9: the outputs made without a window. (7) the images of --export against the windowed frame of
// the same steps of a run of 10^5 nodes: the real program's time per image, from two exports that differ by 99
// images, against a window's step (next step, frame, present) drawn in the X server of the benchmark; (8) the
// --stats table of the 10.4-million-line log against the step model's pass over it, and its peak memory against
// a log of a tenth of its length; (10) the --journeys table of the same log against its --stats table, and its
// memory per packet against the log of a tenth of its length. The children hold the step model and the window
// they measure.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "bench.h"
#include "bench_support.h"
#include "dravik/input_files.h"
#include "dravik/map_drawing.h"
#include "parameters_support.h"

namespace {

// The real program with `args`, its output thrown away: the best of `runs` runs.
ChildRun_t runDravik(const std::vector<std::string>& args, int runs) {
    std::vector<std::string> all{DRAVIK_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return bestChildRun(all, runs);
}

// The --journeys run of `runDir` into `csv`: its peak memory, and the packet count of its summary line.
ChildRun_t journeysRun(const std::string& runDir, const std::string& csv, long long& packets) {
    const ChildRun_t run = runChild({DRAVIK_BINARY, "-D", runDir, "--journeys", csv}, true);
    const size_t line = run.output.rfind("journeys: ");
    packets = line == std::string::npos ? 0 : std::atoll(run.output.c_str() + line + 10);
    return run;
}

}  // namespace

// Child: prints the wall time of `STEPS` steps of the 2D window, each entered by next and drawn by renderStep,
// measured until the renderer has executed the frame, s.
int benchWindowSteps(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const int steps = std::stoi(args.at(1));
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", runDir});
    const RunInputs_t inputs = initialiseVisualizer();
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    model.advanceStep(0);
    MapView_t view = openMapView(initialiseSDL(sp->getWorldXSize(), sp->getWorldZSize()), sp->getNodeZoom(),
                                 startFilters(inputs));
    renderStep(view, 0, model.step());  // the circle shapes are read back once, before the timing
    const double start = wallSeconds();
    for (int i = 0; i < steps; i++) {
        model.next();
        renderStep(view, static_cast<int>(model.stepNumber()), model.step());
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(view.window.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    fprintf(out, "%.6f\n", wallSeconds() - start);
    return 0;
}

int benchFigure7(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const int images = 100;
    const std::string dir = temporaryDirectory();
    const ChildRun_t one = runDravik({"-D", runDir, "--export", dir + "/one", "--steps", "0:0"}, 3);
    const ChildRun_t many =
        runDravik({"-D", runDir, "--export", dir + "/many", "--steps", "0:" + std::to_string(images - 1)}, 3);
    // The best of three windows, as the exports are.
    double windowTotal = 1e30;
    for (int run = 0; run < 3; run++) {
        double total = 0;
        std::istringstream(runChild({selfPath(), "window-steps", runDir, std::to_string(images)}, true).output) >>
            total;
        windowTotal = std::min(windowTotal, total);
    }
    const double perImage = (many.wall - one.wall) / (images - 1), perFrame = windowTotal / images;
    // The CPU time of an image, both threads, tells what the wall time hides on a loaded machine.
    const double cpuPerImage = (many.cpu - one.cpu) / (images - 1);
    printRow(
        stdout,
        Row_t{"7",
              "--export, 10^5 nodes: one image (step, frame, PNG file; CPU " + formatSeconds(cpuPerImage) + "), wall",
              formatSeconds(perImage), "window step " + formatSeconds(perFrame),
              formatFixed(perImage / perFrame, 2) + "x", "<= 1.5x", perImage <= 1.5 * perFrame ? "yes" : "no"});
    runChild({"rm", "-rf", dir}, false);
    return 0;
}

int benchFigure8(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string& smallRun = args.at(1);
    const std::string dir = temporaryDirectory();
    // The start-up (scenario, nodes, first step) is what a table of one row costs.
    const ChildRun_t start = runDravik({"-D", bigRun, "--stats", dir + "/one.csv", "--steps", "0:0"}, 3);
    const ChildRun_t big = runDravik({"-D", bigRun, "--stats", dir + "/big.csv"}, 3);
    const ChildRun_t small = runDravik({"-D", smallRun, "--stats", dir + "/small.csv"}, 1);
    // The best of three passes of the step model, as the tables are.
    double wall = 1e30;
    for (int run = 0; run < 3; run++) {
        double cpu = 0, passWall = 0;
        std::istringstream(runChild({selfPath(), "stepping", bigRun, "1000000", "0"}, true).output) >> cpu >> passWall;
        wall = std::min(wall, passWall);
    }
    const double pass = big.wall - start.wall;
    printRow(stdout, Row_t{"8a", "--stats over the 10.4 M-line log, 1 ns steps, wall less start-up",
                           formatSeconds(pass), "step model's pass " + formatSeconds(wall),
                           formatFixed(pass / wall, 2) + "x", "<= 1.2x", pass <= 1.2 * wall ? "yes" : "no"});
    printRow(stdout, Row_t{"8b", "  its peak memory", formatFixed(big.peakRssKb / 1024.0, 1) + " MiB",
                           "a tenth of the log " + formatFixed(small.peakRssKb / 1024.0, 1) + " MiB",
                           formatFixed(static_cast<double>(big.peakRssKb) / small.peakRssKb, 2) + "x", "flat (<= 1.1x)",
                           big.peakRssKb <= 1.1 * small.peakRssKb ? "yes" : "no"});
    runChild({"rm", "-rf", dir}, false);
    return 0;
}

int benchFigure10(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string& smallRun = args.at(1);
    const std::string dir = temporaryDirectory();
    const ChildRun_t stats = runDravik({"-D", bigRun, "--stats", dir + "/stats.csv"}, 3);
    const ChildRun_t journeys = runDravik({"-D", bigRun, "--journeys", dir + "/journeys.csv"}, 3);
    printRow(stdout, Row_t{"10a", "--journeys over the 10.4 M-line log, wall", formatSeconds(journeys.wall),
                           "--stats " + formatSeconds(stats.wall), formatFixed(journeys.wall / stats.wall, 2) + "x",
                           "<= 1.5x", journeys.wall <= 1.5 * stats.wall ? "yes" : "no"});
    // The start-up's memory (scenario, nodes, reader) is that of the same run with an empty events log.
    const std::string empty = dir + "/empty";
    mkdir(empty.c_str(), 0777);
    for (const std::string name : {"scenario.xml", "positions.log", "SLRPositions.log"})
        symlink((smallRun + "/" + name).c_str(), (empty + "/" + name).c_str());
    if (FILE* events = fopen((empty + "/events.log").c_str(), "w")) fclose(events);
    long long bigPackets = 0, smallPackets = 0, none = 0;
    const long startKb = journeysRun(empty, dir + "/empty.csv", none).peakRssKb;
    const long bigKb = journeysRun(bigRun, dir + "/big.csv", bigPackets).peakRssKb;
    const long smallKb = journeysRun(smallRun, dir + "/small.csv", smallPackets).peakRssKb;
    const double bigBytes = 1024.0 * (bigKb - startKb) / std::max(1LL, bigPackets);
    const double smallBytes = 1024.0 * (smallKb - startKb) / std::max(1LL, smallPackets);
    printRow(stdout,
             Row_t{"10b", "  its memory per packet above start-up (peak " + formatFixed(bigKb / 1024.0, 0) + " MiB)",
                   formatFixed(bigBytes, 0) + " B", "a tenth of the log " + formatFixed(smallBytes, 0) + " B",
                   formatFixed(bigBytes / smallBytes, 2) + "x", "flat (<= 1.2x)",
                   bigBytes <= 1.2 * smallBytes ? "yes" : "no"});
    runChild({"rm", "-rf", dir}, false);
    return 0;
}
