// Command line of both programs: the options each registers with the parser, the copy of their values into the
// parameter object, and the checks of the viewer's values. Writes the ScenarioParameters under construction
// (the singleton ScenarioParameters::scenarioParameters); the parser writes its messages and may end the process.
#include "scenario_parameters.h"

#include <memory>
#include <string>

using namespace std;
using namespace TCLAP;

namespace {

// Text at the top of the parser's help. parseCommandLine hands the parser this one for the viewer
// and simulatorMessage for the other program.
const char* const viewerMessage =
    "Dravik is a program to visualise the log files of Varkel.  Varkel is a fast wireless nanonetwork bit-level "
    "simulator for routing and transport levels.";
const char* const simulatorMessage =
    "Varkel is a fast wireless nanonetwork bit-level simulator for routing and transport levels.";

// The parser takes any word as the positional scenario file, "--genericNodesCount" included. Refusing
// words that start with a dash turns an option of the other program into the parse error it is.
// (The parser's constraint interface is the one place where a library asks for an override.)
class FileNameConstraint_t : public Constraint<string> {
public:
    // The parser puts this text into its error message when check refuses a word, so it states the
    // rule the user broke. The shorter text of shortID stands for the value in the usage line.
    string description() const override { return "a file name; options start with a dash"; }
    string shortID() const override { return "string"; }
    // The empty word passes, and parseCommandLine then treats it as no positional file at all.
    // "scenario.xml" passes too, while "--genericNodesCount" and a lone "-" are refused because of
    // their first character.
    bool check(const string& value) const override { return value.empty() || value[0] != '-'; }
};

// Each of the outputs made without a window is a run of its own.
void refuseTogether(const char* option, const string& value, const char* other, const string& otherValue) {
    // Emptiness stands for "not given" here, so an output option given with an empty value
    // conflicts with nothing.
    if (!value.empty() && !otherValue.empty())
        fatalError(string("*** ERROR *** ") + option + " and " + other +
                   " cannot be given together: run the program once for each");
}

}  // namespace

// The options without a handle member: they live only until their values are copied.
struct ScenarioParameters::Options_t {
    // From here to packet the arguments belong to the viewer and are created by
    // registerViewerOptions only. In a simulator run these pointers stay null, so
    // copyViewerOptions must not be called there.
    unique_ptr<ValueArg<string>> complementaryFile;
    unique_ptr<MultiArg<int>> cn;
    unique_ptr<ValueArg<int>> chrono;
    unique_ptr<ValueArg<int>> nodeZoom;
    unique_ptr<ValueArg<long>> stepLength;
    unique_ptr<ValueArg<long>> initialTimeSkip;
    unique_ptr<SwitchArg> d3;
    unique_ptr<SwitchArg> follow;
    unique_ptr<ValueArg<string>> steps;
    unique_ptr<ValueArg<string>> stats;
    unique_ptr<ValueArg<string>> exportDirectory;
    unique_ptr<ValueArg<string>> journeys;
    unique_ptr<ValueArg<string>> totals;
    unique_ptr<ValueArg<string>> flow;
    unique_ptr<ValueArg<string>> packet;
    // Created for both programs by registerSharedOptions, as are scenarioFile and positionalFile;
    // parseCommandLine reads these three itself.
    unique_ptr<ValueArg<string>> scenarioDirectory;
    unique_ptr<ValueArg<string>> scenarioFile;
    // positionalFile keeps a pointer to this object. It is declared first so that it is built
    // before the argument and, as members are destroyed in reverse order, outlives it.
    FileNameConstraint_t fileNameConstraint;
    unique_ptr<UnlabeledValueArg<string>> positionalFile;
    // From here on the arguments belong to the simulator and stay null in a viewer run.
    unique_ptr<SwitchArg> graphicMode;
    unique_ptr<ValueArg<int>> ecc;
    unique_ptr<SwitchArg> doNotUseNeighboursList;
};

