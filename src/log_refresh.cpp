// The log reader's side for a file that its writer is still writing: where the complete lines end, whether the
// file grew, was replaced or stayed the same since it was opened (refresh), opening it anew, and resuming the
// reading where it stopped after the reader was moved. Reads the file with pread, never moving the stream.
#include "log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

void LogOutput::openAnew() {
    mapKnownFormats.clear();
    std::fill(std::begin(formatsBySmallId), std::end(formatsBySmallId), nullptr);
    currentFormat = nullptr;
    messages.clear();
    open(openedName);
}

void LogOutput::noteFirstBytes() {
    if (outputFile == nullptr || completeEnd == INT64_MAX) return;
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(completeEnd, firstBytesKept));
    if (firstBytes.size() >= wanted) return;
    std::string bytes(wanted, '\0');
    const ssize_t got = pread(fileno(outputFile), bytes.data(), wanted, 0);
    if (got > 0) firstBytes.assign(bytes.data(), static_cast<size_t>(got));
}

bool LogOutput::firstBytesChanged() {
    std::string bytes(firstBytes.size(), '\0');
    const ssize_t got = pread(fileno(outputFile), bytes.data(), bytes.size(), 0);
    return got != static_cast<ssize_t>(bytes.size()) || bytes != firstBytes;
}

LogOutput::Change_t LogOutput::refresh() {
    struct stat named, opened;
    if (outputFile == nullptr || completeEnd == INT64_MAX || fstat(fileno(outputFile), &opened) != 0)
        return Change_t::SAME;
    // A name that names nothing for now (a writer about to move or create its new log there) leaves the old one in
    // force, even shrunk: a replacement is opened anew under the name, which must then name a file.
    if (stat(openedName.c_str(), &named) != 0) return Change_t::SAME;
    const bool renamedOver = named.st_dev != opened.st_dev || named.st_ino != opened.st_ino;
    if (renamedOver || opened.st_size < completeEnd || firstBytesChanged()) return Change_t::REPLACED;
    const int64_t end = completeLinesEnd(fileno(outputFile));
    if (end <= completeEnd) return Change_t::SAME;
    completeEnd = end;
    // The stream saw the end of the file before: its reads go on from there.
    std::clearerr(outputFile);
    noteFirstBytes();
    return Change_t::GREW;
}

void LogOutput::resumeAt(long pos) {
    setFilePos(pos);
    xmlBufferPos = 0;
    runStart = pos;
    // No line of an unknown format after `pos` makes the reader parse the blocks before it again.
    headersKnownTo = std::max(headersKnownTo, pos);
}

int64_t completeLinesEnd(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return 0;
    if (!S_ISREG(status.st_mode)) return INT64_MAX;
    char chunk[1 << 12];
    for (int64_t end = status.st_size; end > 0;) {
        const int64_t begin = std::max<int64_t>(end - static_cast<int64_t>(sizeof chunk), 0);
        const ssize_t got = pread(fd, chunk, static_cast<size_t>(end - begin), begin);
        if (got <= 0) return 0;
        const void* newline = memrchr(chunk, '\n', static_cast<size_t>(got));
        if (newline != nullptr) return begin + (static_cast<const char*>(newline) - chunk) + 1;
        end = begin;
    }
    return 0;
}
