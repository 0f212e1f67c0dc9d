// The run's summary: its buckets, levels, node totals, node line blocks and first transmissions, checked against the
// test's own loop over the events it wrote into the log; the counts of spans of time; a pass extended over lines
// appended to the log; a log without events; the progress record; a pass cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/run_summary.h"
#include "test_support.h"

namespace {

// One packet event line of the test logs.
struct SummaryEvent_t {
    // The letter picks the format identifier in summaryLog and the counter in countInto, so the
    // same field drives both the log and the expected counts.
    char key;  // 's', 'r', 'c' or 'i'
    int64_t time;
    int node, transmitter;
};

// A letter's position is its format identifier: 's' is 0, 'r' is 1, 'c' is 2 and 'i' is 3.
// Reordering the string renumbers the formats, and the hand-written line of
// AReaderMessageMakesTheNodeLinesUnusable counts on 's' being 0.
const char* const kinds = "srci";

// A log whose four packet formats (identifiers 0 to 3) hold the items the chronogram reads, declared before their
// first line, with a line of another format ("rs", 5) after every tenth event. `starts` receives each event's line
// start.
std::string summaryLog(const std::vector<SummaryEvent_t>& events, std::vector<int64_t>* starts = nullptr) {
    std::string log;
    // Indexed by format identifier, so six entries are needed to reach 5; entry 4 stays unused.
    bool declared[6] = {};
    auto declare = [&](int id, const std::string& key) {
        if (declared[id]) return;
        declared[id] = true;
        log += "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + key + "\" description=\"event\">\n";
        // Each string closes the key's quote and adds the item's text, so "time\">t" ends up as
        // key="time">t</item>. The test on the first two letters gives 64 bits to "time" alone,
        // since "transmitterID" also begins with 't'.
        for (const char* item : {"time\">t", "nodeID\">n", "transmitterID\">m", "beta\">b", "size\">z"})
            log += std::string("#    <item type=\"") + (item[0] == 't' && item[1] == 'i' ? "Integer 64" : "Integer 32") +
                   "\" key=\"" + item + "</item>\n";
        log += "#</lineFormat>\n";
    };
    for (size_t k = 0; k < events.size(); k++) {
        const SummaryEvent_t& e = events[k];
        const int id = static_cast<int>(std::string(kinds).find(e.key));
        declare(id, std::string(1, e.key));
        // Taken after declare, which may just have added header lines: the offset must be that of
        // the event's own line, as the tests compare it with byte positions in the summary.
        if (starts != nullptr) starts->push_back(static_cast<int64_t>(log.size()));
        log += std::to_string(id) + " " + std::to_string(e.time) + " " + std::to_string(e.node) + " " +
               std::to_string(e.transmitter) + " 100 8\n";
        // The extra line follows events 9, 19, 29 and so on, so n events bring n / 10 of them,
        // rounded down. They count as data lines but not as packet events, which lets a test tell
        // the two totals apart.
        if (k % 10 == 9) {
            declare(5, "rs");
            log += "5 " + std::to_string(e.time) + " 1 2 3 4\n";
        }
    }
    return log;
}

// Times lie in [-span / 3, span - span / 3), so with a span of 300 they run from -100 to 199 and
// negative times are covered too. Shifting the range down this way also keeps a span of INT64_MAX
// from overflowing. The same seed gives the same events on each run.
std::vector<SummaryEvent_t> randomEvents(size_t count, int nodes, int64_t span, bool sorted, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<SummaryEvent_t> events;
    // The draws sit in a braced list, which C++ evaluates from left to right, so kind, time, node
    // and transmitter take the generator's values in a fixed order.
    for (size_t k = 0; k < count; k++)
        events.push_back({kinds[random() % 4], static_cast<int64_t>(random() % static_cast<uint64_t>(span)) - span / 3,
                          static_cast<int>(random() % static_cast<uint64_t>(nodes)),
                          static_cast<int>(random() % static_cast<uint64_t>(nodes))});
    if (sorted)
        std::sort(events.begin(), events.end(),
                  [](const SummaryEvent_t& a, const SummaryEvent_t& b) { return a.time < b.time; });
    return events;
}

void countInto(KindCounts_t& counts, char key) {
    switch (key) {
        case 's': counts.sends++; break;
        case 'r': counts.receptions++; break;
        case 'c': counts.collisions++; break;
        default: counts.ignored++; break;
    }
}

RunSummary_t summaryOfFile(const std::string& path) {
    LogOutput reader;
    reader.open(path);
    RunSummary_t summary;
    // A failed pass is recorded without stopping the test, as ASSERT_TRUE cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::PRINTED));
    return summary;
}

RunSummary_t summaryOf(const std::string& log) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, log);
    return summaryOfFile(path);
}

