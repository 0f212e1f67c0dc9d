// Reader of the trace log format (LogOutput): the reading of a file through its block buffer, the header blocks
// that declare formats, the data lines (their fields converted by log_fields.h) and the getters of the current
// line's items. Touches no shared state beyond the LogOutput read; its messages are kept in the reader for its
// caller, and printLogMessages prints them.
//
// Sections:
//   1. Log reader
//   2. Reader messages
#include "log.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common.h"
#include "log_fields.h"
#include "xml_attributes.h"

// ============================================================================================================
// 1. Log reader
// ============================================================================================================

void LogOutput::report(LogMessage_t::Kind kind, std::string text) {
    if (fatalMet) return;
    messages.push_back({kind, std::move(text), learningHeaders});
    fatalMet = kind == LogMessage_t::FATAL;
}

namespace {

bool sameItems(const OutputLineFormat& a, const OutputLineFormat& b) {
    if (a.formatKey != b.formatKey || a.formatDescription != b.formatDescription ||
        a.vectorItems.size() != b.vectorItems.size())
        return false;
    for (size_t i = 0; i < a.vectorItems.size(); i++) {
        const LogItem &itemA = *a.vectorItems[i], &itemB = *b.vectorItems[i];
        if (itemA.type != itemB.type || itemA.key != itemB.key || itemA.description != itemB.description) return false;
    }
    return true;
}

}  // namespace

bool LogOutput::declaresAlike(const LogOutput& other) const {
    for (const auto& entry : other.mapKnownFormats) {
        const auto mine = mapKnownFormats.find(entry.first);
        if (mine != mapKnownFormats.end() && !sameItems(*mine->second, *entry.second)) return false;
    }
    return true;
}

LogOutput::LogOutput()
    : buffer(static_cast<char*>(std::calloc(initialBlockCapacity + blockPadding, 1))),
      bufferSize(buffer != nullptr ? initialBlockCapacity : 0),
      xmlBuffer(initialHeaderCapacity, '\0') {}

// The file goes with the reader or writer: a reader destroyed holds no descriptor.
LogOutput::~LogOutput() { close(); }

void LogOutput::open(std::string fileName) {
    close();
    outputFile = std::fopen(fileName.c_str(), "r");
    completeEnd = outputFile != nullptr ? completeLinesEnd(fileno(outputFile)) : 0;
    openedName = std::move(fileName);
    firstBytes.clear();
    noteFirstBytes();
}

void LogOutput::close() {
    if (outputFile != nullptr) std::fclose(outputFile);
    outputFile = nullptr;
    bufferFill = bufferPos = 0;
    bufferFilePos = 0;
    xmlBufferPos = 0;
    headersKnownTo = runStart = 0;
    fatalMet = false;
}

// A fatal message met while reading the line ends the reading there, as at the end of the file.
LogOutput::LineType LogOutput::readNextLine() {
    if (fatalMet) {
        currentFormat = nullptr;
        return END_OF_FILE;
    }
    if (outputFile == nullptr) {
        report(LogMessage_t::NOTICE, "Fail to open\n");
        return END_OF_FILE;
    }
    const char* line = nullptr;
    size_t length = 0;
    if (!readLine(line, length)) {
        currentFormat = nullptr;
        return END_OF_FILE;
    }
    if (line[0] == '#') {
        appendHeaderLine(line + 1, length - 1);
        currentFormat = nullptr;
        return COMMENT;
    }
    if (xmlBufferPos > 0) declarePendingFormat();
    // Every line from runStart on was read in order, header blocks included: all blocks before this line are known.
    const long linePos = bufferFilePos + static_cast<long>(line - buffer.get());
    if (runStart <= headersKnownTo) headersKnownTo = linePos;
    if (!fatalMet) readDataLine(line, length);
    if (fatalMet) currentFormat = nullptr;
    return fatalMet ? END_OF_FILE : DATA;
}

