// Figure 9: the real viewer following an events log (dravik -D RUN --follow, 2D map, End pressed) in the X server
// of the benchmark. (9a) the viewer's CPU time while the log does not grow; (9b-9e) a writer thread appending a
// run's lines at 10^5 and at 10^6 lines/s: the delay from a line's write to the viewer's step line that counts it,
// and whether the newest step was shown within 200 ms of the writer's end. The viewer's console comes through a
// pipe, each line stamped when it is read; End and Ctrl+q go to its window through xdotool. Owns the follow
// directory it writes (under /tmp, removed at the end) and the viewer processes it starts.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "bench.h"
#include "bench_support.h"

namespace {

// The sample runs' events log: their scenario has no prefix.
const char* const eventsName = "events.log";
const double delayTarget = 0.200;  // s

// ------------------------------------------------------------------------------------------------------------
// The viewer process and its console
// ------------------------------------------------------------------------------------------------------------

struct ConsoleLine_t {
    double wall;  // when it was read, s (wallSeconds)
    std::string text;
};

// A viewer started by the figure: its process and the read end of the pipe of its standard output.
struct Viewer_t {
    pid_t pid = -1;
    int console = -1;
    std::string partial;  // the start of a line whose line feed has not come yet
    std::vector<ConsoleLine_t> lines;
    size_t stepLines = 0;  // of them, "rendering step ..."
};

void startViewer(Viewer_t& viewer, const std::string& runDir) {
    int ends[2];
    if (pipe(ends) != 0) return;
    viewer.pid = fork();
    if (viewer.pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(ends[1], 1);
        close(ends[0]);
        execl(DRAVIK_BINARY, DRAVIK_BINARY, "-D", runDir.c_str(), "--follow", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    viewer.console = ends[0];
}

// Reads the viewer's console until `until` (wallSeconds) or until it printed `steps` step lines in all (when not 0);
// true in the second case. The viewer flushes each of its lines, so a line is read as soon as it is printed.
bool readConsole(Viewer_t& viewer, double until, size_t steps = 0) {
    for (;;) {
        if (steps > 0 && viewer.stepLines >= steps) return true;
        const double now = wallSeconds();
        if (now >= until || viewer.console < 0) return false;
        pollfd ready{viewer.console, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>((until - now) * 1000) + 1) <= 0) continue;
        char block[65536];
        const ssize_t got = read(viewer.console, block, sizeof block);
        const double readAt = wallSeconds();
        if (got <= 0) {
            close(viewer.console);
            viewer.console = -1;
            return false;
        }
        viewer.partial.append(block, static_cast<size_t>(got));
        for (size_t end; (end = viewer.partial.find('\n')) != std::string::npos; viewer.partial.erase(0, end + 1)) {
            viewer.lines.push_back(ConsoleLine_t{readAt, viewer.partial.substr(0, end)});
            if (viewer.lines.back().text.rfind("rendering step ", 0) == 0) viewer.stepLines++;
        }
    }
}

// The output of an X client run to its end.
std::string xClient(const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return runChild(all, true).output;
}

// The viewer's window once it shows, focused, or "" after 30 s. The console is read meanwhile, so that the viewer
// never waits on a full pipe.
std::string focusedWindow(Viewer_t& viewer) {
    std::string window;
    for (const double end = wallSeconds() + 30; window.empty() && wallSeconds() < end;) {
        readConsole(viewer, wallSeconds() + 0.1);
        const std::string found = xClient({"search", "--onlyvisible", "--name", "^Dravik 0\\.9\\.5\\+$"});
        if (!found.empty() && found.find('\n') == found.size() - 1) window = found.substr(0, found.size() - 1);
    }
    // A focus asked for just before the window is mapped goes back to the root: asked again until it holds.
    for (const double end = wallSeconds() + 10; !window.empty() && wallSeconds() < end;) {
        xClient({"windowfocus", window});
        if (xClient({"getwindowfocus"}) == window + "\n") return window;
        readConsole(viewer, wallSeconds() + 0.05);
    }
    return "";
}

// Waits for the step line of the start, presses End and waits for End's step line; false when one of them did not
// come within 10 s.
bool pressEnd(Viewer_t& viewer) {
    if (!readConsole(viewer, wallSeconds() + 10, 1)) return false;
    xClient({"key", "End"});
    return readConsole(viewer, wallSeconds() + 10, 2);
}

// Quits with Ctrl+q; a viewer still there after 5 s is killed. Reaps it and closes its console.
void endViewer(Viewer_t& viewer) {
    if (viewer.pid <= 0) return;
    xClient({"key", "ctrl+q"});
    for (const double end = wallSeconds() + 5; viewer.pid > 0 && wallSeconds() < end;) {
        readConsole(viewer, wallSeconds() + 0.05);
        if (waitpid(viewer.pid, nullptr, WNOHANG) == viewer.pid) viewer.pid = -1;
    }
    if (viewer.pid > 0) {
        kill(viewer.pid, SIGKILL);
        waitpid(viewer.pid, nullptr, 0);
        viewer.pid = -1;
    }
    if (viewer.console >= 0) close(viewer.console);
    viewer.console = -1;
}

// User + system CPU time of process `pid`, every thread, from /proc/PID/stat, s (clock ticks, 10 ms each here).
double processCpuSeconds(pid_t pid) {
    FILE* file = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return 0;
    char text[4096] = "";
    const size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = '\0';
    // "pid (command) state ppid ...": the command may hold blanks and parentheses, the last ")" ends it. utime and
    // stime are the 14th and 15th fields, the 12th and 13th after it.
    const char* rest = strrchr(text, ')');
    unsigned long long user = 0, system = 0;
    if (rest == nullptr ||
        sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ------------------------------------------------------------------------------------------------------------
// The followed run and its writer
// ------------------------------------------------------------------------------------------------------------

// The first lines of a run's events log, kept to be written again: the bytes, and for each data line the offset
// just after it (the format lines before it included) and its time.
struct SourceLog_t {
    std::string bytes;
    std::vector<size_t> ends;
    std::vector<int64_t> times;  // fs
};

// Reads the data lines up to `lines` of them (fewer when the log is shorter); every line of the sample runs is a
// packet event, "FORMAT_ID TIME ...", and the lines starting with '#' are format lines.
SourceLog_t readSourceLog(const std::string& path, size_t lines) {
    SourceLog_t source;
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) return source;
    std::vector<char> block(1 << 24);
    size_t scanned = 0;
    for (size_t got; source.times.size() < lines && (got = fread(block.data(), 1, block.size(), file)) > 0;) {
        source.bytes.append(block.data(), got);
        for (size_t end; source.times.size() < lines && (end = source.bytes.find('\n', scanned)) != std::string::npos;
             scanned = end + 1) {
            if (source.bytes[scanned] == '#') continue;
            const char* time = strchr(source.bytes.c_str() + scanned, ' ');
            source.times.push_back(time != nullptr ? strtoll(time, nullptr, 10) : 0);
            source.ends.push_back(end + 1);
        }
    }
    fclose(file);
    source.bytes.resize(source.ends.empty() ? 0 : source.ends.back());
    return source;
}

// A directory with the run's files but its events log, linked, and an events log of the source's first `lines`
// data lines; "" when it cannot be made.
std::string makeFollowDirectory(const std::string& runDir, const SourceLog_t& source, size_t lines) {
    const std::string dir = temporaryDirectory();
    DIR* run = opendir(runDir.c_str());
    if (run == nullptr) return "";
    while (const dirent* entry = readdir(run)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != eventsName &&
            symlink((runDir + "/" + name).c_str(), (dir + "/" + name).c_str()) != 0) {
            closedir(run);
            return "";
        }
    }
    closedir(run);
    FILE* log = fopen((dir + "/" + eventsName).c_str(), "w");
    const size_t size = source.ends[lines - 1];
    const bool written = log != nullptr && fwrite(source.bytes.data(), 1, size, log) == size;
    if (log != nullptr && fclose(log) != 0) return "";
    return written ? dir : "";
}

// One write of the writer: the data lines written once it is done, and when it began (a line may be read as soon
// as its write begins), s.
struct WriteBatch_t {
    size_t lines;
    double wall;
};

// Appends the source's data lines from `first` on to the log at `path`, `rate` lines a second for `seconds`, in
// one write every millisecond of the lines then due.
std::vector<WriteBatch_t> writeAtRate(const std::string& path, const SourceLog_t& source, size_t first, double rate,
                                      double seconds) {
    std::vector<WriteBatch_t> batches;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return batches;
    const size_t last = std::min(source.times.size(), first + static_cast<size_t>(rate * seconds));
    const auto start = std::chrono::steady_clock::now();
    for (size_t written = first, tick = 1; written < last; tick++) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(tick));
        const size_t due = std::min(last, first + static_cast<size_t>(rate * 1e-3 * static_cast<double>(tick)));
        if (due == written) continue;
        const size_t from = source.ends[written - 1], to = source.ends[due - 1];
        batches.push_back(WriteBatch_t{due, wallSeconds()});
        if (write(fd, source.bytes.data() + from, to - from) != static_cast<ssize_t>(to - from)) break;
        written = due;
    }
    close(fd);
    return batches;
}

