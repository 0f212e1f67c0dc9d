// The sample-run generator: its events log reads back through the log reader with the counts it reports,
// its events follow the channel rules (receptions at nodes in range, after the send, times in order), it is
// deterministic, and the runs shipped under examples/ are what it writes for their arguments. Its runs of flows,
// over several sizes and seeds, read by the test's own parser: the flooding rules (one relay per node and packet,
// after its first good reception, one hop further; the destination's arrival instead), receptions after the
// propagation and transmission times at the nodes in range, collisions exactly where receptions overlap, ignored
// receptions beyond the concurrent-reception limit, formats declared at their first use, and the log read by the
// viewer's reader and views without a message.
#include <gtest/gtest.h>

#include <tinyxml2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "log.h"
#include "test_support.h"

namespace {

// The generator is built in the tools folder beside the viewer's binary.
std::string generatorPath() {
    // Everything up to the last '/' is kept as the folder, so "/b/viewer" gives
    // "/b/tools/make_sample_run". The path has to contain a '/', since without one rfind finds
    // nothing and substr keeps the whole name.
    const std::string viewer = DRAVIK_BINARY;
    return viewer.substr(0, viewer.rfind('/')) + "/tools/make_sample_run";
}

std::string examplesDirectory(const std::string& name = "sample-run") { return fixturePath("../../examples/" + name); }

// The runs shipped under examples/ and the arguments, after the directory, with which each was made.
struct ShippedRun_t {
    std::string name;
    std::vector<std::string> options, arguments;
};
const std::vector<ShippedRun_t> shippedRuns = {
    {"sample-run", {}, {"300", "300", "1"}},
    {"packet-flows", {"--flows", "3"}, {"200", "1", "1"}},
};

// The same type holds the counts read from the log and those parsed from the output, so tests can
// compare them field by field. Only the reading side ever fills `other`, with keys outside the
// four known ones.
struct keyCounts_t {
    int64_t s = 0, r = 0, c = 0, i = 0, other = 0;
};

// Counts the data lines of each key, reading the events log of `directory` through the log reader.
keyCounts_t countKeys(const std::string& eventsPath) {
    keyCounts_t counts;
    LogOutput reader;
    reader.open(eventsPath);
    // The assignment sits in the condition so that the end is tested before the body runs. The key
    // asked for below belongs to the line just read, so it has to be fetched before the next
    // readNextLine().
    for (LogOutput::LineType type; (type = reader.readNextLine()) != LogOutput::END_OF_FILE;) {
        if (type != LogOutput::DATA) continue;
        const std::string key = reader.currentLineFormatKey();
        if (key == "s")
            ++counts.s;
        else if (key == "r")
            ++counts.r;
        else if (key == "c")
            ++counts.c;
        else if (key == "i")
            ++counts.i;
        else
            ++counts.other;
    }
    return counts;
}

// The counts that the generator reports on its last line: "events: s A, r B, c C, i D".
keyCounts_t reportedCounts(const std::string& output) {
    keyCounts_t counts;
    const std::vector<std::string> lines = splitLines(output);
    // The values start at -1, which no real count can equal, so missing or malformed output fails
    // the comparison instead of passing as zero. They are long long because %lld requires exactly
    // that type.
    long long s = -1, r = -1, c = -1, i = -1;
    // sscanf stops at the first mismatch: "events: s 400, r 12" alone would set s and r and leave
    // c and i at -1. The emptiness test guards back(), which is undefined on an empty vector.
    if (!lines.empty()) std::sscanf(lines.back().c_str(), "events: s %lld, r %lld, c %lld, i %lld", &s, &r, &c, &i);
    counts.s = s;
    counts.r = r;
    counts.c = c;
    counts.i = i;
    return counts;
}

// Coordinates share the unit of the communication range, since inRange() compares them without
// conversion.
struct position_t {
    long long x, y, z;
};

// The index in the result is the node id, which callers rely on, so ids must run 0, 1, 2 and so on
// in file order. A bad line is reported without stopping and adds no entry, so the lines after it
// fail too: with ids 0, 2, 3 the size stays 1 and both 2 and 3 are reported.
std::vector<position_t> readPositions(const std::string& path) {
    std::vector<position_t> positions;
    for (const std::string& line : splitLines(readFile(path))) {
        long long id, x, y, z;
        if (std::sscanf(line.c_str(), "%lld %lld %lld %lld", &id, &x, &y, &z) == 4 &&
            id == static_cast<long long>(positions.size()))
            positions.push_back({x, y, z});
        else
            ADD_FAILURE() << "positions line \"" << line << "\"";
    }
    return positions;
}

long long communicationRange(const std::string& scenarioPath) {
    tinyxml2::XMLDocument doc;
    doc.LoadFile(scenarioPath.c_str());
    const tinyxml2::XMLElement* tsOok =
        doc.FirstChildElement("scenario")->FirstChildElement("modulation")->FirstChildElement("ts-ook");
    return tsOok->Int64Attribute("defaultCommRange_nm");
}

// Squared distances are compared, which keeps the test in exact integers, and the boundary counts
// as in range: offsets 3, 4, 0 with range 5 give 25 <= 25. Coordinate differences up to about
// 1.7e9 keep the sum of three squares within long long.
bool inRange(const position_t& a, const position_t& b, long long range) {
    const long long dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= range * range;
}

}  // namespace