LogOutput::LineType LogOutput::peekLine() {
    const char* line = nullptr;
    size_t length = 0;
    if (fatalMet || outputFile == nullptr || !readLine(line, length)) return END_OF_FILE;
    // The line stays in the block: stepping back over it costs nothing.
    bufferPos -= length;
    return line[0] == '#' ? COMMENT : DATA;
}

bool LogOutput::skipLine() {
    const char* line = nullptr;
    size_t length = 0;
    if (fatalMet || outputFile == nullptr || !readLine(line, length)) return false;
    // A line skipped unread may be a header line: the reading that follows is a new run.
    xmlBufferPos = 0;
    runStart = getFilePos();
    return true;
}

OutputLineFormat* LogOutput::formatOfId(int64_t id) {
    if (id >= 0 && id < smallFormatIds) return formatsBySmallId[id];
    const auto found =
        (id >= INT32_MIN && id <= INT32_MAX) ? mapKnownFormats.find(static_cast<int32_t>(id)) : mapKnownFormats.end();
    return found != mapKnownFormats.end() ? found->second.get() : nullptr;
}

// The blocks are parsed here out of the reading's order: their messages say so.
bool LogOutput::learnHeadersBefore(long end, int64_t id) {
    if (outputFile == nullptr || xmlBufferPos > 0) return false;
    learningHeaders = true;
    const bool found = learnHeadersIn(end, id);
    learningHeaders = false;
    return found;
}

// Reads the region with pread, so that the block buffer, which holds the current line, stays as it is. The
// header lines are handed to the same parsing as in reading; a block ends at the first line that is not one.
bool LogOutput::learnHeadersIn(long end, int64_t id) {
    std::vector<char> chunk(std::min<long>(end - headersKnownTo, 1 << 16));
    long pos = headersKnownTo;
    bool atLineStart = true, headerLine = false;
    while (pos < end) {
        const ssize_t got = pread(fileno(outputFile), chunk.data(), std::min<long>(chunk.size(), end - pos), pos);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got;) {
            if (atLineStart) {
                headerLine = chunk[i] == '#';
                if (!headerLine && xmlBufferPos > 0) {
                    declarePendingFormat();
                    if (formatOfId(id) != nullptr) {
                        headersKnownTo = pos + i;
                        return true;
                    }
                }
                atLineStart = false;
                if (headerLine) ++i;
                continue;
            }
            const char* newline = static_cast<const char*>(std::memchr(chunk.data() + i, '\n', got - i));
            const ssize_t next = newline != nullptr ? newline - chunk.data() + 1 : got;
            if (headerLine) appendHeaderLine(chunk.data() + i, static_cast<size_t>(next - i));
            i = next;
            atLineStart = newline != nullptr;
        }
        pos += got;
    }
    if (xmlBufferPos > 0) declarePendingFormat();
    if (pos >= end) headersKnownTo = end;
    return formatOfId(id) != nullptr;
}

// The next line of the file, through its line feed, inside the block buffer; bytes at or after completeEnd are
// never read. False at the end of the complete lines, on a read error, before a last line without its line feed
// (a file that shrank, or one that is not a regular file), or when no memory is left for a longer line.
bool LogOutput::readLine(const char*& line, size_t& length) {
    for (;;) {
        char* start = buffer.get() + bufferPos;
        const size_t available = bufferFill - bufferPos;
        const char* newline = available > 0 ? static_cast<const char*>(std::memchr(start, '\n', available)) : nullptr;
        if (newline != nullptr) {
            line = start;
            length = static_cast<size_t>(newline - start) + 1;
            bufferPos += length;
            return true;
        }
        // Keep the partial line at the front of the block, then append the next bytes of the file.
        if (bufferPos > 0) {
            std::memmove(buffer.get(), start, available);
            bufferFilePos += static_cast<long>(bufferPos);
            bufferPos = 0;
            setBufferFill(available);
        }
        if (bufferFill == bufferSize) {
            const size_t grown = bufferSize > 0 ? bufferSize * 2 : initialBlockCapacity;
            char* larger = static_cast<char*>(std::realloc(buffer.get(), grown + blockPadding));
            if (larger == nullptr) return false;
            // The old block is gone with the move: the owner takes the new one without freeing the old.
            buffer.release();
            buffer.reset(larger);
            bufferSize = grown;
        }
        const int64_t filled = bufferFilePos + static_cast<int64_t>(bufferFill);
        int64_t unread = completeEnd - filled;
        if (readAheadEnd > 0) unread = std::min(unread, std::max<int64_t>(readAheadEnd - filled, 4096));
        const size_t wanted = std::min<int64_t>(static_cast<int64_t>(bufferSize - bufferFill), std::max<int64_t>(unread, 0));
        const size_t got = wanted > 0 ? std::fread(buffer.get() + bufferFill, 1, wanted, outputFile) : 0;
        if (got == 0) return false;
        setBufferFill(bufferFill + got);
    }
}

