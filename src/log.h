// Trace log format: typed line formats (LogItem, OutputLineFormat), the reader and writer of one self-describing
// log file (LogOutput), and the reader's messages with the printing of them. Shared state: the process-wide next
// format identifier.
//
// Sections: line formats and items - log reader and writer - reader messages.
#ifndef DRAVIK_LOG_H
#define DRAVIK_LOG_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <tinyxml2.h>

// ============================================================================================================
// Line formats and items
// ============================================================================================================

// One typed column of a line format, holding its value in the last data line read for the format.
class LogItem {
public:
    enum ItemType : uint32_t { INT32 = 0, INT64 = 1, STRING = 2, FLOAT = 3, DOUBLE = 4, BOOLEAN = 5 };

    // At most 19 characters of a STRING value, then the terminating zero byte.
    static constexpr int stringCapacity = 20;

    union Data {
        int32_t intValue;
        int64_t longValue;
        char stringValue[stringCapacity];
        double doubleValue;
        bool booleanValue;
    };

    ItemType type;
    std::string key;
    std::string description;
    Data data;  // undefined until the first data line of the format is read

    LogItem(ItemType _type, std::string _key, std::string _description);

    // The type name written in header blocks; "Undefined Item Type" for FLOAT and unknown values.
    static std::string toString(ItemType _type);
};

// One line format: identifier, key, description and its items in column order. A format owns its items.
class OutputLineFormat {
    // Identifier given to the next format built without an explicit one; kept above every explicit one.
    static std::atomic<int32_t> nextFormatID;

public:
    int32_t formatID;
    std::string formatKey;
    std::string formatDescription;
    std::vector<std::unique_ptr<LogItem>> vectorItems;  // column order of the data lines
    std::map<std::string, LogItem*> mapItemsByKey;      // first column of each key, among vectorItems

    // A reader's lookups of items by key so far, each key once, in the order first asked for, with the column
    // of the item; nextLookup is the entry after the one found last.
    struct ItemLookup_t {
        std::string key;
        LogItem* item;
        size_t column;
    };
    std::vector<ItemLookup_t> recentLookups;
    size_t nextLookup = 0;

    OutputLineFormat(std::string _key, std::string _description);
    OutputLineFormat(int _id, std::string _key, std::string _description);
    OutputLineFormat(const OutputLineFormat&) = delete;
    OutputLineFormat& operator=(const OutputLineFormat&) = delete;

    // Appends a column. A FLOAT item (or any type without a field text) cannot be read back from a file,
    // so it is refused here: message and end of process.
    void addItem(LogItem::ItemType _type, std::string _key, std::string _description);
};

// ============================================================================================================
// Log reader and writer
// ============================================================================================================

// A column of a line format, looked up once by key, so that reading it on every line of the format costs no
// search (LogOutput::columnOf and the getters by column).
struct LogColumn_t {
    const OutputLineFormat* format = nullptr;  // the format it was looked up in
    long column = -1;                          // -1 when that format has no item of the key
    std::string_view key;                      // read by key on lines of other formats, and named in messages
};

// One value handed to LogOutput::log, kept as the kind of argument the caller passed.
struct logValue_t {
    enum Kind { NONE, INTEGER, REAL, TEXT };
    Kind kind = NONE;
    int64_t integer = 0;
    double real = 0.0;
    const char* text = nullptr;

    logValue_t() = default;
    template <typename T, typename std::enable_if<std::is_integral<T>::value, int>::type = 0>
    logValue_t(T value) : kind(INTEGER), integer(static_cast<int64_t>(value)) {}
    template <typename T, typename std::enable_if<std::is_floating_point<T>::value, int>::type = 0>
    logValue_t(T value) : kind(REAL), real(static_cast<double>(value)) {}
    logValue_t(const char* value) : kind(TEXT), text(value) {}
    logValue_t(const std::string& value) : kind(TEXT), text(value.c_str()) {}
};

// One message of the log reader, kept for its caller to print (printLogMessages). A NOTICE goes to standard output,
// an ERROR or a FATAL one to standard error; after a FATAL one the reader reads nothing more and the process is
// to end with status 1.
struct LogMessage_t {
    enum Kind { NOTICE, ERROR, FATAL };
    Kind kind;
    std::string text;  // ends with its line feed
    // About a header block that the reader declared out of its reading order: one that a move skipped, or one it had
    // read already, parsed when a later line needed its format (a reader that started inside the log reports again
    // the blocks that the reading of what lies before its start reports).
    bool outOfOrder;
};

