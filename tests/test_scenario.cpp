// Reading of the scenario file: every attribute with its defaults, warnings and command-line overrides,
// checked on the parameter object built in-process, and every fatal error checked on the real binary
// (message, stream and exit status).
#include <gtest/gtest.h>

#include <functional>

#include "test_support.h"
#include "scenario_parameters.h"

namespace {

// The document that the cases edit. Edits match literal text, so attribute order, spacing and
// quotes here are part of what they rely on, and reformatting a line can make their search texts
// miss. The numbers mostly differ from one another, so a value read into the wrong member shows
// up. The two nodes share id 4, which must be neither rejected nor merged, and the second gives
// its X position in millimetres.
const std::string fullScenario = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario>
  <name>full</name>
  <description>every attribute</description>
  <applications><DEDeN enabled="true"/></applications>
  <world sizeX_nm="5000" sizeY_nm="6000" sizeZ_nm="7000">
    <genericNodes count="2" positionRNGSeed="3"/>
    <node id="4" posX_nm="10" posY_nm="20" posZ_nm="30"/>
    <node id="4" posX_mm="1" posY_nm="21" posZ_nm="31"/>
  </world>
  <routing backoffRNGSeed="8" defaultBackoffWindow="9">
    <flooding/>
  </routing>
  <log prefix="pre"/>
  <modulation>
    <ts-ook defaultBeta="12" pulseDuration_fs="100" defaultCommRange_nm="2000" commRangeStandardDeviation_nm="0" maxConcurrentReceptions="4" minIntervalBetweenSends="5" minIntervalBetweenReceiveAndSend="6" payloadRNGSeed="13"/>
  </modulation>
</scenario>
)";

// Pairs of search text and replacement, applied in list order, each to the result of the ones
// before it.
typedef std::vector<std::pair<std::string, std::string>> Edits_t;

// The full scenario with each `from` text replaced by its `to` text; a missing `from` is a test error.
std::string editedScenario(const Edits_t& edits) {
    std::string text = fullScenario;
    for (const auto& [from, to] : edits) {
        // Only the first occurrence is replaced, so the search text has to identify its place:
        // id="4" stands on both nodes, and adding posX_nm="10" ties it to the first. A miss is
        // recorded as a non-fatal failure, and the remaining edits are still applied.
        const size_t at = text.find(from);
        if (at == std::string::npos)
            ADD_FAILURE() << "not in the scenario: " << from;
        else
            text.replace(at, from.size(), to);
    }
    return text;
}

// The file must be called scenario.xml: most tests pass only the directory with -D and expect that
// name in the messages.
std::string dirWithScenario(const std::string& text) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/scenario.xml", text);
    return dir;
}

// What one in-process build leaves behind. The directory is kept because warnings contain the
// complete file name, which differs from run to run and is needed to form the expected text.
struct Built_t {
    const ScenarioParameters* parameters;
    std::string err;
    std::string dir;
};

// Builds the parameters in this process, with the viewer's reader unless simulator is set. The
// edited scenario has to be one that can be read to the end; fatal ones go through runDravik,
// where the exit status can be checked as well.
Built_t build(const Edits_t& edits, const std::vector<std::string>& extraArgs = {}, bool simulator = false) {
    const std::string dir = dirWithScenario(editedScenario(edits));
    std::vector<std::string> args{"-D", dir};
    // The extra options follow -D, so a case lists only what it adds.
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Both streams are captured around the construction alone, so err holds just what the reader
    // wrote.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ScenarioParameters* p = simulator ? buildSimulatorParameters(args) : buildViewerParameters(args);
    // The text is dropped, but the call is needed: it ends the capture, and googletest does not
    // allow a second stdout capture to start while one is active.
    testing::internal::GetCapturedStdout();
    return Built_t{p, testing::internal::GetCapturedStderr(), dir};
}