TEST(SampleRun, EventsLogReadsBackWithTheCountsTheGeneratorReports) {
    const std::string directory = makeTempDir() + "/run";
    const ProcessResult_t result = runProgram(generatorPath(), {directory, "60", "400", "5"});
    ASSERT_EQ(result.status, 0) << result.err;
    const keyCounts_t reported = reportedCounts(result.out);
    const keyCounts_t read = countKeys(directory + "/events.log");
    // The literal ties the log to the requested 400 sends, so a wrong number on which log and
    // report agree would still fail.
    EXPECT_EQ(read.s, 400);
    EXPECT_EQ(read.s, reported.s);
    EXPECT_EQ(read.r, reported.r);
    EXPECT_EQ(read.c, reported.c);
    EXPECT_EQ(read.i, reported.i);
    EXPECT_EQ(read.other, 0);
    EXPECT_GT(read.r, 0);

    // Every send reaches each node in range once, as a reception, a collision or an ignored packet.
    const std::vector<position_t> positions = readPositions(directory + "/positions.log");
    ASSERT_EQ(positions.size(), 60u);
    const long long range = communicationRange(directory + "/scenario.xml");
    // Neighbours are counted from the positions alone, independently of the generator's own
    // neighbour file. Each comparison adds 0 or 1, and a != b leaves out the node itself, which is
    // at distance 0.
    std::vector<int64_t> neighbours(positions.size(), 0);
    for (size_t a = 0; a < positions.size(); ++a)
        for (size_t b = 0; b < positions.size(); ++b)
            neighbours[a] += a != b && inRange(positions[a], positions[b], range);
    // A second pass adds the sender's neighbour count for each send: two sends from a node with 3
    // neighbours and one from a node with 5 give 3 + 3 + 5 = 11 outcomes. Only the total is
    // predicted, not its split between r, c and i.
    int64_t expectedOutcomes = 0;
    LogOutput reader;
    reader.open(directory + "/events.log");
    for (LogOutput::LineType type; (type = reader.readNextLine()) != LogOutput::END_OF_FILE;)
        if (type == LogOutput::DATA && reader.currentLineFormatKey() == "s")
            expectedOutcomes += neighbours[static_cast<size_t>(reader.getLogItemIntValue("nodeID"))];
    EXPECT_EQ(read.r + read.c + read.i, expectedOutcomes);
}

