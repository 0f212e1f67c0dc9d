// Loading of a run's input files: positions in both forms, SLR zones, complementary values and their colour
// ramp, the provisional window size and every message, checked on a test program that stops after loading.
#include <gtest/gtest.h>

#include <cfloat>

#include "dravik/input_files.h"
#include "test_support.h"

namespace {

// Describes the files of one run. The defaults load with status 0: three nodes whose ids equal
// their line index, a world wider than it is deep, and neither optional file. A test changes just
// the fields it is about, so a new field needs a default that keeps the other runs loading.
struct Run_t {
    std::string worldX = "1000000", worldZ = "500000";
    std::string prefix = "";
    std::string positions = "0 10 20 30\n1 40 50 60\n2 70 80 90\n";
    // Null means that the file is not written at all, while "" writes an empty one; the loader
    // reports the two differently. The pointer is borrowed, so the text must live until writeRun
    // has returned.
    const char* slr = nullptr;
    const char* complementary = nullptr;
    bool events = true;
};

// Places the two world sizes and the prefix in the XML as plain text, without escaping. The sizes
// are strings so that a test can compare the same digits with the printed ones.
std::string scenarioText(const Run_t& run) {
    return "<scenario><world sizeX_nm=\"" + run.worldX + "\" sizeY_nm=\"1000\" sizeZ_nm=\"" + run.worldZ +
           "\"/><routing backoffRNGSeed=\"0\" defaultBackoffWindow=\"1\"><flooding/></routing><log prefix=\"" +
           run.prefix + "\"" +
           "/><modulation><ts-ook defaultBeta=\"1000\" payloadRNGSeed=\"0\" pulseDuration_fs=\"100\" "
           "defaultCommRange_nm=\"1000\" maxConcurrentReceptions=\"1\" minIntervalBetweenSends=\"1\" "
           "minIntervalBetweenReceiveAndSend=\"1\"/></modulation></scenario>";
}

// Writes the files and returns their directory, which load then passes to the program. The
// scenario and the complementary values keep fixed names; positions, SLR positions and events take
// the run's prefix.
std::string writeRun(const Run_t& run) {
    const std::string dir = makeTempDir();
    // The dash belongs to the prefix: "run1" gives dir/run1-positions.log, whereas an empty prefix
    // gives dir/positions.log and not dir/-positions.log.
    const std::string base = dir + "/" + (run.prefix.empty() ? "" : run.prefix + "-");
    writeFile(dir + "/scenario.xml", scenarioText(run));
    writeFile(base + "positions.log", run.positions);
    if (run.slr != nullptr) writeFile(base + "SLRPositions.log", run.slr);
    if (run.complementary != nullptr) writeFile(dir + "/values.txt", run.complementary);
    // An empty events file is enough for a load to end with status 0; leaving it out makes the
    // program end with an error.
    if (run.events) writeFile(base + "events.log", "");
    return dir;
}

struct Loaded_t {
    ProcessResult_t process;
    std::string loading;  // what was printed from the marker on
};

// Runs the viewer's entry binary on the directory, with the extra options after -D, and separates
// the loading messages from what was printed before them. Without the marker `loading` stays
// empty, so comparisons with expected text fail instead of matching earlier output.
Loaded_t load(const std::string& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-D", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    Loaded_t loaded{runProgram(VIEWER_ENTRY_BINARY, args), ""};
    const size_t marker = loaded.process.out.find("--- loading\n");
    // 12 is the length of the marker with its line feed, so the kept text starts at the first
    // character of the next line. A change of the marker's text must change this number too.
    if (marker != std::string::npos) loaded.loading = loaded.process.out.substr(marker + 12);
    return loaded;
}

// The lines printed before the positions are loaded, for a world of X by Z nm in the default window.
std::string windowLines(const std::string& x, const std::string& z, const std::string& ratio,
                        const std::string& height) {
    // The width is fixed at 1220 in the text, and the two line feeds at the end stand for the
    // blank line before the first file message. The caller works out ratio and height by hand,
    // which keeps the expectation independent of the program's own arithmetic.
    return "worldXSize: " + x + " worldZSize: " + z + "\nratio: " + ratio +
           "\nwindowWidth: 1220 windowHeight: " + height + "\n\n";
}

}  // namespace

