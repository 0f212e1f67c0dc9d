// Figure 4: loadNodeEvents on a run whose chronogram node keeps about 10^6 events, then redraws
// (drawChronogramFrame: what drawChronogram draws, without its console line and present) in windows of several
// widths, up to the whole run: the first one, the later ones with the frame's calls kept, and those that gather
// the calls again, against the straightforward algorithm where it finishes in reasonable time and otherwise
// against the same frames gathered on one thread and drawn one renderer call each.
// Figure 11: the same on runs where every packet overlaps every other: a thousand long packets of long pulse
// trains sent within less time than the shortest of them lasts (those of the tests' overlap_run.h), a run that the
// bench writes itself, and the 10-million-line log of figure 12d, whose every packet lasts longer than the run.
// Reads a run through the viewer's loaders and opens its window; the child holds the chronogram data and view.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/chronogram.h"
#include "dravik/input_files.h"
#include "log_system.h"
#include "overlap_run.h"
#include "reference_drawing.h"
#include "scenario_parameters.h"

namespace {

size_t visibleCount(const ChronoData_t& data, const ChronoFrame_t& frame) {
    size_t n = 0;
    for (const EventInfo_t& e : data.vectEventInfo)
        n += isEventVisible(e.startDate, e.endDate, frame.viewStart, frame.viewEnd);
    return n;
}

// The least wall time and the least CPU time (of the whole process, the renderer's threads included) of `runs`
// frames, each measured as bestFrameTime does, s. On a shared machine the CPU time says what a frame costs when
// the wall time also holds the waits for a core.
struct FrameTimes_t {
    double wall, cpu;
};
FrameTimes_t bestFrameTimes(SDL_Renderer* renderer, int runs, const std::function<void()>& draw) {
    FrameTimes_t best{1e30, 1e30};
    for (int i = 0; i < runs; i++) {
        const double cpu = cpuSeconds();
        best.wall = std::min(best.wall, bestFrameTime(renderer, 1, draw));
        best.cpu = std::min(best.cpu, cpuSeconds() - cpu);
    }
    return best;
}

// The fields of a line of the child's output, split at '|'.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t bar = line.find('|', from);
        parts.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) return parts;
        from = bar + 1;
    }
}

// "12.3 ms (CPU 4.56 ms)".
std::string wallAndCpu(double wall, double cpu) { return formatSeconds(wall) + " (CPU " + formatSeconds(cpu) + ")"; }

// A window of a figure's redraws.
struct Window_t {
    const char* name;
    simulationTime_t start, width;  // fs
    bool straightforward;           // whether the straightforward algorithm is timed too
};

// Figure 4's windows: the initial one, 1 ns to 100 us mid-run, and a tenth, half and the whole of the run.
std::vector<Window_t> realisticWindows(const ChronoData_t& data, const ChronoView_t& initial) {
    const simulationTime_t middle = data.vectEventInfo[data.vectEventInfo.size() / 2].endDate;
    const simulationTime_t first = data.vectEventInfo.front().startDate, last = data.vectEventInfo.back().endDate;
    return {
        {"initial window (1 ns at 0)", initial.currentTime, initial.stepDuration, true},
        {"1 ns mid-run", middle, 1000000, true},
        {"1 us mid-run", middle, 1000000000, true},
        {"100 us mid-run", middle, 100000000000, false},
        {"a tenth of the run", first + (last - first) / 2, (last - first) / 10, false},
        {"half the run", first + (last - first) / 4, (last - first) / 2, false},
        {"whole run", first, last - first, false},
    };
}