void LogOutput::setBufferFill(size_t fill) {
    bufferFill = fill;
    std::memset(buffer.get() + fill, 0, blockPadding);
}

// Header text has no length limit: the buffer doubles when a block outgrows it.
void LogOutput::appendHeaderLine(const char* text, size_t length) {
    if (xmlBufferPos + length + 1 > xmlBuffer.size()) {
        size_t capacity = xmlBuffer.size();
        while (xmlBufferPos + length + 1 > capacity) capacity *= 2;
        xmlBuffer.resize(capacity, '\0');
    }
    std::memcpy(xmlBuffer.data() + xmlBufferPos, text, length);
    xmlBufferPos += length;
}

// Parses the pending header text and registers the format it declares, unless its identifier is already
// declared: the first declaration of an identifier stays in force for the whole file.
void LogOutput::declarePendingFormat() {
    xmlDoc.Parse(xmlBuffer.data(), xmlBufferPos);
    xmlBufferPos = 0;
    XMLRootNode = xmlDoc.FirstChildElement("lineFormat");
    if (XMLRootNode == nullptr) {
        report(LogMessage_t::NOTICE, "*** Error while reading XMLRootNode ***\n");
        return;
    }
    int id = 0;
    if (queryInt32Attribute(XMLRootNode, "id", &id) != tinyxml2::XML_SUCCESS) {
        report(LogMessage_t::ERROR,
               "*** ERROR *** Header block of log file without an integer \"id\" attribute: block ignored\n");
        return;
    }
    const char* key = XMLRootNode->Attribute("key");
    const char* description = XMLRootNode->Attribute("description");
    std::unique_ptr<OutputLineFormat> format =
        std::make_unique<OutputLineFormat>(id, key != nullptr ? key : "", description != nullptr ? description : "");
    readFormatItems(*format);
    // A second declaration of the identifier is dropped here, with its items.
    const auto entry = mapKnownFormats.try_emplace(id, std::move(format));
    if (entry.second && id >= 0 && id < smallFormatIds) formatsBySmallId[id] = entry.first->second.get();
}

// Adds the "item" elements of the parsed block to `format`; an unknown type text ends the process, since no
// line of the format could then be read. A missing key or description reads as an empty text.
void LogOutput::readFormatItems(OutputLineFormat& format) {
    for (tinyxml2::XMLElement* item = XMLRootNode->FirstChildElement("item"); item != nullptr;
         item = item->NextSiblingElement("item")) {
        const char* typeText = item->Attribute("type");
        const std::string typeName = typeText != nullptr ? typeText : "";
        LogItem::ItemType type;
        if (typeName == "Integer 32")
            type = LogItem::INT32;
        else if (typeName == "Integer 64")
            type = LogItem::INT64;
        else if (typeName == "String")
            type = LogItem::STRING;
        else if (typeName == "Double")
            type = LogItem::DOUBLE;
        else if (typeName == "Boolean")
            type = LogItem::BOOLEAN;
        else {
            report(LogMessage_t::FATAL, "*** ERROR: Unknown data type \"" + typeName + "\"\n");
            return;
        }
        const char* key = item->Attribute("key");
        const char* text = item->GetText();
        format.addItem(type, key != nullptr ? key : "", text != nullptr ? text : "");
    }
}

