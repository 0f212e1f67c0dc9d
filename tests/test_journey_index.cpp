// A packet's journey through the saved index of a log of flows big enough to be indexed: its lines, its --journeys
// row and its console line the same as the pass over the whole log finds, for packets at the log's start, middle
// and end and for absent ones; the index small beside the log and naming a short stretch of it; a damaged index
// leaving the journey the same; the spans read back from the index's bytes as they were made. The spans themselves
// against the lines the test wrote: first and last journey line of each group, other formats left out, negative
// seqnos, the logs whose journeys cannot be read from spans, the pass beside the summary's, on the same file only,
// stopped or cancelled with it, and extended over lines appended to an indexed log; spans out of the log refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dravik/journeys_file.h"
#include "dravik/packet_journey.h"
#include "dravik/run_index.h"
#include "test_support.h"

namespace {

std::string generatorPath() {
    const std::string viewer = DRAVIK_BINARY;
    return viewer.substr(0, viewer.rfind('/')) + "/tools/make_sample_run";
}

int64_t fileSize(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The events log of a run of 2 flows of 300 packets each over 10 nodes, of about 1.8 MB, without an index yet.
std::string bigFlowsLog() {
    const std::string directory = makeTempDir() + "/run";
    const ProcessResult_t made = runProgram(generatorPath(), {"--flows", "2", directory, "10", "300", "4"});
    EXPECT_EQ(made.status, 0) << made.err;
    return directory + "/events.log";
}

// What the viewer shows of a journey: its lines, its row, what it printed.
struct Shown_t {
    bool found = false;
    std::vector<std::string> lines;
    std::string row, out, err;
};

bool operator==(const Shown_t& a, const Shown_t& b) {
    return a.found == b.found && a.lines == b.lines && a.row == b.row && a.out == b.out && a.err == b.err;
}

std::ostream& operator<<(std::ostream& os, const Shown_t& s) {
    os << (s.found ? "found, " : "none, ") << s.lines.size() << " lines, row " << s.row << "out " << s.out << "err "
       << s.err;
    for (const std::string& line : s.lines) os << "\n  " << line;
    return os;
}

Shown_t shownJourney(const std::string& path, const PacketId_t& packet) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<Journey_t> journey = loadJourney(path, packet);
    Shown_t shown;
    shown.out = testing::internal::GetCapturedStdout();
    shown.err = testing::internal::GetCapturedStderr();
    if (!journey) return shown;
    shown.found = true;
    for (const JourneyEvent_t& e : journey->events)
        shown.lines.push_back(std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.time) + " " +
                              std::to_string(e.node) + " " + std::to_string(e.transmitter) + " " +
                              std::to_string(e.hopCount));
    appendJourneyRow(shown.row, journey->row);
    return shown;
}

// The packets checked: the first, middle and last of the log by their first line, and absent ones (a seqno past
// the flow's last within its last group, and a flow without any packet).
std::vector<PacketId_t> checkedPackets(const std::string& path) {
    LogOutput reader;
    reader.open(path);
    PacketJourneys_t table;
    EXPECT_TRUE(readJourneys(reader, table));
    EXPECT_GT(table.size(), 3u);
    std::vector<PacketId_t> packets;
    for (size_t i : {size_t(0), table.size() / 2, table.size() - 1})
        packets.push_back(PacketId_t{table[i].flow, table[i].seqno});
    packets.push_back(PacketId_t{table[0].flow, 301});
    packets.push_back(PacketId_t{987654, 3});
    return packets;
}

std::vector<Shown_t> shownJourneys(const std::string& path, const std::vector<PacketId_t>& packets) {
    std::vector<Shown_t> shown;
    for (const PacketId_t& packet : packets) shown.push_back(shownJourney(path, packet));
    return shown;
}

void saveIndex(const std::string& path) {
    RunSummary_t summary;
    SummaryRules_t rules;
    rules.messages = SummaryMessages_t::DROPPED;
    ASSERT_TRUE(summarizeRun(path, summary, rules));
    ASSERT_GT(fileSize(indexPathBeside(path)), 0);
}

// One line of a hand-written log: its format's key, its packet and its node.
struct SpanLine_t {
    std::string key;  // "s", "r", "c", "i", "dr", or "rr" (names a packet, not a journey line)
    int flow, seqno;
};