// Up to sixteen bytes of a data line that hold field starts: the mask of the bytes that start a field (bit i:
// base[i]) and their count.
struct LogFieldPiece_t {
    const char* base;
    uint32_t mask;
    uint32_t count;
};

// Reads one log file line by line, learning its formats from the header blocks it meets, or writes one,
// declaring each format before its first line. One thread at a time. The reader prints nothing: its messages
// wait in order in the reader until its caller takes them.
class LogOutput {
public:
    enum LineType { END_OF_FILE = 0, DATA = 1, COMMENT = 2 };

    FILE* outputFile = nullptr;

    LogOutput();
    ~LogOutput();
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    void open(std::string fileName);
    void close();
    // What refresh found of the file opened last.
    enum class Change_t {
        SAME,     // nothing new: the same file, without new complete lines
        GREW,     // new complete lines, now read like the others
        REPLACED  // it shrank, its name now names another file, or its first bytes changed: to be read anew
    };
    // Looks at the file again, for a file that its writer may still be writing: complete lines appended since are
    // read from now on. A file that is not a regular one is always the SAME, and so is a file whose name names
    // nothing for now.
    Change_t refresh();
    // Opens the file of that name anew, as a new reader would: the formats it learnt are forgotten, and so are its
    // messages not taken yet.
    void openAnew();
    LineType readNextLine();
    std::string currentLineFormatKey();
    long getFilePos();
    // Moves the reading to `pos`, which must be a line start. A header block left half read is dropped.
    void setFilePos(long pos);
    // Moves the reading back to `pos`, a line start up to which this reader read the file in order, every header
    // block before it included (where such a reading stopped, or the start of the header lines it read last): the
    // reading from there goes on as that reading would have, after a move elsewhere in between. A header block
    // left half read is dropped, to be read again from `pos`.
    void resumeAt(long pos);

    // The reads of the file from now on fetch no more bytes than reach `end` (a line start), or a few KiB, while the
    // line being read is whole by then: a reader that reads short stretches far apart copies little more than them.
    // 0 lifts the limit.
    void readAheadTo(int64_t end) { readAheadEnd = end; }

    // Seeking: what the next line is (END_OF_FILE, COMMENT for a header line, DATA) without reading it; the next
    // line skipped unread (false at the end of the file), which also resynchronises a position taken inside a
    // line; the bytes of the file's complete lines, which the reader reads (0 when unknown: no file, or one that is
    // not a regular file); whether the current line has a declared format.
    LineType peekLine();
    bool skipLine();
    int64_t completeSize() const { return outputFile != nullptr && completeEnd != INT64_MAX ? completeEnd : 0; }
    bool hasFormat() const { return currentFormat != nullptr; }

    // Getters by item key; a key given as a literal costs no string construction. The three numeric ones are
    // inline: a reader calls them for every line.
    int32_t getLogItemIntValue(std::string_view key) {
        const LogItem* item = currentItem(key);
        return item != nullptr ? item->data.intValue : 0;
    }
    int64_t getLogItemLongValue(std::string_view key) {
        const LogItem* item = currentItem(key);
        return item != nullptr ? item->data.longValue : 0;
    }
    std::string getLogItemStringValue(std::string_view key);
    double getLogItemDoubleValue(std::string_view key) {
        const LogItem* item = currentItem(key);
        return item != nullptr ? item->data.doubleValue : 0.0;
    }
    bool getLogItemBooleanValue(std::string_view key);
    bool hasItem(std::string_view key);

    // The current data line's format, null when it has none.
    const OutputLineFormat* lineFormat() const { return currentFormat; }
    // The column of `key` in the current line's format: its first item of that key, as the getters by key find.
    LogColumn_t columnOf(std::string_view key);
    // Getters by column, with the values and messages of the getters by key.
    int32_t getLogItemIntValue(const LogColumn_t& column) {
        const LogItem* item = columnItem(column);
        return item != nullptr ? item->data.intValue : 0;
    }
    int64_t getLogItemLongValue(const LogColumn_t& column) {
        const LogItem* item = columnItem(column);
        return item != nullptr ? item->data.longValue : 0;
    }
    // The name of the file opened last.
    const std::string& fileName() const { return openedName; }