TEST(SampleRun, EventsFollowTheChannelRules) {
    const std::string directory = examplesDirectory();
    const std::vector<position_t> positions = readPositions(directory + "/positions.log");
    ASSERT_EQ(positions.size(), 300u);
    EXPECT_EQ(splitLines(readFile(directory + "/SLRPositions.log")).size(), 300u);
    EXPECT_EQ(splitLines(readFile(directory + "/neighbours.txt")).size(), 300u);
    const long long range = communicationRange(directory + "/scenario.xml");

    // Sends by (transmitter, flow, seqno): their time, beta and size.
    std::map<std::tuple<int, int, int>, std::tuple<int64_t, int, int>> sends;
    LogOutput reader;
    reader.open(directory + "/events.log");
    // Starting at 0 also requires the first event's time not to be negative. Equal times are
    // accepted, as the check below is >=.
    int64_t previousTime = 0, events = 0;
    for (LogOutput::LineType type; (type = reader.readNextLine()) != LogOutput::END_OF_FILE;) {
        if (type != LogOutput::DATA) continue;
        ++events;
        const std::string key = reader.currentLineFormatKey();
        const int64_t time = reader.getLogItemLongValue("time");
        const int node = reader.getLogItemIntValue("nodeID"), transmitter = reader.getLogItemIntValue("transmitterID");
        const int beta = reader.getLogItemIntValue("beta"), size = reader.getLogItemIntValue("size");
        const auto packet =
            std::make_tuple(transmitter, reader.getLogItemIntValue("flow"), reader.getLogItemIntValue("seqno"));
        ASSERT_GE(time, previousTime) << "event " << events;
        previousTime = time;
        // This has to stop the test, because both ids index `positions` further down.
        ASSERT_TRUE(node >= 0 && node < 300 && transmitter >= 0 && transmitter < 300);
        // For size 3 and beta 10 the earliest possible send time is 100 + 2 * 100 * 10 = 2100.
        if (key == "s") {
            EXPECT_EQ(node, transmitter);
            // A packet lasts Tp + (size - 1) x Tp x beta and its send is logged when it ends.
            EXPECT_GE(time, 100 + int64_t(size - 1) * 100 * beta);
            // emplace leaves an existing entry alone and returns false in `second`, which exposes
            // a repeated (transmitter, flow, seqno).
            EXPECT_TRUE(sends.emplace(packet, std::make_tuple(time, beta, size)).second) << "packet sent twice";
            continue;
        }
        const auto send = sends.find(packet);
        // The map holds just the sends met so far, so a lookup that succeeds proves the send
        // stands earlier in the log. The assertion is fatal because send->second must not be read
        // from end().
        ASSERT_NE(send, sends.end()) << key << " event " << events << " before its send";
        EXPECT_GE(time, std::get<0>(send->second));
        EXPECT_EQ(beta, std::get<1>(send->second));
        EXPECT_EQ(size, std::get<2>(send->second));
        EXPECT_NE(node, transmitter);
        // From here back to the lookup, the checks apply to collisions and ignored packets as well
        // as receptions.
        EXPECT_TRUE(inRange(positions[static_cast<size_t>(node)], positions[static_cast<size_t>(transmitter)], range));
    }
    // The map has one entry per distinct packet, so this matches the 300 sends in
    // exampleArguments. `events` includes those sends, so the next check needs more than 700
    // outcomes.
    EXPECT_EQ(sends.size(), 300u);
    EXPECT_GT(events, 1000);
}

TEST(SampleRun, ShippedExamplesAreWhatTheGeneratorWritesForTheirArguments) {
    for (const ShippedRun_t& run : shippedRuns) {
        SCOPED_TRACE(run.name);
        const std::string directory = makeTempDir() + "/run";
        std::vector<std::string> args = run.options;
        args.push_back(directory);
        args.insert(args.end(), run.arguments.begin(), run.arguments.end());
        const ProcessResult_t result = runProgram(generatorPath(), args);
        ASSERT_EQ(result.status, 0) << result.err;
        for (const std::string name :
             {"scenario.xml", "positions.log", "SLRPositions.log", "neighbours.txt", "events.log"})
            EXPECT_TRUE(readFile(directory + "/" + name) == readFile(examplesDirectory(run.name) + "/" + name)) << name;
    }
}

TEST(SampleRun, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
    const std::string first = makeTempDir() + "/run", second = makeTempDir() + "/run", third = makeTempDir() + "/run";
    ASSERT_EQ(runProgram(generatorPath(), {first, "80", "200", "9"}).status, 0);
    ASSERT_EQ(runProgram(generatorPath(), {second, "80", "200", "9"}).status, 0);
    ASSERT_EQ(runProgram(generatorPath(), {third, "80", "200", "10"}).status, 0);
    EXPECT_TRUE(readFile(first + "/events.log") == readFile(second + "/events.log"));
    EXPECT_TRUE(readFile(first + "/positions.log") == readFile(second + "/positions.log"));
    // The seed must affect both the node placement and the events, so each file is compared
    // separately.
    EXPECT_FALSE(readFile(first + "/events.log") == readFile(third + "/events.log"));
    EXPECT_FALSE(readFile(first + "/positions.log") == readFile(third + "/positions.log"));
}