// Builds the parser of the program, parses the command line and copies the values; the options without a
// handle member are gone on return.
void ScenarioParameters::parseCommandLine(int argc, char** argv, ProgramKind_t program) {
    // Declared before cmd, hence destroyed after it: the parser stores plain pointers to the
    // arguments held here and must not outlive them.
    Options_t options;
    // The space is the delimiter between an option and its value, as in "--steps 0:9". The last
    // argument is the version text that the parser prints for --version.
    CmdLine cmd(program == ProgramKind_t::VIEWER ? viewerMessage : simulatorMessage, ' ', "0.9.5+");
    if (program == ProgramKind_t::VIEWER)
        registerViewerOptions(cmd, options);
    else
        registerSimulatorOptions(cmd, options);
    // Comes after the options of the one program, which puts the shared options ahead of them in
    // the help. It also has to precede parse, which knows only the arguments added so far.
    registerSharedOptions(cmd, options);
    // Until this call the arguments hold their defaults. A word the parser refuses, --help and
    // --version all end the process in here, so the copying below sees only values that the parser
    // has accepted.
    cmd.parse(argc, argv);

    scenarioDirectory = options.scenarioDirectory->getValue();
    // The positional file wins over --scenarioFile: with "a.xml --scenarioFile b.xml" the result
    // is a.xml. With neither given, the default of --scenarioFile applies, which is scenario.xml.
    scenarioFileName = options.positionalFile->getValue().empty() ? options.scenarioFile->getValue()
                                                                  : options.positionalFile->getValue();
    // This choice must match the one made at registration, because each copy function dereferences
    // pointers that only its own register function fills.
    if (program == ProgramKind_t::VIEWER)
        copyViewerOptions(options);
    else
        copySimulatorOptions(options);
}

// The parser lists options most recently registered first, so registration follows the help's reverse order.
void ScenarioParameters::registerViewerOptions(CmdLine& cmd, Options_t& o) {
    // The arguments of a ValueArg are the one-letter flag (empty when there is only the long
    // name), the long name, the help text, whether the option is required, the default value and
    // the type name shown in the help.
    o.complementaryFile = make_unique<ValueArg<string>>(
        "", "complementaryNodeFloatInfoFileName",
        "File containing a float value per node to be displayed as color scale", false, "", "string");
    // May be repeated, each use adding one node: "--cn 4 --cn 7" gives the vector {4, 7}. Without
    // the option the vector is empty.
    o.cn = make_unique<MultiArg<int>>("", "cn", "IDs of other nodes to display in chronogram mode", false, "long");
    // The default -1 means that no chronogram node was given; checkViewerOptions relies on that
    // value to tell the map from the chronogram.
    o.chrono = make_unique<ValueArg<int>>("", "chrono", "Switch to chronogram mode and shows the specified node", false,
                                          -1, "int");
    o.nodeZoom =
        make_unique<ValueArg<int>>("", "nodeZoom", "Diameter, in pixels, of nodes when displayed", false, 3, "int");
    // In femtoseconds, as the message of checkViewerOptions says, so the default of 1000000 is one
    // nanosecond. The parser accepts zero and negative numbers; checkViewerOptions refuses them
    // later.
    o.stepLength =
        make_unique<ValueArg<long>>("s", "stepLength", "Step length for channel usage mode", false, 1000000, "long");
    o.initialTimeSkip =
        make_unique<ValueArg<long>>("", "initialTimeSkip", "Directly jump to this date", false, 0, "long");
    // A SwitchArg takes no value on the command line: naming it flips the default given as its
    // last argument, here from false to true.
    o.d3 = make_unique<SwitchArg>("", "3d", "Use 3D interface", false);
    o.follow = make_unique<SwitchArg>(
        "", "follow", "Follow an events log that the simulator is still writing: the view takes in its new lines", false);
    o.steps = make_unique<ValueArg<string>>(
        "", "steps", "Steps of the map to export or count: FIRST:LAST (inclusive step numbers) or all", false, "",
        "FIRST:LAST|all");
    o.stats = make_unique<ValueArg<string>>(
        "", "stats", "Write the counts of each step of the map to this CSV file and stop, without a window", false, "",
        "file");
    // The place in the help follows the order of these add calls and not the order of creation:
    // steps and stats exist already but are added further down, after follow.
    cmd.add(*o.complementaryFile);
    cmd.add(*o.cn);
    cmd.add(*o.chrono);
    cmd.add(*o.nodeZoom);
    cmd.add(*o.stepLength);
    cmd.add(*o.initialTimeSkip);
    cmd.add(*o.d3);
    cmd.add(*o.follow);
    o.exportDirectory = make_unique<ValueArg<string>>(
        "", "export", "Write the view as PNG images into this directory and stop, without a window or display", false,
        "", "directory");
    o.journeys = make_unique<ValueArg<string>>(
        "", "journeys",
        "Write the journey of each packet (flow, seqno) through the events log to this CSV file and stop, without a "
        "window",
        false, "", "file");
    cmd.add(*o.steps);
    cmd.add(*o.stats);
    cmd.add(*o.exportDirectory);
    // The empty default is never parsed as a flow, since copyPacketOptions looks at isSet first.
    // The same holds for --packet.
    o.flow = make_unique<ValueArg<string>>(
        "", "flow", "Count the events of this flow only, in every view and output", false, "", "F");
    o.packet = make_unique<ValueArg<string>>(
        "", "packet", "Show the journey of this packet on the map (flow and sequence number)", false, "",
        "FLOW:SEQNO");
    cmd.add(*o.journeys);
    cmd.add(*o.flow);
    cmd.add(*o.packet);
    o.totals = make_unique<ValueArg<string>>(
        "", "totals",
        "Write the counts of each node's events over the whole run to this CSV file and stop, without a window", false,
        "", "file");
    cmd.add(*o.totals);
}

