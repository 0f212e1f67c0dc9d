// The --totals table: the row of a node, the real program's CSV on a hand-written log against the test's own loop
// over its events and on a generated log against the counts that awk makes from the file (with and without the
// saved index, and of one flow with --flow), the options it is refused with, an output over an input, and a file
// that cannot be written.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dravik/flow_filter.h"
#include "dravik/totals_file.h"
#include "test_support.h"

namespace {

// A run directory: a world of 1 mm, `nodes` nodes, the events log of `events` (prefix "p").
std::string writeRun(const std::string& events, int nodes) {
    const std::string dir = makeTempDir();
    writeMillimetreScenario(dir);
    std::string positions;
    for (int n = 0; n < nodes; n++)
        positions += std::to_string(n) + " " + std::to_string(1000 * n) + " " + std::to_string(7 * n) + " " +
                     std::to_string(500000 - n) + "\n";
    writeFile(dir + "/p-positions.log", positions);
    writeFile(dir + "/p-events.log", events);
    return dir;
}

// The table that the test's own loop counts from the events: a row per node below `nodes`, positions as written.
std::string expectedTable(const std::vector<LogEvent_t>& events, int nodes, int flow = -1) {
    std::vector<std::vector<long>> counts(static_cast<size_t>(nodes), std::vector<long>(4, 0));
    for (const LogEvent_t& e : events) {
        const size_t kind = std::string("srci").find(e.key);
        if (e.key.size() != 1 || kind == std::string::npos || e.node < 0 || e.node >= nodes) continue;
        if (flow >= 0 && e.flow != flow) continue;
        counts[static_cast<size_t>(e.node)][kind]++;
    }
    std::string table = std::string(nodeTotalsHeader) + "\n";
    for (int n = 0; n < nodes; n++) {
        table += std::to_string(n) + "," + std::to_string(1000 * n) + "," + std::to_string(7 * n) + "," +
                 std::to_string(500000 - n);
        for (long c : counts[static_cast<size_t>(n)]) table += "," + std::to_string(c);
        table += "\n";
    }
    return table;
}

// The rows that awk counts from the events log: the node column of each format from its header block, packet events
// only (keys s, r, c, i), nodes below `nodes`, of flow `flow` when not negative; the positions from the positions file.
const char* const totalsScript = R"AWK(
FNR == 1 { file++ }
file == 1 { x[$1] = $2; y[$1] = $3; z[$1] = $4; next }
/^#<lineFormat/ { split($0, q, "\""); format = q[2]; keyOf[format] = q[4]; column = 1; next }
/^#[ \t]*<item/ {
    split($0, q, "\""); column++
    if (q[4] == "nodeID") nodeColumn[format] = column
    if (q[4] == "flow") flowColumn[format] = column
    next
}
/^#/ || NF == 0 { next }
{
    k = keyOf[$1]
    if (k != "s" && k != "r" && k != "c" && k != "i") next
    if (flow >= 0 && $(flowColumn[$1]) + 0 != flow) next
    count[$(nodeColumn[$1]) + 0, k]++
}
END {
    print "node,x_nm,y_nm,z_nm,sends,receptions,collisions,ignored"
    for (n = 0; n < nodes; n++)
        printf "%d,%s,%s,%s,%d,%d,%d,%d\n", n, x[n], y[n], z[n], count[n, "s"], count[n, "r"], count[n, "c"], count[n, "i"]
}
)AWK";

