// Log reader: line types, lazy declaration of formats from header blocks, the getters and their messages,
// re-reading through file positions, the messages kept for the caller and their printing, field conversion, and the
// behaviour on malformed headers and lines. Messages are printed as callers print them, with printLogMessages.
// Logs are small texts written to temporary files, or fixtures under fixtures/log.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "log.h"
#include "test_support.h"

using LT = LogOutput::LineType;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Writes `text` to a new temporary log file and returns its path.
std::string logFile(const std::string& text) {
    const std::string path = makeTempDir() + "/test.log";
    writeFile(path, text);
    return path;
}

// A header block declaring format `id` with items given as {type name, key} pairs.
std::string headerBlock(int id, const std::string& key, const std::vector<std::pair<std::string, std::string>>& items) {
    // With id 0, key "a" and one item this makes three lines: the opening tag, the item and the
    // closing tag. Tests that count COMMENT lines rely on that; a block without items has two.
    // Texts are put in as they are, without escaping.
    std::string text = "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + key + "\" description=\"d\">\n";
    for (const auto& item : items)
        text += "#    <item type=\"" + item.first + "\" key=\"" + item.second + "\">text</item>\n";
    return text + "#</lineFormat>\n";
}

// Reads lines until the next DATA line (or the end), returning the type of the last line read.
LT readUntilData(LogOutput& reader) {
    // At least one line is read, so a call made while on a data line moves on to the next one. The
    // end of the file also ends the loop, which is why callers check the result for DATA.
    LT type;
    do type = reader.readNextLine();
    while (type == LogOutput::COMMENT);
    return type;
}

}  // namespace

namespace {

// The descriptors this process has open.
int openDescriptors() {
    // The count includes the entries "." and ".." and the descriptor that opendir itself holds.
    // That surplus is the same at each call, so only differences between two counts mean
    // something.
    DIR* dir = opendir("/proc/self/fd");
    int count = 0;
    while (readdir(dir) != nullptr) count++;
    // Without this each count would leave a descriptor open and raise the next count by one.
    closedir(dir);
    return count;
}

}  // namespace

TEST(LogReader, AReaderDestroyedOrOpenedAgainLeavesNoDescriptorOpen) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/a.log", "1 2\n");
    // Taken after the log is written and before the reader exists, so any difference from here on
    // comes from the reader.
    const int before = openDescriptors();
    auto reader = std::make_unique<LogOutput>();
    reader->open(dir + "/a.log");
    EXPECT_EQ(openDescriptors(), before + 1);
    reader->open(dir + "/a.log");  // the first file is closed
    EXPECT_EQ(openDescriptors(), before + 1);
    // The reader is destroyed with its file still open and close() never called, so the destructor
    // has to release the descriptor.
    reader.reset();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(LogReader, EmptyFileGivesEndOfFileAndNoCurrentFormat) {
    LogOutput reader;
    reader.open(logFile(""));
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    // Messages stay in the reader until printLogMessages() takes them. The captured text therefore
    // covers whatever the reader reported since it was made, including during the read above, and
    // not just what the call below adds.
    CaptureStderr();
    EXPECT_EQ(reader.currentLineFormatKey(), "");
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Current line of log file has no format information\n");
}

// The header lines are given out one by one as COMMENT, and the data line after them is already
// read with the format they describe. The values are then fetched by the item keys of that block.
TEST(LogReader, HeaderBlockLinesAreCommentsAndItsFormatHoldsTheNextDataLine) {
    LogOutput reader;
    reader.open(fixturePath("log/routing_send.log"));
    // The fixture's block takes seven lines; a change to the fixture has to change this count.
    for (int line = 1; line <= 7; ++line) EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT) << "line " << line;
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "rs");
    EXPECT_EQ(reader.getLogItemLongValue("time"), 900);
    EXPECT_EQ(reader.getLogItemIntValue("nodeID"), 12);
    EXPECT_EQ(reader.getLogItemIntValue("pktType"), 1);
    EXPECT_EQ(reader.getLogItemIntValue("flow"), 3);
    EXPECT_EQ(reader.getLogItemIntValue("seqno"), 41);
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
}

TEST(LogReader, HeaderLineLeavesNoCurrentFormat) {
    LogOutput reader;
    // The second block has no items, so it consists of an opening and a closing line. The read
    // after the data line lands on the opening one.
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}}) + "0 1\n" + headerBlock(1, "b", {})));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // A header line drops the format of the data line before it, so asking for the key here is
    // reported just as it is before any data line.
    EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    CaptureStderr();
    EXPECT_EQ(reader.currentLineFormatKey(), "");
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Current line of log file has no format information\n");
}

// Header text is collected while its lines are read and turned into a format when a data line
// follows. Here none does, so the block stays pending and the end of the file brings no message.
TEST(LogReader, FileEndingWithHeaderBlockNeverDeclaresIt) {
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}})));
    CaptureStdout();
    CaptureStderr();
    for (int line = 1; line <= 3; ++line) EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
}

// An unknown identifier is an error but not the end: the line still counts as DATA, so a caller
// can go on to the next line. Each request for its contents adds a message of its own.
TEST(LogReader, UndeclaredIdentifierGivesDataWithoutFormat) {
    LogOutput reader;
    reader.open(logFile("17 1 2 3\n"));
    CaptureStderr();
    EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Unknown log format (17) while reading log file\n");
    CaptureStderr();
    EXPECT_EQ(reader.currentLineFormatKey(), "");
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Current line of log file has no format information\n");

    // Six messages for six calls: the five getters and hasItem(). On a line without a format even
    // hasItem() reports, while on a line with a format it answers silently.
    const std::string noData = "*** ERROR *** Current line of log file contains no data\n";
    CaptureStderr();
    EXPECT_EQ(reader.getLogItemIntValue("time"), 0);
    EXPECT_EQ(reader.getLogItemLongValue("time"), 0);
    EXPECT_EQ(reader.getLogItemDoubleValue("time"), 0.0);
    EXPECT_FALSE(reader.getLogItemBooleanValue("time"));
    EXPECT_EQ(reader.getLogItemStringValue("time"), "");
    EXPECT_FALSE(reader.hasItem("time"));
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), noData + noData + noData + noData + noData + noData);
}