// All but three of these arguments (graphicMode, ecc and doNotUseNeighboursList) are kept in
// members of ScenarioParameters, so they can still be asked for their value, or whether they were
// set, after parseCommandLine has returned and the parser is gone.
void ScenarioParameters::registerSimulatorOptions(CmdLine& cmd, Options_t& o) {
    o.graphicMode = make_unique<SwitchArg>("g", "graphicMode", "Show graphically what's happening", false);
    cmd.add(*o.graphicMode);
    payloadRNGSeedParam =
        make_unique<ValueArg<int>>("", "payloadRNGSeed", "RNG seed used for binary payloads", false, 0, "int");
    cmd.add(*payloadRNGSeedParam);
    D1GrowRateParam =
        make_unique<ValueArg<float>>("", "D1GrowRate", "Grow rate for D1DensityEstimator", false, 2.0f, "float");
    cmd.add(*D1GrowRateParam);
    D1ErrorMaxParam =
        make_unique<ValueArg<float>>("", "D1ErrorMax", "e^max for D1DensityEstimator", false, 10.0f, "float");
    cmd.add(*D1ErrorMaxParam);
    D1MaxTicParam = make_unique<ValueArg<int>>("", "D1MaxTic", "Number of tics per round in for D1DensityEstimator",
                                               false, 1, "int");
    cmd.add(*D1MaxTicParam);
    D1MaxRoundParam = make_unique<ValueArg<int>>("", "D1MaxRound", "Maximum number of rounds for D1DensityEstimator",
                                                 false, 20, "int");
    cmd.add(*D1MaxRoundParam);
    D1RemainingFreeRoundsParam = make_unique<ValueArg<int>>(
        "", "D1RemainingFreeRounds", "Number of rounds to participate in after getting an estimation", false, 1, "int");
    cmd.add(*D1RemainingFreeRoundsParam);
    D1MinPacketsForTerminationParam = make_unique<ValueArg<int>>(
        "", "D1MinPacketsForTermination", "Minimum number of packets to stop D1DensityEstimator", false, 100, "int");
    cmd.add(*D1MinPacketsForTerminationParam);
    // The option typed by the user is --D1DoNotSimulateFlood, shorter than the name of the handle
    // and of the member that receives its value.
    D1DoNotSimulateInitFloodParam = make_unique<SwitchArg>(
        "", "D1DoNotSimulateFlood", "D1 magically receive INIT packet at simulation start", false);
    cmd.add(*D1DoNotSimulateInitFloodParam);
    loadSLRPositionsFromFileParam = make_unique<SwitchArg>(
        "", "loadSLRPositionsFromFile",
        "Try to load SLR positions from file, or run SLR beacon phase if file not available", false);
    cmd.add(*loadSLRPositionsFromFileParam);
    slrPathWidthParam = make_unique<ValueArg<int>>("", "slrPathWidth", "Width of the SLR path (m)", false, 1, "int");
    cmd.add(*slrPathWidthParam);
    probabilityParam = make_unique<ValueArg<float>>(
        "", "probability", "Forwarding probability used in probabilistic flooding", false, 0.0f, "float");
    cmd.add(*probabilityParam);
    rangeBigParam = make_unique<ValueArg<long>>("", "rangeBig", "Large radius for ring", false, -1, "distance_t");
    cmd.add(*rangeBigParam);
    rangeSmallParam = make_unique<ValueArg<long>>("", "rangeSmall", "Small radius for ring", false, -1, "distance_t");
    cmd.add(*rangeSmallParam);
    hcdPathWidthParam = make_unique<ValueArg<int>>("", "hcdPathWidth", "Width of the HCD path (m)", false, 1, "int");
    cmd.add(*hcdPathWidthParam);
    backoffRedundancyParam =
        make_unique<ValueArg<int>>("", "backoffRedundancy", "Redundancy for backoff", false, 1, "int");
    cmd.add(*backoffRedundancyParam);
    backoffMultiplierParam = make_unique<ValueArg<float>>("", "backoffMultiplier", "Multiplier for the backoff window",
                                                          false, 1.0f, "float");
    cmd.add(*backoffMultiplierParam);
    // The default is true and naming the switch flips it, so the value reads as "log at node
    // level": true without the option, false with --disableLogsAtNodeLevel. That is why
    // copySimulatorOptions copies it without negating it. The next switch works the same way.
    logAtNodeLevelParam = make_unique<SwitchArg>("", "disableLogsAtNodeLevel", "Disable node level logs", true);
    cmd.add(*logAtNodeLevelParam);
    logAtRoutingLevelParam = make_unique<SwitchArg>("", "disableLogsAtRoutingLevel",
                                                    "Disable routing agent level logs -- NOT IMPLEMENTED", true);
    cmd.add(*logAtRoutingLevelParam);
    sleepRNGSeedParam =
        make_unique<ValueArg<int>>("", "sleepRNGSeed", "RNG seed for the sleeping system", false, 0, "int");
    cmd.add(*sleepRNGSeedParam);
    // Giving this option matters as much as its value: copySimulatorOptions turns sleeping on as
    // soon as it or --awakenDuration appears on the command line.
    awakenNodesParam = make_unique<ValueArg<int>>(
        "", "awakenNodes",
        "Make all nodes sleep to match the given average number of awake neighbours; enables --deden", false, 0, "int");
    cmd.add(*awakenNodesParam);
    awakenDurationParam = make_unique<ValueArg<int>>(
        "", "awakenDuration", "Make all nodes sleep to match the given awaken time per Ts; enables --deden", false,
        100000, "int");
    cmd.add(*awakenDurationParam);
    dedenLoadEstimationFromFileParam =
        make_unique<SwitchArg>("", "dedenLoadEstimationFromFile",
                               "Try to load deden estimation from file, or run deden if file not available", false);
    cmd.add(*dedenLoadEstimationFromFileParam);
    dedenRNGSeedParam = make_unique<ValueArg<int>>("", "dedenRNGSeed", "RNG seed for deden", false, 0, "int");
    cmd.add(*dedenRNGSeedParam);
    dedenParam = make_unique<SwitchArg>("", "deden", "Enable neighbours estimation using DEDeN", false);
    cmd.add(*dedenParam);
    // Read as a long and narrowed in copySimulatorOptions. Where long has 64 bits, 4294967297
    // (2^32 + 1) is accepted here and ends up as 1.
    nodePositionNoiseParam = make_unique<ValueArg<long>>(
        "", "nodePositionNoise",
        "Noise added to x, y, and z coordinates of manually positioned nodes, thus avoiding a perfect grid for example",
        false, 0, "int");
    cmd.add(*nodePositionNoiseParam);
    backoffRNGSeedParam = make_unique<ValueArg<int>>(
        "", "backoffRNGSeed", "RNG seed to get the backoff in the backoff window", false, 0, "int");
    cmd.add(*backoffRNGSeedParam);
    defaultBackoffWindowParam =
        make_unique<ValueArg<int>>("", "defaultBackoffWindow", "Default backoff window", false, 100000, "int");
    cmd.add(*defaultBackoffWindowParam);
    defaultBetaParam = make_unique<ValueArg<int>>("", "defaultBeta", "Default beta", false, 1000, "long");
    cmd.add(*defaultBetaParam);
    // The user types --genericNodesCount, while the handle says Number. copySimulatorOptions does
    // not copy this value; it stays available through the handle.
    genericNodesNumberParam = make_unique<ValueArg<int>>(
        "", "genericNodesCount", "Number of generic randomly positioned nodes", false, 0, "int");
    cmd.add(*genericNodesNumberParam);
    genericNodesRNGSeedParam = make_unique<ValueArg<int>>(
        "", "genericNodesRNGSeed", "Seed used for randomly positioning generic nodes", false, 0, "int");
    cmd.add(*genericNodesRNGSeedParam);
    o.ecc = make_unique<ValueArg<int>>(
        "", "ecc",
        "Maximim number of erroneous bits which can be corrected by a form of error correction code, i.e. a packet "
        "with up to this value of erroneous bits is still received correctly (default 0)",
        false, 0, "int");
    cmd.add(*o.ecc);
    o.doNotUseNeighboursList = make_unique<SwitchArg>(
        "", "doNotUseNeighboursList", "Save (a lot) of memory in high density scenarios, but slower", false);
    cmd.add(*o.doNotUseNeighboursList);
    routingParam = make_unique<ValueArg<string>>("", "routing", "Routing agent name", false, "", "string");
    cmd.add(*routingParam);
}

