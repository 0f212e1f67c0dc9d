// Log writer and line formats: item type names, the format identifier rules, repeated keys, the exact text
// of header blocks and data lines, read-back through the reader, and the refusals of values, texts and
// item types that the reader could not give back.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "log.h"
#include "test_support.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The routing-send format as the standard catalogue defines it, built with its identifier 5.
void addRoutingSendItems(OutputLineFormat& format) {
    // The order of these calls is the column order, and the values logged by the tests follow it:
    // 900, 12, 1, 3, 41. The texts must match the fixture to the letter, because whole files are
    // compared.
    format.addItem(LogItem::INT64, "time", "simulation time in fs");
    format.addItem(LogItem::INT32, "nodeID", "node ID handling the event");
    format.addItem(LogItem::INT32, "pktType", "packet type");
    format.addItem(LogItem::INT32, "flow", "flow id");
    format.addItem(LogItem::INT32, "seqno", "packet sequence number");
}

// Each call makes a new directory, so a test that needs two files can call it twice although the
// file name is the same.
std::string tempLogPath() { return makeTempDir() + "/written.log"; }

// Reads lines until the next DATA line (or the end), returning the type of the last line read.
LogOutput::LineType readUntilData(LogOutput& reader) {
    LogOutput::LineType type;
    // Only header lines are skipped. At the end of the file the loop stops too, so callers assert
    // DATA before they read a value.
    do type = reader.readNextLine();
    while (type == LogOutput::COMMENT);
    return type;
}

}  // namespace

// ----------------------------------------------------------------------------------------------------------
// Line formats and items
// ----------------------------------------------------------------------------------------------------------

TEST(LogFormat, TypeNamesFollowTheTable) {
    // The table has a gap: 3 has no name although 4 and 5 do. The values 3, 6 and the largest
    // 32-bit number check the gap, the first value past the end and the far limit.
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0, "Integer 32"},
        {1, "Integer 64"},
        {2, "String"},
        {3, "Undefined Item Type"},
        {4, "Double"},
        {5, "Boolean"},
        {6, "Undefined Item Type"},
        {0xFFFFFFFFu, "Undefined Item Type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogItem::toString(static_cast<LogItem::ItemType>(c.first)), c.second) << "type " << c.first;
}

TEST(LogFormat, ItemKeepsItsTypeKeyAndDescription) {
    const LogItem item(LogItem::DOUBLE, "ratio", "a ratio");
    EXPECT_EQ(item.type, LogItem::DOUBLE);
    EXPECT_EQ(item.key, "ratio");
    EXPECT_EQ(item.description, "a ratio");
}

TEST(LogFormat, ExplicitIdentifierPushesTheNextOnePastIt) {
    // The next identifier is process-wide; a probe format shows its current value.
    const OutputLineFormat probe("probe", "shows the next identifier");
    // The test works with offsets, because earlier tests may have moved the counter. If the probe
    // gets 10, next is 11, the explicit format has 42 and the implicit one after it 43.
    const int next = probe.formatID + 1;
    const OutputLineFormat high(next + 31, "high", "explicit");
    EXPECT_EQ(high.formatID, next + 31);
    const OutputLineFormat afterHigh("after", "implicit");
    EXPECT_EQ(afterHigh.formatID, next + 32);
    // An identifier below the counter is taken as given and doesn't pull the counter back, which
    // would hand out used identifiers again. With the probe at 10, the next implicit format gets
    // 44.
    const OutputLineFormat low(3, "low", "explicit, below the next identifier");
    EXPECT_EQ(low.formatID, 3);
    const OutputLineFormat afterLow("after", "implicit");
    EXPECT_EQ(afterLow.formatID, next + 33);
    // The boundary case: the explicit identifier is the very one the counter would give next. The
    // counter must still step past it, or the following format would share it; with the probe at
    // 10 these are 45 and 46.
    const OutputLineFormat same(next + 34, "same", "explicit, equal to the next identifier");
    const OutputLineFormat afterSame("after", "implicit");
    EXPECT_EQ(afterSame.formatID, next + 35);
}