TEST(LogReader, MissingKeyIsReportedAndReadsAsZero) {
    LogOutput reader;
    reader.open(fixturePath("log/routing_send.log"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // Each of the five getters reports the missing key and returns the zero of its type, so a
    // caller can't tell a missing item from a zero by the value alone.
    const std::string missing = "*** ERROR *** Current line of log file does not have a size item\n";
    CaptureStderr();
    EXPECT_EQ(reader.getLogItemIntValue("size"), 0);
    EXPECT_EQ(reader.getLogItemLongValue("size"), 0);
    EXPECT_EQ(reader.getLogItemDoubleValue("size"), 0.0);
    EXPECT_FALSE(reader.getLogItemBooleanValue("size"));
    EXPECT_EQ(reader.getLogItemStringValue("size"), "");
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), missing + missing + missing + missing + missing);
    CaptureStderr();
    // Asking whether an item exists is a question and not an access, so a plain false comes
    // without a message.
    EXPECT_FALSE(reader.hasItem("size"));
    EXPECT_TRUE(reader.hasItem("seqno"));
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(LogReader, FirstDeclarationOfAnIdentifierStaysInForce) {
    LogOutput reader;
    // Both blocks declare identifier 3. The line "3 7 8" comes after the second one and is still
    // read as a = 7 and b = 8, and c is unknown.
    reader.open(logFile(headerBlock(3, "first", {{"Integer 32", "a"}, {"Integer 32", "b"}}) + "3 1 2\n" +
                        headerBlock(3, "second", {{"Integer 32", "c"}}) + "3 7 8\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "first");
    EXPECT_EQ(reader.getLogItemIntValue("a"), 7);
    EXPECT_EQ(reader.getLogItemIntValue("b"), 8);
    EXPECT_FALSE(reader.hasItem("c"));
}

// Surplus fields pass without a message, unlike missing ones, which are reported.
TEST(LogReader, FieldsBeyondTheLastItemAreIgnored) {
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"Integer 32", "w"}}) + "0 4 5 6 7\n"));
    CaptureStderr();
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 4);
    EXPECT_EQ(reader.getLogItemIntValue("w"), 5);
}

// Leading spaces are skipped and a run of spaces counts as one separator. The line splits into 0,
// 4, "x\ty" and 9; if the tab separated fields as well, w would get y and read as 0.
TEST(LogReader, SpacesSeparateFieldsAndTabsDoNot) {
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"String", "s"}, {"Integer 32", "w"}}) +
                        "   0    4  x\ty   9\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("v"), 4);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "x\ty");
    EXPECT_EQ(reader.getLogItemIntValue("w"), 9);
}

// The field has 30 characters, of which a to s, the first 19, are kept. The rest is dropped and
// not pushed into the next item, so v still reads as 5.
TEST(LogReader, StringValueKeepsItsFirstNineteenCharacters) {
    LogOutput reader;
    reader.open(
        logFile(headerBlock(0, "a", {{"String", "s"}, {"Integer 32", "v"}}) + "0 abcdefghijklmnopqrstuvwxyz1234 5\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "abcdefghijklmnopqrs");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 5);
}

TEST(LogReader, LineOfTenThousandBytesIsReadWhole) {
    std::string line = "0 1";
    // The filling makes the line exactly 10,000 bytes: 3 for "0 1", 9,994 spaces and 3 for "77"
    // with its line feed. The second value lies at the very end, so it can be right only if the
    // line was not cut.
    line += std::string(10000 - line.size() - 3, ' ') + "77\n";
    ASSERT_EQ(line.size(), 10000u);
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"Integer 32", "w"}}) + line + "0 2 3\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("v"), 1);
    EXPECT_EQ(reader.getLogItemIntValue("w"), 77);
    // The short line after the long one shows that reading goes on at the right byte.
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("w"), 3);
}

TEST(LogReader, LinesAcrossReadBlocksAndALineOfAMegabyteAreReadWhole) {
    // 40,000 lines of about 30 bytes span several read blocks; one line of 1 MiB sits among them.
    std::string text = headerBlock(0, "a", {{"Integer 64", "n"}, {"String", "s"}, {"Integer 32", "w"}});
    for (int i = 0; i < 40000; ++i) {
        // The product needs the 64-bit cast before it: 39,999 times 1,000,003 is about 4 * 10^10,
        // too much for a 32-bit int.
        text +=
            "0 " + std::to_string(int64_t(i) * 1000003) + " s" + std::to_string(i) + " " + std::to_string(-i) + "\n";
        if (i == 20000) text += "0 7 big" + std::string(1 << 20, ' ') + "8\n";
    }
    LogOutput reader;
    reader.open(logFile(text));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    for (int i = 0; i < 40000; ++i) {
        ASSERT_EQ(reader.getLogItemLongValue("n"), int64_t(i) * 1000003);
        ASSERT_EQ(reader.getLogItemStringValue("s"), "s" + std::to_string(i));
        ASSERT_EQ(reader.getLogItemIntValue("w"), -i);
        ASSERT_EQ(reader.readNextLine(), i + 1 < 40000 ? LogOutput::DATA : LogOutput::END_OF_FILE);
        if (i == 20000) {
            EXPECT_EQ(reader.getLogItemLongValue("n"), 7);
            EXPECT_EQ(reader.getLogItemIntValue("w"), 8);
            ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
        }
    }
}

TEST(LogReader, PositionsAnywhereInALargeFileReadTheirLinesAgain) {
    std::string text = headerBlock(0, "a", {{"Integer 32", "v"}, {"Integer 64", "w"}});
    for (int i = 0; i < 50000; ++i) text += "0 " + std::to_string(i) + " " + std::to_string(int64_t(i) << 20) + "\n";
    LogOutput reader;
    reader.open(logFile(text));
    std::vector<long> positions;
    for (;;) {
        // The position is taken before the read, so it is the start of the line that the read then
        // gives. Positions of header lines are passed over, which leaves positions[i] for data
        // line i.
        const long pos = reader.getFilePos();
        const LogOutput::LineType type = reader.readNextLine();
        if (type == LogOutput::END_OF_FILE) break;
        if (type == LogOutput::DATA) positions.push_back(pos);
    }
    ASSERT_EQ(positions.size(), 50000u);
    // At the end the position equals the size of the text, so no byte of read-ahead shows in it.
    EXPECT_EQ(reader.getFilePos(), static_cast<long>(text.size()));
    // Backwards and forwards, near and far: within the current read block and outside it.
    const std::vector<int> order = {49999, 49998, 49000, 0, 1, 25000, 24999, 40000, 3, 49999, 12345, 12346};
    for (const int line : order) {
        // Each line proves itself by its contents: v is its own number and w that number times
        // 2^20, which for the later lines goes beyond 32 bits.
        reader.setFilePos(positions[static_cast<size_t>(line)]);
        ASSERT_EQ(reader.readNextLine(), LogOutput::DATA) << line;
        EXPECT_EQ(reader.getLogItemIntValue("v"), line);
        EXPECT_EQ(reader.getLogItemLongValue("w"), int64_t(line) << 20);
        // Reading after a move must leave the position at the start of the following line; the
        // last line has none to compare with.
        if (line + 1 < 50000) {
            EXPECT_EQ(reader.getFilePos(), positions[static_cast<size_t>(line) + 1]);
        }
    }
}