// Figure 11's windows over a run whose packets all overlap: 1 ns and 1 us from the last start, where every packet
// lies, 10 us and 100 us from the first start, and the whole run. None against the straightforward algorithm,
// whose walk of every pair of trains pulse by pulse and line per mark takes minutes there.
std::vector<Window_t> overlapWindows(const ChronoData_t& data) {
    simulationTime_t first = INT64_MAX, lastStart = INT64_MIN, last = INT64_MIN;
    for (const EventInfo_t& e : data.vectEventInfo) {
        first = std::min(first, e.startDate);
        lastStart = std::max(lastStart, e.startDate);
        last = std::max(last, e.endDate);
    }
    return {
        {"1 ns inside every packet", lastStart, 1000000, false},
        {"1 us inside every packet", lastStart, 1000000000, false},
        {"10 us from the first start", first, 10000000000, false},
        {"100 us from the first start", first, 100000000000, false},
        {"whole run", first, last - first, false},
    };
}

}  // namespace

// Child: prints "kept loadCpu loadWall", then one line per window (figure 4's, or figure 11's when a third
// argument "overlap" is given):
// "name|visible|first|firstCpu|later|laterCpu|gathered|gatheredCpu|straightforward|firstBefore|laterBefore": the
// best of three first redraws (pulse meetings unknown, no kept calls), of seven later ones (the frame's calls kept
// by the view), of five that gather the calls again (pulse meetings known), in wall and CPU time, the
// straightforward algorithm's wall time, and the wall times of the first and later redraws with the calls
// gathered on one thread and drawn one renderer call each.
int benchChronoFrames(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    buildViewerParameters({"-D", runDir, "--chrono", args.at(1)});
    const RunInputs_t inputs = initialiseVisualizer();
    const ViewOptions_t options = viewOptions();
    ChronogramView_t view = openChronogramView(initialiseSDL(options.worldXSize, options.worldZSize), options);
    LogOutput reader;
    reader.open(inputs.eventsPath);
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    ChronoData_t data = loadNodeEvents(reader, options);
    fprintf(out, "%zu %.6f %.6f\n", data.vectEventInfo.size(), cpuSeconds() - cpu0, wallSeconds() - wall0);
    if (data.vectEventInfo.empty()) return 1;

    const bool overlap = args.size() > 2 && args[2] == "overlap";
    const std::vector<Window_t> windows = overlap ? overlapWindows(data) : realisticWindows(data, view.view);
    SDL_Renderer* renderer = view.window.renderer;
    for (const Window_t& w : windows) {
        view.view = ChronoView_t{w.start, w.width};
        const ChronoFrame_t frame = chronogramFrame(view);
        // The first redraw finds out which events' pulses meet another's and keeps the frame's calls; later ones
        // reuse both.
        const auto drawFirst = [&] {
            view.callCache.pulsesMeet.clear();
            view.callCache.valid = false;
            drawChronogramFrame(view, data, frame);
        };
        const FrameTimes_t firstTimes = bestFrameTimes(renderer, 3, drawFirst);
        const FrameTimes_t later = bestFrameTimes(renderer, 7, [&] { drawChronogramFrame(view, data, frame); });
        const FrameTimes_t gathered = bestFrameTimes(renderer, 5, [&] {
            view.callCache.valid = false;
            drawChronogramFrame(view, data, frame);
        });
        // The same frames as this drawing began: the calls gathered on one thread and drawn one renderer call
        // each, the first time and after.
        view.callCache.twoThreadEvents = SIZE_MAX;
        view.composedFromCalls = SIZE_MAX;
        const FrameTimes_t firstBefore = bestFrameTimes(renderer, 3, drawFirst);
        const FrameTimes_t laterBefore = bestFrameTimes(renderer, 5, [&] { drawChronogramFrame(view, data, frame); });
        view.callCache.twoThreadEvents = chronoTwoThreadEvents;
        view.composedFromCalls = ChronogramView_t{}.composedFromCalls;
        int32_t shade = 100;
        const auto drawStraightforward = [&] {
            drawStraightforwardChronogramFrame(view.window, options.chronoNodeId, data, frame, shade);
        };
        const double straightforward = w.straightforward ? bestFrameTime(renderer, 1, drawStraightforward) : 0;
        fprintf(out, "%s|%zu|%.6f|%.6f|%.6f|%.6f|%.6f|%.6f|%.6f|%.6f|%.6f\n", w.name, visibleCount(data, frame),
                firstTimes.wall, firstTimes.cpu, later.wall, later.cpu, gathered.wall, gathered.cpu, straightforward,
                firstBefore.wall, laterBefore.wall);
    }
    return 0;
}

