// Command-line handling of the parameter object: the viewer's and the simulator's option sets, help,
// version and parse errors of the real binary, the precedence of file names, and the checks on values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "test_support.h"
#include "dravik/chronogram.h"
#include "scenario_parameters.h"

namespace {

// Smallest scenario the tests here build parameters from. Several values are relied on elsewhere:
// the log prefix p gives the position file name p-positions.log, and the zero deviation lets the
// simulator start without --doNotUseNeighboursList. The deviation test also searches for the exact
// text commRangeStandardDeviation_nm="0", so keep that spelling when editing.
const std::string minimalScenario =
    "<scenario><world sizeX_nm=\"1000\" sizeY_nm=\"1000\" sizeZ_nm=\"0\"/>"
    "<routing><flooding/></routing><log prefix=\"p\"/>"
    "<modulation><ts-ook pulseDuration_fs=\"100\" defaultCommRange_nm=\"1000\" maxConcurrentReceptions=\"1\" "
    "minIntervalBetweenSends=\"1\" minIntervalBetweenReceiveAndSend=\"1\" commRangeStandardDeviation_nm=\"0\"/>"
    "</modulation></scenario>";

// A directory holding a valid scenario under `name`.
std::string scenarioDir(const std::string& name = "scenario.xml", const std::string& text = minimalScenario) {
    // Callers append "/" and a file name to this path and compare the result with what the
    // parameters report, so it has to come back without a trailing slash. Nothing but the scenario
    // is written there, which is why a full viewer run in it stops at the absent position file.
    const std::string dir = makeTempDir();
    writeFile(dir + "/" + name, text);
    return dir;
}

// Position of the first line of a help text that starts with `start`, or npos.
size_t helpLine(const std::string& help, const std::string& start) { return help.find("\n   " + start); }

}  // namespace