// ------------------------------------------------------------------------------------------------------------
// What the step lines show
// ------------------------------------------------------------------------------------------------------------

// A step line, "rendering step N [ start , end ], (k events)", and when it was read.
struct StepLine_t {
    double wall;         // s
    int64_t start, end;  // fs
    long events;
};

std::vector<StepLine_t> stepLines(const std::vector<ConsoleLine_t>& lines, double from) {
    std::vector<StepLine_t> steps;
    for (const ConsoleLine_t& line : lines) {
        StepLine_t step{line.wall, 0, 0, 0};
        long number = 0;
        if (line.wall >= from &&
            sscanf(line.text.c_str(), "rendering step %ld [ %" SCNd64 " , %" SCNd64 " ], (%ld events)", &number,
                   &step.start, &step.end, &step.events) == 4)
            steps.push_back(step);
    }
    return steps;
}

// The index of the newest data line that a step line counts: its lines are the step's first `events` lines, those
// from the first one at or after its start, since the log's times never go down. -1 when they do not fit the
// lines written before the step line was read (a step line the figure cannot explain).
long newestCounted(const StepLine_t& step, const SourceLog_t& source, size_t writtenBefore) {
    const size_t first = static_cast<size_t>(std::lower_bound(source.times.begin(), source.times.end(), step.start) -
                                             source.times.begin());
    const size_t newest = first + static_cast<size_t>(step.events) - 1;
    if (step.events <= 0 || newest >= writtenBefore || source.times[newest] >= step.end) return -1;
    return static_cast<long>(newest);
}

