// Figure 4: loadNodeEvents on a run whose chronogram node keeps about 10^6 events, then one redraw
// (drawChronogramFrame: what drawChronogram draws, without its console line and present) in windows of several
// widths, against the straightforward algorithm where it finishes in reasonable time. Reads a run through the
// viewer's loaders and opens its window; the child holds the chronogram data and view.
#include <algorithm>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/chronogram.h"
#include "dravik/input_files.h"
#include "reference_drawing.h"

namespace {

size_t visibleCount(const ChronoData_t& data, const ChronoFrame_t& frame) {
    size_t n = 0;
    for (const EventInfo_t& e : data.vectEventInfo)
        n += isEventVisible(e.startDate, e.endDate, frame.viewStart, frame.viewEnd);
    return n;
}

}  // namespace

// Child: prints "kept loadCpu loadWall", then one line per window: "name|visible|first|later|straightforward",
// the first redraw after the index was built, the best of the later ones, and the straightforward algorithm's.
int benchChronoFrames(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    buildViewerParameters({"-D", runDir, "--chrono", args.at(1)});
    const RunInputs_t inputs = initialiseVisualizer();
    ChronogramView_t view = openChronogramView(initialiseSDL());
    LogOutput reader;
    reader.open(inputs.eventsPath);
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    ChronoData_t data = loadNodeEvents(reader);
    fprintf(out, "%zu %.6f %.6f\n", data.vectEventInfo.size(), cpuSeconds() - cpu0, wallSeconds() - wall0);
    if (data.vectEventInfo.empty()) return 1;

    const simulationTime_t middle = data.vectEventInfo[data.vectEventInfo.size() / 2].endDate;
    const simulationTime_t first = data.vectEventInfo.front().startDate, last = data.vectEventInfo.back().endDate;
    struct Window_t {
        const char* name;
        simulationTime_t start, width;  // fs
        bool straightforward;           // whether the straightforward algorithm is timed too
    };
    const Window_t windows[] = {
        {"initial window (1 ns at 0)", view.view.currentTime, view.view.stepDuration, true},
        {"1 ns mid-run", middle, 1000000, true},
        {"1 us mid-run", middle, 1000000000, true},
        {"100 us mid-run", middle, 100000000000, false},
        {"whole run", first, last - first, false},
    };
    SDL_Renderer* renderer = view.window.renderer;
    for (const Window_t& w : windows) {
        view.view = ChronoView_t{w.start, w.width};
        const ChronoFrame_t frame = chronogramFrame(view);
        // The first redraw finds out which events' pulses meet another's; later ones remember it.
        std::fill(data.eventIndex.pulsesMeet.begin(), data.eventIndex.pulsesMeet.end(), EventIndex_t::PULSES_UNKNOWN);
        const double first = bestFrameTime(renderer, 1, [&] { drawChronogramFrame(view, data, frame); });
        const double fast = bestFrameTime(renderer, 7, [&] { drawChronogramFrame(view, data, frame); });
        int32_t shade = 100;
        const double straightforward =
            w.straightforward
                ? bestFrameTime(renderer, 1,
                                [&] { drawStraightforwardChronogramFrame(view.window, data, frame, shade); })
                : 0;
        fprintf(out, "%s|%zu|%.6f|%.6f|%.6f\n", w.name, visibleCount(data, frame), first, fast, straightforward);
    }
    return 0;
}

int benchFigure4(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const ChildRun_t wc = bestChildRun({"wc", "-l", runDir + "/events.log"}, 3);
    const ChildRun_t run = runChild({selfPath(), "chrono-frames", runDir, args.at(1)}, true);
    size_t kept = 0;
    double loadCpu = 0, loadWall = 0;
    const size_t firstEnd = run.output.find('\n');
    if (firstEnd == std::string::npos || sscanf(run.output.c_str(), "%zu %lf %lf", &kept, &loadCpu, &loadWall) != 3) {
        printRow(stdout, Row_t{"4", "chronogram: failed", "", "", "", "", ""});
        return 1;
    }
    printRow(stdout, Row_t{"4a", "loadNodeEvents, " + formatCount(static_cast<double>(kept)) + " kept events, CPU",
                           formatSeconds(loadCpu), "wc -l " + formatSeconds(wc.cpu),
                           formatFixed(loadCpu / wc.cpu, 1) + "x", "", ""});
    char letter = 'b';
    for (size_t from = firstEnd + 1; from < run.output.size();) {
        size_t end = run.output.find('\n', from);
        if (end == std::string::npos) end = run.output.size();
        const std::string line = run.output.substr(from, end - from);
        from = end + 1;
        const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
        const size_t d = line.find('|', c + 1);
        if (d == std::string::npos) continue;
        const double visible = std::stod(line.substr(a + 1, b - a - 1));
        const double first = std::stod(line.substr(b + 1, c - b - 1)), later = std::stod(line.substr(c + 1, d - c - 1));
        const double straightforward = std::stod(line.substr(d + 1));
        const std::string figure = std::string("4") + letter++;
        printRow(stdout, Row_t{figure, "redraw, " + line.substr(0, a) + ", " + formatCount(visible) + " visible",
                               formatSeconds(first),
                               straightforward > 0 ? "straightforward " + formatSeconds(straightforward)
                                                   : "straightforward: not run",
                               straightforward > 0 ? formatFixed(straightforward / first, 0) + "x faster" : "",
                               "<= 50 ms", first <= 0.050 ? "yes" : "no"});
        printRow(stdout, Row_t{"", "  the same, redrawn (pulse meetings known)", formatSeconds(later), "", "",
                               "<= 50 ms", later <= 0.050 ? "yes" : "no"});
    }
    return 0;
}
