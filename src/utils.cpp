// Scenario configuration: ScenarioParameters (command line, scenario file, start-up summary) and the
// node-area tree with its reproducible random positions. Writes the singleton
// ScenarioParameters::scenarioParameters once at start-up; every other module only reads it.
//
// Sections:
//   - Process exit
//   - Command line
//   - Scenario queries
//   - Scenario elements
//   - Parameter summary
//   - Random draws
//   - Node areas: reading and drawing
//   - Node areas: gathering and printing
#include "utils.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>

using namespace std;
using namespace tinyxml2;
using namespace TCLAP;

// ============================================================================================================
// Process exit
// ============================================================================================================

__attribute__((weak)) void endProcess(int status) {
    // Text written with "\n" alone, such as most of the start-up summary, may still sit in the
    // buffer, so it is pushed out before the exit handlers run.
    cout.flush();
    // exit() runs the exit handlers and static destructors but does not unwind the stack, so the
    // callers' locals and a half-built ScenarioParameters are not destroyed. Because the function
    // is weak, a program that links its own endProcess replaces this one.
    exit(status);
}

namespace {

// Callers rely on [[noreturn]]: queryStringAttribute, for one, uses its pointer right after the
// null test without an else. A replacement of the weak endProcess must therefore not return
// either.
[[noreturn]] void fatal(const string& message) {
    cerr << message << endl;
    endProcess(1);
}

// What the process is doing that may ask for much memory at once, named by the message of a failed allocation;
// empty when nothing in particular.
string memoryUse;

// The allocation failure handler of every program: a request the system refuses ends the process with a message
// and status 1, where the unhandled failure would abort it. The message is written without allocating.
void reportOutOfMemory() {
    cerr << "*** ERROR *** out of memory";
    // reserveAreaNodes fills memoryUse around its one large request, so the area is named only
    // when that request is the one that failed.
    if (!memoryUse.empty()) cerr << " while " << memoryUse;
    cerr << endl;
    // operator new repeats its request each time a new-handler returns, so ending the process here
    // is what keeps a refused allocation from looping.
    endProcess(1);
}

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
    // The parser puts this text in the error it prints when check() refuses a word, and it puts
    // shortID() in the usage line.
    string description() const override { return "a file name; options start with a dash"; }
    string shortID() const override { return "string"; }
    // "scenario.xml" passes and "--genericNodesCount" does not. An empty word passes too, and the
    // constructor then treats it as if no positional file had been given. A file whose name starts
    // with a dash can still be given as "./-name.xml".
    bool check(const string& value) const override { return value.empty() || value[0] != '-'; }
};

// Bold cyan heading of the start-up summary.
string heading(const string& text) { return "\x1b[36;1m" + text + "\x1b[0m"; }

}  // namespace

// ============================================================================================================
// Command line
// ============================================================================================================

ScenarioParameters* ScenarioParameters::scenarioParameters = nullptr;

// The options without a handle member: they live only until their values are copied.
struct ScenarioParameters::Options_t {
    unique_ptr<ValueArg<string>> complementaryFile;
    // The option may be repeated and each occurrence adds one value: "--cn 3 --cn 7" gives the
    // vector 3, 7.
    unique_ptr<MultiArg<int>> cn;
    unique_ptr<ValueArg<int>> chrono;
    unique_ptr<ValueArg<int>> nodeZoom;
    unique_ptr<ValueArg<long>> stepLength;
    unique_ptr<ValueArg<long>> initialTimeSkip;
    unique_ptr<SwitchArg> d3;
    unique_ptr<ValueArg<string>> scenarioDirectory;
    unique_ptr<ValueArg<string>> scenarioFile;
    // positionalFile keeps a pointer to this constraint. Members are destroyed in reverse order of
    // declaration, so declaring the constraint first lets it outlive the argument that uses it.
    FileNameConstraint_t fileNameConstraint;
    unique_ptr<UnlabeledValueArg<string>> positionalFile;
    unique_ptr<SwitchArg> graphicMode;
    unique_ptr<ValueArg<int>> ecc;
    unique_ptr<SwitchArg> doNotUseNeighboursList;
};

// A program value of 0 means the simulator and any other value the viewer. The call returns only
// when the options and the scenario file were accepted, since each error on the way ends the
// process.
void ScenarioParameters::initialize(int argc, char** argv, int program) {
    assert(scenarioParameters == nullptr);
    // Every program starts here, before its first large allocation (the scenario's generated nodes).
    set_new_handler(reportOutOfMemory);
    // The constructor has already stored this same pointer in the static member, so the assignment
    // changes nothing by the time it runs.
    scenarioParameters = new ScenarioParameters(argc, argv, program);
}

// Runs the start-up in the order its steps depend on. The options are parsed and copied first,
// because reading the scenario file needs its path and the overriding options; the checks that
// need file values follow, and the summary comes last, when the values it shows are final.
ScenarioParameters::ScenarioParameters(int argc, char** argv, int program) {
    // The scenario helpers and the node-area builder read the instance through the static pointer while
    // construction is still running.
    scenarioParameters = this;
    {
        // options is declared before cmd, so cmd, which holds pointers to the registered
        // arguments, is destroyed first. The arguments that the file reading consults later cannot
        // live here, because this block ends before the file is opened; they are members instead.
        Options_t options;
        // The blank is the delimiter between an option and its value: "--prefix run1", not
        // "--prefix=run1".
        CmdLine cmd(program != 0 ? viewerMessage : simulatorMessage, ' ', "0.9.5+");
        if (program != 0)
            registerViewerOptions(cmd, options);
        else
            registerSimulatorOptions(cmd, options);
        // Registering the shared options after the program's own puts the labelled ones ahead of
        // them in the help.
        registerSharedOptions(cmd, options);
        // With its default exception handling the parser itself ends the process on a wrong
        // option, on --help and on --version, so the lines below see only a successful parse.
        cmd.parse(argc, argv);

        scenarioDirectory = options.scenarioDirectory->getValue();
        // A positional file wins over --scenarioFile. With neither, the option's default applies
        // and the name is "scenario.xml".
        scenarioFileName = options.positionalFile->getValue().empty() ? options.scenarioFile->getValue()
                                                                         : options.positionalFile->getValue();
        if (program != 0)
            copyViewerOptions(options);
        else
            copySimulatorOptions(options);
    }
    // Only the viewer is checked: the simulator does not register these options, so its step
    // length stays at the initial 0, which the check would refuse.
    if (program != 0) checkViewerOptions();

    // Exactly one slash separates the two parts: "." and "scenario.xml" give "./scenario.xml", and
    // "runs/" gives "runs/scenario.xml". The empty() test stands first because back() on an empty
    // string is undefined.
    scenarioFileCompleteName = scenarioDirectory;
    if (scenarioFileCompleteName.empty() || scenarioFileCompleteName.back() != '/') scenarioFileCompleteName += "/";
    scenarioFileCompleteName += scenarioFileName;

    readScenarioFile();
    // This test has to follow the file reading, since the standard deviation comes from the
    // scenario file and has no option. A missing attribute counts as 0 and passes.
    if (program == 0 && !doNotUseNeighboursList && communicationRangeStandardDeviation != 0)
        fatal("*** ERROR *** Incompatible parameters. You must not use neighbours list pre-computation if you "
              "intend to use non zero standard deviation of the communication range. Add --doNotUseNeighboursList "
              "to your command line");
    displayParameters();
}