TEST(LogReader, FilePositionTakenBeforeALineReadsItAgain) {
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}}) + "0 1\n0 2\n" +
                        headerBlock(1, "b", {{"Integer 32", "v"}}) + "1 3\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // Position of the line "0 2", taken while "0 1" is the current line.
    const long secondLine = reader.getFilePos();
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("v"), 2);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "b");

    // Going back skips the header of format a, so the line can be read only because declared
    // formats stay known. Neither declaration may be repeated or reported on the way, hence the
    // two empty streams below.
    reader.setFilePos(secondLine);
    CaptureStdout();
    CaptureStderr();
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(reader.currentLineFormatKey(), "a");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 2);
}

TEST(LogReader, SeekingBeforeAParsedHeaderBlockReadsItAgainWithoutChange) {
    LogOutput reader;
    // The second block reuses identifier 4 with another key and type. Were the blocks applied
    // afresh after the move, the key would turn into "other".
    reader.open(logFile(headerBlock(4, "a", {{"Integer 32", "v"}}) + "4 1\n" +
                        headerBlock(4, "other", {{"Double", "v"}}) + "4 2\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    reader.setFilePos(0);
    // The header lines come back as ordinary COMMENT lines, the same three as on the first pass.
    for (int line = 1; line <= 3; ++line) EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "a");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 1);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "a");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 2);
}

TEST(LogReader, StrayHeaderLineIsACommentReportedWhenTheNextDataLineComes) {
    LogOutput reader;
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}}) + "0 1\n# just some words\n0 2\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // Reading the stray line says nothing yet: the reader can't know that the header text is
    // complete before a data line comes, so the message belongs to the next read.
    EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    CaptureStdout();
    EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    // The message is a notice and goes to standard output, and the data line is read with its
    // format as if the stray line were not there.
    EXPECT_EQ(GetCapturedStdout(), "*** Error while reading XMLRootNode ***\n");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 2);
}

TEST(LogReader, PendingTextWithoutLineFormatIsDiscarded) {
    const std::vector<std::string> pendingTexts = {
        "#<other id=\"1\"/>\n",                                  // another element
        "#<lineFormat id=\"1\" key=\"x\" description=\"y\">\n",  // not well-formed: never closed
        "#&&& not xml\n",
    };
    // Each text is a single line, so one COMMENT is followed at once by the data line "1 5". The
    // pending text gives the notice on standard output, and identifier 1 is then unknown, even
    // where the unclosed element named it.
    for (const std::string& pending : pendingTexts) {
        LogOutput reader;
        reader.open(logFile(pending + "1 5\n"));
        EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
        printLogMessages(reader);
        EXPECT_EQ(GetCapturedStdout(), "*** Error while reading XMLRootNode ***\n") << pending;
        EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Unknown log format (1) while reading log file\n") << pending;
    }
}

