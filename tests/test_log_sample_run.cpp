// The sample-run generator: its events log reads back through the log reader with the counts it reports,
// its events follow the channel rules (receptions at nodes in range, after the send, times in order), it is
// deterministic, and the run shipped under examples/ is what it writes for its arguments.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstdio>
#include <map>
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

std::string examplesDirectory() { return fixturePath("../../examples/sample-run"); }

// The arguments with which examples/sample-run was made.
const std::vector<std::string> exampleArguments = {"300", "300", "1"};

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

TEST(SampleRun, ShippedExampleIsWhatTheGeneratorWritesForItsArguments) {
    const std::string directory = makeTempDir() + "/run";
    std::vector<std::string> args = {directory};
    args.insert(args.end(), exampleArguments.begin(), exampleArguments.end());
    const ProcessResult_t result = runProgram(generatorPath(), args);
    ASSERT_EQ(result.status, 0) << result.err;
    // Contents are compared in full, so any change to the generator's output requires the shipped
    // run to be regenerated. EXPECT_TRUE on the comparison makes a failure print the file name
    // rather than two whole files.
    for (const std::string name : {"scenario.xml", "positions.log", "SLRPositions.log", "neighbours.txt", "events.log"})
        EXPECT_TRUE(readFile(directory + "/" + name) == readFile(examplesDirectory() + "/" + name)) << name;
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
    const std::string prefix = "PREFIX must be a non-empty name without '/', '\"', '<' or '&'";
    // The cases cover too few and too many arguments, values just outside a bound (0 nodes, -1
    // sends), text that is no number and a number with trailing characters ("1x"). An empty prefix
    // is refused even though leaving the argument out is allowed.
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
    };
    for (const Case_t& c : cases) {
        const ProcessResult_t result = runProgram(generatorPath(), c.args);
        EXPECT_EQ(result.status, 1);
        // The whole error stream is compared, so an extra message or a changed usage line fails
        // too.
        EXPECT_EQ(result.err,
                  "*** ERROR *** " + c.problem + "\nusage: make_sample_run DIRECTORY NODES SENDS SEED [PREFIX]\n");
    }
}
