// Standard line formats and log outputs: identifiers 0 to 9 from start-up, the items added by
// initLogSystem, the messages and destinations of the four outputs, and a round trip of the ten formats.
// Tests that call initLogSystem run in a freshly started process, since it fills process-wide formats once.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "log_system.h"
#include "test_support.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Prints `what` on standard error when `ok` is false: the messages of a failing fresh-process check.
bool check(bool ok, const std::string& what) {
    // Returns the condition unchanged so that results can be joined. Joined with &&, the first
    // failure ends the chain; with ok &=, later checks still run and each mismatch gets its own
    // message.
    if (!ok) std::cerr << "check failed: " << what << "\n";
    return ok;
}

// Runs `body` in a process started afresh from this test binary (so that the standard formats have no items
// and no parameter object exists yet); the test passes when it returns true.
template <typename Body>
void expectInFreshProcess(Body body) {
    // In the threadsafe style the child runs the test binary again from its start and repeats the
    // test up to this point, so static objects are built anew. A plain fork would inherit formats
    // and parameters already changed by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in the child alone, so what it does to static state never reaches the test
    // process. A false result becomes exit code 2, distinct from the 1 that the program's own
    // fatal errors give. The empty pattern accepts any text on standard error, so only the exit
    // code decides.
    EXPECT_EXIT(endProcess(body() ? 0 : 2), testing::ExitedWithCode(0), "");
}

// A scenario directory holding a copy of the log fixture scenario.
std::string scenarioDirectory() {
    // The outputs are created inside the directory passed with -D, so each test takes its own
    // directory to keep its events.log apart from those of other tests.
    const std::string directory = makeTempDir();
    writeFile(directory + "/scenario.xml", readFile(fixturePath("log/scenario/scenario.xml")));
    return directory;
}

// One expected column. The strings are compared by content with the std::string members of
// LogItem, so plain literals are enough here.
struct expectedItem_t {
    const char* key;
    LogItem::ItemType type;
    const char* description;
};

// One expected format, tied to the static object it describes. The pointer can be taken before
// initLogSystem, because the object exists from start-up and only its items are added later.
struct expectedFormat_t {
    OutputLineFormat* format;
    int id;
    const char* key;
    const char* description;
    std::vector<expectedItem_t> items;
};