TEST(InputFiles, LoadsPositionsAndReportsEveryStep) {
    Run_t run;
    const std::string dir = writeRun(run);
    // Each option is given a value that shows up in the last printed line; 5000 has to appear
    // twice there, as the step duration and as the normal one.
    const Loaded_t l = load(dir, {"-s", "5000", "--initialTimeSkip", "700", "--nodeZoom", "4"});
    EXPECT_EQ(l.process.status, 0);
    EXPECT_EQ(l.process.err, "");
    // The whole text is compared, which fixes the order of the steps: window size, positions, SLR
    // positions, events, then the summary. It also shows that a missing SLR file is reported but
    // does not stop the run, as the status is 0.
    EXPECT_EQ(l.loading, windowLines("1000000", "500000", "0", "120") + "Loading position file " + dir +
                             "/positions.log...\n  3 nodes loaded\nLooking for SLR positions file..." + dir +
                             "/SLRPositions.log not found\nOpening events file " + dir +
                             "/events.log...\n--- loaded\n"
                             "node 0 10 20 30 zone 0 0 0 value 0 rgb 0 0 0\n"
                             "node 1 40 50 60 zone 0 0 0 value 0 rgb 0 0 0\n"
                             "node 2 70 80 90 zone 0 0 0 value 0 rgb 0 0 0\n"
                             "useSLRZones 0 hasComplementaryFloat 0 stepDuration 5000 normalStepDuration 5000 "
                             "initialTimeSkip 700 nodeZoom 4\n");
}

// Four integers are an id and x, y, z. Seven are an id, three zone numbers and then x, y, z, so
// the position moves from the second to the fifth value: "3 1 0 2 10 20 30" has zone 1 0 2 and
// position 10 20 30.
TEST(InputFiles, PositionLinesOfFourOrSevenValues) {
    struct Case_t {
        std::string positions;
        std::string node;  // the printed node, or the fatal line
    };
    // Scanning ends at the first text that is no integer, so trailing words leave a valid
    // four-value line. The value -5000000000 lies outside 32 bits and must come through unchanged.
    const std::vector<Case_t> cases = {
        {"3 10 20 30\n", "node 3 10 20 30 zone 0 0 0"},
        {"3 1 0 2 10 20 30\n", "node 3 10 20 30 zone 1 0 2"},
        {"3 1 0 2 10 20 30 99\n", "node 3 10 20 30 zone 1 0 2"},  // eight numbers: the seven-value form
        {"  +3\t10 20 30 trailing words\n", "node 3 10 20 30 zone 0 0 0"},
        {"3 10 20 30", "node 3 10 20 30 zone 0 0 0"},  // no line end on the last line
        {"3 -5000000000 20 -30\n", "node 3 -5000000000 20 -30 zone 0 0 0"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.positions);
        Run_t run;
        run.positions = c.positions;
        const Loaded_t l = load(writeRun(run));
        EXPECT_EQ(l.process.status, 0);
        // The line feed in front and " value" behind tie the match to a whole line start and a
        // whole last zone number; without the latter, zone 2 would also match zone 20.
        EXPECT_NE(l.loading.find("\n" + c.node + " value"), std::string::npos) << l.loading;
        EXPECT_NE(l.loading.find("  1 nodes loaded\n"), std::string::npos);
    }
}

// Lines with fewer than four integers, or with five or six, fit neither form. A comma stops the
// scan, so "3,10,20,30" counts as one integer, and a blank line or a "#" line counts as none:
// positions files have no comments.
TEST(InputFiles, MalformedPositionLinesEndTheProgram) {
    for (const std::string line :
         {"3 10 20 30 40\n", "3 10 20 30 40 50\n", "\n", "# id x y z\n", "3,10,20,30\n", "3 10 20\n", "x 1 2 3\n"}) {
        SCOPED_TRACE(line);
        Run_t run;
        // The bad line stands between two good ones, so the test shows that earlier good lines do
        // not save the load and that a later one is not reached.
        run.positions = "0 1 2 3\n" + line + "2 1 2 3\n";
        const std::string dir = writeRun(run);
        const Loaded_t l = load(dir);
        EXPECT_EQ(l.process.status, 1);
        // The message repeats the line together with its own line feed and then adds another,
        // hence the blank line at the end. Nothing may follow it: no node count and no later step.
        EXPECT_EQ(l.loading, windowLines("1000000", "500000", "0", "120") + "Loading position file " + dir +
                                 "/positions.log...\n*** WARNING *** parse error on line: " + line + "\n");
    }
}