// Line breaks may fall inside a tag: the # at the start of each line is removed before the lines
// are parsed together. Attributes may stand in any order, and entities are decoded, so "a&amp;b"
// is asked for as "a&b" and "k&lt;1" as "k<1".
TEST(LogReader, ReaderAcceptsOtherLayoutsAndDecodesEntities) {
    LogOutput reader;
    reader.open(
        logFile("#<lineFormat description=\"x\"\n#   key=\"a&amp;b\" id=\"2\"><item key=\"k&lt;1\"\n"
                "#type=\"Integer 32\">&quot;quoted&quot;</item></lineFormat>\n2 6\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "a&b");
    EXPECT_EQ(reader.getLogItemIntValue("k<1"), 6);
}

// Three ways of having no file are tried: never opened, closed again, and failed to open. Reading
// gives the end of the file in each of them, with a notice on standard output and no fatal
// message.
TEST(LogReader, WithoutAFileReadingSaysFailToOpenAndKeepsTheCurrentFormat) {
    LogOutput never;
    CaptureStdout();
    EXPECT_EQ(never.readNextLine(), LogOutput::END_OF_FILE);
    printLogMessages(never);
    EXPECT_EQ(GetCapturedStdout(), "Fail to open\n");

    LogOutput reader;
    reader.open(fixturePath("log/routing_send.log"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    reader.close();
    CaptureStdout();
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStdout(), "Fail to open\n");
    // Unlike a header line, closing the file and the read that fails after it leave the current
    // format in place.
    EXPECT_EQ(reader.currentLineFormatKey(), "rs");

    LogOutput missing;
    missing.open(makeTempDir() + "/absent.log");
    // A failed open() reports nothing by itself; the null handle shows it, and then the first read
    // says so.
    EXPECT_EQ(missing.outputFile, nullptr);
    CaptureStdout();
    EXPECT_EQ(missing.readNextLine(), LogOutput::END_OF_FILE);
    printLogMessages(missing);
    EXPECT_EQ(GetCapturedStdout(), "Fail to open\n");
}

TEST(LogReader, ReopeningKeepsTheFormatsLearnt) {
    LogOutput reader;
    reader.open(fixturePath("log/routing_send.log"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    reader.close();
    // The second file has no header at all. Its identifier 5 is known from the fixture read
    // before, and the fifth value, 5, is its seqno.
    reader.open(logFile("5 1 2 3 4 5\n"));
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "rs");
    EXPECT_EQ(reader.getLogItemIntValue("seqno"), 5);
}

TEST(LogReaderDeathTest, UnknownItemTypeEndsTheProcess) {
    // Type names are matched exactly: a different case is enough to be refused, and "Undefined
    // Item Type" is no type a log may use. The patterns are anchored at both ends, so nothing else
    // may appear on standard error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Float", "^\\*\\*\\* ERROR: Unknown data type \"Float\"\n$"},
        {"integer 32", "^\\*\\*\\* ERROR: Unknown data type \"integer 32\"\n$"},
        {"Undefined Item Type", "^\\*\\*\\* ERROR: Unknown data type \"Undefined Item Type\"\n$"},
    };
    for (const auto& c : cases) {
        const std::string path = logFile(headerBlock(0, "a", {{c.first, "v"}}) + "0 1\n");
        // The block runs in a child process, since the process is meant to end. The reader only
        // keeps the fatal message; it is printLogMessages() that prints it and exits with code 1,
        // so a caller that never prints is not ended.
        EXPECT_EXIT(
            {
                LogOutput reader;
                reader.open(path);
                readUntilData(reader);
                printLogMessages(reader);
            },
            testing::ExitedWithCode(1), c.second);
    }
}

TEST(LogReaderDeathTest, ItemWithoutTypeEndsTheProcessAsAnUnknownType) {
    // A missing type attribute reads as an empty name and goes the way of an unknown type, which
    // is why the message shows empty quotes.
    const std::string path = logFile(
        "#<lineFormat id=\"0\" key=\"a\" description=\"d\"><item key=\"v\">t</item>\n"
        "#</lineFormat>\n0 1\n");
    EXPECT_EXIT(
        {
            LogOutput reader;
            reader.open(path);
            readUntilData(reader);
            printLogMessages(reader);
        },
        testing::ExitedWithCode(1), "^\\*\\*\\* ERROR: Unknown data type \"\"\n$");
}

TEST(LogReaderDeathTest, FilePositionWithoutAFileEndsTheProcess) {
    // Asking for a position and setting one are separate failures with their own messages, so each
    // gets a new reader: after a fatal message a reader reports nothing more.
    EXPECT_EXIT(
        {
            LogOutput reader;
            reader.getFilePos();
            printLogMessages(reader);
        },
        testing::ExitedWithCode(1), "^\\*\\*\\* ERROR: ftell error\n$");
    EXPECT_EXIT(
        {
            LogOutput reader;
            reader.setFilePos(0);
            printLogMessages(reader);
        },
        testing::ExitedWithCode(1), "^\\*\\*\\* ERROR: fseek error\n$");
}

// With a file open the move itself fails here, on a negative position, and ends in the same
// message as a move without a file.
TEST(LogReaderDeathTest, FailedPositioningEndsTheProcess) {
    const std::string path = fixturePath("log/routing_send.log");
    EXPECT_EXIT(
        {
            LogOutput reader;
            reader.open(path);
            reader.setFilePos(-5);
            printLogMessages(reader);
        },
        testing::ExitedWithCode(1), "^\\*\\*\\* ERROR: fseek error\n$");
}

// ----------------------------------------------------------------------------------------------------------
// A last line without its line feed
// ----------------------------------------------------------------------------------------------------------

namespace {

// Every line the reader gives for `path`, in order: "C" for a header line, "D <key> <v>" for a data line, each
// with its start; then the messages.
std::vector<std::string> linesRead(const std::string& path) {
    LogOutput reader;
    reader.open(path);
    std::vector<std::string> lines;
    for (;;) {
        // Taken before the read, so it is the start of the line described below. With it, two logs
        // compare equal only if their lines also start at the same bytes.
        const long start = reader.getFilePos();
        const LT type = reader.readNextLine();
        if (type == LogOutput::END_OF_FILE) break;
        std::string line = std::to_string(start) + (type == LogOutput::COMMENT ? " C" : " D");
        // Without this check a line of an unknown format would add messages of its own through the
        // two calls, and those would end up in the comparison.
        if (type == LogOutput::DATA && reader.hasFormat())
            line += " " + reader.currentLineFormatKey() + " " + std::to_string(reader.getLogItemLongValue("v"));
        lines.push_back(line);
    }
    // The messages come last in the list, so comparing two results also compares what was
    // reported.
    for (const LogMessage_t& message : reader.takeMessages()) lines.push_back(message.text);
    return lines;
}

}  // namespace

// The writer may be anywhere in its last line: inside a number, before its line feed, inside a header line.
TEST(LogReaderUnfinishedLine, ALogCutAnywhereInItsLastLineReadsAsTheLogWithoutThatLine) {
    // The first block takes 109 bytes, so the first data line is described as "109 D a 12". The
    // text also has a second block, so that header lines are cut as well as data lines.
    const std::string lines = headerBlock(0, "a", {{"Integer 64", "v"}}) + "0 12\n0 -7\n" +
                              headerBlock(1, "b", {{"Integer 64", "v"}}) + "1 345678\n0 9\n";
    // Each cut keeps the lines before `kept` whole and a part of the line after them, never all of it.
    for (size_t kept = 0; kept < lines.size(); kept = lines.find('\n', kept) + 1) {
        // Start of the following line. A cut at that byte would take in the line feed and make the
        // line whole, so the cuts below stop one short of it.
        const size_t next = lines.find('\n', kept) + 1;
        const std::vector<std::string> whole = linesRead(logFile(lines.substr(0, kept)));
        // For the line "0 12" at byte 109 the cuts leave "0", "0 ", "0 1" and "0 12". The third
        // would read as 1 instead of 12, and the last looks finished but might still get more
        // digits; without its line feed neither is given out.
        for (size_t cut = kept + 1; cut < next; cut++) {
            const std::string path = logFile(lines.substr(0, cut));
            EXPECT_EQ(linesRead(path), whole) << "cut at byte " << cut;
            LogOutput reader;
            reader.open(path);
            // The size counted as complete ends right behind the last line feed, which is where
            // the cut line starts.
            EXPECT_EQ(reader.completeSize(), static_cast<int64_t>(kept)) << "cut at byte " << cut;
        }
    }
}

TEST(LogReaderUnfinishedLine, SeekingNeverReachesIntoTheUnfinishedLine) {
    const std::string lines = headerBlock(0, "a", {{"Integer 64", "v"}}) + "0 12\n";
    LogOutput reader;
    reader.open(logFile(lines + "0 34"));
    // The whole part has 114 bytes, so this is byte 111, in the middle of "0 12". Skipping goes
    // from there to the end of that line and stops at 114, where the unfinished line begins.
    reader.setFilePos(static_cast<long>(lines.size()) - 3);
    EXPECT_TRUE(reader.skipLine());
    EXPECT_EQ(reader.getFilePos(), static_cast<long>(lines.size()));
    // Peeking, skipping and reading must agree that nothing follows, or a caller that mixes them
    // would wait for a line that never comes.
    EXPECT_EQ(reader.peekLine(), LogOutput::END_OF_FILE);
    EXPECT_FALSE(reader.skipLine());
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    // Moved into the unfinished line itself, the reader finds no line there either.
    reader.setFilePos(static_cast<long>(lines.size()) + 1);
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    // An unfinished line is a normal state of a log still being written, so it is not reported.
    EXPECT_FALSE(reader.hasMessages());
}

// ----------------------------------------------------------------------------------------------------------
// Messages
// ----------------------------------------------------------------------------------------------------------

namespace {

// A message as "<kind> <text>", with " (out of order)" after a message about a block declared out of order.
std::string described(const LogMessage_t& message) {
    // Indexed by the kind itself, so the names must stand in the order of the enumerators.
    const char* kinds[] = {"NOTICE", "ERROR", "FATAL"};
    return std::string(kinds[message.kind]) + " " + message.text + (message.outOfOrder ? " (out of order)" : "");
}

// Taking the messages empties the reader's list, so a second call gives just what was reported
// since.
std::vector<std::string> describedMessages(LogOutput& reader) {
    std::vector<std::string> texts;
    for (const LogMessage_t& message : reader.takeMessages()) texts.push_back(described(message));
    return texts;
}

}  // namespace

TEST(LogReaderMessages, TheReaderKeepsItsMessagesInOrderWithTheirKindsAndPrintsNothing) {
    LogOutput reader;
    reader.open(
        logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"Integer 32", "w"}}) + "17 1\n0 1\n# words\n0 2 3\n"));
    CaptureStdout();
    CaptureStderr();
    // Steps through the log: this read passes the header and stops at "17 1", the next one gives
    // "0 1" with one of its two fields, and the last passes "# words" and gives "0 2 3".
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("x"), 0);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    // The order is that of the calls that caused the messages. The notice about the stray line
    // comes last, after the getter's error, because it is raised by the read of "0 2 3".
    EXPECT_EQ(describedMessages(reader),
              (std::vector<std::string>{
                  "ERROR *** ERROR *** Unknown log format (17) while reading log file\n",
                  "ERROR *** ERROR *** Data line of log format (0) has 1 of its 2 fields while reading log file; "
                  "the missing ones read as 0\n",
                  "ERROR *** ERROR *** Current line of log file does not have a x item\n",
                  "NOTICE *** Error while reading XMLRootNode ***\n",
              }));
    EXPECT_FALSE(reader.hasMessages());
    EXPECT_TRUE(reader.takeMessages().empty());
    // Errors and notices let the reading go on; it takes a fatal message to stop it.
    EXPECT_FALSE(reader.stopped());
}