// The catalogue of the standard formats, column by column.
std::vector<expectedFormat_t> standardCatalogue() {
    const expectedItem_t time{"time", LogItem::INT64, "simulation time in fs"};
    const expectedItem_t nodeID{"nodeID", LogItem::INT32, "node ID handling the event"};
    const expectedItem_t transmitterID{"transmitterID", LogItem::INT32, "node ID of the MAC-level transmitter"};
    const expectedItem_t beta{"beta", LogItem::INT32, "beta"};
    const expectedItem_t size{"size", LogItem::INT32, "packet size in bits"};
    const expectedItem_t pktType{"pktType", LogItem::INT32, "packet type"};
    // Same key as pktType but with a capital T in the description. The three reach formats (dr,
    // br, hr) use this one, the others the lower-case one; descriptions are compared exactly, so
    // the two can't be merged.
    const expectedItem_t pktTypeCapital{"pktType", LogItem::INT32, "packet Type"};
    const expectedItem_t flow{"flow", LogItem::INT32, "flow id"};
    const expectedItem_t seqno{"seqno", LogItem::INT32, "packet sequence number"};
    const expectedItem_t hopCount{"hopCount", LogItem::INT32, "hop count"};
    const expectedItem_t slrX{"SLRX", LogItem::INT32, "SLRX"};
    const expectedItem_t slrY{"SLRY", LogItem::INT32, "SLRY"};
    const expectedItem_t slrZ{"SLRZ", LogItem::INT32, "SLRZ"};
    const expectedItem_t coll{"coll", LogItem::INT32, "number of collided bits"};
    // The one text column of the catalogue. Tests that walk the columns as integers have to treat
    // it apart.
    const expectedItem_t memEv{"memEv", LogItem::STRING, "memory event"};
    // Rows stand in identifier order and items in column order. The round-trip test relies on
    // both: it uses the row number to find the values it logged. Note that "r" has no pktType,
    // which gives it 11 columns against the 12 of "s".
    return {
        {&LogSystem::sentEventLog,
         0,
         "s",
         "packet sent",
         {time, nodeID, transmitterID, beta, size, pktType, flow, seqno, hopCount, slrX, slrY, slrZ}},
        {&LogSystem::receptionEventLog,
         1,
         "r",
         "packet received",
         {time, nodeID, transmitterID, beta, size, flow, seqno, hopCount, slrX, slrY, slrZ}},
        {&LogSystem::collisionEventLog,
         2,
         "c",
         "packet collisionned (dropped at MAC level because of too many altered bits)",
         {time, nodeID, transmitterID, beta, size, pktType, flow, seqno}},
        {&LogSystem::ignoredEventLog,
         3,
         "i",
         "packet ignored (because of maxConcurrentReception)",
         {time, nodeID, transmitterID, beta, size, pktType, flow, seqno}},
        {&LogSystem::routingRCV, 4, "rr", "routing receive", {time, nodeID, pktType, flow, seqno, coll}},
        {&LogSystem::routingSND, 5, "rs", "routing send", {time, nodeID, pktType, flow, seqno}},
        {&LogSystem::memoryTrace, 6, "mt", "memory trace", {time, nodeID, memEv, flow, seqno}},
        {&LogSystem::dstReach,
         7,
         "dr",
         "destination reach",
         {time, nodeID, pktTypeCapital, flow, seqno, slrX, slrY, slrZ}},
        {&LogSystem::slrBroadcastReach,
         8,
         "br",
         "slr broadcast destination reach",
         {time, nodeID, pktTypeCapital, flow, seqno, slrX, slrY, slrZ}},
        {&LogSystem::hcdBroadcastReach,
         9,
         "hr",
         "hcd broadcast destination reach",
         {time, nodeID, pktTypeCapital, flow, seqno, slrX, slrY, slrZ}},
    };
}

// Wraps the text in the terminal sequences for bold cyan and for reset, which the start-up report
// puts around its heading and its closing rule.
std::string cyan(const std::string& text) { return "\033[36;1m" + text + "\033[0m"; }

}  // namespace

TEST(LogSystem, StandardFormatsHaveIdentifiersZeroToNineAndTheirKeys) {
    // Needs no fresh process: identifiers, keys and descriptions are set when the static formats
    // are constructed, and this test reads nothing that initLogSystem fills.
    for (const expectedFormat_t& expected : standardCatalogue()) {
        EXPECT_EQ(expected.format->formatID, expected.id);
        EXPECT_EQ(expected.format->formatKey, expected.key);
        EXPECT_EQ(expected.format->formatDescription, expected.description);
    }
}

TEST(LogSystem, FirstFormatBuiltAfterStartUpGetsIdentifierTen) {
    // The exact value 10 holds only while the ten standard formats are the sole ones built. A
    // format made by an earlier test in the same process would have moved the shared counter,
    // hence the fresh process.
    expectInFreshProcess([] {
        const OutputLineFormat first("first", "after the standard formats");
        // The first format takes 10. Identifier 41 then moves the counter to 42, which the next
        // implicit format takes. Identifier 3 lies below the counter, now 43, and leaves it alone,
        // so the last format gets 43 and not 4.
        const OutputLineFormat explicitFormat(41, "explicit", "explicit identifier");
        const OutputLineFormat afterExplicit("next", "implicit");
        const OutputLineFormat low(3, "low", "explicit, below");
        const OutputLineFormat afterLow("next", "implicit");
        return check(first.formatID == 10, "first implicit identifier " + std::to_string(first.formatID)) &&
               check(afterExplicit.formatID == 42, "after 41: " + std::to_string(afterExplicit.formatID)) &&
               check(afterLow.formatID == 43, "after 3: " + std::to_string(afterLow.formatID));
    });
}