    // The messages of the reading since they were last taken, in order, handed over to the caller.
    std::vector<LogMessage_t> takeMessages() { return std::move(messages); }
    bool hasMessages() const { return !messages.empty(); }
    size_t messageCount() const { return messages.size(); }
    // Whether a FATAL message stopped the reading: until the next open or close, reading and peeking give
    // END_OF_FILE, skipping gives false, and no message is added.
    bool stopped() const { return fatalMet; }
    // Whether every format identifier that both readers declared has the same key, description and items in
    // both: a reader that started after an identifier's first declaration may have taken a later one.
    bool declaresAlike(const LogOutput& other) const;

    void create(std::string fileName);
    // Writes one data line of `format`, after its header block on the format's first line in this file.
    // The values follow `format`, one per item in column order: an integer for INT32, INT64 and BOOLEAN
    // (any non-zero value is true), a number for DOUBLE, a const char* or string for STRING. A line whose
    // values do not match its items is refused with a message, and so is a STRING value that the reader
    // could not give back (empty, or holding a space or a line feed).
    template <typename... Values>
    void log(OutputLineFormat& format, const Values&... values) {
        const logValue_t line[] = {logValue_t(values)..., logValue_t()};
        writeLine(format, line, sizeof...(Values));
    }

private:
    static constexpr size_t initialBlockCapacity = 1 << 18;  // bytes
    // Zero bytes kept after the file bytes of the block, so that digits and field starts can be read eight and
    // sixteen bytes at a time up to the end of the last line.
    static constexpr size_t blockPadding = 16;
    static constexpr size_t initialHeaderCapacity = 10000;  // bytes

    // Frees the block buffer, which grows with realloc.
    struct FreeBlock_t {
        void operator()(char* block) const { std::free(block); }
    };

    std::set<int32_t> knownFormats;  // writer: formats declared in the file written
    // Reader: the first declaration of each identifier.
    std::map<int32_t, std::unique_ptr<OutputLineFormat>> mapKnownFormats;
    // The same formats for the identifiers 0 to smallFormatIds - 1, found without a search; null when undeclared.
    static constexpr int smallFormatIds = 64;
    OutputLineFormat* formatsBySmallId[smallFormatIds] = {};
    // Reading goes through a block of the file: lines are found and cut inside it, never copied.
    // File bytes from bufferFilePos on; grows when a line outgrows it, never shrinks.
    std::unique_ptr<char, FreeBlock_t> buffer;
    size_t bufferSize;            // bytes of buffer available for the file, padding excluded
    size_t bufferFill = 0;        // bytes of the file held in buffer
    size_t bufferPos = 0;         // offset in buffer of the next line to read
    long bufferFilePos = 0;       // file offset of buffer[0]
    std::vector<char> xmlBuffer;  // pending header text, without the "#" bytes; grows with long blocks
    size_t xmlBufferPos = 0;      // bytes of pending header text
    tinyxml2::XMLDocument xmlDoc{true, tinyxml2::PRESERVE_WHITESPACE};
    tinyxml2::XMLElement* XMLRootNode = nullptr;
    OutputLineFormat* currentFormat = nullptr;
    // The current data line's fields, when it holds one for every item: the pieces of the line that hold field
    // starts, in line order; item i's field is the i-th start, found and converted when a getter asks for it.
    // When the line has too few fields, its items were converted at once and fieldsPending is false.
    std::vector<LogFieldPiece_t> fieldPieces;  // as long as the longest format's items
    const char* lineEnd = nullptr;
    bool fieldsPending = false;
    // Every header block that starts before headersKnownTo has been declared. Reading line after line from
    // runStart (where the reading last moved to) keeps it at the reading position; after a move past it, a line
    // of an unknown format makes the reader declare the blocks it skipped (learnHeadersBefore).
    long headersKnownTo = 0;
    long runStart = 0;
    // The file offset right after the last line feed of the file when it was opened: the reader reads nothing from
    // there on, since a line without its line feed may be one that its writer has not finished (cut inside a
    // number, say). A file that is not a regular one is read to its end, its last line dropped when it lacks one.
    int64_t completeEnd = 0;
    int64_t readAheadEnd = 0;  // see readAheadTo
    // The file's first bytes (up to firstBytesKept of them, within its complete lines): a file whose first bytes
    // changed is another log (refresh).
    static constexpr size_t firstBytesKept = 4096;
    std::string firstBytes;
    // Keeps the first bytes up to completeEnd, when fewer are kept.
    void noteFirstBytes();
    bool firstBytesChanged();
    std::string writeBuffer;           // the text of one write; reused so that writing does not allocate
    bool reportedMissingFile = false;  // writer: the missing file is reported once per file
    std::string openedName;
    std::vector<LogMessage_t> messages;  // not taken yet, in order
    bool fatalMet = false;               // see stopped
    bool learningHeaders = false;        // inside learnHeadersBefore: messages are out of order