TEST(LogReaderMessages, AfterAFatalMessageTheReaderReadsNothingMoreAndSaysNothingMore) {
    LogOutput reader;
    // The block with the unknown type lies between two lines with undeclared identifiers. The
    // first, 17, is reported as usual; 18 comes after the stop and must not be.
    reader.open(logFile("17 1\n" + headerBlock(0, "a", {{"Float", "v"}}) + "0 1\n0 2\n18 1\n"));
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    for (int line = 1; line <= 3; ++line) ASSERT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    // The block is parsed when "0 1" needs it, so the fatal message arises here. The read gives
    // the end of the file and not a data line without a format.
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    EXPECT_TRUE(reader.stopped());
    EXPECT_FALSE(reader.hasFormat());
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    EXPECT_EQ(reader.peekLine(), LogOutput::END_OF_FILE);
    EXPECT_FALSE(reader.skipLine());
    // On a reader that still runs these two calls would each add an error. After the stop they
    // return empty and zero values in silence, as the message list below shows.
    EXPECT_EQ(reader.currentLineFormatKey(), "");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 0);
    EXPECT_EQ(describedMessages(reader),
              (std::vector<std::string>{"ERROR *** ERROR *** Unknown log format (17) while reading log file\n",
                                        "FATAL *** ERROR: Unknown data type \"Float\"\n"}));
    // Taking the messages does not start the reader again: it still gives the end of the file, and
    // has nothing new to say.
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
    EXPECT_FALSE(reader.hasMessages());

    // A move without a file stops the reading as well.
    LogOutput closed;
    closed.setFilePos(0);
    EXPECT_EQ(closed.readNextLine(), LogOutput::END_OF_FILE);
    EXPECT_EQ(describedMessages(closed), (std::vector<std::string>{"FATAL *** ERROR: fseek error\n"}));
}

TEST(LogReaderMessages, OpeningAFileAgainAfterAFatalMessageReadsIt) {
    LogOutput reader;
    // With no file open this call is enough to raise a fatal message and stop the reader.
    reader.getFilePos();
    EXPECT_TRUE(reader.stopped());
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}}) + "0 5\n"));
    EXPECT_FALSE(reader.stopped());
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemIntValue("v"), 5);
    // Opening a file lifts the stop but does not drop what was reported before it; the old message
    // waits until it is taken.
    EXPECT_EQ(describedMessages(reader), (std::vector<std::string>{"FATAL *** ERROR: ftell error\n"}));
}