// The items of each format, all that a journey reads; `without` leaves that item out of that format's block.
std::vector<std::string> itemsOf(const std::string& key, const std::pair<std::string, std::string>& without) {
    std::vector<std::string> items = {"time", "nodeID"};
    if (key != "dr" && key != "rr") items.push_back("transmitterID");
    items.insert(items.end(), {"flow", "seqno"});
    if (key == "s" || key == "r") items.push_back("hopCount");
    if (key == without.first) items.erase(std::find(items.begin(), items.end(), without.second));
    return items;
}

// A log of `lines`, each format declared right before its first line, and the spans expected of it: by (flow,
// floor(seqno / 64)), the starts of the first and last journey lines, from where the test wrote them.
struct SpansLog_t {
    std::string text;
    std::map<std::pair<int, int>, std::pair<int64_t, int64_t>> expected;
};

SpansLog_t spansLog(const std::vector<SpanLine_t>& lines, const std::pair<std::string, std::string>& without = {}) {
    const std::map<std::string, int> ids = {{"s", 0}, {"r", 1}, {"c", 2}, {"i", 3}, {"rr", 4}, {"dr", 7}};
    std::set<std::string> declared;
    SpansLog_t log;
    int64_t time = 1000;
    for (const SpanLine_t& line : lines) {
        const std::vector<std::string> items = itemsOf(line.key, without);
        if (declared.insert(line.key).second) {
            log.text += "#<lineFormat id=\"" + std::to_string(ids.at(line.key)) + "\" key=\"" + line.key +
                        "\" description=\"x\">\n";
            for (const std::string& item : items)
                log.text += "#    <item type=\"Integer " + std::string(item == "time" ? "64" : "32") + "\" key=\"" +
                            item + "\">x</item>\n";
            log.text += "#</lineFormat>\n";
        }
        const int64_t start = static_cast<int64_t>(log.text.size());
        log.text += std::to_string(ids.at(line.key));
        for (const std::string& item : items)
            log.text += " " + std::to_string(item == "time"    ? time
                                             : item == "flow"  ? line.flow
                                             : item == "seqno" ? line.seqno
                                                               : 3);
        log.text += "\n";
        time += 17;
        if (line.key == "rr") continue;
        // floor(seqno / 64), negative seqnos included
        const int group = line.seqno >= 0 ? line.seqno / 64 : -((-line.seqno + 63) / 64);
        auto found = log.expected.emplace(std::make_pair(line.flow, group), std::make_pair(start, start));
        found.first->second.second = start;
    }
    return log;
}

// The spans as the test's expectations are kept.
std::map<std::pair<int, int>, std::pair<int64_t, int64_t>> spansByPacketGroup(const PacketSpans_t& spans) {
    std::map<std::pair<int, int>, std::pair<int64_t, int64_t>> byGroup;
    for (const PacketSpan_t& span : spans.spans)
        byGroup[{static_cast<int32_t>(span.group >> 32), static_cast<int32_t>(span.group & 0xFFFFFFFFu)}] = {
            span.firstLine, span.lastLine};
    return byGroup;
}

// Packets of three flows in flight together, groups of negative seqnos among them, "rr" lines between.
const std::vector<SpanLine_t> packetLines = {
    {"s", 1, 0},   {"r", 1, 0},   {"rr", 1, 0},   {"s", 1, 63},  {"s", 2, 5},     {"c", 1, 63},  {"s", 1, 64},
    {"i", 2, 5},   {"r", 1, 64},  {"rr", 9, 1},   {"dr", 1, 0},  {"s", -3, -1},   {"r", -3, -64}, {"s", -3, -65},
    {"r", 1, 130}, {"dr", 2, 5},  {"r", 1, 63},   {"i", -3, -1}, {"rr", 2, 200},  {"c", 1, 64},  {"r", 1, 1},
};

PacketSpans_t spansOfFile(const std::string& path, int64_t end, bool& read) {
    LogOutput reader;
    reader.open(path);
    PacketSpans_t spans;
    const std::atomic<bool> stop{false};
    read = readPacketSpans(reader, end, spans, stop);
    return spans;
}

}  // namespace

