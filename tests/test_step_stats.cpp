// The --stats table: the row of a step, the step model's table kept to one entry for a forward pass, and the
// real program's CSV on hand-written logs and on the sample run checked against counts that an awk script makes
// from the same log (windows, kinds, active nodes), the --steps range and its note, the errors of a file that
// cannot be written, the rights of the file written, and the run without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/step_model.h"
#include "dravik/step_stats.h"
#include "gui_support.h"

namespace {

const int runNodes = 6;

// A run directory: a world of 1 mm, six nodes, the events log of `events` (prefix "p").
std::string writeRun(const std::vector<LogEvent_t>& events) {
    const std::string dir = makeTempDir();
    writeMillimetreScenario(dir);
    std::string positions;
    for (int n = 0; n < runNodes; n++) positions += std::to_string(n) + " " + std::to_string(1000 * n) + " 0 0\n";
    writeFile(dir + "/p-positions.log", positions);
    writeFile(dir + "/p-events.log", eventLog(events));
    return dir;
}

// Empty time between steps, a node with two events in a step, an event at a node that is not loaded (40), a line
// that is not a packet event, an event on a step boundary, and a long stretch without events.
const std::vector<LogEvent_t> gappedEvents = {
    {"s", 100, 0},  {"r", 900, 1},  {"rs", 1000, 2}, {"r", 2400, 1}, {"c", 2600, 2},   {"s", 3000, 40},
    {"i", 3499, 3}, {"r", 9200, 4}, {"r", 9499, 5},  {"s", 9500, 0}, {"i", 123456, 3},
};

// The rows that the step rules give, counted from the log by awk: the first window [0, skip) (or the normal
// length without a skip); an event at or after a window's end closes it when it holds events, and the next
// window follows it; a window without events moves to the one of the grid that holds its first event. Packet
// events only (keys s, r, c, i), and with `flow` set only those whose flow item is that flow; a node is active once
// per window, when its id is below `nodes`. The columns of time, node id and flow are found from each format's
// header block.
const char* const countingScript = R"AWK(
function reset() { n = 0; sent = 0; received = 0; collisions = 0; ignored = 0; active = 0; split("", seen) }
function emit() {
    printf "%.0f,%.0f,%.0f,%d,%d,%d,%d,%d\n", step, start, start + length_, sent, received, collisions, ignored, active
}
BEGIN { start = 0; length_ = skip != 0 ? skip : len; step = 0; reset() }
/^#<lineFormat/ { split($0, q, "\""); format = q[2]; keyOf[format] = q[4]; column = 1; next }
/^#[ \t]*<item/ {
    split($0, q, "\""); column++
    if (q[4] == "time") timeColumn[format] = column
    if (q[4] == "nodeID") nodeColumn[format] = column
    if (q[4] == "flow") flowColumn[format] = column
    next
}
/^#/ || NF == 0 { next }
{
    k = keyOf[$1]
    if (k != "s" && k != "r" && k != "c" && k != "i") next
    if (flow != "" && (!($1 in flowColumn) || $(flowColumn[$1]) != flow)) next
    t = $(timeColumn[$1]) + 0; id = $(nodeColumn[$1]) + 0
    if (t >= start + length_) {
        if (n > 0) { emit(); step++; start = start + length_; length_ = len; reset() }
        if (t >= start + length_) start = t - (t - start) % length_
    }
    n++
    if (k == "s") sent++; else if (k == "r") received++; else if (k == "c") collisions++; else ignored++
    if (id >= 0 && id < nodes && !(id in seen)) { seen[id] = 1; active++ }
}
END { emit() }
)AWK";

// The header and the rows that awk counts in the log `events` of a run of `nodes` nodes, of one flow's events
// when `flow` is not empty.
std::string awkTable(const std::string& events, int nodes, int64_t length, int64_t skip, const std::string& flow = "") {
    const std::string dir = makeTempDir();
    writeFile(dir + "/count.awk", countingScript);
    const ProcessResult_t r = runProgram(
        "/usr/bin/awk", {"-v", "len=" + std::to_string(length), "-v", "skip=" + std::to_string(skip), "-v",
                         "nodes=" + std::to_string(nodes), "-v", "flow=" + flow, "-f", dir + "/count.awk", events});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::string(stepStatsHeader) + "\n" + r.out;
}

}  // namespace