TEST(LogReaderMessages, MessagesOfABlockDeclaredWhenALaterLineNeedsItAreOutOfOrder) {
    // The log begins with a stray element, followed by a line of the undeclared format 5, and then
    // the block that the last line needs.
    const std::string path = logFile("#<other/>\n5 1\n" + headerBlock(0, "a", {{"Integer 32", "v"}}) + "0 7\n");
    LogOutput inOrder;
    inOrder.open(path);
    ASSERT_EQ(readUntilData(inOrder), LogOutput::DATA);
    ASSERT_EQ(readUntilData(inOrder), LogOutput::DATA);
    EXPECT_EQ(inOrder.getLogItemIntValue("v"), 7);
    EXPECT_EQ(describedMessages(inOrder),
              (std::vector<std::string>{"NOTICE *** Error while reading XMLRootNode ***\n",
                                        "ERROR *** ERROR *** Unknown log format (5) while reading log file\n"}));

    // Straight to the last line: its format is learnt from the blocks skipped, the stray one among them.
    LogOutput skipping;
    skipping.open(path);
    // Moves to the start of the last line, past both header blocks, which this reader has not seen
    // yet.
    skipping.setFilePos(static_cast<long>(readFile(path).rfind("0 7")));
    ASSERT_EQ(skipping.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(skipping.getLogItemIntValue("v"), 7);
    // The notice about the stray element is marked, since its place in the log lies before the
    // line being read. The skipped line "5 1" is not read as data, so no unknown format is
    // reported, in contrast to the reader above.
    EXPECT_EQ(describedMessages(skipping),
              (std::vector<std::string>{"NOTICE *** Error while reading XMLRootNode ***\n (out of order)"}));
}

TEST(LogReaderMessages, PrintingGivesEachMessageItsStream) {
    // The third message is marked as out of order to show that the mark has no influence on the
    // stream or on the text printed.
    const std::vector<LogMessage_t> messages = {{LogMessage_t::ERROR, "first\n", false},
                                                {LogMessage_t::NOTICE, "second\n", false},
                                                {LogMessage_t::ERROR, "third\n", true}};
    CaptureStdout();
    CaptureStderr();
    printLogMessages(messages);
    EXPECT_EQ(GetCapturedStderr(), "first\nthird\n");
    EXPECT_EQ(GetCapturedStdout(), "second\n");
}

TEST(LogReaderMessagesDeathTest, PrintingEndsTheProcessRightAfterAFatalMessage) {
    const std::vector<LogMessage_t> messages = {{LogMessage_t::ERROR, "first\n", false},
                                                {LogMessage_t::FATAL, "fatal\n", false},
                                                {LogMessage_t::ERROR, "after\n", false}};
    // The error before the fatal message is still printed and the one after it is not, so the
    // order of the list decides what a user gets to see.
    EXPECT_EXIT(printLogMessages(messages), testing::ExitedWithCode(1), "^first\nfatal\n$");
}

// ----------------------------------------------------------------------------------------------------------
// Field conversion
// ----------------------------------------------------------------------------------------------------------

namespace {

// Reads one data line "0 <field><rest>" of a one-item format of type `typeName`.
void readSingleField(LogOutput& reader, const std::string& typeName, const std::string& field,
                     const std::string& rest) {
    // The format always gets identifier 0, whose first declaration stays in force, so a reader
    // passed in here can serve one type name only.
    reader.open(logFile(headerBlock(0, "a", {{typeName, "v"}}) + "0 " + field + rest + "\n"));
    // ASSERT_EQ returns from the function it stands in and needs that function to return nothing,
    // which is why the reader is handed in by the caller.
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
}

// A field is converted the same way at the end of its line and followed by more fields (ignored ones here).
const std::vector<std::string> fieldFollowers = {"", " 1 22 333 4444 55555 666666"};

// Field texts for the integer conversions; the C library's strtoll is the reference.
const std::vector<std::string> integerFields = {
    "0",
    "7",
    "-7",
    "+15",
    "0012",
    "\t42",
    "\v\f\r9",
    "12abc",
    "abc",
    "-",
    "+",
    "+-3",
    "--3",
    "3-4",
    "1.9",
    "1e5",
    "12345678",
    "123456789",
    "1234567 8",
    "87654321 ",
    "1234567890123456",
    "12345678901234567",
    "123456789012345678",
    "1234567890123456789",
    "00000000000000000000000000042",
    "1234567a",
    "12345678a",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967297",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "123456789012345678901234567890",
    "-99999999999999999999",
    "0x1F",
    "\xc3\xa9",
    "",
};

// Field texts for the double conversion; the C library's strtod is the reference.
const std::vector<std::string> doubleFields = {
    "0",
    "2.5",
    "2.500000",
    "0.100000",
    "-0.1",
    "+3.25",
    ".5",
    "5.",
    "1e3",
    "1E-3",
    "-1.5e+2",
    "1e",
    "1e+",
    "12abc",
    "abc",
    "-",
    "+-1",
    "inf",
    "-inf",
    "infinity",
    "1e308",
    "1.7976931348623157e308",
    "1e309",
    "-1e400",
    "4.9e-324",
    "1e-310",
    "1e-400",
    "123456789012345678901234567890",
    "0.30000000000000004",
    "9007199254740993",
    "\t8.5",
    "",
};

}  // namespace

TEST(LogReaderConversion, IntegerFieldsConvertAsStrtoll) {
    // Each field is tried as the last on its line, followed by the line feed, and then with more
    // fields after it, so that the end of the conversion is met in both forms.
    for (const std::string& rest : fieldFollowers) {
        for (const std::string& field : integerFields) {
            if (field.empty() && !rest.empty()) continue;  // the next field would take its place
            // One reader per type: a reader keeps the first declaration of identifier 0 for good.
            const long long reference = std::strtoll(field.c_str(), nullptr, 10);
            const std::string where = "field \"" + field + "\" before \"" + rest + "\"";
            LogOutput longReader, intReader, booleanReader;
            readSingleField(longReader, "Integer 64", field, rest);
            // Values beyond 64 bits are held at the limit, as strtoll does: 9223372036854775808
            // reads as 9223372036854775807.
            EXPECT_EQ(longReader.getLogItemLongValue("v"), reference) << where;
            readSingleField(intReader, "Integer 32", field, rest);
            // A 32-bit item is the low half of the 64-bit result, not held at a limit of its own:
            // 4294967297 reads as 1 and 2147483648 as -2147483648.
            EXPECT_EQ(intReader.getLogItemIntValue("v"), static_cast<int32_t>(reference)) << where;
            readSingleField(booleanReader, "Boolean", field, rest);
            // Any number other than zero is true, so "-7" gives true, while "abc", which converts
            // to 0, gives false.
            EXPECT_EQ(booleanReader.getLogItemBooleanValue("v"), reference != 0) << where;
        }
    }
}

TEST(LogReaderConversion, DoubleFieldsConvertAsStrtod) {
    for (const std::string& rest : fieldFollowers) {
        for (const std::string& field : doubleFields) {
            if (field.empty() && !rest.empty()) continue;  // the next field would take its place
            // The reference also settles the extremes: "1e309" becomes infinity and "1e-400"
            // becomes zero.
            const double reference = std::strtod(field.c_str(), nullptr);
            const std::string where = "field \"" + field + "\" before \"" + rest + "\"";
            LogOutput reader;
            readSingleField(reader, "Double", field, rest);
            const double value = reader.getLogItemDoubleValue("v");
            EXPECT_EQ(value, reference) << where;
            // Equality takes 0.0 and -0.0 for the same, so a lost sign on a zero would show only
            // here.
            EXPECT_EQ(std::signbit(value), std::signbit(reference)) << where;
        }
    }
    // Not a number is unequal even to itself, so "nan" can't be in the list compared with
    // EXPECT_EQ.
    LogOutput nanReader;
    readSingleField(nanReader, "Double", "nan", "");
    EXPECT_TRUE(std::isnan(nanReader.getLogItemDoubleValue("v")));
}

TEST(LogReaderConversion, IntegerConversionStopsAtTheLineFeedOfTheLastField) {
    LogOutput reader;
    // The last field is a negative 64-bit number with the line feed right behind its digit, after
    // items of two other types.
    reader.open(
        logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"Double", "d"}, {"Integer 64", "w"}}) + "0 1 2.5 -8\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemLongValue("w"), -8);
}

// ----------------------------------------------------------------------------------------------------------
// Malformed headers and lines
// ----------------------------------------------------------------------------------------------------------