// The data lines whose writes had begun by `wall`, and when the write of line `line` began.
size_t linesWrittenBy(const std::vector<WriteBatch_t>& batches, size_t initial, double wall) {
    const auto after = std::upper_bound(batches.begin(), batches.end(), wall,
                                        [](double w, const WriteBatch_t& b) { return w < b.wall; });
    return after == batches.begin() ? initial : (after - 1)->lines;
}
double writeBegan(const std::vector<WriteBatch_t>& batches, size_t line) {
    return std::upper_bound(batches.begin(), batches.end(), line,
                            [](size_t l, const WriteBatch_t& b) { return l < b.lines; })
        ->wall;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct FollowFigures_t {
    std::vector<double> delays;  // s, one per step line that counts a line of the writer
    double longestWait = 0;      // s, the longest from a line's write to the first step line counting it or later ones
    int unexplained = 0;         // step lines whose counted lines do not fit what was written
    double caughtUp = -1;        // s from the writer's last write to the step line counting its last line; -1: none
    double updateInterval = 0;   // median between two step lines while the writer wrote, s
    size_t updates = 0;          // step lines while the writer wrote
};

// The step lines read from the writer's start on; `initial` data lines were in the log before it.
FollowFigures_t followFigures(const std::vector<StepLine_t>& steps, const SourceLog_t& source, size_t initial,
                              const std::vector<WriteBatch_t>& batches) {
    FollowFigures_t figures;
    const size_t lastLine = batches.back().lines - 1;
    const double writerEnd = batches.back().wall;
    std::vector<double> intervals;
    size_t reached = initial;  // the lines before it were counted by a step line already
    for (size_t i = 0; i < steps.size(); i++) {
        const long newest = newestCounted(steps[i], source, linesWrittenBy(batches, initial, steps[i].wall));
        if (newest < 0) {
            fprintf(stderr,
                    "figure 9: step line [ %" PRId64 " , %" PRId64 " ], (%ld events) does not fit the lines written\n",
                    steps[i].start, steps[i].end, steps[i].events);
            figures.unexplained++;
            continue;
        }
        if (static_cast<size_t>(newest) < initial) continue;
        figures.delays.push_back(steps[i].wall - writeBegan(batches, static_cast<size_t>(newest)));
        // The line right after those reached before waited longest for this step line.
        if (static_cast<size_t>(newest) >= reached) {
            figures.longestWait = std::max(figures.longestWait, steps[i].wall - writeBegan(batches, reached));
            reached = static_cast<size_t>(newest) + 1;
        }
        if (static_cast<size_t>(newest) == lastLine && figures.caughtUp < 0)
            figures.caughtUp = steps[i].wall - writerEnd;
        if (steps[i].wall > writerEnd) continue;
        figures.updates++;
        if (i > 0) intervals.push_back(steps[i].wall - steps[i - 1].wall);
    }
    figures.updateInterval = median(intervals);
    return figures;
}

// ------------------------------------------------------------------------------------------------------------
// The rows
// ------------------------------------------------------------------------------------------------------------

void printFailure(const std::string& figure, const std::string& what, const std::string& why) {
    printRow(stdout, Row_t{figure, what, "not measured", why, "", "", "no"});
}

// 9a: End pressed on a log that no one writes, then the viewer's CPU time over `seconds` of wall time.
void idleFigure(const std::string& runDir, double seconds) {
    const std::string what = "--follow, End, log not growing: viewer's CPU";
    Viewer_t viewer;
    startViewer(viewer, runDir);
    if (focusedWindow(viewer).empty() || !pressEnd(viewer)) {
        endViewer(viewer);
        return printFailure("9a", what, "no window or no step line for End");
    }
    readConsole(viewer, wallSeconds() + 1);  // the frame of End presented, the watch started
    const size_t linesBefore = viewer.lines.size();
    const double cpu0 = processCpuSeconds(viewer.pid), wall0 = wallSeconds();
    readConsole(viewer, wall0 + seconds);
    const double cpu = processCpuSeconds(viewer.pid) - cpu0, wall = wallSeconds() - wall0;
    const size_t printed = viewer.lines.size() - linesBefore;
    endViewer(viewer);
    const double share = cpu / wall;
    printRow(
        stdout,
        Row_t{"9a", what + " over " + formatSeconds(wall) + " wall", formatFixed(share * 100, 2) + " % of a core",
              "CPU " + formatFixed(cpu * 1e3, 0) + " ms (10 ms ticks), " + std::to_string(printed) + " console lines",
              "", "<= 1 % of one core", share <= 0.01 ? "yes" : "no"});
}

// The delays' row and the row of the viewer's catching up. A step line comes before its frame is drawn: the
// targets hold for the delays with one window step's time (`frame`, s) added.
void printRateRows(const FollowFigures_t& figures, double cpu, double frame, const std::string (&rows)[2],
                   const std::string& what) {
    const double worst = figures.delays.empty() ? 0 : *std::max_element(figures.delays.begin(), figures.delays.end());
    const std::string unexplained =
        figures.unexplained > 0 ? ", " + std::to_string(figures.unexplained) + " step lines unexplained" : "";
    const bool delaysMet = !figures.delays.empty() && worst + frame <= delayTarget && figures.unexplained == 0;
    printRow(
        stdout,
        Row_t{rows[0], what + ": step line after its newest line, worst of " + std::to_string(figures.delays.size()),
              formatSeconds(worst),
              "median " + formatSeconds(median(figures.delays)) +
                  ", any line waits <= " + formatSeconds(figures.longestWait) + unexplained,
              "", "<= 200 ms with a frame " + formatSeconds(frame), delaysMet ? "yes" : "no"});
    const std::string cpuEach = figures.updates > 0 ? formatSeconds(cpu / static_cast<double>(figures.updates)) : "-";
    const bool caughtUp = figures.caughtUp >= 0 && figures.caughtUp + frame <= delayTarget;
    printRow(stdout, Row_t{rows[1], "  writer's last line in a step line, after its write",
                           figures.caughtUp >= 0 ? formatSeconds(figures.caughtUp) : "not within 1 s",
                           "a step line every " + formatSeconds(figures.updateInterval) + ", CPU " + cpuEach + " each",
                           "", "<= 200 ms with a frame", caughtUp ? "yes" : "no"});
}

// Two rows: the delays at `rate` lines/s appended for `seconds`, and whether the viewer kept up.
void rateFigure(const std::string& runDir, const SourceLog_t& source, double rate, double seconds, double frame,
                const std::string (&rows)[2], const std::string& rateText) {
    const std::string what = "--follow, End, writer at " + rateText + " lines/s";
    const size_t initial = 10000;  // data lines in the log at the start: the first step or so
    if (source.times.size() < initial + static_cast<size_t>(rate * seconds))
        return printFailure(rows[0], what, "the source run is too short");
    const std::string dir = makeFollowDirectory(runDir, source, initial);
    if (dir.empty()) return printFailure(rows[0], what, "no follow directory");
    Viewer_t viewer;
    startViewer(viewer, dir);
    if (focusedWindow(viewer).empty() || !pressEnd(viewer)) {
        endViewer(viewer);
        runChild({"rm", "-rf", dir}, false);
        return printFailure(rows[0], what, "no window or no step line for End");
    }
    readConsole(viewer, wallSeconds() + 0.5);
    std::vector<WriteBatch_t> batches;
    const double start = wallSeconds(), cpu0 = processCpuSeconds(viewer.pid);
    std::thread writer([&] { batches = writeAtRate(dir + "/" + eventsName, source, initial, rate, seconds); });
    readConsole(viewer, start + seconds);
    writer.join();
    const double cpu = processCpuSeconds(viewer.pid) - cpu0;
    // What the viewer shows in the second after the writer's end tells whether it kept up.
    readConsole(viewer, wallSeconds() + 1);
    endViewer(viewer);
    runChild({"rm", "-rf", dir}, false);
    if (batches.empty()) return printFailure(rows[0], what, "the writer wrote nothing");
    printRateRows(followFigures(stepLines(viewer.lines, start), source, initial, batches), cpu, frame, rows, what);
}

}  // namespace

int benchFigure9(const std::vector<std::string>& args) {
    const std::string& smallRun = args.at(0);
    const std::string& bigRun = args.at(1);
    idleFigure(smallRun, 10);
    // 10^5 lines/s for 6 s and 10^6 lines/s for 3 s: 0.6 and 3 million lines of the big run, its first 60 and 300
    // steps of 1 ns.
    const SourceLog_t source = readSourceLog(bigRun + "/" + eventsName, 3010000);
    // A window step of the same nodes (step read, frame drawn and presented), the best of three runs of 20: what
    // the viewer does after printing a step line.
    double frame = 1e30;
    for (int run = 0; run < 3; run++) {
        double total = 0;
        std::istringstream(runChild({selfPath(), "window-steps", bigRun, "20"}, true).output) >> total;
        frame = std::min(frame, total / 20);
    }
    rateFigure(bigRun, source, 1e5, 6, frame, {"9b", "9c"}, "10^5");
    rateFigure(bigRun, source, 1e6, 3, frame, {"9d", "9e"}, "10^6");
    return 0;
}
