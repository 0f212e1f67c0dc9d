// The progress line of long loads (the chronogram's pass over the events log, big positions files): how far
// a load is, on one line of standard error rewritten in place, only when standard error is a terminal. Each
// load holds its own line record; nothing is shared.
#ifndef DRAVIK_PROGRESS_H
#define DRAVIK_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

typedef std::chrono::steady_clock ProgressClock_t;
// The line appears once a load has lasted this long, and changes at most this often.
const ProgressClock_t::duration progressDelay = std::chrono::milliseconds(500);
const ProgressClock_t::duration progressInterval = std::chrono::milliseconds(100);

struct ProgressLine_t {
    bool shown = false;      // standard error is a terminal
    std::string what;        // what is loaded, e.g. the file name
    int64_t totalBytes = 0;  // bytes to load; 0 when unknown
    ProgressClock_t::time_point start, lastShown;
    bool drawn = false;      // the line is on the terminal
    size_t drawnLength = 0;  // characters of the text drawn last
};

// The text of the line: "what:  45 % (230 of 503 MiB)", or "what: 230 MiB" without a total.
std::string progressText(const std::string& what, int64_t done, int64_t total);
ProgressLine_t startProgress(const std::string& what, int64_t totalBytes, ProgressClock_t::time_point now);
// Rewrites the line with `doneBytes` when it is shown, the delay has passed and the last change is old enough.
void reportProgress(ProgressLine_t& line, int64_t doneBytes, ProgressClock_t::time_point now);
// Erases the line, if drawn, and leaves the cursor at the start of the terminal line.
void endProgress(ProgressLine_t& line);
// Size of an open file in bytes, 0 when it cannot be known.
int64_t openFileSize(FILE* file);

#endif