TEST(SampleRun, PrefixNamesTheFilesAndTheScenarioCarriesIt) {
    const std::string directory = makeTempDir() + "/run";
    const ProcessResult_t result = runProgram(generatorPath(), {directory, "20", "30", "2", "p1"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The scenario stores the bare prefix, while the log names add a '-' after it; scenario.xml
    // itself keeps its plain name.
    EXPECT_NE(readFile(directory + "/scenario.xml").find("<log prefix=\"p1\"/>"), std::string::npos);
    EXPECT_EQ(splitLines(readFile(directory + "/p1-positions.log")).size(), 20u);
    EXPECT_EQ(splitLines(readFile(directory + "/p1-SLRPositions.log")).size(), 20u);
    EXPECT_EQ(countKeys(directory + "/p1-events.log").s, 30);
}

TEST(SampleRun, BadArgumentsAreRefusedWithTheUsage) {
    const std::string directory = makeTempDir() + "/run";
    struct Case_t {
        std::vector<std::string> args;
        std::string problem;  // the first line of the error stream, after "*** ERROR *** "
    };
    const std::string count = "four or five arguments expected";
    const std::string flowsCount = "six or seven arguments expected with --flows";
    const std::string prefix = "PREFIX must be a non-empty name without '/', '\"', '<' or '&'";
    const std::vector<Case_t> cases = {
        {{}, count},
        {{directory, "10", "10"}, count},
        {{directory, "0", "10", "1"}, "NODES must be a whole number from 1 to 10000000"},
        {{directory, "ten", "10", "1"}, "NODES must be a whole number from 1 to 10000000"},
        {{directory, "10", "-1", "1"}, "SENDS must be a whole number from 0 to 2147483647"},
        {{directory, "10", "10", "1x"}, "SEED must be a whole number from -2147483648 to 2147483647"},
        {{directory, "10", "10", "1", "a/b"}, prefix},
        {{directory, "10", "10", "1", ""}, prefix},
        {{directory, "10", "10", "1", "p", "extra"}, count},
        {{"--flows"}, flowsCount},
        {{"--flows", "2", directory, "10", "3"}, flowsCount},
        {{"--flows", "2", directory, "10", "3", "1", "p", "extra"}, flowsCount},
        {{"--flows", "0", directory, "10", "3", "1"}, "FLOWS must be a whole number from 1 to 1000"},
        {{"--flows", "1001", directory, "10", "3", "1"}, "FLOWS must be a whole number from 1 to 1000"},
        {{"--flows", "2", directory, "1", "3", "1"}, "NODES must be a whole number from 2 to 10000000"},
        {{"--flows", "2", directory, "10", "-1", "1"}, "PACKETS must be a whole number from 0 to 1000000"},
        {{"--flows", "2", directory, "10", "1000001", "1"}, "PACKETS must be a whole number from 0 to 1000000"},
        {{"--flows", "2", directory, "10", "3", "s"}, "SEED must be a whole number from -2147483648 to 2147483647"},
        {{"--flows", "2", directory, "10", "3", "1", "a<b"}, prefix},
        {{directory, "--flows", "2", "10", "3", "1"}, count},
    };
    for (const Case_t& c : cases) {
        const ProcessResult_t result = runProgram(generatorPath(), c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "*** ERROR *** " + c.problem +
                                  "\nusage: make_sample_run DIRECTORY NODES SENDS SEED [PREFIX]\n"
                                  "       make_sample_run --flows FLOWS DIRECTORY NODES PACKETS SEED [PREFIX]\n");
        EXPECT_EQ(access(directory.c_str(), F_OK), -1);
    }
}

// ============================================================================================================
// Runs of flows
// ============================================================================================================

namespace {

// One data line of an events log as the test reads it: its format's key and its values by item key.
struct RunLine_t {
    std::string key;
    std::map<std::string, int64_t> value;
    int64_t operator[](const std::string& item) const { return value.at(item); }
};

// An events log read line by line by the test: header blocks parsed as XML, data lines split at spaces.
struct ParsedLog_t {
    std::vector<RunLine_t> lines;
    std::map<int, std::string> keyOf;  // by format identifier
    std::vector<std::string> problems;
    bool blockAfterData = false;  // a header block stands after a data line, not only at the top
};

// Problems noted: a data line of a format not declared yet, a header block not followed at once by the first
// data line of its format (another block or a line of another format), a format declared twice.
ParsedLog_t parseLog(const std::string& text) {
    ParsedLog_t log;
    std::map<int, std::vector<std::string>> itemsOf;
    std::string block;
    int justDeclared = -1;
    size_t number = 0;
    for (const std::string& line : splitLines(text)) {
        ++number;
        if (!line.empty() && line[0] == '#') {
            block += line.substr(1) + "\n";
            if (line != "#</lineFormat>") continue;
            tinyxml2::XMLDocument doc;
            doc.Parse(block.c_str());
            block.clear();
            const tinyxml2::XMLElement* format = doc.FirstChildElement("lineFormat");
            if (format == nullptr) {
                log.problems.push_back("line " + std::to_string(number) + ": a header block without a format");
                continue;
            }
            if (justDeclared != -1)
                log.problems.push_back("line " + std::to_string(number) + ": a block after the block of format " +
                                       std::to_string(justDeclared));
            justDeclared = format->IntAttribute("id", -1);
            if (log.keyOf.count(justDeclared) != 0)
                log.problems.push_back("line " + std::to_string(number) + ": format " + std::to_string(justDeclared) +
                                       " declared again");
            log.keyOf[justDeclared] = format->Attribute("key");
            log.blockAfterData = log.blockAfterData || !log.lines.empty();
            for (const tinyxml2::XMLElement* item = format->FirstChildElement("item"); item != nullptr;
                 item = item->NextSiblingElement("item"))
                itemsOf[justDeclared].push_back(item->Attribute("key"));
            continue;
        }
        std::istringstream fields(line);
        int id = -1;
        fields >> id;
        if (justDeclared != -1 && id != justDeclared)
            log.problems.push_back("line " + std::to_string(number) + ": not the first line of the format above");
        justDeclared = -1;
        if (log.keyOf.count(id) == 0) {
            log.problems.push_back("line " + std::to_string(number) + ": format " + std::to_string(id) + " undeclared");
            continue;
        }
        RunLine_t parsed{log.keyOf[id], {}};
        for (const std::string& item : itemsOf[id]) fields >> parsed.value[item];
        if (!fields) log.problems.push_back("line " + std::to_string(number) + ": fields missing");
        log.lines.push_back(parsed);
    }
    return log;
}

// A run of flows made by the generator: its arguments, its flows' ends and its events log.
struct FlowRunCase_t {
    std::string nodes, flows, packets, seed;
};

struct FlowRun_t {
    std::string directory;
    ProcessResult_t made;
    std::map<int64_t, std::pair<int64_t, int64_t>> ends;  // source and destination, by flow
    ParsedLog_t log;
};

// Sizes and seeds of the runs checked: the shipped example's, a few packets in a small world, a big world, one
// flow of many packets and a negative seed.
const std::vector<FlowRunCase_t> flowRunCases = {
    {"200", "3", "1", "1"},
    {"40", "2", "6", "5"},
    {"700", "4", "2", "9"},
    {"120", "1", "8", "-7"},
};

FlowRun_t makeFlowRun(const FlowRunCase_t& c) {
    FlowRun_t run;
    run.directory = makeTempDir() + "/run";
    run.made = runProgram(generatorPath(), {"--flows", c.flows, run.directory, c.nodes, c.packets, c.seed});
    for (const std::string& line : splitLines(run.made.out)) {
        long long flow, source, destination;
        if (std::sscanf(line.c_str(), "flow %lld: node %lld to node %lld", &flow, &source, &destination) == 3)
            run.ends[flow] = {source, destination};
    }
    run.log = parseLog(readFile(run.directory + "/events.log"));
    return run;
}

std::string caseName(const FlowRunCase_t& c) {
    return c.nodes + " nodes, " + c.flows + " flows of " + c.packets + " packets, seed " + c.seed;
}

using packet_t = std::pair<int64_t, int64_t>;  // flow, seqno

packet_t packetOf(const RunLine_t& line) { return {line["flow"], line["seqno"]}; }

// Whether the reader's current line has the key and values of `line`.
bool readerHolds(LogOutput& reader, const RunLine_t& line) {
    if (reader.currentLineFormatKey() != line.key) return false;
    for (const auto& [item, value] : line.value)
        if ((item == "time" ? reader.getLogItemLongValue(item) : reader.getLogItemIntValue(item)) != value)
            return false;
    return true;
}

// fs: the duration of a packet of `size` pulses of 100 fs, `beta` pulse durations apart.
int64_t duration(const RunLine_t& line) { return 100 + (line["size"] - 1) * 100 * line["beta"]; }

}  // namespace

TEST(FlowRuns, TheGeneratorDescribesItsFlowsAndCountsTheLinesOfEachFormat) {
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        ASSERT_EQ(run.made.status, 0) << run.made.err;
        EXPECT_EQ(run.made.err, "");
        EXPECT_EQ(run.ends.size(), std::stoul(c.flows));
        for (const auto& [flow, ends] : run.ends) {
            EXPECT_NE(ends.first, ends.second) << flow;
            EXPECT_TRUE(ends.first >= 0 && ends.first < std::stoll(c.nodes) && ends.second >= 0 &&
                        ends.second < std::stoll(c.nodes));
        }
        std::map<std::string, int64_t> counts;
        for (const RunLine_t& line : run.log.lines) ++counts[line.key];
        const std::string expected = "events: s " + std::to_string(counts["s"]) + ", r " + std::to_string(counts["r"]) +
                                     ", c " + std::to_string(counts["c"]) + ", i " + std::to_string(counts["i"]) +
                                     ", rs " + std::to_string(counts["rs"]) + ", rr " + std::to_string(counts["rr"]) +
                                     ", dr " + std::to_string(counts["dr"]);
        EXPECT_EQ(splitLines(run.made.out).back(), expected);
        EXPECT_EQ(counts.size(), 7u) << "every format is used";
        EXPECT_NE(readFile(run.directory + "/scenario.xml").find("<log prefix=\"\"/>"), std::string::npos);
    }
}

TEST(FlowRuns, FormatsAreTheStandardOnesEachDeclaredJustBeforeItsFirstLine) {
    const std::map<int, std::string> standard = {{0, "s"},  {1, "r"},  {2, "c"}, {3, "i"},
                                                 {4, "rr"}, {5, "rs"}, {7, "dr"}};
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        EXPECT_EQ(run.log.problems, std::vector<std::string>{});
        EXPECT_EQ(run.log.keyOf, standard);
        EXPECT_TRUE(run.log.blockAfterData);
        EXPECT_GT(run.log.lines.size(), 100u);
    }
}