// One row of the table below. The check is a function because the cases look at different members,
// some of them at several; the expected standard error is compared apart from it, in the loop.
struct MemberCase_t {
    std::string name;
    Edits_t edits;
    std::vector<std::string> args;
    bool simulator;
    std::function<void(const ScenarioParameters&)> check;
    // Expected standard error, with "@" standing for the complete scenario file name.
    std::string err;
};

std::string withPath(std::string text, const std::string& path) {
    // The search resumes after the inserted path, so an "@" inside the path itself is not replaced
    // again and the loop ends. A text with two warnings has both of its marks filled in.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

}  // namespace

// With every warned-about attribute present, the reader must write nothing to standard error. This
// also makes the unedited document a silent base, so output in an edited case comes from its edits
// or options.
TEST(ScenarioReading, FullScenarioFillsEveryMemberSilently) {
    const Built_t b = build({});
    const ScenarioParameters& p = *b.parameters;
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(p.getScenarioName(), "full");
    EXPECT_EQ(p.getScenarioDescription(), "every attribute");
    EXPECT_EQ(p.getWorldXSize(), 5000);
    EXPECT_EQ(p.getWorldYSize(), 6000);
    EXPECT_EQ(p.getWorldZSize(), 7000);
    EXPECT_EQ(p.getGenericNodesNumber(), 2);
    EXPECT_EQ(p.getGenericNodesRNGSeed(), 3);
    const std::vector<NodeInfo> nodes = p.getVectNodeInfo();
    // Asserted before the indexing below. Nodes keep their document order, and the repeated id
    // leaves two entries.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].id, 4);
    EXPECT_EQ(nodes[0].posX, 10);
    EXPECT_EQ(nodes[0].posY, 20);
    EXPECT_EQ(nodes[0].posZ, 30);
    EXPECT_EQ(nodes[1].id, 4);
    // One millimetre is 1000000 nm; positions are stored in nanometres whichever unit the file
    // uses.
    EXPECT_EQ(nodes[1].posX, 1000000);
    EXPECT_EQ(nodes[1].posZ, 31);
    EXPECT_EQ(p.getBackoffRNGSeed(), 8);
    EXPECT_EQ(p.getDefaultBackoffWindow(), 9);
    EXPECT_EQ(p.getRoutingAgentName(), "flooding");
    // A dash is appended to a non-empty prefix. Without a prefix the result is empty, with no
    // dash, as a case in the next test checks.
    EXPECT_EQ(p.getPrefix(), "pre-");
    EXPECT_EQ(p.getDefaultBeta(), 12);
    EXPECT_EQ(p.getPulseDuration(), 100);
    EXPECT_EQ(p.getCommunicationRange(), 2000);
    EXPECT_EQ(p.getCommunicationRangeStandardDeviation(), 0);
    EXPECT_EQ(p.getMaxConcurrentReceptions(), 4u);
    EXPECT_EQ(p.getMinIntervalBetweenSends(), 5);
    EXPECT_EQ(p.getMinIntervalBetweenReceiveAndSend(), 6);
    EXPECT_EQ(p.getPayloadRNGSeed(), 13);
    EXPECT_EQ(ScenarioParameters::getDefaultExtension(), ".log");
    ASSERT_NE(p.getXMLRootNode(), nullptr);
    EXPECT_STREQ(p.getXMLRootNode()->Name(), "scenario");
    // The document has no area element, yet a root area for the nodes must exist.
    ASSERT_NE(p.getRootNodesArea(), nullptr);
    // The viewer ignores the DEDeN element: only the events log is an output.
    const std::map<std::string, logInfo_t> outputs = p.getMapOutPutFiles();
    // Asserted first so that a wrong set of outputs is reported by its size; at() would throw on a
    // missing key.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs.at("EventsLog").output, "file");
    EXPECT_EQ(outputs.at("EventsLog").suffix, "events");
    EXPECT_EQ(outputs.at("EventsLog").io, "smartLog");
}