// The finest bucket of an event, by the record's start and width.
size_t bucketOf(const RunSummary_t& s, int64_t time) {
    // The subtraction is done in 128 bits because bucketsStart may lie below the first event, and
    // with a span near INT64_MAX the difference could then leave 64 bits. The time must not
    // precede bucketsStart, or the cast to size_t would give a huge index.
    return static_cast<size_t>((static_cast<__int128>(time) - s.bucketsStart) / s.bucketWidth);
}

void expectSameCounts(const std::vector<KindCounts_t>& expected, const std::vector<KindCounts_t>& actual) {
    // Guards the indexing below. A mismatch leaves this helper only; the calling test goes on with
    // its next check.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_TRUE(expected[i] == actual[i]) << "entry " << i;
}

struct SummaryCase_t {
    const char* what;
    size_t events;
    int nodes;
    int64_t span;  // fs
    bool sorted;
};

class RunSummaryCases : public ::testing::TestWithParam<SummaryCase_t> {};

TEST_P(RunSummaryCases, BucketsLevelsAndNodeTotalsMatchTheEventsWritten) {
    const SummaryCase_t c = GetParam();
    const std::vector<SummaryEvent_t> events = randomEvents(c.events, c.nodes, c.span, c.sorted, 7);
    const RunSummary_t s = summaryOf(summaryLog(events));

    int64_t first = INT64_MAX, last = INT64_MIN;
    for (const SummaryEvent_t& e : events) first = std::min(first, e.time), last = std::max(last, e.time);
    EXPECT_EQ(first, s.firstTime);
    EXPECT_EQ(last, s.lastTime);
    EXPECT_LE(s.bucketsStart, first);
    EXPECT_EQ(c.events, s.packetEvents);
    // One "rs" line per ten events: 50 events make 55 data lines.
    EXPECT_EQ(static_cast<int64_t>(c.events + c.events / 10), s.dataLines);
    // Stops here when there are no levels, since levels[0] and levels.back() are read further
    // down.
    ASSERT_FALSE(s.levels.empty());
    const size_t buckets = bucketOf(s, last) + 1;
    // The lower bound on the bucket count is checked just for logs whose times spread over at
    // least 4096 fs; the case with a span of 300 is too short for it.
    if (static_cast<__int128>(last) - first >= 4096) {
        EXPECT_GE(buckets, 4096u);
    }
    EXPECT_LE(buckets, finestBucketsCapacity);

    std::vector<KindCounts_t> finest(buckets), nodes(static_cast<size_t>(c.nodes));
    for (const SummaryEvent_t& e : events) {
        countInto(finest[bucketOf(s, e.time)], e.key);
        countInto(nodes[static_cast<size_t>(e.node)], e.key);
    }
    expectSameCounts(finest, s.levels[0]);
    nodes.resize(s.nodeTotals.size());  // nodes without events at the end of the range have no entry
    expectSameCounts(nodes, s.nodeTotals);
    size_t size = buckets;
    // Each level has half the buckets of the one below, rounded up, so an odd last bucket is kept:
    // 5 buckets give 3, then 2, then 1. The expected level is summed from the finest buckets each
    // time rather than from the level before.
    for (size_t level = 1; level < s.levels.size(); level++) {
        size = (size + 1) / 2;
        std::vector<KindCounts_t> merged(size);
        for (size_t i = 0; i < finest.size(); i++) {
            // Shifting by the level divides by 2 once per level: finest bucket 13 falls in bucket
            // 6 of level 1 and bucket 3 of level 2.
            KindCounts_t& m = merged[i >> level];
            m.sends += finest[i].sends, m.receptions += finest[i].receptions;
            m.collisions += finest[i].collisions, m.ignored += finest[i].ignored;
        }
        expectSameCounts(merged, s.levels[level]);
    }
    // Merging goes on until a single bucket covers the whole run.
    EXPECT_EQ(1u, s.levels.back().size());
}