    // Keeps a message for the caller, unless a fatal one came before it. After a fatal one the reader reads nothing
    // more; the caller returns.
    void report(LogMessage_t::Kind kind, std::string text);
    void reportUnsupportedType();
    bool readLine(const char*& line, size_t& length);
    void setBufferFill(size_t fill);
    void appendHeaderLine(const char* text, size_t length);
    void declarePendingFormat();
    void readFormatItems(OutputLineFormat& format);
    void readDataLine(const char* line, size_t length);
    OutputLineFormat* formatOfId(int64_t id);
    // Declares the header blocks between headersKnownTo and `end` (a line start), read apart from the block
    // buffer, until the format `id` is declared; true when it is. Their messages are out of order.
    bool learnHeadersBefore(long end, int64_t id);
    bool learnHeadersIn(long end, int64_t id);
    // Converts the current line's field of the item in `column` into the item, if the line has not been.
    void convertField(LogItem& item, size_t column);
    // currentItem's other cases: another recent lookup, a new one, or none.
    LogItem* findItem(std::string_view key);
    // The item of the current line with that key, its value converted from the line, or nullptr after reporting
    // why there is none. Readers ask for the same keys in the same order line after line: the common case, inline,
    // is the lookup after the one found last (the first one after the last).
    LogItem* currentItem(std::string_view key) {
        if (currentFormat != nullptr && !currentFormat->recentLookups.empty()) {
            size_t next = currentFormat->nextLookup;
            if (next == currentFormat->recentLookups.size()) next = 0;
            const OutputLineFormat::ItemLookup_t& lookup = currentFormat->recentLookups[next];
            if (lookup.key.size() == key.size() && std::memcmp(lookup.key.data(), key.data(), key.size()) == 0) {
                currentFormat->nextLookup = next + 1;
                if (fieldsPending) convertField(*lookup.item, lookup.column);
                return lookup.item;
            }
        }
        return findItem(key);
    }
    // The item of a column on the current line, converted; a column of another format, or missing from its own,
    // goes by its key.
    LogItem* columnItem(const LogColumn_t& column) {
        if (column.format == currentFormat && column.column >= 0) {
            LogItem& item = *currentFormat->vectorItems[static_cast<size_t>(column.column)];
            if (fieldsPending) convertField(item, static_cast<size_t>(column.column));
            return &item;
        }
        return currentItem(column.key);
    }
    void writeLine(const OutputLineFormat& format, const logValue_t* values, size_t count);
    bool checkValues(const OutputLineFormat& format, const logValue_t* values, size_t count);
    void appendHeaderBlock(const OutputLineFormat& format);
    void appendEscaped(const std::string& text);
    void appendInteger(int64_t value);
    void appendDataLine(const OutputLineFormat& format, const logValue_t* values);
};

// The file offset right after the last line feed of the file open as `fd`, found reading backwards from its end
// with pread: 0 when it holds none, its size when it ends with one. INT64_MAX for a file that is not a regular
// one, whose size says nothing of its lines.
int64_t completeLinesEnd(int fd);

// Where a reading of a log that grew since a pass goes on, noted line after line by the pass: after the last line
// it read, or at the start of the header lines read since its last data line, which may be a block that the log's
// writer has not finished (read whole from its start then).
struct ResumePoint_t {
    int64_t headerLinesStart = -1;  // bytes; -1: no header line since the last data line
    void noteLine(LogOutput::LineType type, int64_t lineStart) {
        if (type == LogOutput::DATA)
            headerLinesStart = -1;
        else if (type == LogOutput::COMMENT && headerLinesStart < 0)
            headerLinesStart = lineStart;
    }
    // The place, for a pass that ended at `linesEnd` (bytes).
    int64_t at(int64_t linesEnd) const { return headerLinesStart >= 0 ? headerLinesStart : linesEnd; }
};

// ============================================================================================================
// Reader messages
// ============================================================================================================

// Prints `messages` in order, each on its stream, and ends the process with status 1 after a FATAL one.
void printLogMessages(const std::vector<LogMessage_t>& messages);

// Prints the messages that `reader` holds, as above. Costs a test when it holds none: callers use it after each
// line they read, so that the messages come where reading them would have printed them.
inline void printLogMessages(LogOutput& reader) {
    if (reader.hasMessages()) printLogMessages(reader.takeMessages());
}

#endif