// The parser lists options most recently registered first, so registration follows the help's reverse order.
void ScenarioParameters::registerViewerOptions(CmdLine& cmd, Options_t& o) {
    // cmd stores only pointers to the arguments; o owns them, so it has to stay alive until the
    // values are copied.
    o.complementaryFile.reset(new ValueArg<string>(
        "", "complementaryNodeFloatInfoFileName",
        "File containing a float value per node to be displayed as color scale", false, "", "string"));
    o.cn.reset(new MultiArg<int>("", "cn", "IDs of other nodes to display in chronogram mode", false, "long"));
    // The default of -1 is what chronoNodeId holds when the option is absent.
    o.chrono.reset(
        new ValueArg<int>("", "chrono", "Switch to chronogram mode and shows the specified node", false, -1, "int"));
    o.nodeZoom.reset(new ValueArg<int>("", "nodeZoom", "Diameter, in pixels, of nodes when displayed", false, 3, "int"));
    // The length is in fs, so the default of 1000000 is 1 ns. The 64-bit argument type allows
    // steps beyond the 2147483647 fs that an int could hold.
    o.stepLength.reset(
        new ValueArg<long>("s", "stepLength", "Step length for channel usage mode", false, 1000000, "long"));
    o.initialTimeSkip.reset(new ValueArg<long>("", "initialTimeSkip", "Directly jump to this date", false, 0, "long"));
    o.d3.reset(new SwitchArg("", "3d", "Use 3D interface", false));
    cmd.add(*o.complementaryFile);
    cmd.add(*o.cn);
    cmd.add(*o.chrono);
    cmd.add(*o.nodeZoom);
    cmd.add(*o.stepLength);
    cmd.add(*o.initialTimeSkip);
    cmd.add(*o.d3);
}

// Arguments held by members outlive the constructor's block, because the scenario queries ask them
// later whether they were set. In the viewer these members stay null, which the queries take as
// "no option". graphicMode, ecc and doNotUseNeighboursList are read once and so live in the
// temporary record.
void ScenarioParameters::registerSimulatorOptions(CmdLine& cmd, Options_t& o) {
    o.graphicMode.reset(new SwitchArg("g", "graphicMode", "Show graphically what's happening", false));
    cmd.add(*o.graphicMode);
    // The default given here is not the one that takes effect. The scenario queries read an
    // option's value only when it is set and otherwise use the attribute, then the default passed
    // to the query. The same goes for the backoff, beta and generic node options, so a new default
    // must be written in both places.
    payloadRNGSeedParam = new ValueArg<int>("", "payloadRNGSeed", "RNG seed used for binary payloads", false, 0, "int");
    cmd.add(payloadRNGSeedParam);
    D1GrowRateParam = new ValueArg<float>("", "D1GrowRate", "Grow rate for D1DensityEstimator", false, 2.0f, "float");
    cmd.add(D1GrowRateParam);
    D1ErrorMaxParam = new ValueArg<float>("", "D1ErrorMax", "e^max for D1DensityEstimator", false, 10.0f, "float");
    cmd.add(D1ErrorMaxParam);
    D1MaxTicParam =
        new ValueArg<int>("", "D1MaxTic", "Number of tics per round in for D1DensityEstimator", false, 1, "int");
    cmd.add(D1MaxTicParam);
    D1MaxRoundParam =
        new ValueArg<int>("", "D1MaxRound", "Maximum number of rounds for D1DensityEstimator", false, 20, "int");
    cmd.add(D1MaxRoundParam);
    D1RemainingFreeRoundsParam = new ValueArg<int>(
        "", "D1RemainingFreeRounds", "Number of rounds to participate in after getting an estimation", false, 1, "int");
    cmd.add(D1RemainingFreeRoundsParam);
    D1MinPacketsForTerminationParam = new ValueArg<int>(
        "", "D1MinPacketsForTermination", "Minimum number of packets to stop D1DensityEstimator", false, 100, "int");
    cmd.add(D1MinPacketsForTerminationParam);
    D1DoNotSimulateInitFloodParam =
        new SwitchArg("", "D1DoNotSimulateFlood", "D1 magically receive INIT packet at simulation start", false);
    cmd.add(D1DoNotSimulateInitFloodParam);
    loadSLRPositionsFromFileParam = new SwitchArg(
        "", "loadSLRPositionsFromFile",
        "Try to load SLR positions from file, or run SLR beacon phase if file not available", false);
    cmd.add(loadSLRPositionsFromFileParam);
    slrPathWidthParam = new ValueArg<int>("", "slrPathWidth", "Width of the SLR path (m)", false, 1, "int");
    cmd.add(slrPathWidthParam);
    probabilityParam = new ValueArg<float>("", "probability", "Forwarding probability used in probabilistic flooding",
                                           false, 0.0f, "float");
    cmd.add(probabilityParam);
    // -1 marks the radius as not given on the command line; the setters setRangeBig and
    // setRangeSmall can replace both radii later.
    rangeBigParam = new ValueArg<long>("", "rangeBig", "Large radius for ring", false, -1, "distance_t");
    cmd.add(rangeBigParam);
    rangeSmallParam = new ValueArg<long>("", "rangeSmall", "Small radius for ring", false, -1, "distance_t");
    cmd.add(rangeSmallParam);
    hcdPathWidthParam = new ValueArg<int>("", "hcdPathWidth", "Width of the HCD path (m)", false, 1, "int");
    cmd.add(hcdPathWidthParam);
    backoffRedundancyParam = new ValueArg<int>("", "backoffRedundancy", "Redundancy for backoff", false, 1, "int");
    cmd.add(backoffRedundancyParam);
    backoffMultiplierParam =
        new ValueArg<float>("", "backoffMultiplier", "Multiplier for the backoff window", false, 1.0f, "float");
    cmd.add(backoffMultiplierParam);
    // The switch starts at true and giving the option flips it. getValue() is therefore already
    // the "logs on" value: true without the option, false with it, and copySimulatorOptions needs
    // no negation.
    logAtNodeLevelParam = new SwitchArg("", "disableLogsAtNodeLevel", "Disable node level logs", true);
    cmd.add(logAtNodeLevelParam);
    logAtRoutingLevelParam =
        new SwitchArg("", "disableLogsAtRoutingLevel", "Disable routing agent level logs -- NOT IMPLEMENTED", true);
    cmd.add(logAtRoutingLevelParam);
    sleepRNGSeedParam = new ValueArg<int>("", "sleepRNGSeed", "RNG seed for the sleeping system", false, 0, "int");
    cmd.add(sleepRNGSeedParam);
    // Giving this option or --awakenDuration is what switches sleeping on, whatever the number;
    // see copySimulatorOptions.
    awakenNodesParam = new ValueArg<int>(
        "", "awakenNodes",
        "Make all nodes sleep to match the given average number of awake neighbours; enables --deden", false, 0, "int");
    cmd.add(awakenNodesParam);
    awakenDurationParam = new ValueArg<int>(
        "", "awakenDuration", "Make all nodes sleep to match the given awaken time per Ts; enables --deden", false,
        100000, "int");
    cmd.add(awakenDurationParam);
    dedenLoadEstimationFromFileParam =
        new SwitchArg("", "dedenLoadEstimationFromFile",
                      "Try to load deden estimation from file, or run deden if file not available", false);
    cmd.add(dedenLoadEstimationFromFileParam);
    dedenRNGSeedParam = new ValueArg<int>("", "dedenRNGSeed", "RNG seed for deden", false, 0, "int");
    cmd.add(dedenRNGSeedParam);
    // The switch can only turn the feature on. Without it, the enabled attribute of the DEDeN
    // element decides.
    dedenParam = new SwitchArg("", "deden", "Enable neighbours estimation using DEDeN", false);
    cmd.add(dedenParam);
    nodePositionNoiseParam = new ValueArg<long>(
        "", "nodePositionNoise",
        "Noise added to x, y, and z coordinates of manually positioned nodes, thus avoiding a perfect grid for example",
        false, 0, "int");
    cmd.add(nodePositionNoiseParam);
    backoffRNGSeedParam =
        new ValueArg<int>("", "backoffRNGSeed", "RNG seed to get the backoff in the backoff window", false, 0, "int");
    cmd.add(backoffRNGSeedParam);
    defaultBackoffWindowParam =
        new ValueArg<int>("", "defaultBackoffWindow", "Default backoff window", false, 100000, "int");
    cmd.add(defaultBackoffWindowParam);
    defaultBetaParam = new ValueArg<int>("", "defaultBeta", "Default beta", false, 1000, "long");
    cmd.add(defaultBetaParam);
    genericNodesNumberParam =
        new ValueArg<int>("", "genericNodesCount", "Number of generic randomly positioned nodes", false, 0, "int");
    cmd.add(genericNodesNumberParam);
    genericNodesRNGSeedParam = new ValueArg<int>("", "genericNodesRNGSeed",
                                                 "Seed used for randomly positioning generic nodes", false, 0, "int");
    cmd.add(genericNodesRNGSeedParam);
    o.ecc.reset(new ValueArg<int>(
        "", "ecc",
        "Maximim number of erroneous bits which can be corrected by a form of error correction code, i.e. a packet "
        "with up to this value of erroneous bits is still received correctly (default 0)",
        false, 0, "int"));
    cmd.add(*o.ecc);
    o.doNotUseNeighboursList.reset(new SwitchArg(
        "", "doNotUseNeighboursList", "Save (a lot) of memory in high density scenarios, but slower", false));
    cmd.add(*o.doNotUseNeighboursList);
    // The empty default is never used as an agent name, because parseRoutingElement reads the
    // option only when it is set.
    routingParam = new ValueArg<string>("", "routing", "Routing agent name", false, "", "string");
    cmd.add(routingParam);
}

