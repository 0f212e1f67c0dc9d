// The chronogram following an events log that its writer is still writing (--follow), without a window: a log
// appended in chunks cut anywhere (inside numbers, line feeds, header blocks), its new lines taken in after each
// chunk, gives every field that a full load of the complete log gives, with the same reader messages, also when the
// reader reads a packet's line again in between; new transmitters get the next rows; a replaced log is read again
// from its start with one warning line; End starts following and the keys that move the time window stop it; the
// view's window moves with the newest events only while following; the follow note's place on the ruler.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/chrono_follow.h"
#include "dravik/chrono_pointer.h"
#include "dravik/chrono_ruler.h"
#include "dravik/chronogram.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

// A header block declaring format `id` with key `key` and the items, all 32-bit but "time".
std::string block(int id, const std::string& key, const std::vector<std::string>& items) {
    std::string text = "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + key + "\" description=\"event\">\n";
    for (const std::string& item : items)
        text += "#    <item type=\"" + std::string(item == "time" ? "Integer 64" : "Integer 32") + "\" key=\"" + item +
                "\">" + item + "</item>\n";
    return text + "#</lineFormat>\n";
}

const std::vector<std::string> packetItems = {"time", "nodeID", "transmitterID", "beta", "size", "flow"};

// A log of the chronogram of node 2 as a simulator writes it, each format declared before its first line, some in
// the middle of the log: node 2's receptions from nodes 0 to 4 (packets of 3100 fs every 700 fs: they overlap),
// its sends, receptions at nodes 3 to 6 from transmitters 10 to 19 (rows discovered along the log), routing lines
// that are no packet event, reception lines without a size, a header block without an identifier and a line of an
// undeclared format (both reported).
std::string growingLog() {
    std::ostringstream log;
    log << block(1, "r", packetItems);
    for (int k = 0; k < 60; k++) {
        const int64_t time = 10000 + 700 * k;  // fs
        if (k == 7) log << block(0, "s", packetItems);
        if (k == 11) log << block(5, "rs", {"time", "nodeID", "flow"});
        if (k == 17) log << block(6, "r", {"time", "nodeID", "transmitterID", "beta"});
        if (k == 23) log << "#<lineFormat key=\"x\" description=\"no identifier\">\n#</lineFormat>\n";
        log << "1 " << time << " 2 " << k % 5 << " 10 4 " << k << "\n";
        log << "1 " << time + 5 << " " << 3 + k % 4 << " " << 10 + k / 6 << " 10 4 " << k << "\n";
        if (k >= 7 && k % 7 == 0) log << "0 " << time + 300 << " 2 2 20 " << 1 + k % 3 << " " << k << "\n";
        if (k >= 11 && k % 11 == 0) log << "5 " << time << " 2 " << k << "\n";
        if (k >= 17 && k % 9 == 0) log << "6 " << time + 100 << " 2 " << k % 3 << " 4\n";
        if (k == 31) log << "9 1 2 3\n";
    }
    return log.str();
}

// Everything the chronogram's data holds, one line per field, for comparisons that show what differs.
std::string described(const ChronoData_t& data) {
    std::ostringstream text;
    for (const EventInfo_t& e : data.vectEventInfo)
        text << "event " << e.eventId << " " << static_cast<int>(e.type) << " " << e.startDate << " " << e.endDate
             << " " << e.beta << " " << e.size << " " << e.transmitterId << "\n";
    text << "line starts";
    for (long start : data.lineStarts) text << " " << start;
    text << "\npackets";
    for (const std::optional<PacketId_t>& packet : data.packets)
        text << " " << (packet ? std::to_string(packet->flow) + ":" + std::to_string(packet->seqno) : "none");
    text << "\nrows";
    for (int32_t id : data.othersNodesToDisplayVector) text << " " << id;
    text << "\nset";
    for (int32_t id : data.othersNodesToDisplaySet) text << " " << id;
    text << "\nmap";
    for (const auto& entry : data.verticalPositionByNodeIdMap) text << " " << entry.first << ":" << entry.second;
    text << "\ndiscovered " << data.chronoDisplayAllNodes << "\nindexed " << data.eventIndex.eventCount << "\noverlaps";
    for (uint8_t flag : data.eventIndex.overlapsAnother) text << " " << static_cast<int>(flag);
    for (const EventSpanClass_t& c : data.eventIndex.classes) {
        text << "\nclass " << c.longestSpan << ":";
        for (size_t i = 0; i < c.positions.size(); i++)
            text << " " << c.positions[i] << "[" << c.lows[i] << "," << c.highs[i] << "]";
    }
    text << "\nread to " << data.readEnd << ", header lines from " << data.resumeFrom << "\n";
    return text.str();
}

void appendToFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