// The value that an item takes when its line lacks its field.
static inline void clearValue(LogItem& item) {
    switch (item.type) {
        case LogItem::INT32: item.data.intValue = 0; break;
        case LogItem::INT64: item.data.longValue = 0; break;
        case LogItem::STRING: item.data.stringValue[0] = '\0'; break;
        case LogItem::DOUBLE: item.data.doubleValue = 0.0; break;
        case LogItem::BOOLEAN: item.data.booleanValue = false; break;
        default: break;
    }
}

// Converts the field at `cursor` into the item's value and leaves the cursor at the end of the field; false for an
// item of a type without a conversion, which keeps its value.
__attribute__((always_inline)) static inline bool storeField(LogItem& item, const char*& cursor, const char* end) {
    switch (item.type) {
        case LogItem::INT32: item.data.intValue = static_cast<int32_t>(convertInteger(cursor, end)); break;
        case LogItem::INT64: item.data.longValue = convertInteger(cursor, end); break;
        case LogItem::STRING: {
            const char* field = cursor;
            cursor = fieldEnd(cursor, end);
            // The line feed ends the line; it is not part of a value in the last column.
            const char* valueEnd = (cursor == end && cursor[-1] == '\n') ? cursor - 1 : cursor;
            size_t size = static_cast<size_t>(valueEnd - field);
            if (size > LogItem::stringCapacity - 1) size = LogItem::stringCapacity - 1;
            std::memcpy(item.data.stringValue, field, size);
            item.data.stringValue[size] = '\0';
            break;
        }
        case LogItem::DOUBLE: item.data.doubleValue = convertDouble(cursor, end); break;
        case LogItem::BOOLEAN: item.data.booleanValue = convertInteger(cursor, end) != 0; break;
        default: cursor = fieldEnd(cursor, end); return false;
    }
    return true;
}

// Records in `pieces` the 16-byte pieces from `p` to `end` that hold field starts (a field is a run of bytes
// other than the space), until `wanted` starts are recorded, the byte before `p` being a space or not a field's
// first byte; returns how many starts it found, at most `wanted`. Writes no more than `wanted` pieces. Looks at
// sixteen bytes at a time without a branch per field (one byte at a time, one piece per start, without SSE2);
// the bytes read may pass `end` by fifteen, inside the block's padding, and start one byte before `p`.
static size_t indexFields(const char* p, const char* end, size_t wanted, LogFieldPiece_t* pieces) {
    size_t found = 0, kept = 0;
#ifdef __SSE2__
    // The bits set in each byte value: a piece's count from the two bytes of its mask.
    static const struct BitCounts_t {
        uint8_t of[256];
        constexpr BitCounts_t() : of() {
            for (int v = 1; v < 256; v++) of[v] = static_cast<uint8_t>(of[v >> 1] + (v & 1));
        }
    } bitCounts;
    const __m128i space = _mm_set1_epi8(' ');
    for (; p < end && found < wanted; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        // A field starts at a byte other than the space that follows a space; bytes from `end` on are no part
        // of the line.
        const uint32_t inLine = end - p >= 16 ? 0xFFFFu : (1u << (end - p)) - 1;
        const uint32_t mask = inLine & static_cast<uint32_t>(_mm_movemask_epi8(
                                           _mm_andnot_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(before, space))));
        const uint32_t count = bitCounts.of[mask & 0xFF] + bitCounts.of[mask >> 8];
        pieces[kept] = {p, mask, count};
        kept += count != 0;
        found += count;
    }
#else
    for (; p < end && found < wanted; ++p) {
        if (*p != ' ' && p[-1] == ' ') {
            pieces[kept++] = {p, 1, 1};
            found++;
        }
    }