void ScenarioParameters::registerSharedOptions(CmdLine& cmd, Options_t& o) {
    // Both programs register this option, so prefixParam is not null in either, unlike the
    // simulator's own option members.
    prefixParam = new ValueArg<string>("", "prefix", "Prefix for the log files", false, "", "string");
    cmd.add(prefixParam);
    o.scenarioDirectory.reset(
        new ValueArg<string>("D", "scenarioDirectory", "Directory for this scenario", false, ".", "string"));
    cmd.add(*o.scenarioDirectory);
    o.scenarioFile.reset(new ValueArg<string>("", "scenarioFile", "Scenario file", false, "scenario.xml", "string"));
    cmd.add(*o.scenarioFile);
    // The argument is optional, and its empty default is how the constructor recognises that no
    // positional file was given.
    o.positionalFile.reset(
        new UnlabeledValueArg<string>("", "Scenario file (the same as --scenarioFile)", false, "", &o.fileNameConstraint));
    cmd.add(*o.positionalFile);
}

// None of these values has a counterpart in the scenario file, so they are final once copied,
// apart from the checks in checkViewerOptions.
void ScenarioParameters::copyViewerOptions(const Options_t& o) {
    d3Mode = o.d3->getValue();
    stepDuration = o.stepLength->getValue();
    initialTimeSkip = o.initialTimeSkip->getValue();
    chronoNodeId = o.chrono->getValue();
    nodeZoom = o.nodeZoom->getValue();
    complementaryNodeFloatInfoFileName = o.complementaryFile->getValue();
    othersNodesToDisplayVector = o.cn->getValue();
}

// Copies only what the command line alone decides, plus the first value of dedenIsEnabled. Options
// that compete with a scenario attribute, such as the routing agent, the default beta or the seeds
// for backoff and payload, are left to the parse methods, which settle the precedence.
void ScenarioParameters::copySimulatorOptions(const Options_t& o) {
    graphicMode = o.graphicMode->getValue();
    ecc = o.ecc->getValue();
    doNotUseNeighboursList = o.doNotUseNeighboursList->getValue();
    // The option takes 64 bits but the member keeps the low 32.
    nodePositionNoise = static_cast<int32_t>(static_cast<uint32_t>(nodePositionNoiseParam->getValue()));
    probability = probabilityParam->getValue();
    rangeBig = rangeBigParam->getValue();
    rangeSmall = rangeSmallParam->getValue();
    backoffRedundancy = backoffRedundancyParam->getValue();
    backoffMultiplier = backoffMultiplierParam->getValue();
    slrPathWidth = slrPathWidthParam->getValue();
    loadSLRPositionsFromFile = loadSLRPositionsFromFileParam->getValue();
    hcdPathWidth = hcdPathWidthParam->getValue();
    logAtNodeLevel = logAtNodeLevelParam->getValue();
    logAtRoutingLevel = logAtRoutingLevelParam->getValue();
    awakenDuration = awakenDurationParam->getValue();
    awakenNodes = awakenNodesParam->getValue();
    sleepRNGSeed = sleepRNGSeedParam->getValue();
    // isSet() is asked instead of the value because both options have usable defaults:
    // "--awakenNodes 0" enables sleeping although 0 is also the default.
    sleepIsEnabled = awakenDurationParam->isSet() || awakenNodesParam->isSet();
    D1GrowRate = D1GrowRateParam->getValue();
    D1ErrorMax = D1ErrorMaxParam->getValue();
    D1MaxTic = D1MaxTicParam->getValue();
    D1MaxRound = D1MaxRoundParam->getValue();
    D1RemainingFreeRounds = D1RemainingFreeRoundsParam->getValue();
    D1MinPacketsForTermination = D1MinPacketsForTerminationParam->getValue();
    D1DoNotSimulateInitFlood = D1DoNotSimulateInitFloodParam->getValue();
    // This value is provisional. readScenarioFile replaces it with the file's setting when --deden
    // was not given.
    dedenIsEnabled = dedenParam->getValue();
    dedenRNGSeed = dedenRNGSeedParam->getValue();
    dedenLoadEstimationFromFile = dedenLoadEstimationFromFileParam->getValue();
}

// The map views divide by the step length and start from the initial time skip.
void ScenarioParameters::checkViewerOptions() {
    if (stepDuration <= 0)
        fatal("*** ERROR *** the step length must be greater than 0 fs (--stepLength " + to_string(stepDuration) + ")");
    // 0 is accepted: it is the default and means that nothing is skipped.
    if (initialTimeSkip < 0)
        fatal("*** ERROR *** the initial time skip must not be negative (--initialTimeSkip " +
              to_string(initialTimeSkip) + ")");
}

// ============================================================================================================
// Scenario queries
// ============================================================================================================

XMLError queryInt32Attribute(const XMLElement* element, const char* name, int* value) {
    // *value is written only on success, so on a missing or refused attribute the caller's
    // variable keeps what it held before.
    int read = 0;
    // Once the library reports success the attribute exists and starts with a number, so the
    // Attribute() call below cannot return null. The library's scanner skips leading blanks, and
    // the loop does the same so that the hexadecimal prefix is recognised behind them.
    const XMLError result = element->QueryIntAttribute(name, &read);
    if (result != XML_SUCCESS) return result;
    // The library converts with a scanner that wraps out-of-range numbers; the text is read again in 64 bits
    // (saturating) to see whether it fits.
    const char* text = element->Attribute(name);
    while (isspace(static_cast<unsigned char>(*text))) ++text;
    // The conversion functions set errno on overflow but do not reset it on success, so an ERANGE
    // left by an earlier call would make a good number look too large.
    errno = 0;
    // A hexadecimal text may use all 32 bits: 0xFFFFFFFF is accepted although it is above
    // INT32_MAX, while 0x100000000 is refused.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const unsigned long long hex = strtoull(text, nullptr, 16);
        if (errno == ERANGE || hex > UINT32_MAX) return XML_WRONG_ATTRIBUTE_TYPE;
    } else {
        const long long decimal = strtoll(text, nullptr, 10);
        // 3000000000 is refused here instead of turning up as a negative number. ERANGE covers
        // texts that do not fit even in 64 bits.
        if (errno == ERANGE || decimal < INT32_MIN || decimal > INT32_MAX) return XML_WRONG_ATTRIBUTE_TYPE;
    }
    *value = read;
    return XML_SUCCESS;
}