ViewOptions_t followed(ViewOptions_t options) {
    options.followLog = true;
    return options;
}

// What a load of the whole log at `path` gives, and the reader's messages (standard error) while it loads.
struct FullLoad_t {
    ChronoData_t data;
    std::string err;
};
FullLoad_t fullLoad(const std::string& path, const ViewOptions_t& options) {
    LogOutput reader;
    reader.open(path);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    FullLoad_t load;
    load.data = loadNodeEvents(reader, options);
    load.err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return load;
}

struct Chunking_t {
    const char* what;
    size_t chunkBytes;  // the log is written this many bytes at a time
    bool rereadLines;   // between two chunks, the reader reads a packet's line again, as the pointer's panel does
};

}  // namespace

TEST(ChronoFollow, ALogWrittenInChunksCutAnywhereReadsAsAFullLoadOfTheCompleteLog) {
    const std::string log = growingLog();
    const std::vector<Chunking_t> cases = {
        {"a byte at a time", 1, false},        {"a byte at a time, lines read again", 1, true},
        {"3 bytes at a time", 3, true},        {"17 bytes at a time", 17, false},
        {"64 bytes at a time", 64, true},      {"251 bytes at a time", 251, true},
        {"1000 bytes at a time", 1000, false},
    };
    // The rows discovered from the log, and listed (--cn).
    ViewOptions_t listed = followed(chronogramOptions(2));
    listed.othersNodesToDisplay = {12, 0, 2, 15};
    const std::string complete = makeTempDir() + "/events.log";
    writeFile(complete, log);
    for (const ViewOptions_t& options : {followed(chronogramOptions(2)), listed}) {
        const FullLoad_t full = fullLoad(complete, options);
        for (const Chunking_t& c : cases) {
            const std::string path = makeTempDir() + "/events.log";
            writeFile(path, log.substr(0, c.chunkBytes));
            LogOutput reader;
            reader.open(path);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            ChronoData_t data = loadNodeEvents(reader, options);
            size_t grown = 0, expectedGrown = 0;
            for (size_t at = c.chunkBytes; at < log.size(); at += c.chunkBytes) {
                const std::string chunk = log.substr(at, c.chunkBytes);
                appendToFile(path, chunk);
                // Only a chunk that ends a line makes new lines readable.
                if (chunk.find('\n') != std::string::npos) expectedGrown++;
                if (reader.refresh() != LogOutput::Change_t::GREW) continue;
                grown++;
                readNewNodeEvents(reader, options, data);
                if (c.rereadLines && !data.lineStarts.empty()) readPacketItems(reader, data.lineStarts.front());
            }
            const std::string err = testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(grown, expectedGrown) << c.what;
            EXPECT_EQ(described(data), described(full.data)) << c.what;
            EXPECT_EQ(err, full.err) << c.what;
        }
    }
    // The comparisons above hold something: 60 receptions, 8 sends and 5 lines without a size kept at node 2, and
    // the messages of the block without an identifier, the undeclared format and the missing sizes.
    const FullLoad_t full = fullLoad(complete, followed(chronogramOptions(2)));
    EXPECT_EQ(full.data.vectEventInfo.size(), 73u);
    EXPECT_EQ(full.data.othersNodesToDisplayVector, (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(countOf(full.err, "without an integer \"id\" attribute"), 1);
    EXPECT_EQ(countOf(full.err, "Unknown log format (9)"), 1);
    EXPECT_EQ(countOf(full.err, "does not have a size item"), 5);
}

TEST(ChronoFollow, AFollowedLogIsReadInOnePassByItsOwnReader) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, growingLog());
    LogOutput reader;
    reader.open(path);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A log this long would be read in two halves by two readers without --follow.
    const ChronoData_t data = loadNodeEvents(reader, followed(chronogramOptions(2)), 2);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(data.readEnd, reader.completeSize());
    EXPECT_EQ(reader.getFilePos(), data.readEnd);
}