TEST(JourneyIndex, AJourneyThroughTheIndexIsTheOneOfTheWholeLogAndReadsAShortStretch) {
    const std::string path = bigFlowsLog();
    ASSERT_GE(fileSize(path), indexedLogBytes);
    ASSERT_LT(fileSize(indexPathBeside(path)), 0);
    const std::vector<PacketId_t> packets = checkedPackets(path);
    const std::vector<Shown_t> whole = shownJourneys(path, packets);
    EXPECT_TRUE(whole[0].found && whole[1].found && whole[2].found);
    EXPECT_FALSE(whole[3].found || whole[4].found);
    saveIndex(path);
    EXPECT_LT(fileSize(indexPathBeside(path)), fileSize(path) * 3 / 100);

    LogOutput reader;
    reader.open(path);
    RunSummary_t summary;
    ASSERT_TRUE(loadIndexOfReadLog(path, reader, summary));
    ASSERT_TRUE(summary.packetSpans.usable);
    const PacketSpan_t* middle = packetSpanOf(summary.packetSpans, packets[1].flow, packets[1].seqno);
    ASSERT_NE(middle, nullptr);
    EXPECT_LT(middle->lastLine - middle->firstLine, fileSize(path) / 2);
    EXPECT_EQ(packetSpanOf(summary.packetSpans, packets[4].flow, packets[4].seqno), nullptr);

    const std::vector<Shown_t> indexed = shownJourneys(path, packets);
    for (size_t i = 0; i < packets.size(); i++)
        EXPECT_EQ(indexed[i], whole[i]) << "packet " << packets[i].flow << ":" << packets[i].seqno;

    // The reading stopped after the span's last line, far before the log's end.
    LogOutput journeyReader;
    journeyReader.open(path);
    Journey_t journey;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(readJourneyOfLog(journeyReader, path, packets[1], journey));
    testing::internal::GetCapturedStderr();
    EXPECT_GT(journeyReader.getFilePos(), middle->lastLine);
    EXPECT_LT(journeyReader.getFilePos(), middle->lastLine + 200);
}

TEST(JourneyIndex, AJourneyWithItemsMissingIsTheOneOfTheWholeLogWithTheIndexThere) {
    struct Case_t {
        std::pair<std::string, std::string> without;
        const char* message;  // of the whole pass
        bool spansUsable;
    };
    // Without their seqno, the whole pass reports every reception, which a span's stretch would not: the journey
    // reads the whole log. Without their hop count, it reports the packet's own receptions alone.
    for (const Case_t& c : {Case_t{{"r", "seqno"}, "does not have a seqno item", false},
                            Case_t{{"r", "hopCount"}, "does not have a hopCount item", true}}) {
        std::vector<SpanLine_t> many;
        for (int k = 0; k < 60000; k++) many.push_back(SpanLine_t{k % 3 == 0 ? "s" : "r", k % 2, k / 6});
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, spansLog(many, c.without).text);
        ASSERT_GE(fileSize(path), indexedLogBytes);
        const std::vector<PacketId_t> packets = {{1, 3000}, {0, 6000}};
        const std::vector<Shown_t> whole = shownJourneys(path, packets);
        EXPECT_NE(whole[0].err.find(c.message), std::string::npos) << c.message;
        saveIndex(path);
        LogOutput reader;
        reader.open(path);
        RunSummary_t summary;
        ASSERT_TRUE(loadIndexOfReadLog(path, reader, summary));
        EXPECT_EQ(summary.packetSpans.usable, c.spansUsable) << c.message;
        EXPECT_EQ(shownJourneys(path, packets), whole) << c.message;
    }
}

TEST(JourneyIndex, ADamagedIndexLeavesTheJourneyTheSame) {
    const std::string path = bigFlowsLog();
    const std::vector<PacketId_t> packets = checkedPackets(path);
    const std::vector<Shown_t> whole = shownJourneys(path, packets);
    struct Damage_t {
        const char* name;
        size_t keptBytes;  // of the index, from its start; the rest dropped
        bool flipMiddleByte;
    };
    for (const Damage_t& damage : {Damage_t{"a byte changed", SIZE_MAX, true}, Damage_t{"cut short", 100, false},
                                   Damage_t{"emptied", 0, false}}) {
        saveIndex(path);
        std::string bytes = readFile(indexPathBeside(path));
        if (damage.flipMiddleByte) bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
        writeFile(indexPathBeside(path), bytes.substr(0, std::min(damage.keptBytes, bytes.size())));
        const std::vector<Shown_t> shown = shownJourneys(path, packets);
        for (size_t i = 0; i < packets.size(); i++)
            EXPECT_EQ(shown[i], whole[i]) << damage.name << ", packet " << packets[i].flow << ":" << packets[i].seqno;
    }
}