// Takes the value from the option, then from the child element. If both are missing and the
// element is optional, result stays untouched, unlike in the attribute queries, which store a
// default.
bool ScenarioParameters::queryStringElement(XMLElement* parentElement, string elementName, string& result,
                                            bool required, ValueArg<string>* TCLAPParam, string errorMessage) {
    // The test is on isSet(), not on the value, so an option given with its default value still
    // overrides the file.
    if (TCLAPParam != nullptr && TCLAPParam->isSet()) {
        cerr << "*** INFO *** Command line parameter overriding element <" << elementName << ">" << endl;
        result = TCLAPParam->getValue();
        return true;
    }
    XMLElement* element = parentElement->FirstChildElement(elementName.c_str());
    if (element != nullptr) {
        // GetText() returns null for an element without text, such as an empty description. That
        // counts as found, with an empty value.
        const char* text = element->GetText();
        result = text != nullptr ? text : "";
        return true;
    }
    if (required) fatal("*** ERROR *** " + errorMessage);
    return false;
}

// Order of precedence: option, attribute, default. The return value tells a default from a value
// that somebody gave, even when the two are equal.
bool ScenarioParameters::queryStringAttr(XMLElement* parentElement, string attributeName, string& result,
                                         bool required, ValueArg<string>* TCLAPParam, string defaultValue,
                                         string message) {
    if (TCLAPParam != nullptr && TCLAPParam->isSet()) {
        cerr << "*** INFO *** Command line parameter overriding attribute \"" << attributeName << "\"" << endl;
        result = TCLAPParam->getValue();
        return true;
    }
    // An attribute that is present but empty is accepted as it stands: prefix="" gives an empty
    // prefix without a warning.
    const char* text = parentElement->Attribute(attributeName.c_str());
    if (text != nullptr) {
        result = text;
        return true;
    }
    if (required) fatal("*** ERROR *** " + message);
    cerr << "*** WARNING *** " << message << endl;
    result = defaultValue;
    return false;
}

// Works like queryStringAttr, with the range check of queryInt32Attribute added.
bool ScenarioParameters::queryIntAttr(XMLElement* element, string attributeName, int& result, bool required,
                                      ValueArg<int>* TCLAPParam, int defaultValue, string message) {
    if (TCLAPParam != nullptr && TCLAPParam->isSet()) {
        cerr << "*** INFO *** Command line parameter overriding attribute \"" << attributeName << "\"" << endl;
        result = TCLAPParam->getValue();
        return true;
    }
    int value = 0;
    // A text that is not a number or does not fit in 32 bits takes the same path as a missing
    // attribute: the process ends if the value is required, otherwise the warning is printed and
    // the default stored.
    if (queryInt32Attribute(element, attributeName.c_str(), &value) == XML_SUCCESS) {
        result = value;
        return true;
    }
    if (required) fatal("*** ERROR ***  does not have a \"" + attributeName + "\" attribute");
    cerr << "*** WARNING *** " << message << endl;
    result = defaultValue;
    return false;
}

namespace {

// A length (or duration) given as a pair of 32-bit attributes, the second one scaled by 10^6; the scaled one
// wins when both parse. Returns false when neither parses.
bool queryScaledPair(XMLElement* element, const string& unscaledName, const string& scaledName, long& result) {
    // Both attributes are limited to 32 bits before scaling, so a length written in nm ends at
    // 2147483647, about 2.1 m. Longer ones have to use the scaled attribute.
    int unscaled = 0, scaled = 0;
    bool hasUnscaled = queryInt32Attribute(element, unscaledName.c_str(), &unscaled) == XML_SUCCESS;
    bool hasScaled = queryInt32Attribute(element, scaledName.c_str(), &scaled) == XML_SUCCESS;
    // The cast comes before the multiplication because the product leaves the int range quickly:
    // 5000 mm is 5000000000 nm. With x_nm="7" and x_mm="5" the result is 5000000.
    if (hasScaled)
        result = static_cast<long>(scaled) * 1000000L;
    else if (hasUnscaled)
        result = unscaled;
    // When neither attribute parses, result is left as it was, and the caller chooses between an
    // error and a default.
    return hasScaled || hasUnscaled;
}

}  // namespace

// An option value is taken in the unscaled unit, without the factor that the second attribute
// gets.
bool ScenarioParameters::queryLongAttr(XMLElement* element, string attributeName_nm, string attributeName_mm,
                                       long& result, bool required, ValueArg<long>* TCLAPParam, long defaultValue,
                                       string errorMessage) {
    if (TCLAPParam != nullptr && TCLAPParam->isSet()) {
        cerr << "*** INFO *** Command line parameter overriding attribute \"" << attributeName_nm << "\" or \""
             << attributeName_mm << "\"" << endl;
        result = TCLAPParam->getValue();
        return true;
    }
    if (queryScaledPair(element, attributeName_nm, attributeName_mm, result)) return true;
    if (required) fatal("*** ERROR *** " + errorMessage);
    // The default is stored silently, without the warning that queryStringAttr and queryIntAttr
    // print.
    result = defaultValue;
    return false;
}

// For mandatory attributes: there is no default and no option, and a missing one ends the process.
string ScenarioParameters::queryStringAttribute(XMLElement* element, string attributeName) {
    const char* text = element->Attribute(attributeName.c_str());
    if (text == nullptr)
        fatal("*** ERROR *** does not have a \"" + attributeName + "\" attribute in " + scenarioPathForMessages());
    return text;
}

int ScenarioParameters::queryIntAttribute(XMLElement* element, string elementName) {
    int value = 0;
    // A number outside 32 bits ends the process just like a missing attribute, with the same
    // message.
    if (queryInt32Attribute(element, elementName.c_str(), &value) != XML_SUCCESS)
        fatal("*** ERROR ***  does not have a \"" + elementName + "\" attribute in " + scenarioPathForMessages());
    return value;
}

// As a static method it has no instance of its own and finds the file name for its message through
// scenarioParameters, so that pointer must be set before the first call. queryLongAttribute
// depends on it in the same way.
float ScenarioParameters::queryFloatAttribute(XMLElement* element, string elementName) {
    float value = 0.0f;
    if (element->QueryFloatAttribute(elementName.c_str(), &value) != XML_SUCCESS)
        fatal("*** ERROR ***  does not have a \"" + elementName + "\" attribute in " +
              scenarioParameters->scenarioPathForMessages());
    return value;
}

long ScenarioParameters::queryLongAttribute(XMLElement* element, string attributeName_nm, string attributeName_mm) {
    long value = 0;
    if (!queryScaledPair(element, attributeName_nm, attributeName_mm, value))
        fatal("*** ERROR *** \"" + attributeName_nm + "\" or \"" + attributeName_mm + "\" attribute not found in element \"" +
              element->Name() + "\" in " + scenarioParameters->scenarioPathForMessages());
    return value;
}

// ============================================================================================================
// Scenario elements
// ============================================================================================================

void ScenarioParameters::readScenarioFile() {
    // A reference is enough because the path is complete before this method runs and does not
    // change while the file is read.
    const string& complete = scenarioFileCompleteName;
    if (doc.LoadFile(complete.c_str()) != XML_SUCCESS) {
        cout << "*** ERROR ***, could not find, open or correctly parse the scenario file: " << complete << endl;
        endProcess(1);
    }
    // The elements belong to doc, which is a member, so the pointer handed out by getXMLRootNode()
    // stays valid as long as the parameter object and its document do.
    XMLRootNode = doc.FirstChildElement("scenario");
    if (XMLRootNode == nullptr) fatal("*** ERROR *** 'scenario' root node not found in " + complete);
    queryStringElement(XMLRootNode, "name", scenarioName, false, nullptr, "");
    queryStringElement(XMLRootNode, "description", scenarioDescription, false, nullptr, "");

    // This part must run before parseLogElement, which adds two outputs depending on
    // dedenIsEnabled. Both the applications element and DEDeN inside it are optional.
    XMLElement* applications = XMLRootNode->FirstChildElement("applications");
    XMLElement* deden = applications != nullptr ? applications->FirstChildElement("DEDeN") : nullptr;
    // dedenParam is null in the viewer, which therefore ignores the DEDeN element and keeps
    // dedenIsEnabled at false.
    if (deden != nullptr && dedenParam != nullptr) {
        string enabled;
        queryStringAttr(deden, "enabled", enabled, false, nullptr, "false", "");
        // Only the exact text "true" enables the feature; "True" or "1" count as false. When
        // --deden was given, the attribute has no effect.
        if (!dedenParam->isSet()) dedenIsEnabled = enabled == "true";
    }

    parseWorldElement(XMLRootNode->FirstChildElement("world"));
    parseRoutingElement(XMLRootNode);
    parseLogElement(XMLRootNode);
    parseModulationElement();
}