// Node 2 receives from 0, node 1 from 0 (row 1 for node 0); appended: node 5 receives from 7 (row 2), node 2
// receives from 7 and 9 (9 seen only at node 2: no row), a routing line, node 3 receives from 0 (a row already).
TEST(ChronoFollow, TransmittersOfNewLinesGetTheNextRowsWhenTheRowsAreDiscovered) {
    const std::string start = block(1, "r", packetItems) + "1 5000 2 0 10 4 1\n1 5000 1 0 10 4 1\n";
    struct Case_t {
        const char* what;
        std::vector<int> listed;
        std::string appended;
        bool grows;
        std::vector<int32_t> rows;
        std::map<int32_t, int32_t> rowByNode;
        size_t events;
    };
    const std::vector<Case_t> cases = {
        {"a new transmitter", {}, "1 6000 5 7 10 4 1\n", true, {0, 7}, {{2, 0}, {0, 1}, {7, 2}}, 1},
        {"events from a known and an unknown row",
         {},
         "1 6000 5 7 10 4 1\n1 7000 2 7 10 4 1\n1 7100 2 9 10 4 1\n1 8000 3 0 10 4 1\n",
         true,
         {0, 7},
         {{2, 0}, {0, 1}, {7, 2}},
         3},
        {"a line of no packet event",
         {},
         block(5, "rs", {"time", "nodeID", "flow"}) + "5 6000 5 1\n",
         false,
         {0},
         {{2, 0}, {0, 1}},
         1},
        {"a listed row only", {4}, "1 6000 5 7 10 4 1\n1 7000 2 7 10 4 1\n", true, {4}, {{2, 0}, {4, 1}}, 2},
    };
    for (const Case_t& c : cases) {
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, start);
        ViewOptions_t options = followed(chronogramOptions(2));
        options.othersNodesToDisplay = c.listed;
        LogOutput reader;
        reader.open(path);
        testing::internal::CaptureStdout();
        ChronoData_t data = loadNodeEvents(reader, options);
        testing::internal::GetCapturedStdout();
        appendToFile(path, c.appended);
        ASSERT_EQ(reader.refresh(), LogOutput::Change_t::GREW) << c.what;
        EXPECT_EQ(readNewNodeEvents(reader, options, data), c.grows) << c.what;
        EXPECT_EQ(data.othersNodesToDisplayVector, c.rows) << c.what;
        EXPECT_EQ(data.verticalPositionByNodeIdMap, c.rowByNode) << c.what;
        EXPECT_EQ(data.vectEventInfo.size(), c.events) << c.what;
        EXPECT_EQ(data.eventIndex.eventCount, c.events) << c.what;
    }
}

// A log replaced in the ways a writer may replace it: its events dropped, the new log read from its start.
TEST(ChronoFollow, AReplacedLogIsReadAgainFromItsStartWithOneWarning) {
    const std::string first = block(1, "r", packetItems) + "1 5000 2 0 10 4 1\n1 5000 1 0 10 4 1\n1 9000 2 3 10 4 1\n";
    // Another run: its format declared under another identifier, node 2 hearing node 8 once.
    const std::string second = block(4, "r", packetItems) + "4 7000 2 8 10 4 1\n4 7000 6 8 10 4 1\n";
    struct Case_t {
        const char* what;
        std::function<void(const std::string&)> replace;
    };
    const std::vector<Case_t> cases = {
        {"moved over its name",
         [&](const std::string& path) {
             writeFile(path + ".new", second);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"truncated and written again", [&](const std::string& path) { writeFile(path, second); }},
        {"its first bytes changed, as long as before",
         [&](const std::string& path) {
             std::string changed = first;
             changed[first.find("1 5000 2 0") + 9] = '7';  // node 2's first reception comes from node 7
             writeFile(path, changed);
         }},
    };
    const std::string warning =
        "*** WARNING *** the events log was replaced (it shrank, its name names another file, or its first bytes "
        "changed): it is read again from its start\n";
    for (const Case_t& c : cases) {
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, first);
        const ViewOptions_t options = followed(chronogramOptions(2));
        LogOutput reader;
        reader.open(path);
        testing::internal::CaptureStdout();
        ChronoData_t data = loadNodeEvents(reader, options);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(data.vectEventInfo.size(), 2u);
        c.replace(path);
        ChronoFollow_t follow{true, true};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(takeInLogChange(follow, reader, options, data), ChronoLogChange_t::REPLACED) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_FALSE(follow.following) << c.what;
        const FullLoad_t full = fullLoad(path, options);
        EXPECT_EQ(err, warning + full.err) << c.what;
        EXPECT_EQ(described(data), described(full.data)) << c.what;
    }
}

TEST(ChronoFollow, NothingIsTakenInWithoutFollowOrNewLines) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, block(1, "r", packetItems) + "1 5000 2 0 10 4 1\n");
    const ViewOptions_t options = followed(chronogramOptions(2));
    LogOutput reader;
    reader.open(path);
    testing::internal::CaptureStdout();
    ChronoData_t data = loadNodeEvents(reader, options);
    testing::internal::GetCapturedStdout();
    ChronoFollow_t follow{true, false};
    EXPECT_EQ(takeInLogChange(follow, reader, options, data), ChronoLogChange_t::NONE);
    appendToFile(path, "1 6000 2 0 10 4 1");  // no line feed yet
    EXPECT_EQ(takeInLogChange(follow, reader, options, data), ChronoLogChange_t::NONE);
    ChronoFollow_t off;
    appendToFile(path, "\n");
    EXPECT_EQ(takeInLogChange(off, reader, options, data), ChronoLogChange_t::NONE);
    EXPECT_EQ(data.vectEventInfo.size(), 1u);
    EXPECT_EQ(takeInLogChange(follow, reader, options, data), ChronoLogChange_t::GREW);
    EXPECT_EQ(data.vectEventInfo.size(), 2u);
}