TEST(JourneyIndex, TheSpansAreReadBackFromTheIndexBytes) {
    const std::string path = bigFlowsLog();
    LogOutput reader;
    reader.open(path);
    RunSummary_t summary;
    ASSERT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED, nullptr, true));
    ASSERT_GT(summary.packetSpans.spans.size(), 3u);
    RunSummary_t back;
    LogIdentity_t identity;
    ASSERT_TRUE(decodeRunIndex(encodeRunIndex(summary, LogIdentity_t()), back, identity));
    // Spans that would lead a reading out of the log or out of order are refused, whole bytes and hash as they are.
    struct Bad_t {
        const char* name;
        void (*spoil)(PacketSpans_t&, int64_t readEnd);
    };
    const std::vector<Bad_t> bad = {
        {"a first line at the end of the log", [](PacketSpans_t& s, int64_t end) { s.spans[1].firstLine = end; }},
        {"a span past the end of the log",
         [](PacketSpans_t& s, int64_t end) { s.spans[1].firstLine = s.spans[1].lastLine = end + 10; }},
        {"a last line at the end of the log", [](PacketSpans_t& s, int64_t end) { s.spans[1].lastLine = end; }},
        {"a last line before the first",
         [](PacketSpans_t& s, int64_t) { s.spans[2].lastLine = s.spans[2].firstLine - 1; }},
        {"a group twice", [](PacketSpans_t& s, int64_t) { s.spans[2].group = s.spans[1].group; }},
    };
    for (const Bad_t& b : bad) {
        RunSummary_t spoilt = summary;
        b.spoil(spoilt.packetSpans, spoilt.readEnd);
        RunSummary_t refused;
        EXPECT_FALSE(decodeRunIndex(encodeRunIndex(spoilt, LogIdentity_t()), refused, identity)) << b.name;
    }
    EXPECT_EQ(back.packetSpans.usable, summary.packetSpans.usable);
    EXPECT_EQ(spansByPacketGroup(back.packetSpans), spansByPacketGroup(summary.packetSpans));
}

TEST(PacketSpans, NameTheFirstAndLastJourneyLineOfEachGroupOfSixtyFourSeqnosOfAFlow) {
    const SpansLog_t log = spansLog(packetLines);
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, log.text);
    bool read = false;
    const PacketSpans_t spans = spansOfFile(path, static_cast<int64_t>(log.text.size()), read);
    EXPECT_TRUE(read);
    EXPECT_TRUE(spans.usable);
    EXPECT_EQ(spansByPacketGroup(spans), log.expected);
    // Flow 1's seqnos 0, 1 and 63 share a group; 64 and 130 have their own; flow 9 has "rr" lines only.
    EXPECT_EQ(log.expected.size(), 6u);
    for (size_t i = 1; i < spans.spans.size(); i++) EXPECT_LT(spans.spans[i - 1].group, spans.spans[i].group);
    ASSERT_NE(packetSpanOf(spans, -3, -64), nullptr);
    EXPECT_EQ(packetSpanOf(spans, -3, -64), packetSpanOf(spans, -3, -1));
    EXPECT_EQ(packetSpanOf(spans, 9, 1), nullptr);
    EXPECT_EQ(packetSpanOf(spans, 1, 192), nullptr);
}

TEST(PacketSpans, AreUnusableWhereAJourneyCannotBeReadFromItsSpanAlone) {
    struct Case_t {
        const char* name;
        std::pair<std::string, std::string> without;  // an item left out of a format
        std::string extraLine;                         // appended to the log
        int64_t endPastTheLog;                         // bytes: the pass asked to read this far past the log's end
        bool usable;
    };
    const std::vector<Case_t> cases = {
        {"every item there", {}, "", 0, true},
        {"receptions without their seqno", {"r", "seqno"}, "", 0, false},
        {"destination reaches without their flow", {"dr", "flow"}, "", 0, false},
        // Reported on the packet's lines alone, which its span holds.
        {"receptions without their hop count", {"r", "hopCount"}, "", 0, true},
        {"collisions without their transmitter", {"c", "transmitterID"}, "", 0, true},
        {"other formats without a seqno", {"rr", "seqno"}, "", 0, true},
        {"a line of an undeclared format", {}, "12 5 6\n", 0, false},
        {"a pass that ends before the end it was given", {}, "", 40, false},
        {"a reading stopped by a header block of an unknown type",
         {},
         "#<lineFormat id=\"20\" key=\"x\" description=\"x\">\n#    <item type=\"Float 7\" key=\"a\">a</item>\n"
         "#</lineFormat>\n20 1.5\n",
         0,
         false},
    };
    for (const Case_t& c : cases) {
        const SpansLog_t log = spansLog(packetLines, c.without);
        const std::string path = makeTempDir() + "/events.log";
        writeFile(path, log.text + c.extraLine);
        bool read = false;
        const PacketSpans_t spans =
            spansOfFile(path, static_cast<int64_t>(log.text.size() + c.extraLine.size()) + c.endPastTheLog, read);
        EXPECT_EQ(spans.usable, c.usable) << c.name;
        EXPECT_EQ(read, c.usable) << c.name;
    }
}