std::string awkTotals(const std::string& dir, int nodes, int flow = -1) {
    // A directory of its own: tests of other processes write their scripts at the same time.
    const std::string script = makeTempDir() + "/totals.awk";
    writeFile(script, totalsScript);
    const ProcessResult_t r = runProgram(
        "/usr/bin/awk", {"-v", "nodes=" + std::to_string(nodes), "-v", "flow=" + std::to_string(flow), "-f", script,
                         dir + "/p-positions.log", dir + "/p-events.log"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

std::vector<LogEvent_t> generatedEvents(size_t count, int nodes, unsigned seed) {
    std::mt19937 random(seed);
    const char* keys[] = {"s", "r", "r", "r", "c", "i", "rs"};
    std::vector<LogEvent_t> events;
    int64_t time = 0;
    for (size_t k = 0; k < count; k++) {
        time += static_cast<int64_t>(random() % 1000);
        // A few ids are not loaded nodes: beyond the last one, and negative.
        const int node = static_cast<int>(random() % static_cast<unsigned>(nodes + 3)) - 1;
        events.push_back({keys[random() % 7], time, node, static_cast<int>(random() % 5), static_cast<int>(k)});
    }
    return events;
}

ProcessResult_t runTotals(const std::string& dir, const std::string& file, const std::vector<std::string>& more = {},
                          const std::vector<std::string>& environment = {}) {
    std::vector<std::string> args{"-D", dir, "--totals", file};
    args.insert(args.end(), more.begin(), more.end());
    return runDravikWithoutDisplay(args, environment);
}

}  // namespace

TEST(NodeTotalsRow, HoldsTheNodeItsPositionAndItsFourCounts) {
    GraphicNode node(12, -5, 0, 9223372036854775807, 0, 0, 0);
    KindCounts_t counts;
    counts.sends = 1, counts.receptions = 20, counts.collisions = 0, counts.ignored = 18446744073709551615ULL;
    EXPECT_EQ(nodeTotalsRow(node, counts), "12,-5,0,9223372036854775807,1,20,0,18446744073709551615");
}

TEST(NodeTotalsFile, CountsEachLoadedNodesEventsOfAHandWrittenLog) {
    // A node without events (3), a node not loaded (9), a line that is not a packet event, times out of order.
    const std::vector<LogEvent_t> events = {
        {"s", 100, 0, 1}, {"r", 900, 1, 1}, {"rs", 1000, 2}, {"r", 400, 1, 2}, {"c", 2600, 2, 1},
        {"s", 3000, 9},   {"i", 3499, 4},   {"i", 3500, 4},  {"r", 9200, 0, 2}, {"s", 9500, 0, 1},
    };
    const std::string dir = writeRun(eventLog(events), 5);
    const std::string place = makeTempDir();
    const ProcessResult_t r = runTotals(dir, place + "/totals.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(place + "/totals.csv"), expectedTable(events, 5));
    EXPECT_EQ(readFile(place + "/totals.csv"), awkTotals(dir, 5));
    EXPECT_EQ(directoryNames(place), std::vector<std::string>{"totals.csv"});
}

TEST(NodeTotalsFile, CountsOneFlowOnlyWithTheFlowOption) {
    const std::vector<LogEvent_t> events = generatedEvents(500, 8, 3);
    const std::string dir = writeRun(eventLog(events), 8);
    for (int flow : {0, 3}) {
        SCOPED_TRACE(flow);
        const std::string file = makeTempDir() + "/totals.csv";
        const ProcessResult_t r = runTotals(dir, file, {"--flow", std::to_string(flow)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(file), expectedTable(events, 8, flow));
        EXPECT_EQ(readFile(file), awkTotals(dir, 8, flow));
    }
    // A flow that the log does not hold is dropped with its warning, as by every output: every flow is counted.
    const std::string file = makeTempDir() + "/totals.csv";
    const ProcessResult_t absent = runTotals(dir, file, {"--flow", "7"});
    EXPECT_EQ(absent.status, 0) << absent.err;
    EXPECT_NE(absent.err.find(absentFlowWarning(7)), std::string::npos) << absent.err;
    EXPECT_EQ(readFile(file), expectedTable(events, 8));
}

TEST(NodeTotalsFile, AGeneratedLogGivesTheCountsOfAwkWithAndWithoutItsSavedIndex) {
    // More than a mebibyte: the log gets an index beside it at the first run, read at the second.
    const std::vector<LogEvent_t> events = generatedEvents(90000, 300, 5);
    const std::string dir = writeRun(eventLog(events), 300);
    const std::string expected = awkTotals(dir, 300);
    ASSERT_EQ(expected, expectedTable(events, 300));
    const std::string place = makeTempDir();
    const ProcessResult_t first = runTotals(dir, place + "/first.csv");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readFile(place + "/first.csv"), expected);
    ASSERT_EQ(directoryNames(dir), (std::vector<std::string>{".p-events.log.dravik-index", "p-events.log",
                                                             "p-positions.log", "scenario.xml"}));
    const ProcessResult_t second = runTotals(dir, place + "/second.csv");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readFile(place + "/second.csv"), expected);
    EXPECT_EQ(second.err, first.err);
    // The counts of one flow are never those of the index.
    const ProcessResult_t flow = runTotals(dir, place + "/flow.csv", {"--flow", "2"});
    EXPECT_EQ(readFile(place + "/flow.csv"), awkTotals(dir, 300, 2));
}

TEST(NodeTotalsFile, IsRefusedWithTheOtherOutputsAndWithFollow) {
    const std::string dir = writeRun(eventLog({{"s", 100, 0}}), 2);
    const std::string place = makeTempDir();
    struct Case_t {
        std::vector<std::string> more;
        std::string error;
    };
    const std::vector<Case_t> cases = {
        {{"--stats", place + "/s.csv"}, "*** ERROR *** --totals and --stats cannot be given together: run the program "
                                        "once for each\n"},
        {{"--journeys", place + "/j.csv"}, "*** ERROR *** --totals and --journeys cannot be given together: run the "
                                           "program once for each\n"},
        {{"--export", place}, "*** ERROR *** --totals and --export cannot be given together: run the program once "
                              "for each\n"},
        {{"--follow"}, "*** ERROR *** --follow cannot be given with --totals: they read the events log once, as it "
                       "stands, and stop\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.more[0]);
        const ProcessResult_t r = runTotals(dir, place + "/t.csv", c.more);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_TRUE(directoryNames(place).empty());
    }
}

TEST(NodeTotalsFile, AFileOverAnInputOrOneThatCannotBeWrittenStopsTheProgramBeforeTheLogIsRead) {
    const std::string dir = writeRun(eventLog({{"s", 100, 0}}), 2);
    const std::string before = readFile(dir + "/p-events.log");
    const ProcessResult_t over = runTotals(dir, dir + "/p-events.log");
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, "*** ERROR *** --totals " + dir + "/p-events.log is the run's events file " + dir +
                            "/p-events.log: writing it would replace it\n");
    EXPECT_EQ(readFile(dir + "/p-events.log"), before);
    const std::string place = makeTempDir();
    const ProcessResult_t missing = runTotals(dir, place + "/missing/t.csv");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "*** ERROR *** cannot write the totals file " + place + "/missing/t.csv: No such file or directory\n");
}