TEST(LogReaderRobustness, HeaderTextBeyondTenThousandBytesIsAccepted) {
    // 700 items make a block of about 30,000 bytes; the last item proves that the whole block was parsed.
    std::vector<std::pair<std::string, std::string>> items;
    std::string line = "0";
    for (int i = 0; i < 700; ++i) {
        items.push_back({"Integer 32", "item" + std::to_string(i)});
        // Each value is three times its column number, so a value taken from a neighbouring column
        // is noticed; item699 must give 2097.
        line += " " + std::to_string(i * 3);
    }
    const std::string header = headerBlock(0, "wide", items);
    // Makes sure that the block is really beyond the size in question; with a smaller one the test
    // would pass without proving anything.
    ASSERT_GT(header.size(), 20000u);
    LogOutput reader;
    reader.open(logFile(header + line + "\n"));
    CaptureStdout();
    CaptureStderr();
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(reader.currentLineFormatKey(), "wide");
    EXPECT_EQ(reader.getLogItemIntValue("item0"), 0);
    EXPECT_EQ(reader.getLogItemIntValue("item699"), 699 * 3);

    // Here the size comes from single texts and not from many items: two lines hold more than
    // 15,000 bytes each. Identifier 9 is new because the same reader already has format 0.
    const std::string longDescription(15000, 'x');
    reader.open(logFile("#<lineFormat id=\"9\" key=\"long\" description=\"" + longDescription +
                        "\">\n#<item type=\"Integer 32\" key=\"v\">" + longDescription +
                        "</item></lineFormat>\n9 4\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "long");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 4);
}

TEST(LogReaderRobustness, MissingFieldsReadAsZeroWithAMessage) {
    LogOutput reader;
    reader.open(logFile(
        headerBlock(6, "all",
                    {{"Integer 32", "i"}, {"Integer 64", "l"}, {"String", "s"}, {"Double", "d"}, {"Boolean", "b"}}) +
        "6 1 2 abc 4.5 1\n6 9\n6\n6 1 2 abc 4.5 1\n6 3 4 \n"));
    // The first line is complete, so the items hold nonzero values before the short line is read.
    // A value left over from it would show below as something other than zero.
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    CaptureStderr();
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(),
              "*** ERROR *** Data line of log format (6) has 1 of its 5 fields while reading log file; "
              "the missing ones read as 0\n");
    EXPECT_EQ(reader.getLogItemIntValue("i"), 9);
    EXPECT_EQ(reader.getLogItemLongValue("l"), 0);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "");
    EXPECT_EQ(reader.getLogItemDoubleValue("d"), 0.0);
    EXPECT_FALSE(reader.getLogItemBooleanValue("b"));

    // The line with nothing but its identifier has none of the five fields, but its format is
    // still known and its key can be asked for.
    CaptureStderr();
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(),
              "*** ERROR *** Data line of log format (6) has 0 of its 5 fields while reading log file; "
              "the missing ones read as 0\n");
    EXPECT_EQ(reader.getLogItemIntValue("i"), 0);
    EXPECT_EQ(reader.currentLineFormatKey(), "all");

    // Another complete line, to fill the items again before the last short one.
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    // A space before the line feed leaves the line feed as a last field of its own, which reads as 0.
    CaptureStderr();
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(),
              "*** ERROR *** Data line of log format (6) has 3 of its 5 fields while reading log file; "
              "the missing ones read as 0\n");
    // In "6 3 4 " the count is 3 of 5 because of the field made by the line feed. That field falls
    // to the string item, which must be empty and not hold the line feed.
    EXPECT_EQ(reader.getLogItemLongValue("l"), 4);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "");
}

TEST(LogReaderRobustness, LineWithoutIdentifierHasNoFormat) {
    // None of these lines starts with digits after its spaces. A plain conversion would turn their
    // beginnings into 0, so the log declares format 0 to show that they are not taken for it.
    const std::vector<std::string> lines = {"\n", "     \n", "abc 1\n", "- 1\n", "+\n", "\t\n", "x\n", " \t\n"};
    for (const std::string& line : lines) {
        LogOutput reader;
        reader.open(logFile(headerBlock(0, "zero", {{"Integer 32", "v"}}) + "0 5\n" + line));
        ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
        CaptureStderr();
        // The line is still given out as DATA, with a message different from the one for an
        // undeclared number.
        EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
        printLogMessages(reader);
        EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Data line without a format identifier while reading log file\n")
            << "line \"" << line << "\"";
        CaptureStderr();
        EXPECT_EQ(reader.currentLineFormatKey(), "");
        EXPECT_EQ(reader.getLogItemIntValue("v"), 0);
        printLogMessages(reader);
        EXPECT_EQ(GetCapturedStderr(),
                  "*** ERROR *** Current line of log file has no format information\n"
                  "*** ERROR *** Current line of log file contains no data\n");
    }
}

TEST(LogReaderRobustness, IdentifierBeyondThirtyTwoBitsIsUndeclared) {
    LogOutput reader;
    // 4294967296 is 2^32, whose low 32 bits are 0, the identifier declared here. It has to stay
    // unknown, and the message shows the number in full.
    reader.open(logFile(headerBlock(0, "zero", {{"Integer 32", "v"}}) + "4294967296 1\n"));
    CaptureStderr();
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "*** ERROR *** Unknown log format (4294967296) while reading log file\n");
}

TEST(LogReaderRobustness, StringInTheLastColumnDoesNotKeepTheLineFeed) {
    LogOutput reader;
    // The lengths go from four letters to one to five, so the remains of a longer string would
    // show after the shorter one.
    reader.open(logFile(headerBlock(0, "a", {{"Integer 32", "v"}, {"String", "s"}}) + "0 1 last\n0 2 x\n0 3 final\n"));
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "last");
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "x");
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "final");
}

TEST(LogReaderRobustness, LineFormatWithoutIntegerIdIsIgnored) {
    // The id is missing, not a number, or empty. If such an id were read as 0, the data line "0 1"
    // would find the format; instead the block is reported and dropped, and then the line's
    // identifier is unknown.
    const std::vector<std::string> openings = {
        "#<lineFormat key=\"a\" description=\"d\">\n",
        "#<lineFormat id=\"one\" key=\"a\" description=\"d\">\n",
        "#<lineFormat id=\"\" key=\"a\" description=\"d\">\n",
    };
    for (const std::string& opening : openings) {
        LogOutput reader;
        reader.open(logFile(opening + "#<item type=\"Integer 32\" key=\"v\">t</item></lineFormat>\n0 1\n"));
        CaptureStderr();
        ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
        printLogMessages(reader);
        EXPECT_EQ(GetCapturedStderr(),
                  "*** ERROR *** Header block of log file without an integer \"id\" attribute: block ignored\n"
                  "*** ERROR *** Unknown log format (0) while reading log file\n")
            << opening;
    }
}

