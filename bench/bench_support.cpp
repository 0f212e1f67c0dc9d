// Shared helpers of the benchmark programs: clocks, measured child processes, the split between the viewer's
// console output and the table, frame timing and table formatting. Writes descriptor 1 of the process; reads
// back from the renderer that the caller's frames draw into.
#include "bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>

// Durations come from the difference of two wallSeconds readings, both for child processes and for
// frames. runChild forks, redirects and reaps one program, and bestChildRun repeats it and keeps
// the quickest run whole, so its figures belong together. keepTableOutput moves the former
// standard output to a new stream, which then has to be the one passed to printHeader and
// printRow, since descriptor 1 discards what it gets. The formatters return strings, the form in
// which Row_t holds its cells.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
    // This clock leaves out child processes, so runChild takes their CPU time from wait4.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

}  // namespace

ChildRun_t runChild(const std::vector<std::string>& args, bool keepOutput) {
    ChildRun_t run;
    int pipeEnds[2] = {-1, -1};
    if (keepOutput && pipe(pipeEnds) != 0) return run;
    const double start = wallSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = keepOutput ? pipeEnds[1] : open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        if (keepOutput) close(pipeEnds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(127);
    }
    if (keepOutput) {
        // While the parent holds a write end, read never reports end of file and the loop below
        // would hang.
        close(pipeEnds[1]);
        char block[4096];
        // Draining comes before the wait, because a child that fills the pipe blocks until someone
        // reads.
        for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;)
            run.output.append(block, static_cast<size_t>(got));
        close(pipeEnds[0]);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.wall = wallSeconds() - start;
        run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        run.peakRssKb = usage.ru_maxrss;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

ChildRun_t bestChildRun(const std::vector<std::string>& args, int runs) {
    ChildRun_t best;
    for (int i = 0; i < runs; i++) {
        const ChildRun_t run = runChild(args, false);
        // The first run is taken unconditionally: the default wall of 0 could never be beaten.
        if (i == 0 || run.wall < best.wall) best = run;
    }
    return best;
}

std::string selfPath() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string temporaryDirectory() {
    char pattern[] = "/tmp/dravik-bench-XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "/tmp";
}

FILE* keepTableOutput() {
    // Text still buffered must leave before descriptor 1 changes, or it would end up in /dev/null.
    fflush(stdout);
    FILE* table = fdopen(dup(1), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    // Line buffering lets each row appear once printed, even when the table goes to a file or
    // pipe.
    setvbuf(table, nullptr, _IOLBF, 0);
    return table;
}

void printHeader(FILE* out) {
    printRow(out, Row_t{"fig", "what", "measured", "baseline (same run)", "ratio", "target", "met"});
    fprintf(out, "%s\n", std::string(150, '-').c_str());
}

void printRow(FILE* out, const Row_t& row) {
    fprintf(out, "%-4s %-46s %-16s %-34s %-14s %-24s %s\n", row.figure.c_str(), row.what.c_str(), row.measured.c_str(),
            row.baseline.c_str(), row.ratio.c_str(), row.target.c_str(), row.met.c_str());
}

std::string formatFixed(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {

// Three significant digits of a positive value.
std::string threeDigits(double value) {
    // 123.4 gives "123", 12.34 gives "12.3" and 1.234 gives "1.23".
    if (value >= 100) return formatFixed(value, 0);
    if (value >= 10) return formatFixed(value, 1);
    return formatFixed(value, 2);
}

}  // namespace

std::string formatSeconds(double seconds) {
    if (seconds >= 1) return threeDigits(seconds) + " s";
    // 0.0123 s is scaled to 12.3 and printed as "12.3 ms".
    if (seconds >= 1e-3) return threeDigits(seconds * 1e3) + " ms";
    return threeDigits(seconds * 1e6) + " us";
}

std::string formatCount(double count) {
    if (count >= 1e6) return threeDigits(count / 1e6) + " M";
    if (count >= 1e3) return threeDigits(count / 1e3) + " k";
    return threeDigits(count);
}

double bestFrameTime(SDL_Renderer* renderer, int runs, const std::function<void()>& draw) {
    // Stays the result when `runs` is zero or less.
    double best = 1e30;
    for (int i = 0; i < runs; i++) {
        const double start = wallSeconds();
        draw();
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        best = std::min(best, wallSeconds() - start);
    }
    return best;
}