// Every packet leaves its source once, with hop count 0; every other node that receives it well relays it
// once, one hop further than its first good reception and after it, and the destination reports its first good
// reception instead; routing lines stand at each decision and after each good reception.
TEST(FlowRuns, NodesRelayEachPacketOnceAfterTheirFirstGoodReceptionAndTheDestinationReportsIt) {
    int64_t reached = 0, relays = 0;
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        ASSERT_EQ(run.made.status, 0) << run.made.err;
        std::map<packet_t, std::map<int64_t, const RunLine_t*>> firstGood, sends;
        std::map<packet_t, std::map<int64_t, int>> routingSends;
        std::map<packet_t, int> arrivals;
        const RunLine_t* previous = nullptr;
        for (const RunLine_t& line : run.log.lines) {
            const packet_t packet = packetOf(line);
            const auto [source, destination] = run.ends.at(packet.first);
            const int64_t node = line["nodeID"];
            const auto good = firstGood[packet].find(node);
            if (line.key == "s") {
                EXPECT_TRUE(sends[packet].emplace(node, &line).second) << "node " << node << " sent twice";
                EXPECT_NE(node, destination);
                if (node == source) {
                    EXPECT_EQ(line["hopCount"], 0);
                    EXPECT_EQ(sends[packet].size(), 1u) << "a relay before the source's send";
                } else {
                    ASSERT_NE(good, firstGood[packet].end()) << "node " << node << " relays without a reception";
                    EXPECT_EQ(line["hopCount"], (*good->second)["hopCount"] + 1);
                    EXPECT_GE(line["time"] - duration(line), (*good->second)["time"] + 10000);
                    ++relays;
                }
            } else if (line.key == "r" && good == firstGood[packet].end()) {
                firstGood[packet][node] = &line;
            } else if (line.key == "dr") {
                EXPECT_EQ(node, destination);
                EXPECT_EQ(++arrivals[packet], 1);
                ASSERT_NE(good, firstGood[packet].end()) << "an arrival without a reception";
                EXPECT_EQ(line["time"], (*good->second)["time"]);
                ++reached;
            } else if (line.key == "rs") {
                ++routingSends[packet][node];
                if (node != source) {
                    ASSERT_NE(good, firstGood[packet].end());
                    EXPECT_EQ(line["time"], (*good->second)["time"]);
                }
            } else if (line.key == "rr") {
                ASSERT_NE(previous, nullptr);
                EXPECT_EQ(previous->key, "r");
                EXPECT_EQ((*previous)["time"], line["time"]);
                EXPECT_EQ((*previous)["nodeID"], node);
                EXPECT_EQ(packetOf(*previous), packet);
            }
            previous = &line;
        }
        // Every node that received a packet well sent it once (its source before), but its destination.
        for (const auto& [packet, nodes] : firstGood) {
            const int64_t destination = run.ends.at(packet.first).second;
            for (const auto& node : nodes)
                EXPECT_EQ(sends[packet].count(node.first), node.first == destination ? 0u : 1u)
                    << "node " << node.first;
            EXPECT_EQ(arrivals[packet], nodes.count(destination) ? 1 : 0);
        }
        for (const auto& [packet, nodes] : sends) {
            EXPECT_EQ(routingSends[packet].size(), nodes.size());
            for (const auto& node : nodes) EXPECT_EQ(routingSends[packet][node.first], 1) << "node " << node.first;
        }
    }
    EXPECT_GT(reached, 4);
    EXPECT_GT(relays, 1000);
}

