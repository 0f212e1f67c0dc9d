// A packet's journey through the saved index of a log of flows big enough to be indexed: its lines, its --journeys
// row and its console line the same as the pass over the whole log finds, for packets at the log's start, middle
// and end and for absent ones; the index small beside the log and naming a short stretch of it; a damaged index
// leaving the journey the same; the spans read back from the index's bytes as they were made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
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
    ASSERT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED));
    ASSERT_GT(summary.packetSpans.spans.size(), 3u);
    RunSummary_t back;
    LogIdentity_t identity;
    ASSERT_TRUE(decodeRunIndex(encodeRunIndex(summary, LogIdentity_t()), back, identity));
    EXPECT_EQ(back.packetSpans.usable, summary.packetSpans.usable);
    ASSERT_EQ(back.packetSpans.spans.size(), summary.packetSpans.spans.size());
    for (size_t i = 0; i < back.packetSpans.spans.size(); i++) {
        EXPECT_EQ(back.packetSpans.spans[i].group, summary.packetSpans.spans[i].group);
        EXPECT_EQ(back.packetSpans.spans[i].firstLine, summary.packetSpans.spans[i].firstLine);
        EXPECT_EQ(back.packetSpans.spans[i].lastLine, summary.packetSpans.spans[i].lastLine);
    }
}