// Each case edits the full scenario or adds options, then checks the affected members and the
// whole of standard error. An empty expected text therefore means that the default or override
// must be silent, not that messages are ignored.
TEST(ScenarioReading, AttributesTakeTheirValuesDefaultsAndOverrides) {
    // Where both units are given, millimetres win: 2 mm gives 2000000 nm although 5000 nm is there
    // too. A millimetre value that does not parse falls back to the nanometre one. The 5000 mm
    // world is 5000000000 nm, above the 4294967295 that 32 unsigned bits can hold, so world sizes
    // need a 64-bit type from parsing to getter.
    const std::vector<MemberCase_t> cases = {
        {"millimetres win over nanometres",
         {{"sizeX_nm=\"5000\"", "sizeX_nm=\"5000\" sizeX_mm=\"2\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getWorldXSize(), 2000000); },
         ""},
        {"unparsable millimetres count as absent",
         {{"sizeX_nm=\"5000\"", "sizeX_nm=\"5000\" sizeX_mm=\"abc\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getWorldXSize(), 5000); },
         ""},
        {"pulse duration in microseconds times 10^6",
         {{"pulseDuration_fs=\"100\"", "pulseDuration_us=\"1\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPulseDuration(), 1000000); },
         ""},
        {"pulse duration in both units",
         {{"pulseDuration_fs=\"100\"", "pulseDuration_fs=\"100\" pulseDuration_us=\"3\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPulseDuration(), 3000000); },
         ""},
        {"flat world",
         {{"sizeZ_nm=\"7000\"", "sizeZ_nm=\"0\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getWorldZSize(), 0); },
         ""},
        {"world in millimetres beyond 32 bits of nanometres",
         {{"sizeY_nm=\"6000\"", "sizeY_mm=\"5000\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getWorldYSize(), 5000000000); },
         ""},
        {"no name and no description",
         {{"<name>full</name>", ""}, {"<description>every attribute</description>", ""}},
         {},
         false,
         [](const ScenarioParameters& p) {
             // Both elements are optional, and their absence gives empty strings without a
             // warning. The next case shows that an element without text reads the same as an
             // absent one.
             EXPECT_EQ(p.getScenarioName(), "");
             EXPECT_EQ(p.getScenarioDescription(), "");
         },
         ""},
        {"empty name",
         {{"<name>full</name>", "<name/>"}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getScenarioName(), ""); },
         ""},
        {"no prefix",
         {{" prefix=\"pre\"", ""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPrefix(), ""); },
         "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n"},
        {"prefix option wins",
         {},
         {"--prefix", "run1"},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPrefix(), "run1-"); },
         "*** INFO *** Command line parameter overriding attribute \"prefix\"\n"},
        {"prefix option without attribute",
         {{" prefix=\"pre\"", ""}},
         {"--prefix", "run1"},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPrefix(), "run1-"); },
         "*** INFO *** Command line parameter overriding attribute \"prefix\"\n"},
        {"no defaultBeta",
         {{"defaultBeta=\"12\" ", ""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getDefaultBeta(), 1000); },
         "*** WARNING *** no \"defaultBeta\" attribute in \"ts-ook\" element in @\n"},
        {"unparsable defaultBeta",
         {{"defaultBeta=\"12\"", "defaultBeta=\"x12\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getDefaultBeta(), 1000); },
         "*** WARNING *** no \"defaultBeta\" attribute in \"ts-ook\" element in @\n"},
        {"no payloadRNGSeed",
         {{" payloadRNGSeed=\"13\"", ""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getPayloadRNGSeed(), 0); },
         "*** WARNING *** no \"payloadRNGSeed\" attribute in \"ts-ook\" element in @\n"},
        {"no routing attributes",
         {{" backoffRNGSeed=\"8\" defaultBackoffWindow=\"9\"", ""}},
         {},
         false,
         [](const ScenarioParameters& p) {
             // The defaults are a seed of 0 and a window of 100000. Each missing attribute gives
             // its own warning, the seed's first, so reading them in another order would change
             // the expected text.
             EXPECT_EQ(p.getBackoffRNGSeed(), 0);
             EXPECT_EQ(p.getDefaultBackoffWindow(), 100000);
         },
         "*** WARNING *** no \"backoffRNGSeed\" attribute in \"routing\" element in @\n"
         "*** WARNING *** no \"defaultBackoffWindow\" attribute in \"routing\" element in @\n"},
        {"genericNodes without attributes",
         {{"<genericNodes count=\"2\" positionRNGSeed=\"3\"/>", "<genericNodes/>"}},
         {},
         false,
         [](const ScenarioParameters& p) {
             // The element is present but bare: both values fall back to 0, with one warning for
             // each.
             EXPECT_EQ(p.getGenericNodesNumber(), 0);
             EXPECT_EQ(p.getGenericNodesRNGSeed(), 0);
         },
         "*** WARNING *** no \"count\" attribute in \"world\" element in @\n"
         "*** WARNING *** no \"positionRNGSeed\" attribute in \"world\" element in @\n"},
        {"no genericNodes element",
         {{"<genericNodes count=\"2\" positionRNGSeed=\"3\"/>", ""}},
         {},
         false,
         [](const ScenarioParameters& p) {
             // Without the element the values are the same zeros, but nothing is printed, because
             // its attributes are looked up only when it exists. For the same reason
             // --genericNodesCount has no effect without it, as a later case checks.
             EXPECT_EQ(p.getGenericNodesNumber(), 0);
             EXPECT_EQ(p.getGenericNodesRNGSeed(), 0);
         },
         ""},
        {"deviation absent is 0 silently",
         {{" commRangeStandardDeviation_nm=\"0\"", ""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getCommunicationRangeStandardDeviation(), 0); },
         ""},
        {"deviation in millimetres",
         {{"commRangeStandardDeviation_nm=\"0\"", "commRangeStandardDeviation_mm=\"2\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getCommunicationRangeStandardDeviation(), 2000000); },
         ""},
        {"range in millimetres",
         {{"defaultCommRange_nm=\"2000\"", "defaultCommRange_mm=\"3\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getCommunicationRange(), 3000000); },
         ""},
        {"receptions stored unsigned",
         {{"maxConcurrentReceptions=\"4\"", "maxConcurrentReceptions=\"-1\""}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getMaxConcurrentReceptions(), 4294967295u); },
         ""},
        {"only the first world is read",
         {{"</world>", "</world><world sizeX_nm=\"1\" sizeY_nm=\"1\" sizeZ_nm=\"1\"><node id=\"9\"/></world>"}},
         {},
         false,
         [](const ScenarioParameters& p) {
             // The second world has sizes of 1 and one node. Reading it as well would show as a
             // size of 1 or as a third node.
             EXPECT_EQ(p.getWorldXSize(), 5000);
             EXPECT_EQ(p.getVectNodeInfo().size(), 2u);
         },
         ""},
        {"routing agent from text",
         {{"<flooding/>", ""},
          {"<routing backoffRNGSeed=\"8\" defaultBackoffWindow=\"9\">\n    ",
           "<routing backoffRNGSeed=\"8\" defaultBackoffWindow=\"9\">gossip<x/>"}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getRoutingAgentName(), "gossip"); },
         ""},
        {"routing agent from a comment",
         {{"<flooding/>", "<!--commented--><flooding/>"}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getRoutingAgentName(), "commented"); },
         ""},
        {"log children are ignored",
         {{"<log prefix=\"pre\"/>", "<log prefix=\"pre\"><output name=\"x\"/></log>"}},
         {},
         false,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getMapOutPutFiles().size(), 1u); },
         ""},
        {"simulator reads DEDeN",
         {},
         {},
         true,
         [](const ScenarioParameters& p) {
             // The same document as in the viewer cases; only the reader differs. The enabled
             // element raises the outputs from the events log alone to three.
             EXPECT_TRUE(p.getDeden());
             EXPECT_EQ(p.getMapOutPutFiles().size(), 3u);
         },
         ""},
        {"simulator DEDeN without enabled",
         {{"<DEDeN enabled=\"true\"/>", "<DEDeN/>"}},
         {},
         true,
         [](const ScenarioParameters& p) { EXPECT_FALSE(p.getDeden()); },
         "*** WARNING *** \n"},
        {"simulator DEDeN not exactly true",
         {{"enabled=\"true\"", "enabled=\"True\""}},
         {},
         true,
         [](const ScenarioParameters& p) { EXPECT_FALSE(p.getDeden()); },
         ""},
        {"simulator options override the file",
         {},
         {"--genericNodesCount", "5", "--genericNodesRNGSeed", "6", "--backoffRNGSeed", "7", "--defaultBackoffWindow",
          "8", "--defaultBeta", "9", "--payloadRNGSeed", "10", "--routing", "aodv"},
         true,
         [](const ScenarioParameters& p) {
             // Each option value differs from the one in the file (5 against 2, 6 against 3, 7
             // against 8 and so on), so a value still taken from the file fails its check. The
             // INFO lines follow the order in which the scenario is read, not that of the command
             // line: --routing is given last, but its line comes before those of the ts-ook
             // attributes.
             EXPECT_EQ(p.getGenericNodesNumber(), 5);
             EXPECT_EQ(p.getGenericNodesRNGSeed(), 6);
             EXPECT_EQ(p.getBackoffRNGSeed(), 7);
             EXPECT_EQ(p.getDefaultBackoffWindow(), 8);
             EXPECT_EQ(p.getDefaultBeta(), 9);
             EXPECT_EQ(p.getPayloadRNGSeed(), 10);
             // The agent is named by a child element rather than an attribute, which is why its
             // INFO line says "element".
             EXPECT_EQ(p.getRoutingAgentName(), "aodv");
         },
         "*** INFO *** Command line parameter overriding attribute \"count\"\n"
         "*** INFO *** Command line parameter overriding attribute \"positionRNGSeed\"\n"
         "*** INFO *** Command line parameter overriding attribute \"backoffRNGSeed\"\n"
         "*** INFO *** Command line parameter overriding attribute \"defaultBackoffWindow\"\n"
         "*** INFO *** Command line parameter overriding element \"agent\"\n"
         "*** INFO *** Command line parameter overriding attribute \"defaultBeta\"\n"
         "*** INFO *** Command line parameter overriding attribute \"payloadRNGSeed\"\n"},
        {"an override suppresses the warning",
         {{"defaultBeta=\"12\" ", ""}},
         {"--defaultBeta", "9"},
         true,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getDefaultBeta(), 9); },
         "*** INFO *** Command line parameter overriding attribute \"defaultBeta\"\n"},
        {"generic node options need the element",
         {{"<genericNodes count=\"2\" positionRNGSeed=\"3\"/>", ""}},
         {"--genericNodesCount", "5"},
         true,
         [](const ScenarioParameters& p) { EXPECT_EQ(p.getGenericNodesNumber(), 0); },
         ""},
        {"deden switch wins over the element",
         {{"enabled=\"true\"", "enabled=\"false\""}},
         {"--deden"},
         true,
         [](const ScenarioParameters& p) { EXPECT_TRUE(p.getDeden()); },
         ""},
    };
    for (const MemberCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own directory and a newly built object, so no edit or option carries
        // over to the next.
        const Built_t b = build(c.edits, c.args, c.simulator);
        c.check(*b.parameters);
        // Compares the complete text, so an additional, missing or reordered warning fails the
        // case even when the member values are right.
        EXPECT_EQ(b.err, withPath(c.err, b.dir + "/scenario.xml"));
    }
}

// Runs the real program once per case. The edited documents stay well-formed XML, so the failure
// comes from the check that the case names and not from the parser, whose errors are reported
// differently.
TEST(ScenarioReading, FatalErrorsNameTheMissingItemAndEndWithStatusOne) {
    struct Case_t {
        std::string name;
        Edits_t edits;
        std::string err;  // the last line of standard error, "@" for the complete file name
    };
    // Elements with a closing tag have both tags renamed, since a mismatch would be a parse error;
    // ts-ook closes itself and needs one edit. An unparsable size (sizeY_mm="x") counts as absent,
    // as in the cases above, but is fatal here because no nanometre value remains. X must be
    // greater than 0, whereas a Z of 0 is accepted as a flat world. The message for a negative
    // size lists all three dimensions.
    const std::vector<Case_t> cases = {
        {"root is not scenario",
         {{"<scenario>", "<scenarios>"}, {"</scenario>", "</scenarios>"}},
         "*** ERROR *** 'scenario' root node not found in @"},
        {"no world",
         {{"<world sizeX_nm", "<worlds sizeX_nm"}, {"</world>", "</worlds>"}},
         "*** ERROR *** \"world\" element not found in @"},
        {"no X size",
         {{"sizeX_nm=\"5000\"", ""}},
         "*** ERROR *** no sizeX_nm nor sizeX_mm attribute in \"world\" element in @"},
        {"no Y size",
         {{"sizeY_nm=\"6000\"", "sizeY_mm=\"x\""}},
         "*** ERROR *** no sizeY_nm nor sizeY_mm attribute in \"world\" element in @"},
        {"no Z size",
         {{"sizeZ_nm=\"7000\"", ""}},
         "*** ERROR *** no sizeZ_nm nor sizeZ_mm attribute in \"world\" element in @"},
        {"X size of zero",
         {{"sizeX_nm=\"5000\"", "sizeX_nm=\"0\""}},
         "*** ERROR *** the world's X size is 0 nm in @; it must be greater than 0"},
        {"negative size",
         {{"sizeY_nm=\"6000\"", "sizeY_nm=\"-6\""}},
         "*** ERROR *** negative world size 5000 x -6 x 7000 nm in @"},
        {"node without id",
         {{"<node id=\"4\" posX_nm=\"10\"", "<node posX_nm=\"10\""}},
         "*** ERROR ***  does not have a \"id\" attribute in @"},
        {"node without Y position",
         {{"posY_nm=\"20\"", ""}},
         "*** ERROR *** \"posY_nm\" or \"posY_mm\" attribute not found in element \"node\" in @"},
        {"no routing",
         {{"<routing ", "<routings "}, {"</routing>", "</routings>"}},
         "*** ERROR *** \"routing\" element not found in @"},
        {"routing without child",
         {{"<flooding/>", ""},
          {"<routing backoffRNGSeed=\"8\" defaultBackoffWindow=\"9\">\n    ",
           "<routing backoffRNGSeed=\"8\" defaultBackoffWindow=\"9\">"}},
         "*** ERROR *** no element found in routing element in @"},
        {"no log", {{"<log prefix=\"pre\"/>", ""}}, "*** ERROR *** \"log\" element not found in @"},
        {"no modulation",
         {{"<modulation>", "<modulations>"}, {"</modulation>", "</modulations>"}},
         "*** ERROR *** \"modulation\" element not found in @"},
        {"no ts-ook", {{"<ts-ook ", "<ook "}}, "*** ERROR *** \"ts-ook\" element not found in @"},
        {"no pulse duration",
         {{"pulseDuration_fs=\"100\"", ""}},
         "*** ERROR *** \"pulseDuration_fs\" or \"pulseDuration_us\" attribute not found in element \"ts-ook\" in @"},
        {"no communication range",
         {{"defaultCommRange_nm=\"2000\"", ""}},
         "*** ERROR *** \"defaultCommRange_nm\" or \"defaultCommRange_mm\" attribute not found in element \"ts-ook\" "
         "in @"},
        {"no maximum receptions",
         {{"maxConcurrentReceptions=\"4\"", ""}},
         "*** ERROR ***  does not have a \"maxConcurrentReceptions\" attribute in @"},
        {"no interval between sends",
         {{"minIntervalBetweenSends=\"5\"", ""}},
         "*** ERROR ***  does not have a \"minIntervalBetweenSends\" attribute in @"},
        {"no interval between reception and send",
         {{"minIntervalBetweenReceiveAndSend=\"6\"", ""}},
         "*** ERROR ***  does not have a \"minIntervalBetweenReceiveAndSend\" attribute in @"},
        {"invalid area shape", {{"</world>", "<area shape=\"circle\"/></world>"}}, "*** ERROR: invalid shape "},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = dirWithScenario(editedScenario(c.edits));
        const ProcessResult_t r = runDravik({"-D", dir});
        EXPECT_EQ(r.status, 1);
        // Standard output holds the banner and nothing else: these errors go to standard error.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
        // The whole stream must equal the message and its newline, so none of these edits may
        // cause a warning on the way to the error.
        EXPECT_EQ(r.err, withPath(c.err, dir + "/scenario.xml") + "\n");
    }
}

// A missing prefix is only a warning, and log is read before modulation, so the warning comes
// first. Its text must still reach standard error although the program then ends with status 1.
TEST(ScenarioReading, EarlierWarningsArePrintedBeforeTheFatalError) {
    const std::string dir = dirWithScenario(editedScenario({{" prefix=\"pre\"", ""}, {"<ts-ook ", "<ook "}}));
    const ProcessResult_t r = runDravik({"-D", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n"
              "*** ERROR *** \"ts-ook\" element not found in " +
                  dir + "/scenario.xml\n");
}

TEST(ScenarioReading, UnreadableFilesAreReportedOnStandardOutput) {
    const std::string dir = makeTempDir();
    // The world element is never closed, so the end tag does not match and parsing fails.
    writeFile(dir + "/broken.xml", "<scenario><world></scenario>");
    writeFile(dir + "/empty.xml", "");
    // The four ways to fail: no such file, malformed XML, a file of zero bytes, and the directory
    // itself in place of a file.
    for (const std::string name : {"missing.xml", "broken.xml", "empty.xml", "."}) {
        SCOPED_TRACE(name);
        // The name after the directory selects the scenario file in place of the default
        // scenario.xml.
        const ProcessResult_t r = runDravik({"-D", dir, name});
        EXPECT_EQ(r.status, 1);
        // Unlike the errors found inside a parsed scenario, this one goes to standard output,
        // after the banner, and standard error stays empty. The exit status is 1 in both
        // situations.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n*** ERROR ***, could not find, open or correctly parse the scenario file: " +
                             dir + "/" + name + "\n");
    }
}

TEST(ScenarioReading, MessagesAddASlashEvenAfterATrailingOne) {
    const std::string dir =
        dirWithScenario(editedScenario({{"<node id=\"4\" posX_nm=\"10\"", "<node posX_nm=\"10\""}}));
    // The directory is passed with a trailing slash. The message about the missing id puts another
    // slash before the file name, so the expected path has two.
    const ProcessResult_t r = runDravik({"-D", dir + "/"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "*** ERROR ***  does not have a \"id\" attribute in " + dir + "//scenario.xml\n");
    // The second half needs a scenario of its own, because a run stops at its first fatal error.
    const std::string noRoutingDir =
        dirWithScenario(editedScenario({{"<routing ", "<routings "}, {"</routing>", "</routings>"}}));
    const ProcessResult_t r2 = runDravik({"-D", noRoutingDir + "/"});
    // The routing message shows a single slash here, the same path as when the directory is given
    // without one. The two messages thus form the file name differently, and sharing one way
    // between them would change one of the expected texts.
    EXPECT_EQ(r2.err, "*** ERROR *** \"routing\" element not found in " + noRoutingDir + "/scenario.xml\n");
}