namespace {

// Runs the chrono-frames child on a run (`childArgs` after the run directory) and prints the rows of figure
// `figure`, lettered from `letter` on: the load against wc -l, then each window's redraws.
int printChronoFigure(const std::string& figure, char letter, const std::string& runDir,
                      const std::vector<std::string>& childArgs) {
    const ChildRun_t wc = bestChildRun({"wc", "-l", runDir + "/events.log"}, 3);
    std::vector<std::string> command = {selfPath(), "chrono-frames", runDir};
    command.insert(command.end(), childArgs.begin(), childArgs.end());
    const ChildRun_t run = runChild(command, true);
    size_t kept = 0;
    double loadCpu = 0, loadWall = 0;
    const size_t firstEnd = run.output.find('\n');
    if (firstEnd == std::string::npos || sscanf(run.output.c_str(), "%zu %lf %lf", &kept, &loadCpu, &loadWall) != 3) {
        printRow(stdout, Row_t{figure, "chronogram: failed", "", "", "", "", ""});
        return 1;
    }
    printRow(stdout,
             Row_t{figure + letter++, "loadNodeEvents, " + formatCount(static_cast<double>(kept)) + " kept events, CPU",
                   formatSeconds(loadCpu), "wc -l " + formatSeconds(wc.cpu), formatFixed(loadCpu / wc.cpu, 1) + "x", "",
                   ""});
    for (size_t from = firstEnd + 1; from < run.output.size();) {
        size_t end = run.output.find('\n', from);
        if (end == std::string::npos) end = run.output.size();
        const std::vector<std::string> f = fields(run.output.substr(from, end - from));
        from = end + 1;
        if (f.size() != 11) continue;
        const std::string& name = f[0];
        const double visible = std::stod(f[1]), first = std::stod(f[2]), firstCpu = std::stod(f[3]);
        const double later = std::stod(f[4]), laterCpu = std::stod(f[5]);
        const double gathered = std::stod(f[6]), gatheredCpu = std::stod(f[7]), straightforward = std::stod(f[8]);
        const double firstBefore = std::stod(f[9]), laterBefore = std::stod(f[10]);
        // Small windows against the straightforward drawing; the others, where it would take minutes, against
        // the drawing as it was before the calls were gathered on two threads and drawn as one texture.
        const std::string baseline = straightforward > 0 ? "straightforward " + formatSeconds(straightforward)
                                                         : "1 thread, 1 call each " + formatSeconds(firstBefore);
        const double baselineTime = straightforward > 0 ? straightforward : firstBefore;
        printRow(stdout, Row_t{figure + letter++, "redraw, " + name + ", " + formatCount(visible) + " visible",
                               wallAndCpu(first, firstCpu), baseline, formatFixed(baselineTime / first, 1) + "x faster",
                               "<= 50 ms", first <= 0.050 ? "yes" : "no"});
        printRow(stdout,
                 Row_t{"", "  the same, redrawn (calls kept)", wallAndCpu(later, laterCpu),
                       "1 call each " + formatSeconds(laterBefore), formatFixed(laterBefore / later, 1) + "x faster",
                       "<= 16 ms", later <= 0.016 ? "yes" : "no"});
        printRow(stdout,
                 Row_t{"", "  the same, calls gathered again", wallAndCpu(gathered, gatheredCpu), "", "", "", ""});
    }
    return 0;
}

}  // namespace

int benchFigure4(const std::vector<std::string>& args) { return printChronoFigure("4", 'a', args.at(0), {args.at(1)}); }