// Runs for both programs, so an option added here must make sense in each. An option known to one
// program only belongs in that program's register function, which leaves it an error in the other.
void ScenarioParameters::registerSharedOptions(CmdLine& cmd, Options_t& o) {
    // The one shared option kept in a member, and not copied by parseCommandLine; the other three
    // live in o and are copied before it returns.
    prefixParam = make_unique<ValueArg<string>>("", "prefix", "Prefix for the log files", false, "", "string");
    cmd.add(*prefixParam);
    o.scenarioDirectory =
        make_unique<ValueArg<string>>("D", "scenarioDirectory", "Directory for this scenario", false, ".", "string");
    cmd.add(*o.scenarioDirectory);
    o.scenarioFile =
        make_unique<ValueArg<string>>("", "scenarioFile", "Scenario file", false, "scenario.xml", "string");
    cmd.add(*o.scenarioFile);
    // The empty default lets parseCommandLine see that no file was given as a bare word and fall
    // back on --scenarioFile. The argument keeps the address of the constraint, which therefore
    // has to live in o beside it and not in a local variable of this function.
    o.positionalFile = make_unique<UnlabeledValueArg<string>>("", "Scenario file (the same as --scenarioFile)", false,
                                                              "", &o.fileNameConstraint);
    cmd.add(*o.positionalFile);
}