TEST(LogFormat, RepeatedKeyMakesTwoColumnsAndTheMapKeepsTheFirst) {
    // An explicit identifier keeps the expected text of the data line fixed, whatever formats were
    // built earlier in the process.
    OutputLineFormat format(700, "twice", "a key twice");
    format.addItem(LogItem::INT32, "v", "first");
    format.addItem(LogItem::INT64, "v", "second");
    ASSERT_EQ(format.vectorItems.size(), 2u);
    ASSERT_EQ(format.mapItemsByKey.size(), 1u);
    // The map points to the item owned by the vector. A second item with the same key adds a
    // column but leaves the map entry as it was.
    EXPECT_EQ(format.mapItemsByKey.at("v"), format.vectorItems[0].get());
    EXPECT_EQ(format.vectorItems[1]->description, "second");

    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    // A value is needed for each column, also for the one that the map can't reach.
    writer.log(format, 11, 22L);
    writer.close();
    EXPECT_EQ(splitLines(readFile(path)).back(), "700 11 22");

    LogOutput reader;
    reader.open(path);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // Looking up by key finds the first column, so the result is 11; the 22 is in the file but not
    // available under this key.
    EXPECT_EQ(reader.getLogItemIntValue("v"), 11);
}

TEST(LogFormatDeathTest, ItemTypeWithoutFieldTextIsRefused) {
    // 3 and 6 are the values the type table has no name for, 99 lies well beyond it. Such an item
    // is refused when it is added and ends the process, so no format with it can reach the writer.
    for (const uint32_t type : {3u, 6u, 99u}) {
        EXPECT_EXIT(
            {
                OutputLineFormat format(701, "f", "float");
                format.addItem(static_cast<LogItem::ItemType>(type), "ratio", "a float");
            },
            testing::ExitedWithCode(1),
            "^\\*\\*\\* ERROR \\*\\*\\* Item \"ratio\" of line format \"f\" has a type that log files cannot "
            "carry \\(" +
                std::to_string(type) + "\\)\n$");
    }
}

// ----------------------------------------------------------------------------------------------------------
// Writer
// ----------------------------------------------------------------------------------------------------------

TEST(LogWriter, FirstLineOfAFormatWritesTheHeaderBlockExactly) {
    // A local format with the identifier of the standard one. It doesn't touch the static format,
    // so the test needs neither initLogSystem nor a fresh process.
    OutputLineFormat routingSend(5, "rs", "routing send");
    addRoutingSendItems(routingSend);
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    writer.log(routingSend, 900L, 12, 1, 3, 41);
    writer.close();
    // The whole file is compared, so spacing, quoting, item order and the final line feed are all
    // part of the contract.
    EXPECT_EQ(readFile(path), readFile(fixturePath("log/routing_send.log")));
}

TEST(LogWriter, LaterLinesOfAFormatWriteOnlyTheDataLine) {
    OutputLineFormat routingSend(5, "rs", "routing send");
    addRoutingSendItems(routingSend);
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    writer.log(routingSend, 900L, 12, 1, 3, 41);
    writer.log(routingSend, 900L, 12, 1, 3, 41);
    writer.close();
    EXPECT_EQ(readFile(path), readFile(fixturePath("log/routing_send.log")) + "5 900 12 1 3 41\n");
}

TEST(LogWriter, EachFileDeclaresItsOwnFormats) {
    OutputLineFormat format(702, "k", "shared");
    format.addItem(LogItem::INT32, "v", "value");
    const std::string first = tempLogPath(), second = tempLogPath();
    LogOutput writerA, writerB;
    writerA.create(first);
    writerB.create(second);
    // The calls alternate while both files are open. Which formats are declared is thus known for
    // each writer: if the format itself kept that mark, the second file would have no header
    // block.
    writerA.log(format, 1);
    writerB.log(format, 2);
    writerA.log(format, 3);
    writerB.log(format, 4);
    writerA.close();
    writerB.close();
    const std::string header =
        "#<lineFormat id=\"702\" key=\"k\" description=\"shared\">\n"
        "#    <item type=\"Integer 32\" key=\"v\">value</item>\n"
        "#</lineFormat>\n";
    EXPECT_EQ(readFile(first), header + "702 1\n702 3\n");
    EXPECT_EQ(readFile(second), header + "702 2\n702 4\n");
}