// Reads sizes, generic node values and manual nodes, then builds the area tree. The tree comes
// last because it takes the sizes, the count and the seed from this object.
void ScenarioParameters::parseWorldElement(XMLElement* parent) {
    const string& complete = scenarioFileCompleteName;
    if (parent == nullptr) fatal("*** ERROR *** \"world\" element not found in " + complete);
    // The query takes a long&, so distance_t has to be the same type as long for the member to
    // bind to it.
    queryLongAttr(parent, "sizeX_nm", "sizeX_mm", worldXSize, true, nullptr, 0,
                  "no sizeX_nm nor sizeX_mm attribute in \"world\" element in " + complete);
    queryLongAttr(parent, "sizeY_nm", "sizeY_mm", worldYSize, true, nullptr, 0,
                  "no sizeY_nm nor sizeY_mm attribute in \"world\" element in " + complete);
    queryLongAttr(parent, "sizeZ_nm", "sizeZ_mm", worldZSize, true, nullptr, 0,
                  "no sizeZ_nm nor sizeZ_mm attribute in \"world\" element in " + complete);
    // The sizes become upper bounds of the random draws, and a negative one would wrap in their
    // unsigned arithmetic, so they are checked before the areas are built.
    checkWorldSize();

    XMLElement* genericNodes = parent->FirstChildElement("genericNodes");
    if (genericNodes != nullptr) {
        queryIntAttr(genericNodes, "count", genericNodesNumber, false, genericNodesNumberParam, 0,
                     "no \"count\" attribute in \"world\" element in " + complete);
        queryIntAttr(genericNodes, "positionRNGSeed", genericNodesRNGSeed, false, genericNodesRNGSeedParam, 0,
                     "no \"positionRNGSeed\" attribute in \"world\" element in " + complete);
    } else {
        // Without a genericNodes element the root area draws no nodes of its own. Its seed of 0
        // still matters, since areas without a positionRNGSeed inherit it.
        genericNodesNumber = 0;
        genericNodesRNGSeed = 0;
    }

    // Manual nodes keep the order of the file, and their ids are taken as written. Each one needs
    // an id and a position on all three axes, or the process ends.
    for (XMLElement* node = parent->FirstChildElement("node"); node != nullptr;
         node = node->NextSiblingElement("node")) {
        int id = queryIntAttribute(node, "id");
        distance_t posX = queryLongAttribute(node, "posX_nm", "posX_mm");
        distance_t posY = queryLongAttribute(node, "posY_nm", "posY_mm");
        distance_t posZ = queryLongAttribute(node, "posZ_nm", "posZ_mm");
        vectNodeInfo.emplace_back(id, posX, posY, posZ);
    }

    // The new area becomes the root of the tree. The name of the element passed next, "world", is
    // what makes it configure itself instead of adding a child.
    rootNodesArea = new NodesArea();
    rootNodesArea->addAreaFromXMLElement(parent);
}

// The map views divide by the X size, and no area can lie in a box of negative size.
void ScenarioParameters::checkWorldSize() {
    if (worldXSize < 0 || worldYSize < 0 || worldZSize < 0)
        fatal("*** ERROR *** negative world size " + to_string(worldXSize) + " x " + to_string(worldYSize) + " x " +
              to_string(worldZSize) + " nm in " + scenarioFileCompleteName);
    // Only X must be above 0. Y or Z may be 0, which gives a flat world: a draw between 0 and 0
    // yields 0.
    if (worldXSize == 0)
        fatal("*** ERROR *** the world's X size is 0 nm in " + scenarioFileCompleteName +
              "; it must be greater than 0");
}

void ScenarioParameters::parseRoutingElement(XMLElement* parent) {
    const string& complete = scenarioFileCompleteName;
    XMLElement* routing = parent->FirstChildElement("routing");
    if (routing == nullptr) fatal("*** ERROR *** \"routing\" element not found in " + complete);
    queryIntAttr(routing, "backoffRNGSeed", backoffRNGSeed, false, backoffRNGSeedParam, 0,
                 "no \"backoffRNGSeed\" attribute in \"routing\" element in " + complete);
    queryIntAttr(routing, "defaultBackoffWindow", defaultBackoffWindow, false, defaultBackoffWindowParam, 100000,
                 "no \"defaultBackoffWindow\" attribute in \"routing\" element in " + complete);
    // An element's Value() is its tag name, so the tag of the first child names the routing agent.
    XMLNode* agent = routing->FirstChild();
    // This check precedes the option, so the routing element needs a child even when --routing
    // replaces its name.
    if (agent == nullptr) fatal("*** ERROR *** no element found in routing element in " + complete);
    if (routingParam != nullptr && routingParam->isSet()) {
        cerr << "*** INFO *** Command line parameter overriding element \"agent\"" << endl;
        routingAgentName = routingParam->getValue();
    } else {
        routingAgentName = agent->Value();
    }
}

// Needs the final dedenIsEnabled, so it is called after the DEDeN element has been read.
void ScenarioParameters::parseLogElement(XMLElement* parent) {
    XMLElement* log = parent->FirstChildElement("log");
    if (log == nullptr) fatal("*** ERROR *** \"log\" element not found in " + scenarioFileCompleteName);
    queryStringAttr(log, "prefix", prefix, false, prefixParam, "",
                    "no \"prefix\" attribute in \"log\" element, using default");
    // The events log is registered in each run and the two others only with DEDeN enabled.
    // insert() would leave an existing entry of the same name unchanged.
    mapOutputFiles.insert({"EventsLog", logInfo_t{"file", "events", "smartLog"}});
    if (dedenIsEnabled) {
        mapOutputFiles.insert({"EstimationLog", logInfo_t{"file", "histo", "stream"}});
        mapOutputFiles.insert({"SummarizeLog", logInfo_t{"cout", "sumup", "stream"}});
    }
}

// The ts-ook element must give the pulse duration, the communication range, the reception limit
// and both intervals. Beta, the payload seed and the standard deviation may be left out.
void ScenarioParameters::parseModulationElement() {
    const string& complete = scenarioFileCompleteName;
    XMLElement* modulation = XMLRootNode->FirstChildElement("modulation");
    if (modulation == nullptr) fatal("*** ERROR *** \"modulation\" element not found in " + complete);
    XMLElement* tsOok = modulation->FirstChildElement("ts-ook");
    if (tsOok == nullptr) fatal("*** ERROR *** \"ts-ook\" element not found in " + complete);
    queryIntAttr(tsOok, "defaultBeta", defaultBeta, false, defaultBetaParam, 1000,
                 "no \"defaultBeta\" attribute in \"ts-ook\" element in " + complete);
    pulseDuration = queryLongAttribute(tsOok, "pulseDuration_fs", "pulseDuration_us");
    communicationRange = queryLongAttribute(tsOok, "defaultCommRange_nm", "defaultCommRange_mm");
    // A missing deviation silently becomes 0, the value that allows the neighbours list in the
    // constructor's check.
    queryLongAttr(tsOok, "commRangeStandardDeviation_nm", "commRangeStandardDeviation_mm",
                  communicationRangeStandardDeviation, false, nullptr, 0, "");
    maxConcurrentReceptions = static_cast<uint32_t>(queryIntAttribute(tsOok, "maxConcurrentReceptions"));
    // Both intervals are read as 32-bit numbers, so the largest one the file can express is
    // 2147483647 fs, about 2.1 microseconds.
    minIntervalBetweenSends = queryIntAttribute(tsOok, "minIntervalBetweenSends");
    minIntervalBetweenReceiveAndSend = queryIntAttribute(tsOok, "minIntervalBetweenReceiveAndSend");
    queryIntAttr(tsOok, "payloadRNGSeed", payloadRNGSeed, false, payloadRNGSeedParam, 0,
                 "no \"payloadRNGSeed\" attribute in \"ts-ook\" element in " + complete);
}