TEST(LogSystem, FormatsHaveNoItemsBeforeInitialisation) {
    expectInFreshProcess([] {
        bool ok = true;
        // Both containers are looked at, since addItem fills the column vector and the key map
        // together. The loop goes on after a failure so that every format holding items is named.
        for (const expectedFormat_t& expected : standardCatalogue())
            ok &= check(expected.format->vectorItems.empty() && expected.format->mapItemsByKey.empty(),
                        std::string("format ") + expected.key + " has items");
        return ok;
    });
}

TEST(LogSystem, InitialisationAddsTheCatalogueItemsInColumnOrder) {
    expectInFreshProcess([] {
        const std::string directory = scenarioDirectory();
        // The parameters must be built before initLogSystem, which finds the destination of each
        // output through them and ends the process when they don't exist.
        buildViewerParameters({"-D", directory});
        LogSystem::initLogSystem();
        bool ok = true;
        for (const expectedFormat_t& expected : standardCatalogue()) {
            const std::vector<std::unique_ptr<LogItem>>& items = expected.format->vectorItems;
            ok &= check(items.size() == expected.items.size(), std::string("column count of ") + expected.key);
            // Bounded by both sizes: a wrong column count has been reported just above, and the
            // columns that both sides have can still be compared without reading past either
            // vector.
            for (size_t i = 0; i < items.size() && i < expected.items.size(); ++i) {
                const std::string where = std::string(expected.key) + " column " + std::to_string(i);
                ok &= check(items[i]->key == expected.items[i].key, where + " key " + items[i]->key);
                ok &= check(items[i]->type == expected.items[i].type, where + " type");
                ok &= check(items[i]->description == expected.items[i].description,
                            where + " description " + items[i]->description);
                // The vector owns the items and the map holds plain pointers to them, so the same
                // address is required, not just equal content. No standard format repeats a key,
                // so each column is the one its key leads to.
                ok &= check(expected.format->mapItemsByKey.at(items[i]->key) == items[i].get(), where + " map");
            }
        }
        return ok;
    });
}

TEST(LogSystem, InitialisationDirectsTheEventsLogToItsFileAndTheOthersToStandardOutput) {
    // With and without a run prefix.
    for (const std::string prefix : {"", "run1"}) {
        // Each prefix gets its own process because initLogSystem adds items to the static formats;
        // a second call in the same process would add them again.
        expectInFreshProcess([&prefix] {
            const std::string directory = scenarioDirectory();
            std::vector<std::string> args = {"-D", directory};
            if (!prefix.empty()) args.insert(args.end(), {"--prefix", prefix});
            buildViewerParameters(args);
            // The dash belongs to the prefix: the paths are directory/events.log without one and
            // directory/run1-events.log with run1.
            const std::string eventsPath = directory + "/" + (prefix.empty() ? "" : prefix + "-") + "events.log";
            // The capture encloses initLogSystem alone. Anything printed while the parameters are
            // built stays out of the compared text, and both captures end before check is called,
            // so its failure messages still reach the real standard error.
            CaptureStdout();
            CaptureStderr();
            LogSystem::initLogSystem();
            const std::string out = GetCapturedStdout();
            const std::string err = GetCapturedStderr();
            // Only the line of an output that goes to a file carries a writer tag and a path. The
            // other three take the stream buffer of cout and have neither.
            const std::string expected = "\n" + cyan("Log system:") +
                                         "\n"
                                         "  [smartLog] redirecting EventsLog to " +
                                         eventsPath +
                                         "\n"
                                         "  redirecting EstimationLog to cout\n"
                                         "  redirecting SummarizeLog to cout\n"
                                         "  redirecting RoutingInfoLog to cout\n" +
                                         cyan(std::string(48, '=')) + "\n\n";
            // The smartLog writer owns the file, so the FILE pointer and the stream of the same
            // output must stay unused. The file exists but is empty, as a header block is written
            // only with the first line of its format.
            return check(out == expected, "standard output:\n" + out) && check(err.empty(), "errors: " + err) &&
                   check(LogSystem::EventsLogOutput.outputFile != nullptr, "events log not created") &&
                   check(LogSystem::EventsLogC == nullptr, "events FILE stream set") &&
                   check(!LogSystem::EventsLog.is_open(), "events stream opened") &&
                   check(LogSystem::SummarizeLogOutput.outputFile == nullptr, "summary log created") &&
                   check(LogSystem::SummarizeLog.rdbuf() != nullptr, "summary stream") &&
                   check(readFile(eventsPath).empty(), "events log not empty");
        });
    }
}