TEST(LogWriter, CreatingAnotherFileDeclaresTheFormatsAgain) {
    OutputLineFormat format(703, "k", "again");
    const std::string first = tempLogPath(), second = tempLogPath();
    LogOutput writer;
    writer.create(first);
    writer.log(format);
    // Called without a close in between. The first file must be complete afterwards, and the list
    // of declared formats must start empty again, or the second file would hold a data line that
    // nothing describes.
    writer.create(second);
    writer.log(format);
    writer.close();
    EXPECT_EQ(readFile(first), readFile(second));
    // Without items the header block has two lines, and the data line is the third.
    EXPECT_EQ(splitLines(readFile(second)).size(), 3u);
}

TEST(LogWriter, FormatWithoutItemsWritesTheIdentifierAlone) {
    OutputLineFormat format(704, "empty", "no items");
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    // The number of values must equal the number of items, so a format without items is logged
    // with no value at all. The data line is then 704 with no space after it.
    writer.log(format);
    writer.close();
    EXPECT_EQ(readFile(path),
              "#<lineFormat id=\"704\" key=\"empty\" description=\"no items\">\n"
              "#</lineFormat>\n704\n");
    LogOutput reader;
    reader.open(path);
    EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    EXPECT_EQ(reader.readNextLine(), LogOutput::COMMENT);
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "empty");
}

TEST(LogWriter, FieldTextsFollowTheirTypes) {
    struct fieldCase_t {
        LogItem::ItemType type;
        logValue_t value;
        std::string text;
    };
    // A boolean is written as 1 for any value other than zero, so 5 and -1 both give 1. A double
    // item accepts an integer, 3 becoming 3.000000, and a small negative number keeps its sign as
    // -0.000000. The lowest int is written as a subtraction because 2147483648 doesn't fit an int
    // and would make the value a long.
    const std::vector<fieldCase_t> cases = {
        {LogItem::BOOLEAN, logValue_t(5), "1"},
        {LogItem::BOOLEAN, logValue_t(0), "0"},
        {LogItem::BOOLEAN, logValue_t(true), "1"},
        {LogItem::BOOLEAN, logValue_t(-1), "1"},
        {LogItem::DOUBLE, logValue_t(2.5), "2.500000"},
        {LogItem::DOUBLE, logValue_t(0.1), "0.100000"},
        {LogItem::DOUBLE, logValue_t(-0.0000004), "-0.000000"},
        {LogItem::DOUBLE, logValue_t(3), "3.000000"},
        {LogItem::DOUBLE, logValue_t(1e20), "100000000000000000000.000000"},
        {LogItem::INT32, logValue_t(-2147483647 - 1), "-2147483648"},
        {LogItem::INT32, logValue_t(4294967297L), "1"},  // passed as a long, written as the int it holds
        {LogItem::INT64, logValue_t(INT64_MIN), "-9223372036854775808"},
        {LogItem::INT64, logValue_t(7), "7"},
        {LogItem::STRING, logValue_t("abcdefg"), "abcdefg"},
    };
    for (const fieldCase_t& c : cases) {
        // A new format and a new file for each case, since the item type belongs to the format.
        // The identifier can be reused because every file declares its own formats.
        OutputLineFormat format(705, "f", "one field");
        format.addItem(c.type, "v", "value");
        const std::string path = tempLogPath();
        LogOutput writer;
        writer.create(path);
        writer.log(format, c.value);
        writer.close();
        EXPECT_EQ(splitLines(readFile(path)).back(), "705 " + c.text);
    }
}

