// The log reader on a file that its writer is still writing: refresh after complete lines, after a part of a line
// (cut anywhere, in a header block too), after the file shrank, after another file was moved over its name, after
// its first bytes were rewritten; and openAnew, which reads the file of that name as a new reader would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "log.h"
#include "test_support.h"

using Change_t = LogOutput::Change_t;

namespace {

// Every line that the reader gives from where it stands to the end of the complete lines: "C" for a header line,
// "<key> <time> <node>" for a data line ("-" for an item its format lacks, "?" for a line without a format).
std::vector<std::string> linesLeft(LogOutput& reader) {
    std::vector<std::string> lines;
    for (;;) {
        const LogOutput::LineType type = reader.readNextLine();
        if (type == LogOutput::END_OF_FILE) return lines;
        if (type == LogOutput::COMMENT || !reader.hasFormat()) {
            lines.push_back(type == LogOutput::COMMENT ? "C" : "?");
            continue;
        }
        std::string line = reader.currentLineFormatKey();
        for (const char* key : {"time", "nodeID"})
            line += " " + (reader.hasItem(key) ? std::to_string(reader.getLogItemLongValue(key)) : std::string("-"));
        lines.push_back(line);
    }
}

// A run of the packet kinds and another event kind, each kind declared before its first line.
const std::vector<LogEvent_t> run = {{"r", 100, 1},  {"s", 150, 2, 3, 4}, {"rs", 160, 0}, {"c", 1200, 3},
                                     {"i", 1250, 1}, {"r", 2100, 12},     {"s", 2999, 0}};

// The lines that a new reader gives for `text`.
std::vector<std::string> linesOf(const std::string& text) {
    const std::string path = makeTempDir() + "/whole.log";
    writeFile(path, text);
    LogOutput reader;
    reader.open(path);
    return linesLeft(reader);
}

}  // namespace

// The writer stops after every byte: each refresh says GREW exactly when a line feed came since the last one, and
// the lines read piece by piece are those of the whole file, in order, none twice, none cut.
TEST(LogRefresh, AFileWrittenByteByByteReadsAsTheWholeFileAndGrowsAtEachLineFeed) {
    const std::string text = eventLog(run);
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, "");
    LogOutput reader;
    reader.open(path);
    std::vector<std::string> lines = linesLeft(reader);
    bool lineFeedSinceRefresh = false;
    for (size_t at = 0; at < text.size(); at++) {
        appendFile(path, text.substr(at, 1));
        lineFeedSinceRefresh = lineFeedSinceRefresh || text[at] == '\n';
        // Two bytes of three are followed by a refresh: some line feeds come between two refreshes.
        if (at % 3 == 1) continue;
        const size_t lastLineFeed = text.rfind('\n', at);
        EXPECT_EQ(reader.refresh(), lineFeedSinceRefresh ? Change_t::GREW : Change_t::SAME) << "after byte " << at;
        EXPECT_EQ(reader.completeSize(), lastLineFeed == std::string::npos ? 0 : static_cast<int64_t>(lastLineFeed + 1))
            << "after byte " << at;
        lineFeedSinceRefresh = false;
        for (const std::string& line : linesLeft(reader)) lines.push_back(line);
    }
    ASSERT_EQ(reader.refresh(), lineFeedSinceRefresh ? Change_t::GREW : Change_t::SAME);
    for (const std::string& line : linesLeft(reader)) lines.push_back(line);
    EXPECT_EQ(lines, linesOf(text));
    EXPECT_EQ(lines.size(), 37u);  // five header blocks of six lines, seven data lines
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
    EXPECT_FALSE(reader.hasMessages());
}

TEST(LogRefresh, CompleteLinesAppendedAreReadAfterTheOnesBefore) {
    const std::string path = makeTempDir() + "/events.log";
    const std::string first = eventLog({run[0], run[1]});
    writeFile(path, first);
    LogOutput reader;
    reader.open(path);
    EXPECT_EQ(linesLeft(reader).size(), 14u);  // two header blocks of six lines, two data lines
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
    appendFile(path, "1 400 5 0 0\n0 500 6 1 1\n");
    EXPECT_EQ(reader.refresh(), Change_t::GREW);
    EXPECT_EQ(reader.completeSize(), static_cast<int64_t>(first.size() + 24));
    EXPECT_EQ(linesLeft(reader), (std::vector<std::string>{"r 400 5", "s 500 6"}));
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
}

// A line without its line feed is nothing new, whatever its length; once its line feed comes, it reads whole.
TEST(LogRefresh, APartOfALineIsTheSameFileUntilItsLineFeed) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, eventLog({run[0]}));
    LogOutput reader;
    reader.open(path);
    linesLeft(reader);
    for (const char* piece : {"1", " 12", "34 7", " 0 0"}) {
        appendFile(path, piece);
        EXPECT_EQ(reader.refresh(), Change_t::SAME) << piece;
        EXPECT_TRUE(linesLeft(reader).empty()) << piece;
    }
    appendFile(path, "\n");
    EXPECT_EQ(reader.refresh(), Change_t::GREW);
    EXPECT_EQ(linesLeft(reader), std::vector<std::string>{"r 1234 7"});
}

