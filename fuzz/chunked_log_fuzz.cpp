// Fuzz target of the log reader following a log that its writer is still writing: the log is written chunk by
// chunk, and after each chunk the reader is refreshed and reads every line now available, with the getters of
// each data line's items and its messages. The lines and messages read that way must be those of a fresh reader
// of the whole file (neither reads a last line without its line feed); any difference aborts. Input: the log,
// then up to 15 chunk bytes, then one byte whose low four bits give their number. A chunk byte below 0x80 gives
// its chunk's size in bytes, one from 0x80 up (b - 0x80) * 64 bytes; the rest of the log is the last chunk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "log.h"

namespace {

// What was read: one entry per line and per message, in order.
struct Reading_t {
    std::vector<std::string> entries;
    size_t lines = 0;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "chunked log reading: %s\n", what);
    std::abort();
}

// The value of `item` on the current line, as text, read by its key through the getter of its type.
std::string valueText(LogOutput& reader, const LogItem& item) {
    char text[32];
    switch (item.type) {
        case LogItem::INT32: return std::to_string(reader.getLogItemIntValue(item.key));
        case LogItem::INT64: return std::to_string(reader.getLogItemLongValue(item.key));
        case LogItem::STRING: return "'" + reader.getLogItemStringValue(item.key) + "'";
        case LogItem::DOUBLE:
            std::snprintf(text, sizeof text, "%.17g", reader.getLogItemDoubleValue(item.key));
            return text;
        case LogItem::BOOLEAN: return reader.getLogItemBooleanValue(item.key) ? "true" : "false";
        default: return "?";
    }
}

void takeMessages(LogOutput& reader, Reading_t& reading) {
    for (const LogMessage_t& message : reader.takeMessages())
        reading.entries.push_back("message " + std::to_string(message.kind) + (message.outOfOrder ? " late " : " ") +
                                  message.text);
}

// Reads every line available, asking for the format key and every item of each data line. A reader never gives
// more lines than the file holds line feeds, so `lineFeeds` bounds the reading.
void readAvailable(LogOutput& reader, Reading_t& reading, size_t lineFeeds) {
    for (;;) {
        const LogOutput::LineType type = reader.readNextLine();
        if (type == LogOutput::END_OF_FILE) break;
        if (++reading.lines > lineFeeds) fail("more lines than line feeds");
        std::string entry = type == LogOutput::COMMENT ? "comment" : "data " + reader.currentLineFormatKey();
        if (type == LogOutput::DATA && reader.lineFormat() != nullptr) {
            // The getters by key find the first item of each key, which mapItemsByKey holds: its type says which
            // getter reads it.
            for (const auto& item : reader.lineFormat()->mapItemsByKey)
                entry += " " + item.first + "=" + valueText(reader, *item.second);
        }
        reading.entries.push_back(entry);
        takeMessages(reader, reading);
    }
    takeMessages(reader, reading);
}

// The file offset after the last line feed of the first `size` bytes of the log.
int64_t completeEnd(const uint8_t* log, size_t size) {
    const void* last = memrchr(log, '\n', size);
    return last != nullptr ? static_cast<const uint8_t*>(last) - log + 1 : 0;
}

void appendToFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))) fail("cannot append");
    ::close(fd);
}

size_t chunkSize(uint8_t byte) { return byte < 0x80 ? byte : static_cast<size_t>(byte - 0x80) * 64; }

// Writes the log chunk by chunk, refreshing the reader and reading after each chunk.
Reading_t readChunked(const std::string& path, const uint8_t* log, size_t size, const uint8_t* chunks,
                      size_t chunkCount, size_t lineFeeds) {
    Reading_t reading;
    size_t written = std::min(chunkCount > 0 ? chunkSize(chunks[0]) : size, size);
    writeScratchFile(path, log, written);
    LogOutput reader;
    reader.open(path);
    if (reader.completeSize() != completeEnd(log, written)) fail("complete size at the opening");
    readAvailable(reader, reading, lineFeeds);
    for (size_t i = 1; i <= chunkCount; i++) {
        const size_t next = i < chunkCount ? std::min(written + chunkSize(chunks[i]), size) : size;
        appendToFile(path, log + written, next - written);
        const int64_t before = reader.completeSize();
        written = next;
        const int64_t expected = completeEnd(log, written);
        const LogOutput::Change_t change = reader.refresh();
        if (change != (expected > before ? LogOutput::Change_t::GREW : LogOutput::Change_t::SAME))
            fail("refresh after an append");
        if (reader.completeSize() != expected) fail("complete size after an append");
        if (reader.refresh() != LogOutput::Change_t::SAME) fail("second refresh");
        readAvailable(reader, reading, lineFeeds);
    }
    return reading;
}

Reading_t readWhole(const std::string& path, size_t lineFeeds) {
    Reading_t reading;
    LogOutput reader;
    reader.open(path);
    readAvailable(reader, reading, lineFeeds);
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t chunkCount = size > 0 ? data[size - 1] & 15 : 0;
    if (chunkCount + 1 > size) chunkCount = size > 0 ? size - 1 : 0;
    const size_t logSize = size > 0 ? size - 1 - chunkCount : 0;
    const size_t lineFeeds = static_cast<size_t>(std::count(data, data + logSize, '\n'));
    const std::string path = scratchDirectory() + "/chunked.log";
    const Reading_t chunked = readChunked(path, data, logSize, data + logSize, chunkCount, lineFeeds);
    const Reading_t whole = readWhole(path, lineFeeds);
    if (chunked.entries != whole.entries) {
        for (size_t i = 0; i < std::max(chunked.entries.size(), whole.entries.size()); i++) {
            const char* a = i < chunked.entries.size() ? chunked.entries[i].c_str() : "(none)";
            const char* b = i < whole.entries.size() ? whole.entries[i].c_str() : "(none)";
            if (std::strcmp(a, b) != 0) std::fprintf(stderr, "entry %zu: chunked [%s] whole [%s]\n", i, a, b);
        }
        fail("the chunked reading differs from the whole one");
    }
    return 0;
}