INSTANTIATE_TEST_SUITE_P(Logs, RunSummaryCases,
                         ::testing::Values(SummaryCase_t{"few events over a short span", 50, 4, 300, true},
                                           SummaryCase_t{"a span of many buckets", 20000, 30, 1000000007, true},
                                           SummaryCase_t{"times out of order", 20000, 30, 1000000007, false},
                                           SummaryCase_t{"a span near the largest", 3000, 5, INT64_MAX, false}),
                         [](const ::testing::TestParamInfo<SummaryCase_t>& info) {
                             // Test names may hold only letters, digits and underscores, so "times
                             // out of order" becomes "times_out_of_order". The cast in the loop is
                             // needed because isalnum is undefined for negative char values.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(RunSummary, CountsOfASpanAreThoseOfTheBucketsStartingInIt) {
    const std::vector<SummaryEvent_t> events = randomEvents(30000, 10, 123456789, false, 3);
    const RunSummary_t s = summaryOf(summaryLog(events));
    std::mt19937_64 random(5);
    for (int k = 0; k < 300; k++) {
        // Starts range from 1000 fs before the first event to beyond the last one, so some spans
        // stick out of the run or miss it entirely.
        int64_t from = s.firstTime - 1000 + static_cast<int64_t>(random() % 130000000);
        int64_t to = from + static_cast<int64_t>(random() % 70000000);
        if (k % 3 == 0) to = from;  // an empty span
        KindCounts_t expected;
        for (const SummaryEvent_t& e : events) {
            // A bucket counts whole or not at all, decided by its start. With buckets 100 wide
            // starting at 0, the span [50, 200) takes the events of 100 to 199 and none of 50 to
            // 99.
            const __int128 bucketStart = s.bucketsStart + static_cast<__int128>(bucketOf(s, e.time)) * s.bucketWidth;
            if (bucketStart >= from && bucketStart < to) countInto(expected, e.key);
        }
        EXPECT_TRUE(expected == summaryCounts(s, from, to)) << "[" << from << ", " << to << ")";
    }
    KindCounts_t all;
    for (const SummaryEvent_t& e : events) countInto(all, e.key);
    // The widest span must give the run's totals, with the limits of the type themselves accepted
    // as its ends.
    EXPECT_TRUE(all == summaryCounts(s, INT64_MIN, INT64_MAX));
}

TEST(RunSummary, NodeLineBlocksHoldEveryLineOfTheirNode) {
    const std::vector<SummaryEvent_t> events = randomEvents(40000, 50, 1000000, true, 11);
    std::vector<int64_t> starts;
    const RunSummary_t s = summaryOf(summaryLog(events, &starts));
    EXPECT_TRUE(s.nodeLines.usable);
    // The lowest identifier, one in between and the highest of the 50 nodes.
    for (int node : {0, 17, 49}) {
        const auto ranges = nodeLineRanges(s, node);
        size_t bytes = 0;
        for (const auto& range : ranges) bytes += static_cast<size_t>(range.second - range.first);
        // Ranges covering the whole log would pass the check below trivially, so their total size
        // must stay under the bytes read.
        EXPECT_LT(bytes, static_cast<size_t>(s.readEnd));
        for (size_t k = 0; k < events.size(); k++) {
            if (events[k].node != node) continue;
            // Ranges are half-open byte spans. Lines of other nodes may lie in them too; what is
            // required is that no line of this node is left out.
            const bool inside = std::any_of(ranges.begin(), ranges.end(), [&](const std::pair<int64_t, int64_t>& r) {
                return starts[k] >= r.first && starts[k] < r.second;
            });
            EXPECT_TRUE(inside) << "line at " << starts[k] << " of node " << node;
        }
    }
    // Identifiers run from 0 to 49, so 50 and -1 are just outside on either side and must give no
    // ranges rather than an access out of bounds.
    EXPECT_TRUE(nodeLineRanges(s, 50).empty());
    EXPECT_TRUE(nodeLineRanges(s, -1).empty());
}

TEST(RunSummary, FirstTransmissionsAreTheFirstLinesOfEachTransmitter) {
    const std::vector<SummaryEvent_t> events = randomEvents(5000, 40, 1000000, true, 13);
    std::vector<int64_t> starts;
    const RunSummary_t s = summaryOf(summaryLog(events, &starts));
    for (int t = 0; t < 40; t++) {
        // -1 stands for no such line. If a transmitter's lines name nodes 3, 3 and 8, firstLine is
        // the first of them, firstNode is 3 and other is the third line; if they all name node 3,
        // other stays -1.
        int64_t firstLine = -1, other = -1;
        int firstNode = 0;
        for (size_t k = 0; k < events.size(); k++) {
            if (events[k].transmitter != t) continue;
            if (firstLine < 0) {
                firstLine = starts[k];
                firstNode = events[k].node;
            } else if (other < 0 && events[k].node != firstNode) {
                other = starts[k];
            }
        }
        ASSERT_LT(static_cast<size_t>(t), s.nodeLines.transmitters.size());
        EXPECT_EQ(firstLine, s.nodeLines.transmitters[static_cast<size_t>(t)].firstLine);
        EXPECT_EQ(firstNode, s.nodeLines.transmitters[static_cast<size_t>(t)].firstNodeId);
        EXPECT_EQ(other, s.nodeLines.transmitters[static_cast<size_t>(t)].otherNodeLine);
    }
}

TEST(RunSummary, APassExtendedOverAppendedLinesEqualsOneOverTheWholeLog) {
    const std::vector<SummaryEvent_t> events = randomEvents(20000, 30, 50000000, true, 17);
    const std::string whole = summaryLog(events);
    // The cut falls just after a line feed, about a third of the way in, so the first pass ends on
    // a complete line and the appended part begins with a new one.
    const size_t cut = whole.find('\n', whole.size() / 3) + 1;
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, whole.substr(0, cut));
    RunSummary_t extended = summaryOfFile(path);
    appendFile(path, whole.substr(cut));
    LogOutput reader;
    reader.open(path);
    // The second pass must start where the first one stopped: from the start of the log, it would
    // count the first third twice into the same summary.
    reader.setFilePos(extended.readEnd);
    ASSERT_TRUE(readRunSummary(reader, extended, SummaryMessages_t::PRINTED));
    const RunSummary_t direct = summaryOf(whole);
    // Bucket start and width are compared before the levels, as counts can only match bucket by
    // bucket when both passes settled on the same grid.
    EXPECT_EQ(direct.bucketsStart, extended.bucketsStart);
    EXPECT_EQ(direct.bucketWidth, extended.bucketWidth);
    ASSERT_EQ(direct.levels.size(), extended.levels.size());
    for (size_t level = 0; level < direct.levels.size(); level++)
        expectSameCounts(direct.levels[level], extended.levels[level]);
    expectSameCounts(direct.nodeTotals, extended.nodeTotals);
    EXPECT_EQ(direct.dataLines, extended.dataLines);
    EXPECT_EQ(direct.readEnd, extended.readEnd);
    EXPECT_EQ(direct.nodeLines.blockStarts, extended.nodeLines.blockStarts);
    EXPECT_EQ(direct.nodeLines.blocksByNode, extended.nodeLines.blocksByNode);
}