#endif
    return std::min(found, wanted);
}

// Finds the format of the data line. A line that holds a field for every item keeps its fields where they lie:
// each is converted into its item when a getter asks for it (convertField). A line with too few fields is
// converted at once, its missing fields reading as 0. Allocates nothing once the field list is as long as the
// longest format.
void LogOutput::readDataLine(const char* line, size_t length) {
    const char* const end = line + length;
    const char* cursor = line;
    bool hasDigits = false;
    fieldsPending = false;
    int64_t id = 0;
    // Most identifiers are one digit: the line's first byte, a space after it (the line lies in the padded block).
    if (isDigitByte(line[0]) && line[1] == ' ') {
        id = line[0] - '0';
        hasDigits = true;
        ++cursor;
    } else if (skipSeparators(cursor, end)) {
        id = convertInteger(cursor, end, &hasDigits);
    }
    if (!hasDigits) {
        currentFormat = nullptr;
        report(LogMessage_t::ERROR, "*** ERROR *** Data line without a format identifier while reading log file\n");
        return;
    }
    currentFormat = formatOfId(id);
    // After a move past the known headers, the format may be declared in a block that was skipped.
    const long linePos = bufferFilePos + static_cast<long>(line - buffer.get());
    if (currentFormat == nullptr && linePos > headersKnownTo && learnHeadersBefore(linePos, id))
        currentFormat = formatOfId(id);
    if (currentFormat == nullptr) {
        report(LogMessage_t::ERROR,
               "*** ERROR *** Unknown log format (" + std::to_string(id) + ") while reading log file\n");
        return;
    }
    const size_t items = currentFormat->vectorItems.size();
    if (fieldPieces.size() < items) fieldPieces.resize(items);
    if (indexFields(cursor, end, items, fieldPieces.data()) == items) {
        lineEnd = end;
        fieldsPending = true;
        return;
    }
    size_t missingFields = 0;
    for (const std::unique_ptr<LogItem>& item : currentFormat->vectorItems) {
        if (skipSeparators(cursor, end)) {
            if (!storeField(*item, cursor, end)) reportUnsupportedType();
        } else {
            clearValue(*item);
            ++missingFields;
        }
    }
    if (missingFields > 0) {
        report(LogMessage_t::ERROR, "*** ERROR *** Data line of log format (" + std::to_string(id) + ") has " +
                                        std::to_string(items - missingFields) + " of its " + std::to_string(items) +
                                        " fields while reading log file; the missing ones read as 0\n");
    }
}

std::string LogOutput::currentLineFormatKey() {
    if (currentFormat == nullptr) {
        report(LogMessage_t::ERROR, "*** ERROR *** Current line of log file has no format information\n");
        return std::string();
    }
    return currentFormat->formatKey;
}

// The position is kept beside the block buffer, so asking for it costs no system call.
long LogOutput::getFilePos() {
    if (outputFile == nullptr) {
        report(LogMessage_t::FATAL, "*** ERROR: ftell error\n");
        return 0;
    }
    return bufferFilePos + static_cast<long>(bufferPos);
}

// A position inside the block buffer is reached without touching the file: stepping back over a few lines
// is common and then costs nothing.
void LogOutput::setFilePos(long pos) {
    if (outputFile != nullptr && pos == bufferFilePos + static_cast<long>(bufferPos)) return;
    xmlBufferPos = 0;
    runStart = pos;
    if (outputFile != nullptr && pos >= bufferFilePos && pos <= bufferFilePos + static_cast<long>(bufferFill)) {
        bufferPos = static_cast<size_t>(pos - bufferFilePos);
        return;
    }
    if (outputFile == nullptr || std::fseek(outputFile, pos, SEEK_SET) != 0) {
        report(LogMessage_t::FATAL, "*** ERROR: fseek error\n");
        return;
    }
    bufferFill = bufferPos = 0;
    bufferFilePos = pos;
}