TEST(LogWriter, DoubleMatchesPrintfFixedNotation) {
    // Chosen for rounding and length: values close to half of the sixth decimal, the largest
    // doubles with 309 digits before the point, one that rounds to zero, and 2^53 + 1, which a
    // double can't hold and which is stored as 9007199254740992.
    const std::vector<double> values = {0.0,   -1.0, 1.0 / 3.0, 123456.7890125, 0.0000005, 0.0000015,
                                        2.675, 1e-7, DBL_MAX,   -DBL_MAX,       DBL_MIN,   9007199254740993.0};
    for (const double value : values) {
        OutputLineFormat format(706, "f", "double");
        format.addItem(LogItem::DOUBLE, "v", "value");
        const std::string path = tempLogPath();
        LogOutput writer;
        writer.create(path);
        writer.log(format, value);
        writer.close();
        // The longest text is that of -DBL_MAX: identifier and space, sign, 309 digits, point and
        // six decimals, about 320 characters, so 400 leave room.
        char expected[400];
        std::snprintf(expected, sizeof expected, "706 %f", value);
        EXPECT_EQ(splitLines(readFile(path)).back(), expected);
    }
}

TEST(LogWriter, AllTypesAtTheirLimitsReadBack) {
    OutputLineFormat format(707, "limits", "every type");
    format.addItem(LogItem::INT32, "i", "int");
    format.addItem(LogItem::INT64, "l", "long");
    format.addItem(LogItem::STRING, "s", "string");
    format.addItem(LogItem::DOUBLE, "d", "double");
    format.addItem(LogItem::BOOLEAN, "b", "boolean");
    // A text in the last column ends at the line feed and not at a space, which is a different end
    // for the reader to find.
    format.addItem(LogItem::STRING, "last", "string in the last column");
    struct line_t {
        int32_t i;
        int64_t l;
        std::string s;
        double d;
        bool b;
        std::string last;
    };
    // The second row has texts of exactly 19 characters, the reader's limit. A tab is allowed
    // inside a text, "%d%s" must be written as it stands and not be taken as a format, and "#" is
    // no comment here because it doesn't start the line.
    const std::vector<line_t> lines = {
        {INT32_MIN, INT64_MIN, "a", -DBL_MAX, false, "z"},
        {INT32_MAX, INT64_MAX, "nineteen-characters", DBL_MAX, true, "x_19_characters_end"},
        {0, 0, "tab\tinside", 0.000001, true, "-"},
        {7, 7, "abcdefg", 7.25, true, "seven"},
        {-1, -1, "%d%s", -123456.5, false, "#"},
    };
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    for (const line_t& line : lines) writer.log(format, line.i, line.l, line.s, line.d, line.b, line.last);
    writer.close();

    LogOutput reader;
    reader.open(path);
    for (const line_t& line : lines) {
        ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
        EXPECT_EQ(reader.currentLineFormatKey(), "limits");
        EXPECT_EQ(reader.getLogItemIntValue("i"), line.i);
        EXPECT_EQ(reader.getLogItemLongValue("l"), line.l);
        EXPECT_EQ(reader.getLogItemStringValue("s"), line.s);
        // Exact equality is possible because each of these doubles survives six decimals: 7.25 and
        // -123456.5 are short, and DBL_MAX is written with all its digits.
        EXPECT_EQ(reader.getLogItemDoubleValue("d"), line.d);
        EXPECT_EQ(reader.getLogItemBooleanValue("b"), line.b);
        EXPECT_EQ(reader.getLogItemStringValue("last"), line.last);
    }
    EXPECT_EQ(reader.readNextLine(), LogOutput::END_OF_FILE);
}

TEST(LogWriter, LongStringIsWrittenWholeAndReadAsItsFirstNineteenCharacters) {
    OutputLineFormat format(708, "s", "long string");
    format.addItem(LogItem::STRING, "s", "string");
    format.addItem(LogItem::INT32, "v", "value");
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    // The text has 25 characters. The file keeps them all, while the reader gives back the first
    // 19, a to s. The integer behind it checks that the remaining six are skipped and not taken
    // for the next column.
    writer.log(format, "abcdefghijklmnopqrstuvwxy", 3);
    writer.close();
    EXPECT_EQ(splitLines(readFile(path)).back(), "708 abcdefghijklmnopqrstuvwxy 3");
    LogOutput reader;
    reader.open(path);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemStringValue("s"), "abcdefghijklmnopqrs");
    EXPECT_EQ(reader.getLogItemIntValue("v"), 3);
}