TEST(RunSummary, ALogWithoutPacketEventsHasNoLevels) {
    const RunSummary_t s = summaryOf("#<lineFormat id=\"5\" key=\"rs\" description=\"x\">\n"
                                     "#    <item type=\"Integer 64\" key=\"time\">t</item>\n#</lineFormat>\n5 12\n");
    // Data lines alone do not create buckets. The queries below must then return zero counts
    // instead of reading levels or node entries that do not exist.
    EXPECT_TRUE(s.levels.empty());
    EXPECT_EQ(1, s.dataLines);
    EXPECT_EQ(0u, s.packetEvents);
    EXPECT_TRUE(summaryCounts(s, INT64_MIN, INT64_MAX) == KindCounts_t());
    EXPECT_TRUE(nodeTotal(s, 0) == KindCounts_t());
}

TEST(RunSummary, ProgressReachesTheEndAndACancelledPassSaysSo) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, summaryLog(randomEvents(200000, 30, 50000000, true, 19)));
    LogOutput reader;
    reader.open(path);
    RunSummary_t s;
    SummaryProgress_t progress;
    ASSERT_TRUE(readRunSummary(reader, s, SummaryMessages_t::DROPPED, &progress));
    EXPECT_TRUE(progress.done);
    EXPECT_EQ(progress.bytesTotal.load(), progress.bytesDone.load());
    EXPECT_EQ(static_cast<int64_t>(readFile(path).size()), progress.bytesTotal.load());

    LogOutput again;
    again.open(path);
    RunSummary_t cut;
    SummaryProgress_t cancelled;
    // Set before the pass starts, so the outcome does not depend on timing between threads.
    cancelled.cancel = true;
    EXPECT_FALSE(readRunSummary(again, cut, SummaryMessages_t::DROPPED, &cancelled));
    // The cancelled pass may have counted some events before it stopped, so the check asks for
    // fewer than the full pass rather than for none.
    EXPECT_LT(cut.packetEvents, s.packetEvents);
}