// The pieces hold the line's first fields, this column's included: the walk ends inside them.
void LogOutput::convertField(LogItem& item, size_t column) {
    const LogFieldPiece_t* piece = fieldPieces.data();
    for (; piece->count <= column; ++piece) column -= piece->count;
    uint32_t mask = piece->mask;
    for (; column > 0; --column) mask &= mask - 1;
    const char* cursor = piece->base + __builtin_ctz(mask);
    if (!storeField(item, cursor, lineEnd)) reportUnsupportedType();
}

void LogOutput::reportUnsupportedType() {
    report(LogMessage_t::ERROR, "*** ERROR *** Unsupported data type while reading log file\n");
}

LogItem* LogOutput::findItem(std::string_view key) {
    if (currentFormat == nullptr) {
        report(LogMessage_t::ERROR, "*** ERROR *** Current line of log file contains no data\n");
        return nullptr;
    }
    OutputLineFormat& format = *currentFormat;
    std::vector<OutputLineFormat::ItemLookup_t>& lookups = format.recentLookups;
    size_t found = 0;
    while (found < lookups.size() && lookups[found].key != key) found++;
    if (found == lookups.size()) {
        const auto entry = format.mapItemsByKey.find(std::string(key));
        if (entry == format.mapItemsByKey.end()) {
            report(LogMessage_t::ERROR,
                   "*** ERROR *** Current line of log file does not have a " + std::string(key) + " item\n");
            return nullptr;
        }
        LogItem* const item = entry->second;
        const auto column = std::find_if(format.vectorItems.begin(), format.vectorItems.end(),
                                         [item](const std::unique_ptr<LogItem>& owned) { return owned.get() == item; });
        // At most one entry per key of the format: the list stays as short as the format.
        lookups.push_back({std::string(key), item, static_cast<size_t>(column - format.vectorItems.begin())});
    }
    format.nextLookup = found + 1;
    if (fieldsPending) convertField(*lookups[found].item, lookups[found].column);
    return lookups[found].item;
}

std::string LogOutput::getLogItemStringValue(std::string_view key) {
    const LogItem* item = currentItem(key);
    if (item == nullptr) return std::string();
    // Read as text, the slot of a number need not hold a zero byte: the text stops at the slot's end.
    return std::string(item->data.stringValue, strnlen(item->data.stringValue, LogItem::stringCapacity));
}

bool LogOutput::getLogItemBooleanValue(std::string_view key) {
    const LogItem* item = currentItem(key);
    if (item == nullptr) return false;
    // The first byte of the slot, not a bool load: the slot of a number may hold any byte there.
    unsigned char first;
    std::memcpy(&first, &item->data, 1);
    return first != 0;
}

LogColumn_t LogOutput::columnOf(std::string_view key) {
    LogColumn_t column;
    column.format = currentFormat;
    column.key = key;
    if (currentFormat == nullptr) return column;
    const auto entry = currentFormat->mapItemsByKey.find(std::string(key));
    if (entry == currentFormat->mapItemsByKey.end()) return column;
    const std::vector<std::unique_ptr<LogItem>>& items = currentFormat->vectorItems;
    const auto found = std::find_if(items.begin(), items.end(), [&entry](const std::unique_ptr<LogItem>& item) {
        return item.get() == entry->second;
    });
    column.column = static_cast<long>(found - items.begin());
    return column;
}

bool LogOutput::hasItem(std::string_view key) {
    if (currentFormat == nullptr) {
        report(LogMessage_t::ERROR, "*** ERROR *** Current line of log file contains no data\n");
        return false;
    }
    return currentFormat->mapItemsByKey.count(std::string(key)) != 0;
}

// ============================================================================================================
// 2. Reader messages
// ============================================================================================================

void printLogMessages(const std::vector<LogMessage_t>& messages) {
    for (const LogMessage_t& message : messages) {
        (message.kind == LogMessage_t::NOTICE ? std::cout : std::cerr) << message.text;
        if (message.kind == LogMessage_t::FATAL) endProcess(1);
    }
}