TEST(InputFiles, MissingFilesEndTheProgramWithTheirMessage) {
    Run_t noPositions;
    const std::string dir1 = writeRun(noPositions);
    // writeRun writes a positions file for every run, so its absence has to be made afterwards.
    std::remove((dir1 + "/positions.log").c_str());
    const Loaded_t l1 = load(dir1);
    EXPECT_EQ(l1.process.status, 1);
    EXPECT_NE(l1.loading.find("Loading position file " + dir1 +
                              "/positions.log...\nError while opening position file " + dir1 + "/positions.log\n"),
              std::string::npos);

    Run_t noEvents;
    noEvents.events = false;
    const std::string dir2 = writeRun(noEvents);
    const Loaded_t l2 = load(dir2);
    EXPECT_EQ(l2.process.status, 1);
    const std::string end =
        "Opening events file " + dir2 + "/events.log...\nError while opening events file " + dir2 + "/events.log\n";
    // The sizes are unsigned: with a shorter output the subtraction below would wrap to a huge
    // offset and substr would throw, so the test must stop here first.
    ASSERT_GE(l2.loading.size(), end.size());
    // Comparing the tail shows that the program says nothing more after the events file has failed
    // to open.
    EXPECT_EQ(l2.loading.substr(l2.loading.size() - end.size()), end);

    Run_t noValues;
    const std::string dir3 = writeRun(noValues);
    // The option takes a bare name, and the expected message shows it joined to the run's
    // directory, not to the working directory.
    const Loaded_t l3 = load(dir3, {"--complementaryNodeFloatInfoFileName", "absent.txt"});
    EXPECT_EQ(l3.process.status, 1);
    EXPECT_NE(
        l3.loading.find("*** ERROR *** Could not open complementary node float info file " + dir3 + "/absent.txt\n"),
        std::string::npos);
}

TEST(InputFiles, PrefixNamesEveryFileOfTheRun) {
    Run_t run;
    run.prefix = "run1";
    // Empty but present, so that the "found" message with the prefixed path is printed; with null
    // the run would take the "not found" path.
    run.slr = "";
    const std::string dir = writeRun(run);
    const Loaded_t l = load(dir);
    EXPECT_EQ(l.process.status, 0);
    EXPECT_NE(l.loading.find("Loading position file " + dir + "/run1-positions.log...\n"), std::string::npos);
    EXPECT_NE(l.loading.find("Looking for SLR positions file...  " + dir + "/run1-SLRPositions.log found\n"),
              std::string::npos);
    EXPECT_NE(l.loading.find("Opening events file " + dir + "/run1-events.log...\n"), std::string::npos);
}