// Each transmission reaches every node within range of its transmitter once, after the propagation delay of
// their distance, with the packet's beta and size.
TEST(FlowRuns, ReceptionsHappenAtTheNodesInRangeAfterThePropagationAndTransmissionTimes) {
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        const std::vector<position_t> positions = readPositions(run.directory + "/positions.log");
        ASSERT_EQ(positions.size(), std::stoul(c.nodes));
        const long long range = communicationRange(run.directory + "/scenario.xml");
        std::map<std::pair<packet_t, int64_t>, const RunLine_t*> sendOf;  // by packet and transmitter
        std::map<std::pair<packet_t, int64_t>, size_t> outcomes;
        int64_t previousTime = 0;
        for (const RunLine_t& line : run.log.lines) {
            ASSERT_GE(line["time"], previousTime);
            previousTime = line["time"];
            if (line.key == "s") {
                EXPECT_EQ(line["nodeID"], line["transmitterID"]);
                sendOf[{packetOf(line), line["nodeID"]}] = &line;
            }
            if (line.key != "r" && line.key != "c" && line.key != "i") continue;
            const int64_t node = line["nodeID"], transmitter = line["transmitterID"];
            const auto send = sendOf.find({packetOf(line), transmitter});
            ASSERT_NE(send, sendOf.end()) << line.key << " before its send";
            const position_t& a = positions.at(static_cast<size_t>(node));
            const position_t& b = positions.at(static_cast<size_t>(transmitter));
            EXPECT_NE(node, transmitter);
            EXPECT_TRUE(inRange(a, b, range));
            const double distance = std::sqrt(
                static_cast<double>((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)));
            // Light travels 0.299792458 nm per fs; both lines are logged at the end of the packet. The generator
            // takes the distance to the nearest nm (1.7 fs) and the delay down to a whole fs.
            EXPECT_NEAR(static_cast<double>(line["time"] - (*send->second)["time"]), distance / 0.299792458, 3.0);
            EXPECT_EQ(line["beta"], (*send->second)["beta"]);
            EXPECT_EQ(line["size"], (*send->second)["size"]);
            ++outcomes[{packetOf(line), transmitter}];
        }
        for (const auto& [transmission, send] : sendOf) {
            size_t inRangeCount = 0;
            for (size_t n = 0; n < positions.size(); ++n)
                inRangeCount += static_cast<int64_t>(n) != transmission.second &&
                                inRange(positions[n], positions[static_cast<size_t>(transmission.second)], range);
            EXPECT_EQ(outcomes[transmission], inRangeCount) << "transmitter " << transmission.second;
        }
    }
}