TEST(ChronoFollow, EndStartsFollowingAndTheOtherKeysThatMoveTheWindowStopIt) {
    struct Case_t {
        Command_t command;
        bool movesWindow;
    };
    const std::vector<Case_t> cases = {
        {Command_t::SCROLL_RIGHT, true},       {Command_t::SCROLL_LEFT, true},  {Command_t::ZOOM_IN, true},
        {Command_t::ZOOM_OUT, true},           {Command_t::FIT_ACTIVITY, true}, {Command_t::CENTRE_FIRST_EVENT, true},
        {Command_t::CENTRE_LAST_EVENT, true},  {Command_t::GO_TO_TIME, false},  {Command_t::ROW_UP, false},
        {Command_t::ROW_DOWN, false},          {Command_t::PAGE_UP, false},     {Command_t::PAGE_DOWN, false},
        {Command_t::TOGGLE_COLLISIONS, false}, {Command_t::TOGGLE_HELP, false},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(movesTimeWindow(c.command), c.movesWindow) << static_cast<int>(c.command);
        for (bool following : {false, true}) {
            ChronoFollow_t follow{true, following};
            followChronoCommand(follow, c.command);
            const bool expected = c.command == Command_t::CENTRE_LAST_EVENT || (following && !c.movesWindow);
            EXPECT_EQ(follow.following, expected) << static_cast<int>(c.command) << " " << following;
        }
        ChronoFollow_t off;
        followChronoCommand(off, c.command);
        EXPECT_FALSE(off.following);
    }
    EXPECT_EQ(chronoFollowNote(ChronoFollow_t{}), "");
    EXPECT_EQ(chronoFollowNote(ChronoFollow_t{true, false}), "watching the log");
    EXPECT_EQ(chronoFollowNote(ChronoFollow_t{true, true}), "following the newest events");
}

// The view over node 2's log: a reception [1900, 5000] fs, then one [16900, 20000] appended. Following, the window
// of 10000 fs centres on the newest event's middle, 18450 fs; otherwise it stays where it was.
TEST(ChronoFollow, TheWindowMovesWithTheNewestEventsOnlyWhileFollowing) {
    for (bool following : {false, true}) {
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, block(1, "r", packetItems) + "1 5000 2 0 10 4 1\n");
        ViewOptions_t options = followed(chronogramOptions(2));
        options.stepDuration = 10000;
        LogOutput reader;
        reader.open(path);
        testing::internal::CaptureStdout();
        ChronoData_t data = loadNodeEvents(reader, options);
        testing::internal::GetCapturedStdout();
        ChronogramView_t view = openChronogramView(Window2d_t{}, options);
        view.follow = ChronoFollow_t{true, following};
        view.firstRow = 0;
        EXPECT_EQ(followChronoLog(view, data, reader, options), ChronoRedraw_t::NONE);
        appendToFile(path, "1 20000 2 0 10 4 1\n1 20000 4 6 10 4 1\n");
        EXPECT_EQ(followChronoLog(view, data, reader, options),
                  following ? ChronoRedraw_t::FRAME_AND_LINE : ChronoRedraw_t::FRAME);
        EXPECT_EQ(view.view.currentTime, following ? 13450 : 0);
        EXPECT_EQ(view.view.stepDuration, 10000);
        EXPECT_FALSE(view.visible.valid);
        EXPECT_FALSE(view.callCache.valid);
        EXPECT_EQ(data.othersNodesToDisplayVector, (std::vector<int32_t>{6}));
    }
}

TEST(ChronoFollow, TheNoteStandsInTheMiddleOfTheRulerWhenItFitsBetweenTheBounds) {
    struct Case_t {
        int32_t windowWidth, startWidth, endWidth, noteWidth;
        std::optional<int32_t> x;  // pixels
    };
    // The note fits from 4 + startWidth + 16 pixels to windowWidth - 4 - endWidth - 16.
    const std::vector<Case_t> cases = {
        {1344, 60, 70, 200, 572},          // (1344 - 200) / 2
        {1344, 60, 70, 201, 571},          // rounded down
        {360, 60, 60, 200, 80},            // [80, 280): touching both limits
        {360, 61, 60, 200, std::nullopt},  // too close to the start time
        {360, 60, 61, 200, std::nullopt},  // too close to the end time
        {100, 0, 0, 300, std::nullopt},    // wider than the window
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(rulerNoteX(c.windowWidth, c.startWidth, c.endWidth, c.noteWidth), c.x)
            << c.windowWidth << " " << c.noteWidth;
}
