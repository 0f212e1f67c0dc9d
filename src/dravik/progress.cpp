// The progress line of long loads (the chronogram's pass over the events log, big positions files): one line on
// standard error, rewritten in place, only when standard error is a terminal, so that the console output is
// unchanged when it goes to a file or a pipe. Reads whether descriptor 2 is a terminal; writes descriptor 2.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "dravik/progress.h"

std::string progressText(const std::string& what, int64_t done, int64_t total) {
    char text[160];
    const double mib = 1024.0 * 1024.0;
    if (total > 0) {
        const int64_t percent = std::min<int64_t>(100, std::max<int64_t>(0, done * 100 / total));
        snprintf(text, sizeof text, "%s: %3lld %% (%.0f of %.0f MiB)", what.c_str(), static_cast<long long>(percent),
                 static_cast<double>(done) / mib, static_cast<double>(total) / mib);
    } else {
        snprintf(text, sizeof text, "%s: %.0f MiB", what.c_str(), static_cast<double>(done) / mib);
    }
    return text;
}

ProgressLine_t startProgress(const std::string& what, int64_t totalBytes, ProgressClock_t::time_point now) {
    ProgressLine_t line;
    line.shown = isatty(STDERR_FILENO) == 1;
    line.what = what;
    line.totalBytes = totalBytes;
    line.start = now;
    line.lastShown = now;
    return line;
}

namespace {

void writeToStandardError(const std::string& text) {
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

}  // namespace

void reportProgress(ProgressLine_t& line, int64_t doneBytes, ProgressClock_t::time_point now) {
    if (!line.shown || now - line.start < progressDelay || (line.drawn && now - line.lastShown < progressInterval))
        return;
    const std::string text = progressText(line.what, doneBytes, line.totalBytes);
    // Blanks cover the end of a longer text shown before.
    const size_t cover = line.drawnLength > text.size() ? line.drawnLength - text.size() : 0;
    writeToStandardError("\r" + text + std::string(cover, ' '));
    line.drawn = true;
    line.drawnLength = text.size();
    line.lastShown = now;
}

void endProgress(ProgressLine_t& line) {
    if (!line.drawn) return;
    writeToStandardError("\r" + std::string(line.drawnLength, ' ') + "\r");
    line.drawn = false;
}

int64_t openFileSize(FILE* file) {
    struct stat status;
    if (file == nullptr || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    return static_cast<int64_t>(status.st_size);
}