void ScenarioParameters::copyViewerOptions(const Options_t& o) {
    d3Mode = o.d3->getValue();
    stepDuration = o.stepLength->getValue();
    initialTimeSkip = o.initialTimeSkip->getValue();
    chronoNodeId = o.chrono->getValue();
    nodeZoom = o.nodeZoom->getValue();
    complementaryNodeFloatInfoFileName = o.complementaryFile->getValue();
    othersNodesToDisplayVector = o.cn->getValue();
    statsFileName = o.stats->getValue();
    exportDirectory = o.exportDirectory->getValue();
    journeysFileName = o.journeys->getValue();
    // Together with the calls below, this covers all six pairs of the four outputs made without a
    // window: stats, export, journeys and totals. A fifth output would need a check against each
    // of them. Each check has to follow the copying of both values it compares, or it would see an
    // old one.
    refuseTogether("--stats", statsFileName, "--export", exportDirectory);
    refuseTogether("--journeys", journeysFileName, "--stats", statsFileName);
    refuseTogether("--journeys", journeysFileName, "--export", exportDirectory);
    totalsFileName = o.totals->getValue();
    refuseTogether("--totals", totalsFileName, "--stats", statsFileName);
    refuseTogether("--totals", totalsFileName, "--journeys", journeysFileName);
    refuseTogether("--totals", totalsFileName, "--export", exportDirectory);
    followLog = o.follow->getValue();
    // The first of the four outputs that has a name, or null when none has. Null means the viewer
    // opens its window, the one case in which --follow is accepted; otherwise the name goes into
    // the message.
    const char* once = !statsFileName.empty()    ? "--stats"
                       : !exportDirectory.empty() ? "--export"
                       : !journeysFileName.empty() ? "--journeys"
                       : !totalsFileName.empty()   ? "--totals"
                                                   : nullptr;
    if (followLog && once != nullptr)
        fatalError(std::string("*** ERROR *** --follow cannot be given with ") + once +
                   ": they read the events log once, as it stands, and stop");
    // Has to stay ahead of the early return below, or --flow and --packet would be ignored
    // whenever --steps is absent.
    copyPacketOptions(o);
    // Asks whether the option was given and not whether its text is empty, so an explicitly empty
    // --steps still goes to parseStepRange. Without the option stepRange keeps the value it
    // already had.
    if (!o.steps->isSet()) return;
    const StepRangeParse_t parsed = parseStepRange(o.steps->getValue());
    if (!parsed.valid) fatalError("*** ERROR *** " + parsed.reason + " (--steps " + o.steps->getValue() + ")");
    stepRange = parsed.range;
}