// At each node, a reception that overlaps another one under way (not ignored) is a collision, one that
// overlaps none a good reception, and one that starts while two are under way is ignored.
TEST(FlowRuns, CollisionsAreTheReceptionsThatOverlapAndIgnoredOnesThoseBeyondTheLimit) {
    std::map<std::string, int64_t> kinds;
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        struct Reception_t {
            int64_t start, end;
            std::string key;
        };
        std::map<int64_t, std::vector<Reception_t>> byNode;
        for (const RunLine_t& line : run.log.lines)
            if (line.key == "r" || line.key == "c" || line.key == "i")
                byNode[line["nodeID"]].push_back({line["time"] - duration(line), line["time"], line.key});
        for (const auto& [node, receptions] : byNode) {
            for (size_t x = 0; x < receptions.size(); ++x) {
                const Reception_t& a = receptions[x];
                int overlapping = 0, underWay = 0;
                for (size_t y = 0; y < receptions.size(); ++y) {
                    const Reception_t& b = receptions[y];
                    if (y == x || b.key == "i") continue;
                    overlapping += b.start < a.end && a.start < b.end;
                    underWay += b.start <= a.start && a.start < b.end;
                }
                ++kinds[a.key];
                if (a.key == "i") {
                    EXPECT_GE(underWay, 2) << "node " << node << " at " << a.end;
                } else {
                    EXPECT_LT(underWay, 2) << "node " << node << " at " << a.end;
                    EXPECT_EQ(a.key == "c", overlapping > 0) << a.key << " at node " << node << " at " << a.end;
                }
            }
        }
    }
    EXPECT_GT(kinds["r"], 1000);
    EXPECT_GT(kinds["c"], 1000);
    EXPECT_GT(kinds["i"], 100);
}