TEST(RunSummary, AReaderMessageMakesTheNodeLinesUnusable) {
    // The added line has a time and a node but lacks the last three items of format 0. It still
    // counts as a packet event, hence 2 below, while the node line blocks can no longer be relied
    // on.
    const RunSummary_t s = summaryOf(summaryLog({{'s', 10, 1, 1}}) + "0 20 1\n");
    EXPECT_FALSE(s.nodeLines.usable);
    EXPECT_EQ(2u, s.packetEvents);
}

}  // namespace

TEST(RunSummary, EachFormatIsReadThroughItsOwnColumns) {
    // Two formats of sends and one of receptions, whose items come in other orders, lines of each in turn; the
    // "flow" item of each names flow 1 or 2.
    const char* const formats[3][2] = {{"s", "time nodeID transmitterID beta size flow"},
                                       {"s", "size flow transmitterID beta nodeID time"},
                                       {"r", "flow nodeID time size transmitterID beta"}};
    std::string log;
    std::vector<KindCounts_t> all(7), flowTwo(7);
    for (int k = 0; k < 300; k++) {
        // The three formats take turns. As 5 and 3 share no factor with 7, node and transmitter
        // each run through all of 0 to 6, so both expected vectors have an entry with events for
        // each node. Flow is 1 for even k and 2 for odd k.
        const int id = k % 3, node = (k * 5) % 7, transmitter = (k * 3) % 7, flow = 1 + k % 2;
        // Each format declared right before its first line, as the writer does.
        if (k < 3) {
            log += "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + formats[id][0] + "\" description=\"e\">\n";
            std::istringstream keys(formats[id][1]);
            for (std::string key; keys >> key;)
                log += "#    <item type=\"" + std::string(key == "time" ? "Integer 64" : "Integer 32") + "\" key=\"" +
                       key + "\">x</item>\n";
            log += "#</lineFormat>\n";
        }
        const int64_t time = 1000 + 17 * k;
        // Values are looked up by item name, so each line is written in its own format's column
        // order from the same event.
        const std::map<std::string, int64_t> values{{"time", time}, {"nodeID", node}, {"transmitterID", transmitter},
                                                    {"beta", 100}, {"size", 8}, {"flow", flow}};
        log += std::to_string(id);
        std::istringstream keys(formats[id][1]);
        for (std::string key; keys >> key;) log += " " + std::to_string(values.at(key));
        log += "\n";
        countInto(all[static_cast<size_t>(node)], formats[id][0][0]);
        if (flow == 2) countInto(flowTwo[static_cast<size_t>(node)], formats[id][0][0]);
    }
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, log);
    const RunSummary_t s = summaryOfFile(path);
    expectSameCounts(all, s.nodeTotals);
    EXPECT_EQ(s.packetEvents, 300u);
    EXPECT_EQ(s.firstTime, 1000);
    EXPECT_EQ(s.lastTime, 1000 + 17 * 299);
    EXPECT_TRUE(s.nodeLines.usable);
    // Transmitter 3 first appears at k = 1: format 1, node 5, flow 2, time 1017, written in the
    // order size, flow, transmitter, beta, node, time. The search includes the line feed before
    // the line, and adding 1 moves from it to the line's start.
    EXPECT_EQ(s.nodeLines.transmitters[3].firstLine, static_cast<int64_t>(log.find("\n1 8 2 3 100 5 1017\n") + 1));
    LogOutput reader;
    reader.open(path);
    RunSummary_t ofFlow;
    // Set before the pass, as it restricts which events the pass counts. Half of the 300 events,
    // those with odd k, name flow 2.
    ofFlow.flow = 2;
    EXPECT_TRUE(readRunSummary(reader, ofFlow, SummaryMessages_t::PRINTED));
    expectSameCounts(flowTwo, ofFlow.nodeTotals);
    EXPECT_EQ(ofFlow.packetEvents, 150u);
}