TEST(LogSystem, SimulatorScenarioWithEstimationWritesItsStreamFile) {
    expectInFreshProcess([] {
        const std::string directory = scenarioDirectory();
        // With the simulator's parameters and --deden the estimation output goes to histo.log,
        // whereas the viewer's parameters in the test above leave it on cout.
        buildSimulatorParameters({"-D", directory, "--deden"});
        CaptureStdout();
        LogSystem::initLogSystem();
        const std::string out = GetCapturedStdout();
        LogSystem::EstimationLog << "estimate\n";
        // The stream is still open when the file is read back below, so without the flush the text
        // could still sit in its buffer.
        LogSystem::EstimationLog.flush();
        const std::vector<std::string> lines = splitLines(out);
        // The eight lines are an empty one, the heading, four outputs, the rule and a last empty
        // one, so the outputs start at index 2. The size comes first because && then keeps the
        // indexing, also that in the messages, from running on a shorter output.
        return check(lines.size() == 8, "line count of:\n" + out) &&
               check(lines[2] == "  [smartLog] redirecting EventsLog to " + directory + "/events.log", lines[2]) &&
               check(lines[3] == "  [iostream] redirecting EstimationLog to " + directory + "/histo.log", lines[3]) &&
               check(lines[4] == "  redirecting SummarizeLog to cout", lines[4]) &&
               check(readFile(directory + "/histo.log") == "estimate\n", "estimation file content");
    });
}