// ============================================================================================================
// Parameter summary
// ============================================================================================================

void ScenarioParameters::displayParameters() {
    // Both programs print this summary. The viewer does not register the D1 options, so it shows
    // their initial zeros.
    cout << heading("================================================") << "\n"
         << heading("Scenario: ") << scenarioName << "\n"
         << scenarioDescription << "\n"
         << heading("Scenario parameters:") << "\n"
         << "  directory:        " << scenarioDirectory << "\n"
         << "  scenario file:    " << scenarioFileCompleteName << "\n"
         << "  log files prefix: " << prefix << "\n"
         << "  world size:       " << worldXSize << " x " << worldYSize << " x " << worldZSize << " nm\n"
         << "\n"
         << heading("Modulation:") << "\n"
         << "  communication range (default):          " << communicationRange << " nm\n"
         << "  communication range standard deviation: " << communicationRangeStandardDeviation << " nm\n"
         << "  default beta:                           " << defaultBeta << "\n"
         << "  pulse duration:                         " << pulseDuration << " fs\n"
         << "  backoff RNG seed:                       " << backoffRNGSeed << "\n"
         << "  default backoff window:                 " << defaultBackoffWindow << "\n"
         << "  maximum concurrent receptions:          " << maxConcurrentReceptions << "\n"
         << "  payload RNG seed:                       " << payloadRNGSeed << "\n"
         << "\n"
         << heading("Routing: ") << "\n"
         << "  " << routingAgentName << "\n"
         << "\n"
         << heading("Random generic nodes:") << "\n"
         << "   number of auto-generated nodes:   " << genericNodesNumber << "\n"
         << "   RNG seed used for positions:      " << genericNodesRNGSeed << "\n"
         << "\n"
         << heading("D1DensityEstimator:") << "\n"
         << "   grow rate:                        " << D1GrowRate << "\n"
         << "   number of tics per round:         " << D1MaxTic << "\n"
         << "   maximum number of rounds:         " << D1MaxRound << "\n"
         << "   minimum packets for termination:  " << D1MinPacketsForTermination << endl;
}

// ============================================================================================================
// Random draws
// ============================================================================================================

int64_t UniformIntDraw_t::operator()(mt19937_64& generator) const {
    // Needs a <= b. Unsigned subtraction gives the right distance for negative bounds too: from -5
    // to 5 it is 10. The standard fixes the output of mt19937_64 but not the algorithm of its
    // distributions, so spelling the algorithm out makes a seed give the same numbers with each
    // standard library.
    const uint64_t range = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    // With the full 64-bit range the number of values, range + 1, would wrap to 0 and be divided
    // by. Here each generator output already is a valid result.
    if (range == numeric_limits<uint64_t>::max()) return static_cast<int64_t>(generator() + static_cast<uint64_t>(a));
    const uint64_t n = range + 1;
    // Splits the outputs into n equal blocks of length scaling. For n = 10 the block is
    // 1844674407370955161 long and limit is 18446744073709551610.
    const uint64_t scaling = numeric_limits<uint64_t>::max() / n;
    const uint64_t limit = n * scaling;
    uint64_t u;
    // Outputs at or above limit belong to no complete block and are drawn again, which keeps the
    // values equally likely. For n = 10 only the 6 largest outputs are refused. The number of
    // generator steps per draw is therefore not fixed, but it is at least one, even when a equals
    // b.
    do {
        u = generator();
    } while (u >= limit);
    // The number of the block, 0 to n - 1, is the offset from a. The addition is unsigned, so a
    // negative a comes out right after the conversion back.
    return static_cast<int64_t>(u / scaling + static_cast<uint64_t>(a));
}

// Maps one generator output to a double from 0 inclusive to 1 exclusive.
double canonicalValue(mt19937_64& generator) {
    const double value = static_cast<double>(generator()) * 0x1p-64;
    // Outputs close to 2^64 round up to 2^64 when converted to double, and the product is then
    // exactly 1. Such a value is replaced by the largest double below 1.
    return value >= 1.0 ? nextafter(1.0, 0.0) : value;
}

double NormalDraw_t::operator()(mt19937_64& generator) {
    // The method below produces two independent values at a time. The second one is kept, so every
    // other call returns it without touching the generator.
    if (hasCached) {
        hasCached = false;
        // Scales the standard value with a single rounding: 0.5 with deviation 200 and mean 1000
        // gives 1100.
        return fma(cached, deviation, mean);
    }
    double x, y, r2;
    // Picks a point in the square from -1 to 1 and keeps it only inside the unit circle, which
    // happens in about 79% of the tries. The centre is refused as well, because the logarithm and
    // the division below need r2 above 0.
    do {
        x = 2.0 * canonicalValue(generator) - 1.0;
        y = 2.0 * canonicalValue(generator) - 1.0;
        r2 = fma(x, x, y * y);
    } while (r2 > 1.0 || r2 == 0.0);
    // Polar form of the Box-Muller method. For x = 0.6 and y = 0, r2 is 0.36 and m about 2.38: the
    // value cached is about 1.43, and this call returns the mean itself.
    const double m = sqrt(-2.0 * log(r2) / r2);
    // The x value is saved for the next call and the y value returned now. Swapping them would
    // change the positions that a given seed produces.
    cached = x * m;
    hasCached = true;
    return fma(y * m, deviation, mean);
}

// ============================================================================================================
// Node areas: reading and drawing
// ============================================================================================================

namespace {

// A normal-distribution box gives up after this many draws in a row fall outside it.
const int maxRejectedNormalDraws = 1000;

// Square of a coordinate in nm², exact before the conversion: a 64-bit product overflows beyond about 3 m.
double squared(distance_t v) { return static_cast<double>(static_cast<__int128>(v) * v); }

// Room for all the nodes an area draws, asked for at once: a count beyond the memory (up to 2^31 - 1 nodes of
// 24 bytes) ends the run at once with the area named, instead of after drawing as many nodes as fit.
void reserveAreaNodes(vector<NodePosition>& nodes, int count, const string& area) {
    // A negative count converted to size_t would become an enormous request, so it is treated like
    // 0: the area gets no nodes.
    if (count <= 0) return;
    // The text has to be in place before reserve(), since the failure handler runs inside that
    // call.
    memoryUse = "placing the " + to_string(count) + " nodes of the area " + area;
    nodes.reserve(static_cast<size_t>(count));
    // Cleared at once, so that a later failed allocation does not blame this area.
    memoryUse.clear();
}

}  // namespace