TEST(LogWriter, DoubleReadsBackRoundedToSixDecimals) {
    OutputLineFormat format(709, "d", "double");
    format.addItem(LogItem::DOUBLE, "v", "value");
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    // Written as 0.000000, so the value is lost and reads back as zero; 1.23456789 is written as
    // 1.234568. Only what the six decimals hold can be recovered.
    writer.log(format, 0.0000004);
    writer.log(format, 1.23456789);
    writer.close();
    LogOutput reader;
    reader.open(path);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemDoubleValue("v"), 0.0);
    // No header lines can come here, because the format was declared before the first line.
    ASSERT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemDoubleValue("v"), 1.234568);
}

TEST(LogWriter, SpecialCharactersInTextsAreEscapedAndReadBack) {
    // Key and description together hold the characters with a meaning in the header's markup, plus
    // a line feed and a carriage return. A raw line feed would break the header line in two, and
    // its second half would no longer start with the # of a comment.
    OutputLineFormat format(710, "a&b<c>\"d\"", "two\nlines & a \"quote\"\r");
    format.addItem(LogItem::INT32, "<key>", "say \"hi\" & <bye>\nnow");
    format.addItem(LogItem::INT32, "plain", "");
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    writer.log(format, 4, 5);
    writer.close();
    EXPECT_EQ(readFile(path),
              "#<lineFormat id=\"710\" key=\"a&amp;b&lt;c&gt;&quot;d&quot;\" "
              "description=\"two&#10;lines &amp; a &quot;quote&quot;&#13;\">\n"
              "#    <item type=\"Integer 32\" key=\"&lt;key&gt;\">say &quot;hi&quot; &amp; &lt;bye&gt;&#10;now</item>\n"
              "#    <item type=\"Integer 32\" key=\"plain\"></item>\n"
              "#</lineFormat>\n"
              "710 4 5\n");
    LogOutput reader;
    reader.open(path);
    ASSERT_EQ(readUntilData(reader), LogOutput::DATA);
    // Compared with the key as it was given to the format, so the escapes must be undone on
    // reading. The escaped form exists in the file only.
    EXPECT_EQ(reader.currentLineFormatKey(), format.formatKey);
    EXPECT_EQ(reader.getLogItemIntValue("<key>"), 4);
    EXPECT_EQ(reader.getLogItemIntValue("plain"), 5);
}

TEST(LogWriter, StringValueTheReaderCouldNotGiveBackIsRefused) {
    // A space ends a field and a line feed ends a line, so a text holding one would come back
    // shortened or shift the columns after it. The cast of the null pointer selects the
    // constructor that takes a text.
    const std::vector<logValue_t> refused = {logValue_t(""), logValue_t("two words"), logValue_t("line\nfeed"),
                                             logValue_t(" "), logValue_t(static_cast<const char*>(nullptr))};
    OutputLineFormat format(711, "mt", "memory");
    format.addItem(LogItem::INT32, "nodeID", "node");
    format.addItem(LogItem::STRING, "memEv", "memory event");
    for (const logValue_t& value : refused) {
        const std::string path = tempLogPath();
        LogOutput writer;
        writer.create(path);
        CaptureStderr();
        writer.log(format, 1, value);
        const std::string message = GetCapturedStderr();
        // A null pointer counts as a value of the wrong kind and gets its own message. The branch
        // also keeps the null text from being streamed in the failure message of the other case.
        if (value.text == nullptr)
            EXPECT_EQ(message,
                      "*** ERROR *** Log line of format \"mt\" not written: the value of item \"memEv\" "
                      "needs a text\n");
        else
            EXPECT_EQ(message,
                      "*** ERROR *** Log line of format \"mt\" not written: the value of item \"memEv\" "
                      "is empty or holds a space or a line feed\n")
                << "value \"" << value.text << "\"";
        // A refused line leaves the writer usable. This is the first line to reach the file, so it
        // also brings the header block.
        writer.log(format, 2, "ok");
        writer.close();
        // Nothing of the refused line reached the file, and the header still comes before the first line.
        const std::vector<std::string> lines = splitLines(readFile(path));
        // The opening line, two items, the closing line and one data line make five; a trace of
        // the refused call would change the count.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0].substr(0, 12), "#<lineFormat");
        EXPECT_EQ(lines[4], "711 2 ok");
    }
}