// An SLR line is matched by using its id as an index into the loaded nodes, and the node stored
// there must carry the same id. A mismatch is a warning and the line is skipped; a line with too
// few values ends the program.
TEST(InputFiles, SlrZonesGoToTheNodeAtTheirIndex) {
    struct Case_t {
        std::string name;
        std::string positions, slr;
        std::vector<std::string> expected;  // lines that must appear
        int status;
    };
    const std::string warning =
        "*** WARNING *** node identifier inconsistent between positions and SLR positions files\n";
    // In the third case two nodes are loaded with ids 0 and 5. Id 2 is past the end, -1 is before
    // the start, and 1 is a valid index but holds node 5, so three warnings come and no zone is
    // stored. Text after the fourth value is ignored, as "1 4 5 6 extra" shows.
    const std::vector<Case_t> cases = {
        {"zones stored",
         "0 1 1 1\n1 2 2 2\n",
         "1 4 5 6 extra\n0 -1 2 3\n",
         {"  2 SLR positions loaded for 2 nodes\n", "node 0 1 1 1 zone -1 2 3", "node 1 2 2 2 zone 4 5 6",
          "useSLRZones 1"},
         0},
        {"empty file still sets the flag",
         "0 1 1 1\n",
         "",
         {"  0 SLR positions loaded for 1 nodes\n", "useSLRZones 1"},
         0},
        {"ids out of range or at another index",
         "0 1 1 1\n5 2 2 2\n",
         "2 1 1 1\n-1 1 1 1\n1 7 7 7\n",
         {warning + warning + warning + "  0 SLR positions loaded for 2 nodes\n"},
         0},
        {"fewer than four values", "0 1 1 1\n", "0 1 2\n", {"*** WARNING *** parse error on line: 0 1 2\n\n"}, 1},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Run_t run;
        run.positions = c.positions;
        run.slr = c.slr.c_str();
        const std::string dir = writeRun(run);
        const Loaded_t l = load(dir);
        EXPECT_EQ(l.process.status, c.status);
        // Expected in the failing case as well, because the file is announced before its lines are
        // parsed.
        EXPECT_NE(l.loading.find("Looking for SLR positions file...  " + dir + "/SLRPositions.log found\n"),
                  std::string::npos);
        for (const std::string& line : c.expected)
            EXPECT_NE(l.loading.find(line), std::string::npos) << line << l.loading;
    }
}