// The viewer's reader gives every line with the key and values that the test read, without a message.
TEST(FlowRuns, TheViewersReaderReadsTheLogAsTheTestDoesWithoutAMessage) {
    for (const FlowRunCase_t& c : flowRunCases) {
        SCOPED_TRACE(caseName(c));
        const FlowRun_t run = makeFlowRun(c);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LogOutput reader;
        reader.open(run.directory + "/events.log");
        size_t index = 0, mismatches = 0;
        for (LogOutput::LineType type; (type = reader.readNextLine()) != LogOutput::END_OF_FILE;) {
            if (type != LogOutput::DATA) continue;
            mismatches += index < run.log.lines.size() && readerHolds(reader, run.log.lines[index]) ? 0 : 1;
            ++index;
        }
        reader.close();
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(index, run.log.lines.size());
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }
}

TEST(FlowRuns, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
    const FlowRunCase_t one{"90", "2", "3", "11"}, again = one, other{"90", "2", "3", "12"};
    const FlowRun_t first = makeFlowRun(one), second = makeFlowRun(again), third = makeFlowRun(other);
    for (const std::string name : {"scenario.xml", "positions.log", "events.log"})
        EXPECT_TRUE(readFile(first.directory + "/" + name) == readFile(second.directory + "/" + name)) << name;
    EXPECT_EQ(first.ends, second.ends);
    EXPECT_EQ(splitLines(first.made.out).back(), splitLines(second.made.out).back());
    EXPECT_FALSE(readFile(first.directory + "/events.log") == readFile(third.directory + "/events.log"));
}

TEST(FlowRuns, APrefixNamesTheFiles) {
    const std::string directory = makeTempDir() + "/run";
    const ProcessResult_t result = runProgram(generatorPath(), {"--flows", "2", directory, "30", "2", "4", "f1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readFile(directory + "/scenario.xml").find("<log prefix=\"f1\"/>"), std::string::npos);
    EXPECT_EQ(splitLines(readFile(directory + "/f1-positions.log")).size(), 30u);
    EXPECT_GT(countKeys(directory + "/f1-events.log").s, 0);
}

// The shipped run of flows opens in the map, the chronogram, the statistics and the journeys without a message on
// the error stream.
TEST(FlowRuns, TheShippedRunOpensInEveryViewWithoutAMessage) {
    const std::string run = examplesDirectory("packet-flows"), out = makeTempDir();
    const std::vector<std::vector<std::string>> commands = {
        {"--stats", out + "/stats.csv"},
        {"--journeys", out + "/journeys.csv"},
        {"--steps", "60:60", "--export", out + "/map"},
        {"--3d", "--steps", "60:60", "--export", out + "/map3d"},
        {"--chrono", "26", "--initialTimeSkip", "49000000", "-s", "30000000", "--export", out + "/chrono"},
    };
    for (const std::vector<std::string>& options : commands) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> args = {"-D", run};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult_t r = runDravikWithoutDisplay(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.find("WARNING"), std::string::npos);
    }
    EXPECT_EQ(splitLines(readFile(out + "/journeys.csv")).size(), 4u);
    EXPECT_EQ(directoryNames(out + "/map"), std::vector<std::string>{"step-000060.png"});
    EXPECT_EQ(directoryNames(out + "/chrono"), std::vector<std::string>{"chrono-26.png"});
}