TEST(LogWriter, ValuesThatDoNotMatchTheItemsAreRefused) {
    OutputLineFormat format(712, "m", "mismatch");
    format.addItem(LogItem::INT32, "i", "int");
    format.addItem(LogItem::DOUBLE, "d", "double");
    format.addItem(LogItem::STRING, "s", "string");
    const std::string path = tempLogPath();
    LogOutput writer;
    writer.create(path);
    const std::string prefix = "*** ERROR *** Log line of format \"m\" not written: ";
    // Each refusal is captured on its own, so one message can't hide another. The number of values
    // is checked for too few as well as for too many.
    CaptureStderr();
    writer.log(format, 1, 2.0);
    EXPECT_EQ(GetCapturedStderr(), prefix + "2 values for 3 items\n");
    CaptureStderr();
    writer.log(format, 1, 2.0, "x", 4);
    EXPECT_EQ(GetCapturedStderr(), prefix + "4 values for 3 items\n");
    CaptureStderr();
    // The conversion goes one way: a double item takes an integer, but an integer item refuses 1.5
    // and doesn't cut it to 1.
    writer.log(format, 1.5, 2.0, "x");
    EXPECT_EQ(GetCapturedStderr(), prefix + "the value of item \"i\" needs an integer\n");
    CaptureStderr();
    // A text that looks like a number is still refused; nothing is parsed from texts.
    writer.log(format, 1, "2.0", "x");
    EXPECT_EQ(GetCapturedStderr(), prefix + "the value of item \"d\" needs a number\n");
    CaptureStderr();
    writer.log(format, 1, 2.0, 3);
    EXPECT_EQ(GetCapturedStderr(), prefix + "the value of item \"s\" needs a text\n");
    writer.close();
    // The checks come before any output, so not even the header block of the format has been
    // written after five refused lines.
    EXPECT_EQ(readFile(path), "");
}

TEST(LogWriter, LoggingWithoutAFileIsReportedOnceAndWritesNothing) {
    OutputLineFormat format(713, "n", "no file");
    format.addItem(LogItem::INT32, "v", "value");
    LogOutput writer;
    CaptureStderr();
    writer.log(format, 1);
    // The second line is dropped silently, so a run without a log file doesn't fill standard error
    // with the same message.
    writer.log(format, 2);
    EXPECT_EQ(GetCapturedStderr(),
              "*** ERROR *** Log line of format \"n\" not written: no log file is open "
              "(later lines are dropped without a message)\n");

    LogOutput unwritable;
    // A failed create leaves outputFile null and reports nothing itself. The message comes with
    // the first line logged, and each writer keeps its own count of that: this one still reports
    // although the other already has.
    unwritable.create(makeTempDir() + "/missing/dir/file.log");
    EXPECT_EQ(unwritable.outputFile, nullptr);
    CaptureStderr();
    unwritable.log(format, 1);
    EXPECT_NE(GetCapturedStderr(), "");

    // The format was never declared, so the file created afterwards starts with its header block.
    const std::string path = tempLogPath();
    writer.create(path);
    writer.log(format, 3);
    writer.close();
    const std::vector<std::string> lines = splitLines(readFile(path));
    // Header of three lines and one data line. The values 1 and 2 logged earlier were dropped and
    // not kept for the file opened later.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "713 3");
}
