// Shared helpers of the benchmark programs: clocks, child processes measured by the kernel, the viewer's
// console output kept apart from the benchmark's table, frame timing, and the rows of the printed table.
// Writes the process's standard output descriptor (sent to /dev/null so that the viewer's own console lines do
// not mix with the table); draws only into the renderer it is given. The viewer's parameters come from the
// tests' parameters_support.h.
#ifndef DRAVIK_BENCH_SUPPORT_H
#define DRAVIK_BENCH_SUPPORT_H

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Wall-clock time, seconds since an arbitrary origin.
double wallSeconds();
// CPU time of this process (user + system, every thread), seconds.
double cpuSeconds();

// What the kernel measured of a finished child process.
struct ChildRun_t {
    double wall = 0;     // s
    double cpu = 0;      // user + system, s
    long peakRssKb = 0;  // kB
    int status = -1;     // exit status, -1 when a signal ended it
    std::string output;  // its standard output
};
// Runs `args` (args[0] is the program, found on PATH) with standard input from /dev/null, its standard
// output read back into `output` (or thrown away when `keepOutput` is false).
ChildRun_t runChild(const std::vector<std::string>& args, bool keepOutput);
// The best (least wall time) of `runs` runs of `args`, output thrown away.
ChildRun_t bestChildRun(const std::vector<std::string>& args, int runs);
// The path of this program.
std::string selfPath();
// A new directory under /tmp, for the files of one figure (/tmp itself when none can be made).
std::string temporaryDirectory();

// From now on standard output (descriptor 1) goes to /dev/null, so that the viewer's console lines are not
// printed; the benchmark's own lines go to the returned stream, the former standard output.
FILE* keepTableOutput();

// The least wall time of `runs` frames drawn by `draw` into `renderer`, each measured until the renderer has
// executed every queued command (reading one pixel back needs the whole frame), s.
double bestFrameTime(SDL_Renderer* renderer, int runs, const std::function<void()>& draw);

// One row of the table: what was measured, its figure, the baseline measured in the same run, their ratio,
// the target and whether it is met.
struct Row_t {
    std::string figure;  // e.g. "1", "3b"
    std::string what;
    std::string measured;
    std::string baseline;
    std::string ratio;
    std::string target;
    std::string met;  // "yes", "no" or "" when the row has no target
};
void printRow(FILE* out, const Row_t& row);
// The column titles, with a rule under them.
void printHeader(FILE* out);

// "12.3 ms", "1.23 s", "456 us": a duration in seconds printed with three significant digits.
std::string formatSeconds(double seconds);
// "%.*f" of a value.
std::string formatFixed(double value, int decimals);
// "1.23 M", "12.3 k": a count with three significant digits.
std::string formatCount(double count);

#endif