TEST(PacketSpans, NotedBesideTheSummarysPassAreThoseOfItsLinesInItsFileOnly) {
    const SpansLog_t log = spansLog(packetLines);
    const std::string directory = makeTempDir();
    const std::string path = directory + "/events.log";
    writeFile(path, log.text);
    {
        LogOutput reader;
        reader.open(path);
        RunSummary_t summary;
        ASSERT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED, nullptr, true));
        EXPECT_TRUE(summary.packetSpans.usable);
        EXPECT_EQ(spansByPacketGroup(summary.packetSpans), log.expected);
    }
    {
        // Lines appended once the reader opened the log are not the reader's to read, nor the spans'.
        LogOutput reader;
        reader.open(path);
        appendFile(path, spansLog({{"s", 1, 7}, {"s", 77, 0}}).text);
        RunSummary_t summary;
        ASSERT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED, nullptr, true));
        EXPECT_TRUE(summary.packetSpans.usable);
        EXPECT_EQ(spansByPacketGroup(summary.packetSpans), log.expected);
        writeFile(path, log.text);
    }
    {
        // The name names another file once the reader opened it: the spans of that one would not be the reader's.
        LogOutput reader;
        reader.open(path);
        writeFile(directory + "/other.log", log.text);
        ASSERT_EQ(std::rename((directory + "/other.log").c_str(), path.c_str()), 0);
        RunSummary_t summary;
        ASSERT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED, nullptr, true));
        EXPECT_FALSE(summary.packetSpans.usable);
        EXPECT_EQ(summary.dataLines, static_cast<int64_t>(packetLines.size()));
    }
}

TEST(PacketSpans, OfAStoppedOrCancelledPassAreUnusable) {
    std::vector<SpanLine_t> many;
    for (int k = 0; k < 70000; k++) many.push_back(SpanLine_t{k % 3 == 0 ? "s" : "r", k % 5, k / 3});
    const std::string path = makeTempDir() + "/events.log";
    const std::string text = spansLog(many).text;
    writeFile(path, text);
    {
        // Stopped, the pass ends within its first 65,536 lines.
        LogOutput spansReader;
        spansReader.open(path);
        PacketSpans_t spans;
        const std::atomic<bool> stop{true};
        EXPECT_FALSE(readPacketSpans(spansReader, static_cast<int64_t>(text.size()), spans, stop));
        EXPECT_FALSE(spans.usable);
        EXPECT_LT(spansReader.getFilePos(), static_cast<int64_t>(text.size()));
    }
    LogOutput reader;
    reader.open(path);
    RunSummary_t summary;
    SummaryProgress_t progress;
    progress.cancel = true;
    EXPECT_FALSE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED, &progress, true));
    EXPECT_FALSE(summary.packetSpans.usable);
}

TEST(PacketSpans, OfAnIndexedLogThatGrewAreExtendedAsTheWholeLogsAre) {
    std::vector<SpanLine_t> many;
    for (int k = 0; k < 3000; k++)
        many.push_back(SpanLine_t{k % 4 == 0 ? "s" : k % 4 == 3 ? "dr" : "r", k % 3, (k / 4) ^ (k % 7)});
    const SpansLog_t log = spansLog(many);
    const size_t cut = log.text.find('\n', log.text.size() / 2) + 1;
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, log.text.substr(0, cut));
    SummaryRules_t rules;
    rules.messages = SummaryMessages_t::DROPPED;
    rules.indexedBytes = 0;
    RunSummary_t first;
    ASSERT_TRUE(summarizeRun(path, first, rules));
    EXPECT_TRUE(first.packetSpans.usable);
    EXPECT_LT(spansByPacketGroup(first.packetSpans).size(), log.expected.size());
    appendFile(path, log.text.substr(cut));
    RunSummary_t old;
    ASSERT_EQ(loadRunIndex(path, old), IndexState_t::GREW);
    RunSummary_t extended;
    ASSERT_TRUE(summarizeRun(path, extended, rules));
    EXPECT_TRUE(extended.packetSpans.usable);
    EXPECT_EQ(spansByPacketGroup(extended.packetSpans), log.expected);
    RunSummary_t loaded;
    ASSERT_EQ(loadRunIndex(path, loaded), IndexState_t::SAME);
    EXPECT_EQ(spansByPacketGroup(loaded.packetSpans), log.expected);
}