int benchFigure11(const std::vector<std::string>& args) {
    const char letter = args.size() > 2 && args[2].size() == 1 ? args[2][0] : 'a';
    return printChronoFigure("11", letter, args.at(0), {args.at(1), "overlap"});
}

namespace {

// The run of figure 11: the packets of overlappingPackets, pulses of 100 ps (fs), from nodes 0, 1, 2 and 4 to the
// chronogram node.
const simulationTime_t overlapPulse_fs = 100000;
const int32_t overlapNode = 3;

bool writeText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "w");
    const bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    return file != nullptr && fclose(file) == 0 && written;
}

}  // namespace

// Writes the run of figure 11 into DIR (made when missing): its scenario, the positions of nodes 0 to 4 and the
// events log, through the simulator's log system. Each packet is logged as its send at its transmitter (which
// gives the transmitter a row) and, at node 3, as a collision, or now and then as a reception or an ignored
// packet, the lines in time order.
int benchOverlapRun(const std::vector<std::string>& args) {
    std::string directory = args.at(0);
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return 1;
    const std::string scenario =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scenario>\n  <name>overlapping packets</name>\n"
        "  <description>Every packet overlaps every other.</description>\n"
        "  <world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\"/>\n"
        "  <routing backoffRNGSeed=\"1\" defaultBackoffWindow=\"1000\"><flooding/></routing>\n  <log/>\n"
        "  <modulation>\n    <ts-ook defaultBeta=\"" +
        std::to_string(overlapRunBeta) + "\" pulseDuration_fs=\"" + std::to_string(overlapPulse_fs) +
        "\" defaultCommRange_nm=\"2000000\" maxConcurrentReceptions=\"4\" minIntervalBetweenSends=\"1000\""
        " minIntervalBetweenReceiveAndSend=\"1000\" payloadRNGSeed=\"1\"/>\n  </modulation>\n</scenario>\n";
    std::string positions;
    for (int32_t node = 0; node <= 4; node++)
        positions += std::to_string(node) + " " + std::to_string(100000 * (node + 1)) + " 500 500000\n";
    if (!writeText(directory + "/scenario.xml", scenario) || !writeText(directory + "/positions.log", positions))
        return 1;

    std::string program = "dravik_bench", option = "-D";
    char* parameterArgs[] = {program.data(), option.data(), directory.data(), nullptr};
    ScenarioParameters::initialize(3, parameterArgs, ProgramKind_t::SIMULATOR);
    LogSystem::initLogSystem();
    LogOutput& log = LogSystem::EventsLogOutput;
    if (log.outputFile == nullptr) return 1;
    std::vector<EventInfo_t> packets =
        overlappingPackets(std::stoull(args.at(1)), std::stoul(args.at(2)), overlapPulse_fs);
    std::sort(packets.begin(), packets.end(),
              [](const EventInfo_t& a, const EventInfo_t& b) { return a.endDate < b.endDate; });
    int32_t seqno = 0;
    for (const EventInfo_t& p : packets) {
        // The few hundred fs on the way left out, so that the lines stay in time order.
        const long time = p.endDate;
        const int32_t from = p.transmitterId;
        log.log(LogSystem::sentEventLog, time, from, from, p.beta, p.size, 0, 0, seqno, 0, 0, 0, 0);
        if (seqno % 10 == 0)
            log.log(LogSystem::receptionEventLog, time, overlapNode, from, p.beta, p.size, 0, seqno, 0, 0, 0, 0);
        else if (seqno % 10 == 1)
            log.log(LogSystem::ignoredEventLog, time, overlapNode, from, p.beta, p.size, 0, 0, seqno);
        else
            log.log(LogSystem::collisionEventLog, time, overlapNode, from, p.beta, p.size, 0, 0, seqno);
        seqno++;
    }
    log.close();
    return 0;
}