TEST(StepStatsRow, HoldsTheStepNumberItsWindowItsFourCountsAndItsActiveNodes) {
    struct Case_t {
        unsigned long number;
        simulationTime_t start, length;
        int32_t sent, received, collisions, ignored;
        size_t active;
        std::string row;
    };
    const std::vector<Case_t> cases = {
        {0, 0, 1000, 0, 0, 0, 0, 0, "0,0,1000,0,0,0,0,0"},
        {7, 5000, 250, 1, 2, 3, 4, 5, "7,5000,5250,1,2,3,4,5"},
        {ULONG_MAX, 9223372036854775000, 9223372036854775807, 2147483647, 0, 0, 1, 100000,
         "18446744073709551615,9223372036854775000,9223372036854775807,2147483647,0,0,1,100000"},
    };
    for (const Case_t& c : cases) {
        StepData step;
        step.startTime = c.start;
        step.stepDuration = c.length;
        step.nbTransmissions = c.sent;
        step.nbReceptions = c.received;
        step.nbCollisions = c.collisions;
        step.nbIgnored = c.ignored;
        EXPECT_EQ(stepStatsRow(c.number, step, c.active), c.row);
    }
}

TEST(StepStatsPass, AModelKeepingOnlyItsLastStepEntersTheSameStepsWithATableOfOneEntry) {
    const std::string dir = writeRun(gappedEvents);
    NodeVect nodes;
    for (int i = 0; i < runNodes; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    StepModel everyStep(dir + "/p-events.log", nodes, 2500, 1000);
    StepModel lastOnly(dir + "/p-events.log", nodes, 2500, 1000);
    lastOnly.keepLastStepOnly();
    bool more = everyStep.first();
    EXPECT_TRUE(lastOnly.first());
    int steps = 1;
    while (more) {
        EXPECT_EQ(lastOnly.step().startTime, everyStep.step().startTime);
        EXPECT_EQ(lastOnly.step().nbEvents, everyStep.step().nbEvents);
        EXPECT_EQ(lastOnly.stepNumber(), everyStep.stepNumber());
        EXPECT_EQ(lastOnly.step().nbActiveNodes, everyStep.step().nbActiveNodes);
        EXPECT_EQ(lastOnly.table().size(), 1u);
        EXPECT_EQ(everyStep.table().size(), static_cast<size_t>(steps));
        more = everyStep.next();
        EXPECT_EQ(lastOnly.next(), more);
        steps++;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(steps, 6);
}

TEST(StepStatsFile, RowsMatchTheCountsOfAnAwkScriptOverTheSameLog) {
    const std::string gapped = writeRun(gappedEvents);
    const std::string empty = writeRun({});
    const std::string sample = fixturePath("../../examples/sample-run");
    struct Case_t {
        std::string name, dir, events;
        int nodes;
        int64_t length, skip;
        std::string handTable;  // the rows worked out by hand, when given
        std::string err;        // the scenario's warnings
    };
    const std::string noPrefix = "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n";
    const std::vector<Case_t> cases = {
        {"gaps with an initial skip", gapped, gapped + "/p-events.log", runNodes, 1000, 2500,
         "0,0,2500,1,2,0,0,2\n1,2500,3500,1,0,1,1,2\n2,8500,9500,0,2,0,0,2\n3,9500,10500,1,0,0,0,1\n"
         "4,122500,123500,0,0,0,1,1\n",
         ""},
        {"gaps without a skip", gapped, gapped + "/p-events.log", runNodes, 1000, 0, "", ""},
        {"an empty log: the first step alone", empty, empty + "/p-events.log", runNodes, 1000, 0,
         "0,0,1000,0,0,0,0,0\n", ""},
        {"the sample run with an initial skip", sample, sample + "/events.log", 300, 40000, 1500000, "", noPrefix},
        {"the sample run in long steps", sample, sample + "/events.log", 300, 3000000, 0, "", noPrefix},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = makeTempDir() + "/steps.csv";
        const ProcessResult_t r = runDravikWithoutDisplay(
            {"-D", c.dir, "-s", std::to_string(c.length), "--initialTimeSkip", std::to_string(c.skip), "--stats", out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        const std::string table = readFile(out);
        EXPECT_EQ(table, awkTable(c.events, c.nodes, c.length, c.skip));
        if (!c.handTable.empty()) {
            EXPECT_EQ(table, std::string(stepStatsHeader) + "\n" + c.handTable);
        }
        EXPECT_GT(splitLines(table).size(), 1u);
        // The step model's lines stay on standard output; no step is drawn.
        EXPECT_NE(r.out.find("loadStep [0, "), std::string::npos);
        EXPECT_EQ(r.out.find("rendering step"), std::string::npos);
    }
}

TEST(StepStatsFile, RowsOfOneFlowMatchTheCountsOfTheAwkScriptOverTheSameLog) {
    const std::string sample = fixturePath("../../examples/sample-run");
    const std::string noPrefix = "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n";
    struct Case_t {
        std::string flow;
        int64_t length, skip;
    };
    for (const Case_t& c : std::vector<Case_t>{{"0", 40000, 1500000}, {"5", 3000000, 0}, {"13", 100000, 0}}) {
        SCOPED_TRACE(c.flow);
        const std::string out = makeTempDir() + "/steps.csv";
        const ProcessResult_t r =
            runDravikWithoutDisplay({"-D", sample, "-s", std::to_string(c.length), "--initialTimeSkip",
                                     std::to_string(c.skip), "--stats", out, "--flow", c.flow});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, noPrefix);
        const std::string table = readFile(out);
        EXPECT_EQ(table, awkTable(sample + "/events.log", 300, c.length, c.skip, c.flow));
        // Fewer events than without the filter, in more than one step.
        EXPECT_NE(table, awkTable(sample + "/events.log", 300, c.length, c.skip));
        EXPECT_GT(splitLines(table).size(), 2u);
    }
}

TEST(StepStatsFile, AStepRangeKeepsItsRowsStopsReadingAfterItsLastAndNotesARangePastTheRun) {
    const std::string dir = writeRun(gappedEvents);
    const std::string all =
        "0,0,2500,1,2,0,0,2\n1,2500,3500,1,0,1,1,2\n2,8500,9500,0,2,0,0,2\n"
        "3,9500,10500,1,0,0,0,1\n4,122500,123500,0,0,0,1,1\n";
    struct Case_t {
        std::string steps;
        std::string rows;
        int loads;  // steps read from the log
        std::string err;
    };
    const std::vector<Case_t> cases = {
        {"0:0", "0,0,2500,1,2,0,0,2\n", 1, ""},
        {"1:2", "1,2500,3500,1,0,1,1,2\n2,8500,9500,0,2,0,0,2\n", 3, ""},
        {"4:4", "4,122500,123500,0,0,0,1,1\n", 5, ""},
        {"all", all, 6, ""},
        {"3:9", "3,9500,10500,1,0,0,0,1\n4,122500,123500,0,0,0,1,1\n", 6,
         "*** WARNING *** the run's last step is step 4: no step after it (--steps 3:9)\n"},
        {"7:9", "", 6, "*** WARNING *** the run's last step is step 4: no step after it (--steps 7:9)\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string out = makeTempDir() + "/steps.csv";
        const ProcessResult_t r = runDravikWithoutDisplay(
            {"-D", dir, "-s", "1000", "--initialTimeSkip", "2500", "--stats", out, "--steps", c.steps});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(out), std::string(stepStatsHeader) + "\n" + c.rows);
        EXPECT_EQ(countOf(r.out, "loadStep ["), c.loads) << r.out;
    }
}

TEST(StepStatsFile, AFileThatCannotBeWrittenStopsTheProgramBeforeAnyStepWithItsName) {
    const std::string dir = writeRun(gappedEvents);
    const std::string place = makeTempDir();
    writeFile(place + "/plain", "a file, not a directory\n");
    struct Case_t {
        std::string path, reason;
    };
    const std::vector<Case_t> cases = {
        {place + "/missing/steps.csv", "No such file or directory"},
        {place, "Is a directory"},
        {place + "/plain/steps.csv", "Not a directory"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.path);
        const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--stats", c.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "*** ERROR *** cannot write the statistics file " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(r.out.find("loadStep"), std::string::npos) << r.out;
        EXPECT_EQ(directoryNames(place), std::vector<std::string>{"plain"});
    }
}

TEST(StepStatsFile, IsWrittenUnderATemporaryNameThenRenamedOverAnOlderFile) {
    const std::string dir = writeRun(gappedEvents);
    const std::string place = makeTempDir();
    writeFile(place + "/steps.csv", "an older table\n");
    const ProcessResult_t r = runDravikWithoutDisplay(
        {"-D", dir, "-s", "1000", "--initialTimeSkip", "2500", "--stats", place + "/steps.csv", "--steps", "0:0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(place + "/steps.csv"), std::string(stepStatsHeader) + "\n0,0,2500,1,2,0,0,2\n");
    EXPECT_EQ(directoryNames(place), std::vector<std::string>{"steps.csv"});
}

// A log whose reading stops with a fatal error in the middle of the pass: the table is left unwritten, and no
// temporary file stays beside its name.
TEST(StepStatsFile, AFatalErrorOfTheLogReaderLeavesNoFileBehind) {
    const std::string place = makeTempDir();
    // Only a file system that makes files without a name can keep that promise: elsewhere a hidden name stays.
    const int unnamed = open(place.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0 || access("/proc/self/fd", X_OK) != 0) GTEST_SKIP() << "no O_TMPFILE in " << place;
    close(unnamed);
    const std::string dir = writeRun(gappedEvents);
    writeFile(dir + "/p-events.log", readFile(dir + "/p-events.log") +
                                         "#<lineFormat id=\"20\" key=\"x\" description=\"x\">\n"
                                         "#    <item type=\"Integer 99\" key=\"time\">t</item>\n#</lineFormat>\n20 5\n");
    writeFile(place + "/steps.csv", "an older table\n");
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--stats", place + "/steps.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("*** ERROR: Unknown data type \"Integer 99\"\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("loadStep"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(place + "/steps.csv"), "an older table\n");
    EXPECT_EQ(directoryNames(place), std::vector<std::string>{"steps.csv"});
}

// A file made under a temporary name (created for its owner alone) ends with the rights that the user's umask
// leaves of read and write for all, as a file the shell creates would.
TEST(StepStatsFile, TakesTheRightsTheUmaskLeaves) {
    const std::string dir = writeRun(gappedEvents);
    for (const auto& [mask, rights] : std::vector<std::pair<std::string, mode_t>>{{"027", 0640}, {"002", 0664}}) {
        SCOPED_TRACE(mask);
        const std::string path = makeTempDir() + "/steps.csv";
        const ProcessResult_t r = runProgram(
            "/bin/sh", {"-c", "umask " + mask + " && exec \"$@\"", "sh", DRAVIK_BINARY, "-D", dir, "--stats", path});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, rights);
    }
}

// A --stats file that names one of the run's inputs, by its own name, through another spelling or through a link,
// is refused before anything of the run is read, and the input is left as it was.
TEST(StepStatsFile, AFileThatIsOneOfTheRunsInputsIsRefusedAndTheInputKept) {
    const std::string dir = writeRun(gappedEvents);
    writeFile(dir + "/p-SLRPositions.log", "0 0 0 0\n");
    writeFile(dir + "/values.txt", "1\n2\n3\n4\n5\n6\n");
    const std::string elsewhere = makeTempDir();
    ASSERT_EQ(symlink((dir + "/p-events.log").c_str(), (elsewhere + "/link.csv").c_str()), 0);
    struct Case_t {
        std::string output, kind, input;
    };
    const std::vector<Case_t> cases = {
        {dir + "/p-events.log", "events", dir + "/p-events.log"},
        {dir + "/./p-events.log", "events", dir + "/p-events.log"},
        {elsewhere + "/link.csv", "events", dir + "/p-events.log"},
        {dir + "/p-positions.log", "positions", dir + "/p-positions.log"},
        {dir + "/scenario.xml", "scenario", dir + "/scenario.xml"},
        {dir + "/p-SLRPositions.log", "SLR zones", dir + "/p-SLRPositions.log"},
        {dir + "/values.txt", "node values", dir + "/values.txt"},
    };
    const std::vector<std::string> before = directoryNames(dir);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string content = readFile(c.input);
        const ProcessResult_t r = runDravikWithoutDisplay(
            {"-D", dir, "--complementaryNodeFloatInfoFileName", "values.txt", "--stats", c.output});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "*** ERROR *** --stats " + c.output + " is the run's " + c.kind + " file " + c.input +
                             ": writing it would replace it\n");
        EXPECT_EQ(r.out.find("Opening events file"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(c.input), content);
        EXPECT_EQ(directoryNames(dir), before);
    }
}

// The events log of the run cut inside its last line: the table and the console of the same run without that
// line, apart from the one warning that gives the byte where the line starts.
TEST(StepStatsFile, ALogCutInsideItsLastLineGivesTheTableOfTheLogWithoutItAndOneWarning) {
    const std::string log = readFile(fixturePath("cut-line/events.log"));
    const std::string dir = makeTempDir(), table = makeTempDir() + "/steps.csv";
    const auto run = [&](const std::string& events, std::string& rows) {
        writeFixtureRun(dir, "cut-line", events);
        const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "-s", "5000", "--stats", table});
        EXPECT_EQ(r.status, 0) << r.err;
        rows = readFile(table);
        return r;
    };
    const std::vector<CutLog_t> cuts = logsCutInTheirLastLine(log);
    // Read whole, the last line is a step of its own.
    std::string wholeRows, trimmedRows, cutRows;
    run(log, wholeRows);
    run(cuts[0].trimmed, trimmedRows);
    EXPECT_EQ(splitLines(wholeRows).size(), splitLines(trimmedRows).size() + 1);
    for (const CutLog_t& c : cuts) {
        SCOPED_TRACE(c.where);
        const ProcessResult_t trimmed = run(c.trimmed, trimmedRows);
        const ProcessResult_t cut = run(c.cut, cutRows);
        EXPECT_EQ(cutRows, trimmedRows);
        EXPECT_EQ(cut.out, trimmed.out);
        const std::string warning = unfinishedLineWarning(c.trimmed.size());
        EXPECT_EQ(countOf(cut.err, warning), 1) << cut.err;
        EXPECT_EQ(countOf(cut.err, "no line feed"), 1) << cut.err;
        EXPECT_EQ(withoutLine(cut.err, warning), trimmed.err);
        EXPECT_EQ(countOf(trimmed.err, "no line feed"), 0) << trimmed.err;
    }
}