// The range of the values sets a ratio, and complementaryColour turns each value and that ratio
// into a colour. A node without a line keeps value 0 and gets the colour of zero, pure green.
TEST(InputFiles, ComplementaryValuesColourTheNodes) {
    struct Case_t {
        std::string name;
        std::string values;
        std::vector<std::string> expected;
    };
    const std::string positions = "0 1 1 1\n1 2 2 2\n2 3 3 3\n";
    // With 10 and 20 the ratio is 255 / (20 - 10) = 25.5. Value 10 gives blue 10 * 25.5 = 255 and
    // green 255 - 255 = 0; value 20 gives blue 510 and green -255. The last case checks no colour,
    // just that all three lines are counted and the program ends normally.
    const std::vector<Case_t> cases = {
        {"negative values ramp from green to red",
         "0 -2\n1 -1\n",
         {"min: -2  max: 1.17549e-38\n", "node 0 1 1 1 zone 0 0 0 value -2 rgb 255 0 0",
          "node 1 2 2 2 zone 0 0 0 value -1 rgb 127 127 0", "node 2 3 3 3 zone 0 0 0 value 0 rgb 0 255 0",
          "2 complementary float informations loaded for 3 nodes\n"}},
        {"positive values far from zero leave the byte range",
         "0 10\n1 20\n",
         {"min: 10  max: 20\n", "value 10 rgb 0 0 255", "value 20 rgb 0 -255 510", "value 0 rgb 0 255 0"}},
        {"equal values give the colour of zero",
         "0 5\n1 5\n2 5\n",
         {"min: 5  max: 5\n", "node 0 1 1 1 zone 0 0 0 value 5 rgb 0 255 0",
          "node 2 3 3 3 zone 0 0 0 value 5 rgb 0 255 0"}},
        {"short lines are skipped with a warning",
         "0\n1 0.5\n",
         {"*** WARNING *** parse error on line: 0\n\n", "1 complementary float informations loaded for 3 nodes\n"}},
        {"unknown ids are skipped",
         "7 1.5\n-1 2\n0 1e2\n",
         {"*** WARNING *** node identifier inconsistent between positions and SLR positions files\n", "value 100 rgb",
          "1 complementary float informations loaded for 3 nodes\n"}},
        {"infinite and undefined values give defined colours",
         "0 inf\n1 nan\n2 -inf\n",
         {"3 complementary float informations loaded for 3 nodes\n"}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Run_t run;
        run.positions = positions;
        run.complementary = c.values.c_str();
        const std::string dir = writeRun(run);
        const Loaded_t l = load(dir, {"--complementaryNodeFloatInfoFileName", "values.txt"});
        // Short lines and unknown ids are skipped here without ending the program, unlike a short
        // line of the positions or SLR files.
        EXPECT_EQ(l.process.status, 0);
        EXPECT_NE(l.loading.find("Loading complementary float informations from " + dir + "/values.txt\n"),
                  std::string::npos);
        EXPECT_NE(l.loading.find("hasComplementaryFloat 1"), std::string::npos);
        for (const std::string& line : c.expected)
            EXPECT_NE(l.loading.find(line), std::string::npos) << line << l.loading;
    }
}

// Calls the colour function directly. The sign of the value picks the channel that grows, red
// below zero and blue above, by the size of value times ratio, while green falls from 255 by the
// same amount.
TEST(InputFiles, ComplementaryRampFollowsTheSignOfTheValue) {
    struct Case_t {
        float value, ratio;
        int32_t red, green, blue;
    };
    // For -1 and ratio 127.5 the product is 127.5 in size: red is cut to 127, and green, 255 -
    // 127.5, also to 127. For 1e30 * 1e30 the product exceeds the float range, and the channels
    // must end at the limits of int32_t instead of an undefined conversion.
    const std::vector<Case_t> cases = {
        {0.0f, 25.5f, 0, 255, 0},     {-0.0f, 25.5f, 0, 255, 0},
        {-2.0f, 127.5f, 255, 0, 0},   {-1.0f, 127.5f, 127, 127, 0},
        {20.0f, 25.5f, 0, -255, 510}, {10.0f, 25.5f, 0, 0, 255},
        {5.0f, 0.0f, 0, 255, 0},      {1e30f, 1e30f, 0, INT32_MIN, INT32_MAX},
    };
    for (const Case_t& c : cases) {
        // No expected channel is -1, so a channel that the call leaves unwritten shows up as a
        // failure.
        int32_t r = -1, g = -1, b = -1;
        complementaryColour(c.value, c.ratio, r, g, b);
        EXPECT_EQ(r, c.red) << c.value;
        EXPECT_EQ(g, c.green) << c.value;
        EXPECT_EQ(b, c.blue) << c.value;
    }
}

// The ratio is Z divided by X in whole numbers, and the height is 620 * ratio + 120, capped at
// 1300. 1999999 / 1000000 gives 1 and so 740; one nanometre more gives 2, and 1360 becomes 1300.
TEST(InputFiles, ProvisionalWindowHeightFollowsTheIntegerRatio) {
    struct Case_t {
        std::string x, z, ratio, height;
    };
    // In the last case 620 * 2000000000 is far beyond 32 bits, so the cap must hold for a product
    // that would overflow an int.
    const std::vector<Case_t> cases = {
        {"1000000", "500000", "0", "120"},    // Z smaller than X: ratio 0
        {"1000000", "1999999", "1", "740"},   // (1220 - 600) * 1 + 120
        {"1000000", "2000000", "2", "1300"},  // 1360 capped at 1300
        {"1", "2000000000", "2000000000", "1300"},
    };
    for (const Case_t& c : cases) {
        Run_t run;
        run.worldX = c.x;
        run.worldZ = c.z;
        const Loaded_t l = load(writeRun(run));
        // rfind with start position 0 can match just at the beginning, so this checks that the
        // output starts with the window lines.
        EXPECT_EQ(l.loading.rfind(windowLines(c.x, c.z, c.ratio, c.height), 0), 0u) << l.loading;
    }
}

// The result is the number of values stored, from which the position loader can tell its two forms
// apart. The last argument bounds the writes: nine numbers with room for seven give 7.
TEST(InputFiles, ScanIntegersStopsAtTheFirstNonInteger) {
    int64_t v[7];
    EXPECT_EQ(scanIntegers("1 2 3 4", v, 7), 4);
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(scanIntegers("1 2 3 4 5 6 7 8 9", v, 7), 7);
    EXPECT_EQ(scanIntegers("", v, 7), 0);
    EXPECT_EQ(scanIntegers("   \n", v, 7), 0);
    // The 4 after the word is not reached: scanning stops at the first failure and does not skip
    // to the next number.
    EXPECT_EQ(scanIntegers("12 abc 4", v, 7), 1);
    EXPECT_EQ(scanIntegers("-9223372036854775808 +5", v, 7), 2);
    // The smallest 64-bit integer has no positive counterpart, so reading the digits first and
    // negating afterwards would overflow on it.
    EXPECT_EQ(v[0], INT64_MIN);
    EXPECT_EQ(v[1], 5);
}