// The values of --flow and --packet, refused with the option's name before anything of the run is read.
void ScenarioParameters::copyPacketOptions(const Options_t& o) {
    // flowGiven records that the option was used, so code that reads flow need not reserve one of
    // its values for "no flow". An empty --flow is handed to parseFlow like any other text, unlike
    // the empty output names above, which count as not given.
    if (o.flow->isSet()) {
        const FlowParse_t parsed = parseFlow(o.flow->getValue());
        if (!parsed.valid) fatalError("*** ERROR *** " + parsed.reason + " (--flow " + o.flow->getValue() + ")");
        flowGiven = true;
        flow = parsed.flow;
    }
    // Independent of --flow: either option may be given alone, or both together.
    if (o.packet->isSet()) {
        const PacketParse_t parsed = parsePacket(o.packet->getValue());
        if (!parsed.valid)
            fatalError("*** ERROR *** " + parsed.reason + " (--packet " + o.packet->getValue() + ")");
        packetGiven = true;
        packet = parsed.packet;
    }
}

void ScenarioParameters::copySimulatorOptions(const Options_t& o) {
    // Fills the plain values of the simulator member from the arguments. Options without a line
    // here, such as the routing agent name, the backoff seed and the generic node count, are not
    // copied and remain in their handles.
    simulator.graphicMode = o.graphicMode->getValue();
    simulator.ecc = o.ecc->getValue();
    simulator.doNotUseNeighboursList = o.doNotUseNeighboursList->getValue();
    // The option takes 64 bits but the member keeps the low 32.
    simulator.nodePositionNoise = static_cast<int32_t>(static_cast<uint32_t>(nodePositionNoiseParam->getValue()));
    simulator.probability = probabilityParam->getValue();
    simulator.rangeBig = rangeBigParam->getValue();
    simulator.rangeSmall = rangeSmallParam->getValue();
    simulator.backoffRedundancy = backoffRedundancyParam->getValue();
    simulator.backoffMultiplier = backoffMultiplierParam->getValue();
    simulator.slrPathWidth = slrPathWidthParam->getValue();
    simulator.loadSLRPositionsFromFile = loadSLRPositionsFromFileParam->getValue();
    simulator.hcdPathWidth = hcdPathWidthParam->getValue();
    simulator.logAtNodeLevel = logAtNodeLevelParam->getValue();
    simulator.logAtRoutingLevel = logAtRoutingLevelParam->getValue();
    simulator.awakenDuration = awakenDurationParam->getValue();
    simulator.awakenNodes = awakenNodesParam->getValue();
    simulator.sleepRNGSeed = sleepRNGSeedParam->getValue();
    // Decided by the presence of the options, not by their values: "--awakenDuration 100000"
    // repeats the default and still enables sleeping, while leaving both options out keeps it off
    // with the same duration of 100000.
    simulator.sleepIsEnabled = awakenDurationParam->isSet() || awakenNodesParam->isSet();
    simulator.D1GrowRate = D1GrowRateParam->getValue();
    simulator.D1ErrorMax = D1ErrorMaxParam->getValue();
    simulator.D1MaxTic = D1MaxTicParam->getValue();
    simulator.D1MaxRound = D1MaxRoundParam->getValue();
    simulator.D1RemainingFreeRounds = D1RemainingFreeRoundsParam->getValue();
    simulator.D1MinPacketsForTermination = D1MinPacketsForTerminationParam->getValue();
    simulator.D1DoNotSimulateInitFlood = D1DoNotSimulateInitFloodParam->getValue();
    simulator.dedenIsEnabled = dedenParam->getValue();
    simulator.dedenRNGSeed = dedenRNGSeedParam->getValue();
    simulator.dedenLoadEstimationFromFile = dedenLoadEstimationFromFileParam->getValue();
}

// The map views divide by the step length and start from the initial time skip, which must not be negative
// there; in the chronogram (a chronogram node given) the skip is only the left edge of the time window, which may
// lie before time 0.
void ScenarioParameters::checkViewerOptions() {
    // Holds for the map and the chronogram alike, unlike the check after it. Both checks read
    // members that copyViewerOptions fills, and parseCommandLine does not call them, so this
    // method has to be called once parsing is done.
    if (stepDuration <= 0)
        fatalError("*** ERROR *** the step length must be greater than 0 fs (--stepLength " + to_string(stepDuration) +
                   ")");
    // A skip of -5 is refused without --chrono and accepted with "--chrono 3"; a skip of 0 passes
    // in both. As -1 is the mark for no node, "--chrono -1" is checked like the map.
    if (initialTimeSkip < 0 && chronoNodeId == -1)
        fatalError("*** ERROR *** the initial time skip must not be negative (--initialTimeSkip " +
                   to_string(initialTimeSkip) + ")");
}