// Builds the tree recursively. The world element configures this object itself, while an area
// element creates a child of it. That area then draws its nodes and handles its nested area
// elements, so parents are complete before their children read them.
void NodesArea::addAreaFromXMLElement(XMLElement* _xmlElement) {
    NodesArea* drawing = this;
    if (strcmp(_xmlElement->Name(), "world") == 0) {
        const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
        shape = NodesAreaShape::RECTANGLE;
        x = y = z = 0;
        localX = localY = localZ = 0;
        sizeX = sp->getWorldXSize();
        sizeY = sp->getWorldYSize();
        sizeZ = sp->getWorldZSize();
        distribution = NodesAreaDistribution::UNIFORM;
        nodesCount = sp->getGenericNodesNumber();
        positionRNGSeed = sp->getGenericNodesRNGSeed();
    } else {
        drawing = new NodesArea();
        drawing->parent = this;
        // Must come before drawNodes(), which uses the sizes, distribution, count and seed read
        // here. The parent is passed because a missing shape or seed is inherited from it.
        drawing->readAreaElement(this, _xmlElement);
        // Children keep the order of the file, and that order shows later: it is the order of the
        // gathered nodes and decides which of them a hole can remove.
        children.push_back(drawing);
    }
    drawing->drawNodes();
    for (XMLElement* child = _xmlElement->FirstChildElement("area"); child != nullptr;
         child = child->NextSiblingElement("area"))
        drawing->addAreaFromXMLElement(child);
}

// Fills this area from its element, with the geometry first because the distribution checks depend
// on the shape. A shape requires all six position and size values.
void NodesArea::readAreaElement(NodesArea* parentArea, XMLElement* element) {
    const char* shapeText = element->Attribute("shape");
    if (shapeText != nullptr) {
        if (strcmp(shapeText, "rectangle") == 0)
            shape = NodesAreaShape::RECTANGLE;
        else if (strcmp(shapeText, "rectangleHole") == 0)
            shape = NodesAreaShape::RECTANGLE_HOLE;
        else if (strcmp(shapeText, "ellipse") == 0)
            shape = NodesAreaShape::ELLIPSE;
        else
            fatal("*** ERROR: invalid shape ");
        localX = ScenarioParameters::queryLongAttribute(element, "x_nm", "x_mm");
        localY = ScenarioParameters::queryLongAttribute(element, "y_nm", "y_mm");
        localZ = ScenarioParameters::queryLongAttribute(element, "z_nm", "z_mm");
        sizeX = ScenarioParameters::queryLongAttribute(element, "sizeX_nm", "sizeX_mm");
        sizeY = ScenarioParameters::queryLongAttribute(element, "sizeY_nm", "sizeY_mm");
        sizeZ = ScenarioParameters::queryLongAttribute(element, "sizeZ_nm", "sizeZ_mm");
        if (sizeX < 0 || sizeY < 0 || sizeZ < 0)
            fatal("*** ERROR *** negative size " + to_string(sizeX) + " x " + to_string(sizeY) + " x " +
                  to_string(sizeZ) + " nm in element \"area\" in " + ScenarioParameters::scenarioParameters->scenarioPathForMessages());
        // The local offset is relative to the parent, and the sum gives the position in the world:
        // a parent at 1000 and a local 200 give 1200.
        x = localX + parentArea->x;
        y = localY + parentArea->y;
        z = localZ + parentArea->z;
    } else {
        cout << "  no shape, inheriting from parent." << endl;
        // Without a shape the area covers the same region as its parent. Distribution and node
        // count are not inherited; they still have to be given below unless the shape is a hole.
        shape = parentArea->shape;
        x = parentArea->x;
        y = parentArea->y;
        z = parentArea->z;
        sizeX = parentArea->sizeX;
        sizeY = parentArea->sizeY;
        sizeZ = parentArea->sizeZ;
    }

    const char* distributionText = element->Attribute("distribution");
    const bool isUniform = distributionText != nullptr && strcmp(distributionText, "uniform") == 0;
    const bool isNormal = distributionText != nullptr && strcmp(distributionText, "normal") == 0;
    distribution = isUniform  ? NodesAreaDistribution::UNIFORM
                   : isNormal ? NodesAreaDistribution::NORMAL
                              : NodesAreaDistribution::UNKNOWN;
    // A hole removes nodes instead of placing them, so it is the only shape that may go without a
    // distribution.
    if (distribution == NodesAreaDistribution::UNKNOWN && shape != NodesAreaShape::RECTANGLE_HOLE)
        fatal(string("*** ERROR: unknown distribution ") + "unknown");

    // For a hole the test stops at the shape, and a nodesCount attribute is not read.
    if (shape != NodesAreaShape::RECTANGLE_HOLE && queryInt32Attribute(element, "nodesCount", &nodesCount) != XML_SUCCESS)
        fatal(string("*** ERROR: a nodes count must be specified when using ") + (isUniform ? "uniform" : "normal") +
              " distribution");

    // The means count from the area's own corner, because the draws are tested against 0 to the
    // size: in a box of 1000 nm a mean of 500 is the middle.
    if (distribution == NodesAreaDistribution::NORMAL) {
        meanX = ScenarioParameters::queryLongAttribute(element, "meanX_nm", "meanX_mm");
        meanY = ScenarioParameters::queryLongAttribute(element, "meanY_nm", "meanY_mm");
        meanZ = ScenarioParameters::queryLongAttribute(element, "meanZ_nm", "meanZ_mm");
        deviationX = ScenarioParameters::queryLongAttribute(element, "deviationX_nm", "deviationX_mm");
        deviationY = ScenarioParameters::queryLongAttribute(element, "deviationY_nm", "deviationY_mm");
        deviationZ = ScenarioParameters::queryLongAttribute(element, "deviationZ_nm", "deviationZ_mm");
    }

    // Each area seeds its own generator. Two areas with the same seed, sizes, shape, distribution
    // and count therefore get identical local positions, which is also the effect of inheriting
    // the seed; distinct layouts need distinct seeds.
    if (queryInt32Attribute(element, "positionRNGSeed", &positionRNGSeed) != XML_SUCCESS)
        positionRNGSeed = parentArea->positionRNGSeed;
}

// Creates the area's generator and draws its own nodes, in the order that makes positions reproducible.
void NodesArea::drawNodes() {
    // The seed is sign-extended: -1 seeds with 2^64 - 1.
    positionsRandomGenerator = new mt19937_64(static_cast<uint64_t>(static_cast<int64_t>(positionRNGSeed)));
    // Both bounds are included, so a node can lie exactly on the border of the box.
    const UniformIntDraw_t drawX{0, sizeX}, drawY{0, sizeY}, drawZ{0, sizeZ};
    // Each axis has its own object, hence its own cached second value. The first try of a normal
    // box takes fresh generator outputs for all three axes, and the next try uses the three cached
    // values.
    NormalDraw_t normalX{static_cast<double>(meanX), static_cast<double>(deviationX)};
    NormalDraw_t normalY{static_cast<double>(meanY), static_cast<double>(deviationY)};
    NormalDraw_t normalZ{static_cast<double>(meanZ), static_cast<double>(deviationZ)};
    mt19937_64& g = *positionsRandomGenerator;

    if (shape == NodesAreaShape::RECTANGLE && distribution == NodesAreaDistribution::UNIFORM) {
        reserveAreaNodes(nodes, nodesCount, describe());
        for (int i = 0; i < nodesCount; i++) {
            // Three separate statements fix the order X, Y, Z. Drawn inside one argument list,
            // they could be evaluated in another order and give other positions for the same seed.
            const distance_t px = drawX(g);
            const distance_t py = drawY(g);
            const distance_t pz = drawZ(g);
            nodes.emplace_back(px, py, pz);
        }
    } else if (shape == NodesAreaShape::RECTANGLE && distribution == NodesAreaDistribution::NORMAL) {
        reserveAreaNodes(nodes, nodesCount, describe());
        drawNormalBox(normalX, normalY, normalZ);
    } else if (shape == NodesAreaShape::ELLIPSE && distribution == NodesAreaDistribution::UNIFORM && nodesCount > 0) {
        reserveAreaNodes(nodes, nodesCount, describe());
        drawUniformEllipse(drawX, drawY, drawZ);
    }
}