TEST(LogRefresh, AFileShorterThanItsCompleteLinesIsReplacedAndACutPartialLineIsNot) {
    const std::string text = eventLog(run);
    struct Case_t {
        std::string name;
        size_t keptBytes;  // of text + "1 9", once read
        Change_t change;
    };
    const std::vector<Case_t> cases = {
        {"emptied", 0, Change_t::REPLACED},
        {"cut inside its last complete line", text.size() - 3, Change_t::REPLACED},
        {"cut right before its last line feed", text.size() - 1, Change_t::REPLACED},
        {"only the partial line cut away", text.size(), Change_t::SAME},
    };
    for (const Case_t& c : cases) {
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, text + "1 9");
        LogOutput reader;
        reader.open(path);
        linesLeft(reader);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.keptBytes)), 0);
        EXPECT_EQ(reader.refresh(), c.change) << c.name;
    }
}

// The name now names another file (rename(2) over it), even one with the very same bytes; a name that names
// nothing for a while leaves the file open in force.
TEST(LogRefresh, AnotherFileMovedOverTheNameIsAReplacementAndAMissingNameIsNot) {
    const std::string dir = makeTempDir();
    const std::string path = dir + "/events.log", text = eventLog(run);
    for (const std::string& other : {text, eventLog({run[0]}), text + "1 5000 1 0 0\n"}) {
        writeFile(path, text);
        LogOutput reader;
        reader.open(path);
        linesLeft(reader);
        writeFile(dir + "/next.log", other);
        ASSERT_EQ(std::rename((dir + "/next.log").c_str(), path.c_str()), 0);
        EXPECT_EQ(reader.refresh(), Change_t::REPLACED) << other.size() << " bytes";
    }
    writeFile(path, text);
    LogOutput reader;
    reader.open(path);
    linesLeft(reader);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
    writeFile(path, text);
    EXPECT_EQ(reader.refresh(), Change_t::REPLACED);
}

// A log emptied and removed (a writer about to create its new log): the old file stays in force, read without
// fault, until a file comes under the name, which is then the replacement.
TEST(LogRefresh, AShrunkFileWhoseNameNamesNothingStaysInForceUntilAFileComesThere) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, eventLog(run));
    LogOutput reader;
    reader.open(path);
    linesLeft(reader);
    ASSERT_EQ(truncate(path.c_str(), 10), 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
    reader.setFilePos(0);
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    writeFile(path, eventLog({run[0]}));
    ASSERT_EQ(reader.refresh(), Change_t::REPLACED);
    reader.openAnew();
    EXPECT_EQ(linesLeft(reader).back(), "r 100 1");
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
}

TEST(LogRefresh, FirstBytesRewrittenInPlaceAreAReplacement) {
    const std::string text = eventLog(run);
    struct Case_t {
        std::string name;
        size_t at;          // where the rewritten byte lies
        std::string after;  // appended afterwards
        Change_t change;
    };
    // The first data line starts after the six lines of the first header block; the whole log lies within the
    // first 4096 bytes, which the reader keeps.
    const size_t firstData = text.find("\n1 100") + 1;
    const std::vector<Case_t> cases = {
        {"the first byte", 0, "", Change_t::REPLACED},
        {"a digit of the first data line", firstData + 2, "", Change_t::REPLACED},
        {"a digit of the last complete line, lines appended", text.size() - 2, "1 5000 1 0 0\n", Change_t::REPLACED},
        {"nothing rewritten, lines appended", std::string::npos, "1 5000 1 0 0\n", Change_t::GREW},
    };
    for (const Case_t& c : cases) {
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, text);
        LogOutput reader;
        reader.open(path);
        linesLeft(reader);
        if (c.at != std::string::npos) {
            std::string rewritten = text.substr(0, c.at + 1);
            rewritten.back() = rewritten.back() == '7' ? '8' : '7';
            overwriteFileStart(path, rewritten);
        }
        appendFile(path, c.after);
        EXPECT_EQ(reader.refresh(), c.change) << c.name;
    }
}

TEST(LogRefresh, AFileThatIsNotARegularOneIsAlwaysTheSame) {
    LogOutput reader;
    reader.open("/dev/null");
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
    LogOutput none;
    none.open(makeTempDir() + "/missing.log");
    EXPECT_EQ(none.refresh(), Change_t::SAME);
}

// The first declaration of an identifier stays in force for a reader; openAnew forgets it, with the reader's
// messages not taken yet, and reads the new file from its start.
TEST(LogRefresh, OpeningAnewForgetsTheFormatsAndMessagesOfTheFileBefore) {
    const std::string dir = makeTempDir();
    const std::string path = dir + "/events.log";
    writeFile(path,
              "#<lineFormat id=\"7\" key=\"a\" description=\"d\">\n"
              "#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
              "#</lineFormat>\n7 10\n9 1\n");
    LogOutput reader;
    reader.open(path);
    EXPECT_EQ(linesLeft(reader), (std::vector<std::string>{"C", "C", "C", "a 10 -", "?"}));
    ASSERT_TRUE(reader.hasMessages());  // the undeclared identifier 9
    writeFile(dir + "/next.log",
              "#<lineFormat id=\"7\" key=\"b\" description=\"d\">\n"
              "#    <item type=\"Integer 32\" key=\"nodeID\">n</item>\n"
              "#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
              "#</lineFormat>\n7 3 20\n");
    ASSERT_EQ(std::rename((dir + "/next.log").c_str(), path.c_str()), 0);
    ASSERT_EQ(reader.refresh(), Change_t::REPLACED);
    reader.openAnew();
    EXPECT_FALSE(reader.hasMessages());
    EXPECT_EQ(reader.getFilePos(), 0);
    EXPECT_EQ(linesLeft(reader), (std::vector<std::string>{"C", "C", "C", "C", "b 20 3"}));
    EXPECT_EQ(reader.refresh(), Change_t::SAME);
}