// Only the integer id is needed for a block to count. The format without a key has an empty one,
// the item without a key is found under the empty key, and items without text are accepted in
// either spelling.
TEST(LogReaderRobustness, MissingTextsReadAsEmpty) {
    LogOutput reader;
    reader.open(
        logFile("#<lineFormat id=\"3\">\n#<item type=\"Integer 32\">no key</item>\n"
                "#<item type=\"Double\" key=\"d\"/>\n#<item type=\"Boolean\" key=\"b\"></item>\n"
                "#</lineFormat>\n3 8 1.5 1\n"));
    CaptureStderr();
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // The empty key comes without a message here, because the line does have a format.
    EXPECT_EQ(reader.currentLineFormatKey(), "");
    EXPECT_EQ(reader.getLogItemIntValue(""), 8);
    EXPECT_EQ(reader.getLogItemDoubleValue("d"), 1.5);
    EXPECT_TRUE(reader.getLogItemBooleanValue("b"));
    printLogMessages(reader);
    EXPECT_EQ(GetCapturedStderr(), "");
}

namespace {

// What one getter gave on one line: its value and what it reported.
struct Got_t {
    // Wide enough for both getters, so 32-bit results are stored in it as well.
    int64_t value;
    std::string messages;
    bool operator==(const Got_t& other) const { return value == other.value && messages == other.messages; }
};

// Reads every line of `text`, getting each key of `keys` on each data line: by key, or by the columns looked up on
// the first line of each format, or by the columns of the first data line's format alone.
enum class Lookup_t { BY_KEY, BY_COLUMN_OF_EACH_FORMAT, BY_COLUMN_OF_THE_FIRST_FORMAT };

// The flag beside each key chooses the getter: true for the 64-bit one, false for the 32-bit one.
// The result has one entry per key for each data line, in the order of the lines and then of the
// keys.
std::vector<Got_t> readAll(const std::string& path, const std::vector<std::pair<std::string, bool>>& keys,
                           Lookup_t lookup) {
    LogOutput reader;
    reader.open(path);
    // Columns are kept per format, since the same key can stand at different places: time is the
    // first item of one test format and the second of the other.
    std::map<const OutputLineFormat*, std::vector<LogColumn_t>> columns;
    std::vector<LogColumn_t> firstColumns;
    std::vector<Got_t> got;
    for (;;) {
        CaptureStderr();
        const LT type = reader.readNextLine();
        printLogMessages(reader);
        // What the read itself reported is thrown away, so that the entries hold the getters'
        // messages alone. Printing before this also empties the reader's list.
        GetCapturedStderr();
        if (type == LogOutput::END_OF_FILE) break;
        if (type != LogOutput::DATA) continue;
        if (firstColumns.empty())
            for (const auto& key : keys) firstColumns.push_back(reader.columnOf(key.first));
        // The check comes before the insertion because operator[] creates an entry; with it the
        // columns of a format are looked up once, on its first line.
        if (columns.count(reader.lineFormat()) == 0)
            for (const auto& key : keys) columns[reader.lineFormat()].push_back(reader.columnOf(key.first));
        for (size_t k = 0; k < keys.size(); k++) {
            const bool wide = keys[k].second;
            CaptureStderr();
            int64_t value = 0;
            if (lookup == Lookup_t::BY_KEY) {
                value = wide ? reader.getLogItemLongValue(keys[k].first) : reader.getLogItemIntValue(keys[k].first);
            } else {
                // The columns of the first format are used on lines of other formats too. The
                // getter has to notice that a column belongs to another format, or it would read a
                // wrong field.
                const LogColumn_t& column =
                    lookup == Lookup_t::BY_COLUMN_OF_EACH_FORMAT ? columns[reader.lineFormat()][k] : firstColumns[k];
                value = wide ? reader.getLogItemLongValue(column) : reader.getLogItemIntValue(column);
            }
            printLogMessages(reader);
            got.push_back({value, GetCapturedStderr()});
        }
    }
    return got;
}

}  // namespace

TEST(LogReaderColumns, GettersByColumnGiveWhatGettersByKeyGive) {
    // The formats hold time and node in opposite order, size is in just one of them, and the
    // second has node twice, so by key and by column the same one of the two must be chosen.
    const std::string twoFormats =
        headerBlock(1, "r", {{"Integer 64", "time"}, {"Integer 32", "node"}}) +
        headerBlock(2, "s",
                    {{"Integer 32", "node"}, {"Integer 64", "time"}, {"Integer 32", "size"}, {"Integer 32", "node"}});
    struct Case_t {
        std::string name, text;
    };
    const std::vector<Case_t> cases = {
        {"two formats with their columns in other orders, a key given twice",
         twoFormats + "1 100 3\n2 4 200 7 9\n1 101 5\n2 6 201 8 1\n"},
        {"short lines and an empty one", twoFormats + "1 100\n2 4\n2\n1 7 8\n2 1 2 3 4 5 6\n"},
        {"a line of an undeclared format and one without identifier", twoFormats + "1 5 6\n9 1 2\nabc\n2 1 2 3 4\n"},
        {"large and negative values",
         twoFormats + "1 -9223372036854775808 2147483648\n2 -1 99999999999999999999 0 0\n"},
    };
    // The key flow is in neither format, and time is also read with the 32-bit getter, though its
    // items are 64-bit.
    const std::vector<std::pair<std::string, bool>> keys = {
        {"time", true}, {"node", false}, {"size", false}, {"flow", false}, {"time", false}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = logFile(c.text);
        // The results by key are the reference for both ways by column, messages included.
        const std::vector<Got_t> byKey = readAll(path, keys, Lookup_t::BY_KEY);
        // Two empty results would be equal as well, so there must be something to compare.
        ASSERT_FALSE(byKey.empty());
        EXPECT_TRUE(readAll(path, keys, Lookup_t::BY_COLUMN_OF_EACH_FORMAT) == byKey);
        EXPECT_TRUE(readAll(path, keys, Lookup_t::BY_COLUMN_OF_THE_FIRST_FORMAT) == byKey);
    }
    // The missing key is reported by either getter.
    const std::vector<Got_t> got = readAll(logFile(twoFormats + "1 100 3\n"), {{"flow", false}}, Lookup_t::BY_KEY);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].messages, "*** ERROR *** Current line of log file does not have a flow item\n");
}