// Runs the real viewer binary and walks down its help text. The position found for an option must
// lie after the one before it, so a missing option, a changed label and a changed order all fail.
TEST(CommandLineHelp, ListsTheElevenViewerOptionsMostRecentlyRegisteredFirst) {
    const ProcessResult_t r = runDravik({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with start position 0 can match at index 0 alone, so this is a "starts with" test: the
    // version line must come before the help.
    EXPECT_EQ(r.out.rfind("Dravik 0.9.5+\n", 0), 0u);
    EXPECT_NE(
        unwrapped(r.out).find("Dravik is a program to visualise the log files of Varkel.  Varkel is a fast wireless "
                              "nanonetwork bit-level simulator for routing and transport levels."),
        std::string::npos);
    // Each option with its type label and description, in the help's order (reverse of registration).
    const std::vector<std::pair<std::string, std::string>> options = {
        {"--scenarioFile <string>", "Scenario file"},
        {"-D <string>,  --scenarioDirectory <string>", "Directory for this scenario"},
        {"--prefix <string>", "Prefix for the log files"},
        {"--3d", "Use 3D interface"},
        {"--initialTimeSkip <long>", "Directly jump to this date"},
        {"-s <long>,  --stepLength <long>", "Step length for channel usage mode"},
        {"--nodeZoom <int>", "Diameter, in pixels, of nodes when displayed"},
        {"--chrono <int>", "Switch to chronogram mode and shows the specified node"},
        {"--cn <long>  (accepted multiple times)", "IDs of other nodes to display in chronogram mode"},
        {"--complementaryNodeFloatInfoFileName <string>",
         "File containing a float value per node to be displayed as color scale"},
        {"--,  --ignore_rest", ""},
        {"--version", ""},
        {"-h,  --help", ""},
        {"<string>", "Scenario file (the same as --scenarioFile)"},
    };
    // Zero works as the starting value because the version line comes first, so any match of
    // helpLine() lies at a position above 0.
    size_t previous = 0;
    for (const auto& [option, description] : options) {
        // The position is taken in the raw text because helpLine() depends on the line break and
        // the three-space indent. Those also keep the entry "<string>" from matching inside
        // "--prefix <string>", since it must stand at the start of a line.
        const size_t at = helpLine(r.out, option);
        // Must be an ASSERT: with npos the substr() below would throw std::out_of_range instead of
        // reporting which option is missing.
        ASSERT_NE(at, std::string::npos) << option;
        EXPECT_GT(at, previous) << option << " is out of order";
        // The search starts at the option's own line, so a description that appears only above it
        // does not count. An empty description is found at position 0 of any text, so those
        // entries are checked for presence and order alone.
        EXPECT_NE(unwrapped(r.out.substr(at)).find(description), std::string::npos) << option;
        previous = at;
    }
    // These are plain substring searches over the whole text, so a viewer description that merely
    // mentioned one of these options would fail too.
    for (const char* simulatorOption : {"--genericNodesCount", "--routing", "--deden", "--ecc", "--graphicMode"})
        EXPECT_EQ(r.out.find(simulatorOption), std::string::npos) << simulatorOption;
}

// Asks for the version through the switch. The text is searched for rather than compared whole,
// which leaves room for other output around it, while stderr must stay empty.
TEST(CommandLineHelp, VersionPrintsTheVersionAndEndsWithStatusZero) {
    const ProcessResult_t r = runDravik({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("version: 0.9.5+"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

// Counterpart of the viewer's help test with the list written the other way round: options stand
// in registration order, so their positions in the help must fall from one entry to the next. A
// new option belongs in this list at the place where it is registered.
TEST(CommandLineHelp, SimulatorHelpListsItsThirtyFourOptionsThenTheSharedFour) {
    const ProcessResult_t r = runSimulatorEntry({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        unwrapped(r.out).find(" Varkel is a fast wireless nanonetwork bit-level simulator for routing and transport "
                              "levels. "),
        std::string::npos);
    // Registration order; the help lists them most recently registered first.
    const std::vector<std::string> registered = {"-g,  --graphicMode",
                                                 "--payloadRNGSeed <int>",
                                                 "--D1GrowRate <float>",
                                                 "--D1ErrorMax <float>",
                                                 "--D1MaxTic <int>",
                                                 "--D1MaxRound <int>",
                                                 "--D1RemainingFreeRounds <int>",
                                                 "--D1MinPacketsForTermination <int>",
                                                 "--D1DoNotSimulateFlood",
                                                 "--loadSLRPositionsFromFile",
                                                 "--slrPathWidth <int>",
                                                 "--probability <float>",
                                                 "--rangeBig <distance_t>",
                                                 "--rangeSmall <distance_t>",
                                                 "--hcdPathWidth <int>",
                                                 "--backoffRedundancy <int>",
                                                 "--backoffMultiplier <float>",
                                                 "--disableLogsAtNodeLevel",
                                                 "--disableLogsAtRoutingLevel",
                                                 "--sleepRNGSeed <int>",
                                                 "--awakenNodes <int>",
                                                 "--awakenDuration <int>",
                                                 "--dedenLoadEstimationFromFile",
                                                 "--dedenRNGSeed <int>",
                                                 "--deden",
                                                 "--nodePositionNoise <int>",
                                                 "--backoffRNGSeed <int>",
                                                 "--defaultBackoffWindow <int>",
                                                 "--defaultBeta <long>",
                                                 "--genericNodesCount <int>",
                                                 "--genericNodesRNGSeed <int>",
                                                 "--ecc <int>",
                                                 "--doNotUseNeighboursList",
                                                 "--routing <string>",
                                                 "--prefix <string>",
                                                 "-D <string>,  --scenarioDirectory <string>",
                                                 "--scenarioFile <string>"};
    // npos stands for "no option found yet", so the first entry, which ends up lowest in the help,
    // is not compared with anything.
    size_t previous = std::string::npos;
    for (const std::string& option : registered) {
        // The closing line break forces a match of the complete line. Without it, --deden would
        // also be satisfied by the line of --dedenRNGSeed, and a missing --deden switch could go
        // unnoticed.
        const size_t at = r.out.find("\n   " + option + "\n");
        ASSERT_NE(at, std::string::npos) << option;
        if (previous != std::string::npos) {
            EXPECT_LT(at, previous) << option << " is out of order";
        }
        previous = at;
    }
    // The fourth shared entry is the positional file name. It is recognised by its description,
    // and its place in the order is not checked.
    EXPECT_NE(r.out.find("Scenario file (the same as --scenarioFile)"), std::string::npos);
    for (const char* viewerOption : {"--chrono", "--cn", "--3d", "--stepLength", "--nodeZoom"})
        EXPECT_EQ(r.out.find(viewerOption), std::string::npos) << viewerOption;
}

// Compares fragments of descriptions, letter for letter, against the unwrapped help. Any rewording
// in the option definitions, even of a single letter, has to be repeated here.
TEST(CommandLineHelp, SimulatorDescriptionsAreThoseOfItsOptions) {
    const ProcessResult_t r = runSimulatorEntry({"--help"});
    for (const char* description :
         {"Maximim number of erroneous bits which can be corrected by a form of error correction code, i.e. a",
          "Disable routing agent level logs -- NOT IMPLEMENTED", "Enable neighbours estimation using DEDeN",
          "Save (a lot) of memory in high density scenarios, but slower", "Seed used for randomly positioning",
          "Make all nodes sleep to match the given awaken time per Ts; enables"})
        EXPECT_NE(unwrapped(r.out).find(description), std::string::npos) << description;
    // Viewer-only options are parse errors for the simulator.
    EXPECT_EQ(runSimulatorEntry({"--chrono", "3"}).status, 1);
}

// Runs the viewer once for each bad command line. All but the last case name a directory with a
// valid scenario, so the failure has to come from the arguments and not from the input files.
TEST(CommandLineParseErrors, EndWithStatusOneAndTheParsersMessage) {
    const std::string dir = scenarioDir();
    // a.xml and b.xml are not created in the directory, yet a parse error is expected for them:
    // the second positional argument must be refused before any file is looked for.
    const std::vector<std::vector<std::string>> cases = {
        {"-D", dir, "--genericNodesCount", "3"},  // simulator-only option with a value
        {"-D", dir, "--deden"},                   // simulator-only switch
        {"-D", dir, "--routing", "x"},
        {"-D", dir, "--unknown"},
        {"-D", dir, "--chrono"},           // missing value
        {"-D", dir, "--chrono", "abc"},    // unconvertible value
        {"-D", dir, "--nodeZoom", "1.5"},  // not an int
        {"-D", dir, "-s", "12x"},
        {"-D", dir, "a.xml", "b.xml"},  // a second positional argument
        {"-D"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ProcessResult_t r = runDravik(args);
        // The joined arguments label the failure messages, since all cases share the same
        // expectations.
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 1) << shown;
        // An exact comparison: the version line is printed before parsing, and a parse error must
        // end the run before the directory and scenario file lines that a successful parse prints.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n") << shown;
        EXPECT_NE(r.err.find("PARSE ERROR"), std::string::npos) << shown << r.err;
    }
}

// Starts the binary inside the prepared directory with an empty argument list, so both the
// directory "." and the name scenario.xml have to come from the defaults.
TEST(CommandLineFiles, NoArgumentsReadsScenarioXmlInTheCurrentDirectory) {
    const std::string dir = scenarioDir();
    const ProcessResult_t r = runDravik({}, dir);
    EXPECT_NE(r.out.find("\n  directory:        .\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n  scenario file:    ./scenario.xml\n"), std::string::npos);
    // The run's files are looked for in the same directory; this one has none.
    EXPECT_NE(r.out.find("\nError while opening position file ./p-positions.log\n"), std::string::npos);
    // The status comes from the absent position file, not from the parameters: the directory and
    // scenario lines checked above were already printed by then.
    EXPECT_EQ(r.status, 1);
}

// Shows how the file name is chosen and joined to the directory. A positional name wins over
// --scenarioFile: with "--scenarioFile other.xml my.xml" the result is my.xml, although both files
// exist.
TEST(CommandLineFiles, DirectoryAndFileNamesFollowTheirPrecedence) {
    const std::string dir = scenarioDir("my.xml");
    writeFile(dir + "/other.xml", minimalScenario);
    // The directory must be the second argument of a case, because the last check of the loop
    // compares it with args[1].
    struct Case_t {
        std::vector<std::string> args;
        std::string fileName, completeName;
    };
    const std::vector<Case_t> cases = {
        {{"-D", dir, "my.xml"}, "my.xml", dir + "/my.xml"},
        {{"-D", dir + "/", "my.xml"}, "my.xml", dir + "/my.xml"},
        {{"--scenarioDirectory", dir, "--scenarioFile", "other.xml"}, "other.xml", dir + "/other.xml"},
        {{"-D", dir, "--scenarioFile", "other.xml", "my.xml"}, "my.xml", dir + "/my.xml"},
    };
    for (const Case_t& c : cases) {
        // Building the parameters prints to stdout, which is captured to keep the test log
        // readable. Each capture has to be ended before the next one starts, as GoogleTest allows
        // one stdout capture at a time.
        testing::internal::CaptureStdout();
        const ScenarioParameters* p = buildViewerParameters(c.args);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(p->getScenarioFileName(), c.fileName);
        EXPECT_EQ(p->getScenarioFileCompleteName(), c.completeName);
        // The directory is reported exactly as typed, trailing slash included, while the complete
        // name gets a single separator: "dir/" stays "dir/", yet the file is "dir/my.xml" and not
        // "dir//my.xml".
        EXPECT_EQ(p->getScenarioDirectory(), c.args[1]);
    }
}

// Builds the viewer's parameters in this process and reads them back through the getters. The
// first case passes nothing beyond the directory and so pins the defaults.
TEST(CommandLineViewerOptions, SetTheirMembersOrKeepTheirDefaults) {
    const std::string dir = scenarioDir();
    // Cases differ in which getters matter, so each carries its own check function next to its
    // arguments.
    struct Case_t {
        std::vector<std::string> args;
        std::function<void(const ScenarioParameters&)> check;
    };
    const std::vector<Case_t> cases = {
        {{},
         [](const ScenarioParameters& p) {
             EXPECT_FALSE(p.getD3Mode());
             EXPECT_EQ(p.getStepDuration(), 1000000);
             EXPECT_EQ(p.getInitialTimeSkip(), 0);
             EXPECT_EQ(p.getChronoNodeId(), -1);
             EXPECT_EQ(p.getNodeZoom(), 3);
             EXPECT_EQ(p.getComplementaryNodeFloatInfoFileName(), "");
             EXPECT_TRUE(p.getOthersNodesToDisplay().empty());
         }},
        {{"--3d", "-s", "5000000000", "--initialTimeSkip", "7000000000", "--nodeZoom", "5", "--chrono", "12",
          "--complementaryNodeFloatInfoFileName", "values.txt"},
         [](const ScenarioParameters& p) {
             EXPECT_TRUE(p.getD3Mode());
             // 5000000000 is above 2147483647, the largest 32-bit int, so this and the 7000000000
             // below fail if the option or its member is narrowed to 32 bits.
             EXPECT_EQ(p.getStepDuration(), 5000000000);
             EXPECT_EQ(p.getInitialTimeSkip(), 7000000000);
             EXPECT_EQ(p.getNodeZoom(), 5);
             EXPECT_EQ(p.getChronoNodeId(), 12);
             EXPECT_EQ(p.getComplementaryNodeFloatInfoFileName(), "values.txt");
         }},
        {{"--stepLength", "250"}, [](const ScenarioParameters& p) { EXPECT_EQ(p.getStepDuration(), 250); }},
        {{"--cn", "4", "--cn", "9", "--cn", "4"},
         [](const ScenarioParameters& p) {
             // Repeated --cn values are kept in the order given, duplicates included: 4, 9, 4
             // stays three entries.
             EXPECT_EQ(p.getOthersNodesToDisplay(), (std::vector<int>{4, 9, 4}));
         }},
        {{"--chrono", "-1"}, [](const ScenarioParameters& p) { EXPECT_EQ(p.getChronoNodeId(), -1); }},
    };
    for (const Case_t& c : cases) {
        std::vector<std::string> args{"-D", dir};
        // The case's own arguments follow the directory, so the default scenario.xml is found in
        // every case.
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::internal::CaptureStdout();
        const ScenarioParameters* p = buildViewerParameters(args);
        testing::internal::GetCapturedStdout();
        c.check(*p);
    }
}

// The viewer does not register these options, so their members hold zero and not the simulator's
// defaults. D1MaxTic, for example, is 0 here but 1 in a simulator started without options. Code
// shared by both programs must not count on the simulator's defaults when it runs in the viewer.
TEST(CommandLineViewerOptions, SimulatorOnlyMembersStayZeroInTheViewer) {
    const std::string dir = scenarioDir();
    testing::internal::CaptureStdout();
    const ScenarioParameters* p = buildViewerParameters({"-D", dir});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(p->getD1MaxTic(), 0);
    EXPECT_EQ(p->getD1MaxRound(), 0);
    EXPECT_EQ(p->getD1GrowRate(), 0.0f);
    // Both log flags are true by default in the simulator, where switches turn them off; in the
    // viewer they are false without any switch.
    EXPECT_FALSE(p->getLogAtNodeLevel());
    EXPECT_FALSE(p->getLogAtRoutingLevel());
    EXPECT_FALSE(p->getGraphicMode());
    // Zero here, whereas a simulator started without --rangeBig reports -1.
    EXPECT_EQ(p->getRangeBig(), 0);
    EXPECT_EQ(p->getBackoffMultiplier(), 0.0f);
    EXPECT_FALSE(p->getDeden());
    EXPECT_FALSE(p->getSleep());
    EXPECT_EQ(p->getNodePositionNoise(), 0);
    EXPECT_EQ(p->getCommunicationRangeSetup(), 0);
}

// Without a chronogram node, a step length of 0 or less and a negative time skip are refused. The
// real binary is run because the refusal ends the process.
TEST(CommandLineViewerOptions, StepLengthMustBePositiveAndTimeSkipNotNegativeInTheMaps) {
    const std::string dir = scenarioDir();
    // The messages name the long option and repeat the value, also when the short form was used:
    // "-s 0" is reported as "--stepLength 0".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-s", "0"}, "*** ERROR *** the step length must be greater than 0 fs (--stepLength 0)\n"},
        {{"--stepLength", "-5"}, "*** ERROR *** the step length must be greater than 0 fs (--stepLength -5)\n"},
        {{"--initialTimeSkip", "-1"},
         "*** ERROR *** the initial time skip must not be negative (--initialTimeSkip -1)\n"},
        {{"--3d", "--initialTimeSkip", "-5000"},
         "*** ERROR *** the initial time skip must not be negative (--initialTimeSkip -5000)\n"},
        {{"--chrono", "-1", "--initialTimeSkip", "-1"},  // -1: no chronogram node, the 2D map
         "*** ERROR *** the initial time skip must not be negative (--initialTimeSkip -1)\n"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> args{"-D", dir};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult_t r = runDravik(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
        // Only the version line reaches stdout, so the refusal comes before the summary of the
        // parameters is printed.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
    }
}

// The negative skip refused for the maps is accepted once a chronogram node is chosen. It is
// checked twice: first through a whole start-up in a separate process, then through the view
// opened in this one.
TEST(CommandLineViewerOptions, ChronogramTakesANegativeTimeSkipAsTheLeftEdgeOfItsWindow) {
    // Node 0 is a real node, so chronogram mode must be recognised by comparing with the -1
    // default and not by testing for a non-zero id.
    const std::vector<std::vector<std::string>> cases = {
        {"--chrono", "2", "--initialTimeSkip", "-5000"},
        {"--3d", "--chrono", "0", "--initialTimeSkip", "-5000"},  // the chronogram wins over the 3D map
    };
    for (const std::vector<std::string>& extra : cases) {
        // The chrono fixture replaces the usual temporary directory because start-up has to run to
        // a successful end here, and a directory with nothing but a scenario stops at the missing
        // position file.
        std::vector<std::string> args{"-D", fixturePath("chrono")};
        args.insert(args.end(), extra.begin(), extra.end());
        // The viewer's start-up as a program of its own: a refusal would end it with status 1.
        const ProcessResult_t r = runProgram(VIEWER_ENTRY_BINARY, args);
        EXPECT_EQ(r.status, 0) << extra[0];
        EXPECT_EQ(r.err, "") << extra[0];
        // The spaces on both sides make the match exact: -50000 would not pass for -5000.
        EXPECT_NE(r.out.find(" initialTimeSkip -5000 "), std::string::npos) << r.out;
    }
    testing::internal::CaptureStdout();
    // The returned pointer is dropped on purpose: the call is made for the parameters it leaves in
    // place. The view opened below gets no time skip as an argument, so it has to take it from
    // them.
    buildViewerParameters({"-D", fixturePath("chrono"), "--chrono", "2", "--initialTimeSkip", "-5000"});
    testing::internal::GetCapturedStdout();
    const ChronogramView_t view = openChronogramView(Window2d_t{}, viewOptions());
    // The skip becomes the current time of the view unchanged, without being clamped to 0.
    EXPECT_EQ(view.view.currentTime, -5000);
    EXPECT_EQ(view.view.stepDuration, 1000000);
}

// Builds one parameter object from defaults and one with values different from them, then reads
// both. An option that is parsed but not stored shows up as a default in the second object.
TEST(CommandLineSimulatorOptions, TakeTheirDefaultsAndValues) {
    const std::string dir = scenarioDir();
    testing::internal::CaptureStdout();
    // This object is still read after the second one has been built, so building new parameters
    // must not destroy earlier ones.
    const ScenarioParameters* d = buildSimulatorParameters({"-D", dir});
    const std::vector<std::string> values = {"-D",
                                             dir,
                                             "-g",
                                             "--D1GrowRate",
                                             "3.5",
                                             "--D1ErrorMax",
                                             "4.25",
                                             "--D1MaxTic",
                                             "2",
                                             "--D1MaxRound",
                                             "30",
                                             "--D1RemainingFreeRounds",
                                             "4",
                                             "--D1MinPacketsForTermination",
                                             "50",
                                             "--D1DoNotSimulateFlood",
                                             "--loadSLRPositionsFromFile",
                                             "--slrPathWidth",
                                             "6",
                                             "--probability",
                                             "0.25",
                                             "--rangeBig",
                                             "9000000000",
                                             "--rangeSmall",
                                             "100",
                                             "--hcdPathWidth",
                                             "7",
                                             "--backoffRedundancy",
                                             "8",
                                             "--backoffMultiplier",
                                             "1.5",
                                             "--disableLogsAtNodeLevel",
                                             "--disableLogsAtRoutingLevel",
                                             "--sleepRNGSeed",
                                             "9",
                                             "--awakenNodes",
                                             "10",
                                             "--dedenRNGSeed",
                                             "11",
                                             "--dedenLoadEstimationFromFile",
                                             "--nodePositionNoise",
                                             "4294967297",
                                             "--ecc",
                                             "2",
                                             "--doNotUseNeighboursList"};
    const ScenarioParameters* s = buildSimulatorParameters(values);
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(d->getGraphicMode());
    EXPECT_EQ(d->getD1GrowRate(), 2.0f);
    EXPECT_EQ(d->getD1ErrorMax(), 10.0f);
    EXPECT_EQ(d->getD1MaxTic(), 1);
    EXPECT_EQ(d->getD1MaxRound(), 20);
    EXPECT_EQ(d->getD1RemainingFreeRounds(), 1);
    EXPECT_EQ(d->getD1MinPacketsForTermination(), 100);
    EXPECT_EQ(d->getSlrPathWidth(), 1);
    // -1 marks a range that was not given; the viewer's value for the same member is 0.
    EXPECT_EQ(d->getRangeBig(), -1);
    EXPECT_EQ(d->getRangeSmall(), -1);
    EXPECT_EQ(d->getBackoffMultiplier(), 1.0f);
    // The options are switches that disable, while the members say whether logging is on, so the
    // value is inverted: true without the switch, false with it.
    EXPECT_TRUE(d->getLogAtNodeLevel());
    EXPECT_TRUE(d->getLogAtRoutingLevel());
    // The duration has a default although sleeping is off, so a non-zero duration does not mean
    // that nodes sleep; ask getSleep().
    EXPECT_EQ(d->getAwakenDuration(), 100000);
    EXPECT_FALSE(d->getSleep());
    // One output exists by default; --deden raises the number to three.
    EXPECT_EQ(d->getMapOutPutFiles().size(), 1u);

    EXPECT_TRUE(s->getGraphicMode());
    // 3.5, 4.25, 0.25 and 1.5 have exact binary representations, so comparing floats for equality
    // is reliable here. A value such as 0.1 would need its f suffix to compare equal.
    EXPECT_EQ(s->getD1GrowRate(), 3.5f);
    EXPECT_EQ(s->getD1ErrorMax(), 4.25f);
    EXPECT_EQ(s->getD1MaxTic(), 2);
    EXPECT_EQ(s->getD1MaxRound(), 30);
    EXPECT_EQ(s->getD1RemainingFreeRounds(), 4);
    EXPECT_EQ(s->getD1MinPacketsForTermination(), 50);
    EXPECT_TRUE(s->getD1DoNotSimulateInitFlood());
    EXPECT_EQ(s->getLoadSLRPositionsFromFile(), 1);
    EXPECT_EQ(s->getSlrPathWidth(), 6);
    EXPECT_EQ(s->getProbability(), 0.25f);
    // Above the 32-bit range, so the distance has to be kept in a wider type all the way from the
    // parser to the getter.
    EXPECT_EQ(s->getRangeBig(), 9000000000);
    EXPECT_EQ(s->getRangeSmall(), 100);
    EXPECT_EQ(s->getHcdPathWidth(), 7);
    EXPECT_EQ(s->getBackoffRedundancy(), 8);
    EXPECT_EQ(s->getBackoffMultiplier(), 1.5f);
    EXPECT_FALSE(s->getLogAtNodeLevel());
    EXPECT_FALSE(s->getLogAtRoutingLevel());
    EXPECT_EQ(s->getSleepRNGSeed(), 9);
    EXPECT_EQ(s->getAwakenNodes(), 10);
    // Sleeping is on although --awakenDuration is not among the values: --sleepRNGSeed and
    // --awakenNodes together are enough.
    EXPECT_TRUE(s->getSleep());
    EXPECT_EQ(s->getDedenRNGSeed(), 11);
    EXPECT_TRUE(s->getDedenLoadEstimationFromFile());
    EXPECT_EQ(s->getNodePositionNoise(), 1);  // 2^32 + 1 keeps its low 32 bits
    EXPECT_EQ(s->getEcc(), 2);
    EXPECT_TRUE(s->getDoNotUseNeighboursList());
}

// The switch does more than set a flag: it also extends the map of output files that the simulator
// works with.
TEST(CommandLineSimulatorOptions, DedenSwitchAddsTheEstimationAndSummaryOutputs) {
    const std::string dir = scenarioDir();
    testing::internal::CaptureStdout();
    const ScenarioParameters* p = buildSimulatorParameters({"-D", dir, "--deden"});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(p->getDeden());
    const std::map<std::string, logInfo_t> outputs = p->getMapOutPutFiles();
    // The one default output plus the two added by the switch. The size is asserted first because
    // at() throws on a missing key.
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs.at("EstimationLog").suffix, "histo");
    EXPECT_EQ(outputs.at("EstimationLog").io, "stream");
    EXPECT_EQ(outputs.at("SummarizeLog").output, "cout");
    EXPECT_EQ(outputs.at("SummarizeLog").suffix, "sumup");
}

// The value given equals the default of 100000, yet sleeping is enabled. What counts is that the
// option appears on the command line, so comparing the value with its default would not detect it.
TEST(CommandLineSimulatorOptions, AwakenDurationAloneEnablesSleeping) {
    const std::string dir = scenarioDir();
    testing::internal::CaptureStdout();
    const ScenarioParameters* p = buildSimulatorParameters({"-D", dir, "--awakenDuration", "100000"});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(p->getSleep());
}

// The same scenario, with a deviation of 5 nm, is given to the simulator without the switch, to
// the simulator with it, and to the viewer; the first of these must be refused.
TEST(CommandLineSimulatorOptions, DeviationOfTheRangeNeedsDoNotUseNeighboursList) {
    std::string text = minimalScenario;
    const std::string zero = "commRangeStandardDeviation_nm=\"0\"";
    // If the attribute's text in the minimal scenario changes, find() gives npos and replace()
    // throws, so the test cannot quietly continue with a deviation of zero.
    text.replace(text.find(zero), zero.size(), "commRangeStandardDeviation_nm=\"5\"");
    const std::string dir = scenarioDir("scenario.xml", text);
    testing::internal::CaptureStdout();
    // The statement runs in a child process, so its exit leaves this test running and its state
    // untouched. The message is a regular expression matched against stderr, hence the escaped
    // asterisks and dots.
    EXPECT_EXIT(buildSimulatorParameters({"-D", dir}), testing::ExitedWithCode(1),
                "\\*\\*\\* ERROR \\*\\*\\* Incompatible parameters\\. You must not use neighbours list "
                "pre-computation if you intend to use non zero standard deviation of the communication range\\. Add "
                "--doNotUseNeighboursList to your command line\n");
    const ScenarioParameters* p = buildSimulatorParameters({"-D", dir, "--doNotUseNeighboursList"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(p->getCommunicationRangeStandardDeviation(), 5);
    // The viewer never makes the check.
    testing::internal::CaptureStdout();
    // The viewer accepts the deviation as it is; --doNotUseNeighboursList belongs to the
    // simulator's options, so a viewer user could not supply it.
    EXPECT_EQ(buildViewerParameters({"-D", dir})->getCommunicationRangeStandardDeviation(), 5);
    testing::internal::GetCapturedStdout();
}

// The parameters exist once per process, and initialize() asserts that none are set yet. The
// helper can be called repeatedly in this file, but direct callers of initialize() get one call.
TEST(CommandLineLifecycle, SecondInitializeFailsTheAssertion) {
    const std::string dir = scenarioDir();
    testing::internal::CaptureStdout();
    // Leaves parameters in place, which is the state the direct call below must trip over.
    buildViewerParameters({"-D", dir});
    testing::internal::GetCapturedStdout();
    std::string program = "dravik";
    // Shaped like the arguments of main: a writable program name and a closing null pointer that
    // argc does not count.
    char* argv[] = {program.data(), nullptr};
    // The death is expected in a child process, and the pattern is the text of the asserted
    // condition, so renaming that variable changes the expected text. A build with NDEBUG removes
    // assert(), and this test would then fail.
    EXPECT_DEATH(ScenarioParameters::initialize(1, argv, ProgramKind_t::VIEWER), "scenarioParameters == nullptr");
}