TEST(LogSystem, TenStandardFormatsRoundTripWithValuesAtTheirLimits) {
    expectInFreshProcess([] {
        const std::string directory = scenarioDirectory();
        buildViewerParameters({"-D", directory});
        CaptureStdout();
        LogSystem::initLogSystem();
        GetCapturedStdout();
        // Refers to the static writer that initLogSystem has just opened, so the lines take the
        // same path as in a real run.
        LogOutput& out = LogSystem::EventsLogOutput;
        const int64_t tMax = INT64_MAX, tMin = INT64_MIN;
        const int32_t iMax = INT32_MAX, iMin = INT32_MIN;
        for (int round = 0; round < 2; ++round) {
            const int64_t t = round == 0 ? tMax : tMin;
            // The two rounds swap the extremes: a is INT32_MAX and b INT32_MIN in round 0, the
            // reverse in round 1. Each integer column thus carries both limits, and alternating
            // them within a line makes an exchange of two neighbouring columns show up.
            const int32_t a = round == 0 ? iMax : iMin, b = round == 0 ? iMin : iMax;
            out.log(LogSystem::sentEventLog, t, a, b, a, b, a, b, a, b, a, b, a);
            out.log(LogSystem::receptionEventLog, t, b, a, b, a, b, a, b, a, b, a);
            out.log(LogSystem::collisionEventLog, t, a, a, a, a, a, a, a);
            out.log(LogSystem::ignoredEventLog, t, b, b, b, b, b, b, b);
            out.log(LogSystem::routingRCV, t, a, b, a, b, a);
            out.log(LogSystem::routingSND, t, b, a, b, a);
            // The longer text has exactly 19 characters, the most that the reader gives back of a
            // text field; the other round uses a single character.
            out.log(LogSystem::memoryTrace, t, a, round == 0 ? "alloc_19_characters" : "x", b, a);
            out.log(LogSystem::dstReach, t, a, b, a, b, a, b, a);
            out.log(LogSystem::slrBroadcastReach, t, b, a, b, a, b, a, b);
            out.log(LogSystem::hcdBroadcastReach, t, a, a, b, b, a, a, b);
        }
        // Closing brings buffered lines to the file before the second LogOutput opens it.
        out.close();

        // Reads the file back and compares every column with the values logged above, in the same order.
        LogOutput reader;
        reader.open(directory + "/events.log");
        bool ok = true;
        int headerLines = 0;
        for (int round = 0; round < 2; ++round) {
            const int64_t t = round == 0 ? tMax : tMin;
            const int32_t a = round == 0 ? iMax : iMin, b = round == 0 ? iMin : iMax;
            // Expected integers for each format, without the time column, so column c is found at
            // c - 1. In the memory trace row the 0 only holds the place of memEv: nodeID is a,
            // flow is b and seqno is a.
            const std::vector<std::vector<int32_t>> columns = {
                {a, b, a, b, a, b, a, b, a, b, a},
                {b, a, b, a, b, a, b, a, b, a},
                {a, a, a, a, a, a, a},
                {b, b, b, b, b, b, b},
                {a, b, a, b, a},
                {b, a, b, a},
                {a, 0, b, a},
                {a, b, a, b, a, b, a},
                {b, a, b, a, b, a, b},
                {a, a, b, b, a, a, b},
            };
            const std::vector<expectedFormat_t> catalogue = standardCatalogue();
            for (size_t f = 0; f < catalogue.size(); ++f) {
                // Declared outside the loop because the type that ends it is checked below. Header
                // lines come back as COMMENT and are counted on the way to the data line; they are
                // expected in round 0 alone, as round 1 reuses formats already declared.
                LogOutput::LineType type;
                while ((type = reader.readNextLine()) == LogOutput::COMMENT) ++headerLines;
                const std::string where = std::string(catalogue[f].key) + " round " + std::to_string(round);
                ok &= check(type == LogOutput::DATA && reader.currentLineFormatKey() == catalogue[f].key, where);
                // Time is read with the 64-bit getter and checked apart, which is why the column
                // loop starts at 1.
                ok &= check(reader.getLogItemLongValue("time") == t, where + " time");
                for (size_t c = 1; c < catalogue[f].items.size(); ++c) {
                    const std::string key = catalogue[f].items[c].key;
                    if (key == "memEv") {
                        const std::string memEv = reader.getLogItemStringValue(key);
                        ok &= check(memEv == (round == 0 ? "alloc_19_characters" : "x"), where + " memEv " + memEv);
                    } else {
                        ok &= check(reader.getLogItemIntValue(key) == columns[f][c - 1], where + " " + key);
                    }
                }
            }
        }
        // One header block per format, written once: the first line, one line per item and the last line.
        int expectedHeaderLines = 0;
        // Adds the opening and closing lines to the items of each format. The catalogue has 79
        // items, so ten formats give 79 + 20 = 99 header lines; a header repeated in round 1 would
        // raise the count.
        for (const expectedFormat_t& expected : standardCatalogue())
            expectedHeaderLines += 2 + static_cast<int>(expected.items.size());
        return ok && check(headerLines == expectedHeaderLines, "header lines " + std::to_string(headerLines)) &&
               check(reader.readNextLine() == LogOutput::END_OF_FILE, "end of file");
    });
}