// Draws whole points and keeps those inside the box. A point outside on one axis is dropped with
// all three coordinates, never corrected on that axis alone.
void NodesArea::drawNormalBox(NormalDraw_t& drawX, NormalDraw_t& drawY, NormalDraw_t& drawZ) {
    mt19937_64& g = *positionsRandomGenerator;
    int rejectedInARow = 0;
    // The size is converted to int so that a negative count compares as negative and the loop does
    // not start.
    while (static_cast<int>(nodes.size()) < nodesCount) {
        // Truncation toward zero: a draw of -0.7 gives 0, which lies in the box.
        const double tx = trunc(drawX(g));
        const double ty = trunc(drawY(g));
        const double tz = trunc(drawZ(g));
        // The range is tested on the doubles, before the conversion to integers, because
        // converting a double that is too large for distance_t is undefined.
        const bool inside = tx >= 0.0 && tx <= static_cast<double>(sizeX) && ty >= 0.0 &&
                            ty <= static_cast<double>(sizeY) && tz >= 0.0 && tz <= static_cast<double>(sizeZ);
        if (inside) {
            nodes.emplace_back(static_cast<distance_t>(tx), static_cast<distance_t>(ty), static_cast<distance_t>(tz));
            // Only rejections in a row count. A box that takes a draw now and then goes on, while
            // one whose mean lies far outside with a small deviation ends the run after 1000
            // tries.
            rejectedInARow = 0;
        } else if (++rejectedInARow >= maxRejectedNormalDraws) {
            fatal("*** ERROR *** " + to_string(maxRejectedNormalDraws) +
                  " normal draws in a row fell outside the area " + describe() + " (mean " + to_string(meanX) + "," +
                  to_string(meanY) + "," + to_string(meanZ) + " deviation " + to_string(deviationX) + "," +
                  to_string(deviationY) + "," + to_string(deviationZ) + "): its nodes cannot be placed");
        }
    }
}

void NodesArea::drawUniformEllipse(const UniformIntDraw_t& drawX, const UniformIntDraw_t& drawY,
                                   const UniformIntDraw_t& drawZ) {
    mt19937_64& g = *positionsRandomGenerator;
    while (static_cast<int>(nodes.size()) < nodesCount) {
        // Moves the draw so that 0 is the centre of the ellipse, while rectangles count from their
        // corner. For a size of 10 the values run from -5 to 5; for 7 the half is 3 and they run
        // from -3 to 4.
        const distance_t px = drawX(g) - sizeX / 2;
        const distance_t py = drawY(g) - sizeY / 2;
        const distance_t pz = drawZ(g) - sizeZ / 2;
        // Points in the corners of the box are drawn again, and a sum of exactly 1, on the border,
        // is kept. With a size of 7 the value 4 is always refused, since 16/9 is above 1.
        if (ellipseSum(px, py, pz) <= 1.0) nodes.emplace_back(px, py, pz);
    }
}

// Sum of the squared coordinates over the squared half sizes, over the axes whose half is not 0.
double NodesArea::ellipseSum(distance_t px, distance_t py, distance_t pz) const {
    // The halves use integer division, the same as the shift in drawUniformEllipse, so the centre
    // and the radii agree for odd sizes.
    const double hX = static_cast<double>(sizeX / 2), hY = static_cast<double>(sizeY / 2);
    const double hZ = static_cast<double>(sizeZ / 2);
    double s = 0.0;
    // Leaving out an axis with a half of 0 avoids dividing by 0 and turns the solid into a flat
    // ellipse. With halves 3, 4 and 0 the point (3, 0, 0) gives 9/9 = 1, the border.
    if (hX != 0.0) s += squared(px) / (hX * hX);
    if (hY != 0.0) s += squared(py) / (hY * hY);
    if (hZ != 0.0) s += squared(pz) / (hZ * hZ);
    return s;
}

// Sets the shape, the position in the world and the size only. The local offset, the distribution
// and nodes already drawn stay as they were.
void NodesArea::setShapeRectangle(distance_t _x, distance_t _y, distance_t _z, distance_t _sizeX, distance_t _sizeY,
                                  distance_t _sizeZ) {
    shape = NodesAreaShape::RECTANGLE;
    x = _x;
    y = _y;
    z = _z;
    sizeX = _sizeX;
    sizeY = _sizeY;
    sizeZ = _sizeZ;
}

// ============================================================================================================
// Node areas: gathering and printing
// ============================================================================================================

bool NodesArea::contains(const NodePosition& p) const {
    // Takes a point in this area's own frame, centred for an ellipse. getNodesPositionsVector
    // applies it to nodes coming from children, and one exactly on the border, with a sum of 1, is
    // left out.
    if (shape == NodesAreaShape::ELLIPSE) return ellipseSum(p.x, p.y, p.z) < 1.0;
    return p.x >= 0 && p.x <= sizeX && p.y >= 0 && p.y <= sizeY && p.z >= 0 && p.z <= sizeZ;
}

// Gathers the tree depth first: the area's own nodes, then those of each child in file order. The
// children's nodes are appended to the member vector itself, so the method is meant to run once
// per tree; another call would append them again.
vector<NodePosition> NodesArea::getNodesPositionsVector() {
    for (NodesArea* child : children) {
        const vector<NodePosition> childNodes = child->getNodesPositionsVector();
        for (const NodePosition& p : childNodes) {
            // Converts from the child's frame to this one: a node at 50 in a child with a local
            // offset of 200 is at 250 here.
            const NodePosition n(p.x + child->localX, p.y + child->localY, p.z + child->localZ);
            // A child may reach beyond this area, and its nodes out there are dropped. The final
            // number of nodes can thus be lower than the sum of the counts in the file.
            if (contains(n)) nodes.push_back(n);
        }
    }
    // The parent is in the middle of its loop over the children when this runs. Its vector holds
    // its own nodes and those of earlier children, so the hole does not touch nodes of children
    // that come later in the file.
    if (shape == NodesAreaShape::RECTANGLE_HOLE && parent != nullptr) {
        vector<NodePosition>& kept = parent->nodes;
        vector<NodePosition> remaining;
        remaining.reserve(kept.size());
        for (const NodePosition& q : kept) {
            // The borders belong to the hole: from 100 with a size of 50, the values 100 and 150
            // are both cut.
            const bool cut = q.x >= x && q.x <= x + sizeX && q.y >= y && q.y <= y + sizeY && q.z >= z &&
                             q.z <= z + sizeZ;
            if (!cut) remaining.push_back(q);
        }
        // The remaining nodes keep their relative order, and the swap hands them to the parent
        // without another copy.
        kept.swap(remaining);
    }
    return nodes;
}

// Also used while nodes are placed, in the out-of-memory text and in the error about rejected
// normal draws, so it has to work before the tree is complete.
string NodesArea::describe() const {
    const char* label = shape == NodesAreaShape::RECTANGLE        ? "RECTANGLE"
                        : shape == NodesAreaShape::RECTANGLE_HOLE ? "RECTANGLE_HOLE"
                        : shape == NodesAreaShape::ELLIPSE        ? "ELLIPSE"
                                                                  : nullptr;
    if (label == nullptr) {
        cout << "*** ERROR: unknown NodesAreaShape ***" << endl;
        endProcess(1);
    }
    return string(label) + " global(" + to_string(x) + "," + to_string(y) + "," + to_string(z) + ") local(" +
           to_string(localX) + "," + to_string(localY) + "," + to_string(localZ) + ") size: " + to_string(sizeX) +
           " x " + to_string(sizeY) + " x " + to_string(sizeZ);
}

// Prints the area and then its children, each level indented by two more spaces.
void NodesArea::print(string _shift) {
    // The indentation comes first; the dash belongs to the shape label, which an unknown shape replaces
    // by its error message.
    cout << _shift;
    const string description = describe();
    cout << "- " << description << "\n";
    if (distribution == NodesAreaDistribution::UNIFORM)
        cout << _shift << "  UNIFORM distribution. NodesCount: " << nodesCount << "  RNGSeed: " << positionRNGSeed
             << "\n";
    else
        cout << _shift << "  no distribution\n";
    for (NodesArea* child : children) child->print(_shift + "  ");
}