TEST(LogSystem, RoutingSendLinesCarryFiveFieldsAndSentLinesTwelve) {
    expectInFreshProcess([] {
        const std::string directory = scenarioDirectory();
        buildViewerParameters({"-D", directory});
        CaptureStdout();
        LogSystem::initLogSystem();
        GetCapturedStdout();
        // These are the values of the fixture. Being logged first, this line and its header block
        // form the beginning of the file.
        LogSystem::EventsLogOutput.log(LogSystem::routingSND, 900L, 12, 1, 3, 41);
        // Each value equals its column position and the identifier is 0, so a dropped or shifted
        // field shows at once in the text 0 1 2 up to 12.
        LogSystem::EventsLogOutput.log(LogSystem::sentEventLog, 1L, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
        LogSystem::EventsLogOutput.close();
        const std::string text = readFile(directory + "/events.log");
        const std::vector<std::string> lines = splitLines(text);
        const std::string example = readFile(fixturePath("log/routing_send.log"));
        // Only the beginning of the file is compared with the example, since the header and the
        // data of the sent line follow it.
        return check(text.compare(0, example.size(), example) == 0, "routing-send example:\n" + text) &&
               check(lines.back() == "0 1 2 3 4 5 6 7 8 9 10 11 12", lines.back());
    });
}

// ----------------------------------------------------------------------------------------------------------
// One output's destination, by scenario entry
// ----------------------------------------------------------------------------------------------------------

TEST(LogSystemOutputs, ConsoleAndEmptyEntriesGetTheirMessages) {
    // One destination and its expected effects. hasEntry tells an absent scenario entry, passed as
    // a null pointer, from an entry that is present.
    struct consoleCase_t {
        bool hasEntry;
        logInfo_t entry;
        std::string message;
        std::ostream* target;  // the stream whose buffer the output stream takes, or none
    };
    // An absent entry acts like one that names cout. The entries carry a suffix and a writer
    // system, yet neither shows in the messages: both matter only for a file.
    const std::vector<consoleCase_t> cases = {
        {false, {}, "  redirecting SummarizeLog to cout\n", &std::cout},
        {true, {"cout", "sumup", "stream"}, "  redirecting SummarizeLog to cout\n", &std::cout},
        {true, {"cerr", "sumup", "smartLog"}, "  redirecting SummarizeLog to cerr\n", &std::cerr},
        {true, {"", "sumup", "smartLog"}, "  redirecting SummarizeLog  to /dev/null\n", nullptr},
    };
    const std::string directory = makeTempDir();
    for (const consoleCase_t& c : cases) {
        // New targets for each case, since a stream keeps the buffer it was given and would carry
        // it into the next case.
        std::ofstream stream;
        FILE* fileC = nullptr;
        LogOutput logOutput;
        CaptureStdout();
        LogSystem::directOutputStream("SummarizeLog", c.hasEntry ? &c.entry : nullptr, directory + "/", stream, &fileC,
                                      logOutput);
        EXPECT_EQ(GetCapturedStdout(), c.message);
        EXPECT_EQ(fileC, nullptr);
        EXPECT_EQ(logOutput.outputFile, nullptr);
        EXPECT_FALSE(stream.is_open());
        // The rdbuf of std::ofstream returns the stream's own file buffer even after a
        // redirection. The version in std::ios returns the buffer in use, so only that one shows
        // where the text goes. When both agree, the stream still has its own unopened file buffer.
        if (c.target != nullptr)
            EXPECT_EQ(stream.std::ios::rdbuf(), c.target->rdbuf());
        else
            EXPECT_EQ(stream.std::ios::rdbuf(), stream.rdbuf());
    }
    EXPECT_EQ(readFile(directory + "/sumup.log"), "");
}

TEST(LogSystemOutputs, StreamDirectedToStandardErrorWritesThere) {
    std::ofstream stream;
    FILE* fileC = nullptr;
    LogOutput logOutput;
    // The suffix and the directory below would lead to a path that can't be opened, so the text
    // arrives only if the entry's cerr takes precedence over both.
    const logInfo_t entry{"cerr", "ignored", "stream"};
    CaptureStdout();
    LogSystem::directOutputStream("EventsLog", &entry, "/nonexistent/", stream, &fileC, logOutput);
    GetCapturedStdout();
    // The capture may start after the stream was directed: it redirects the standard error
    // descriptor, and the buffer shared with cerr writes to that descriptor.
    CaptureStderr();
    stream << "to the error stream\n";
    stream.flush();
    EXPECT_EQ(GetCapturedStderr(), "to the error stream\n");
}

TEST(LogSystemOutputs, FileEntryGivesExactlyOneWriterItsFile) {
    struct fileCase_t {
        std::string io;
        std::string message;
    };
    // The tag in the message is the system's name, except that "stream" is announced as
    // [iostream].
    const std::vector<fileCase_t> cases = {
        {"smartLog", "  [smartLog] redirecting EventsLog to "},
        {"fprintf", "  [fprintf] redirecting EventsLog to "},
        {"stream", "  [iostream] redirecting EventsLog to "},
    };
    for (const fileCase_t& c : cases) {
        const std::string directory = makeTempDir();
        // The path is the given prefix, the suffix of the entry and .log: directory/run- and
        // events make directory/run-events.log.
        const std::string path = directory + "/run-events.log";
        // Existing text shows whether the writer truncates the file on opening, before anything is
        // logged.
        writeFile(path, "old content\n");
        std::ofstream stream;
        FILE* fileC = nullptr;
        LogOutput logOutput;
        const logInfo_t entry{"file", "events", c.io};
        CaptureStdout();
        LogSystem::directOutputStream("EventsLog", &entry, directory + "/run-", stream, &fileC, logOutput);
        EXPECT_EQ(GetCapturedStdout(), c.message + path + "\n");
        // Each of the three conditions is compared with the system's name, so the check covers the
        // chosen writer being open and the other two being left alone.
        EXPECT_EQ(logOutput.outputFile != nullptr, c.io == "smartLog");
        EXPECT_EQ(fileC != nullptr, c.io == "fprintf");
        EXPECT_EQ(stream.is_open(), c.io == "stream");
        EXPECT_EQ(readFile(path), "") << c.io << " did not truncate";
        // The caller owns the FILE pointer and has to close it. The stream closes itself when it
        // goes out of scope.
        if (fileC != nullptr) std::fclose(fileC);
        logOutput.close();
    }
}

TEST(LogSystemOutputs, UnopenableFileIsNotReported) {
    for (const std::string io : {"smartLog", "fprintf", "stream"}) {
        std::ofstream stream;
        FILE* fileC = nullptr;
        LogOutput logOutput;
        const logInfo_t entry{"file", "events", io};
        CaptureStdout();
        CaptureStderr();
        // The directory doesn't exist, so opening fails for each writer. The process goes on,
        // standard error stays empty, and the caller can tell only from the null pointers or from
        // the stream's fail state.
        LogSystem::directOutputStream("EventsLog", &entry, "/nonexistent/dir/", stream, &fileC, logOutput);
        GetCapturedStdout();
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(fileC, nullptr);
        EXPECT_EQ(logOutput.outputFile, nullptr);
        EXPECT_EQ(stream.fail(), io == "stream");
    }
}

TEST(LogSystemOutputsDeathTest, FileEntryWithoutSuffixOrWithAnUnknownSystemEndsTheProcess) {
    struct fatalCase_t {
        logInfo_t entry;
        std::string message;
    };
    // The patterns are anchored at both ends, so the message must be all there is on standard
    // error. The second entry names neither a console stream nor "file" and is still handled as a
    // file; its system is unknown as well, but the suffix is checked first and gives the message.
    const std::vector<fatalCase_t> cases = {
        {{"file", "", "smartLog"}, "^\\*\\*\\* ERROR \\*\\*\\* A suffix attribute is required for EventsLog\n$"},
        {{"events", "", "printf"}, "^\\*\\*\\* ERROR \\*\\*\\* A suffix attribute is required for EventsLog\n$"},
        {{"file", "events", "printf"}, "^\\*\\*\\* ERROR \\*\\*\\* Invalid output system printf\n$"},
        {{"file", "events", ""}, "^\\*\\*\\* ERROR \\*\\*\\* Invalid output system \n$"},
    };
    const std::string directory = makeTempDir() + "/";
    for (const fatalCase_t& c : cases) {
        // The targets are local to the statement because it runs in the child. Returning from
        // directOutputStream without ending the process would fail the test.
        EXPECT_EXIT(
            {
                std::ofstream stream;
                FILE* fileC = nullptr;
                LogOutput logOutput;
                LogSystem::directOutputStream("EventsLog", &c.entry, directory, stream, &fileC, logOutput);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

TEST(LogSystemOutputsDeathTest, OutputsCannotBeDirectedBeforeTheScenarioParametersExist) {
    // The pointer is cleared in the child only, so the parameters of the test process stay as they
    // are. initOutputStream is called here because it looks up the entry itself, whereas
    // directOutputStream receives it from the caller.
    EXPECT_EXIT(
        {
            ScenarioParameters::scenarioParameters = nullptr;
            LogSystem::initOutputStream("EventsLog", LogSystem::EventsLog, &LogSystem::EventsLogC,
                                        LogSystem::EventsLogOutput);
        },
        testing::ExitedWithCode(1),
        "^\\*\\*\\* ERROR \\*\\*\\* The log system needs the scenario parameters, which are not built yet\n$");
}
