// Scenario parameters: construction of the singleton, the queries of the scenario file with their command-line
// overrides, the reading of its elements, and the start-up summary on standard output. Writes
// ScenarioParameters::scenarioParameters once at start-up, and the new handler of the process.
//
// Sections:
//   - Construction
//   - Scenario queries
//   - Scenario elements
//   - Parameter summary
#include "scenario_parameters.h"

#include <cassert>
#include <iostream>
#include <memory>
#include <new>

#include "xml_attributes.h"

using namespace std;
using namespace tinyxml2;
using namespace TCLAP;

namespace {

// Bold cyan heading of the start-up summary.
string heading(const string& text) { return "\x1b[36;1m" + text + "\x1b[0m"; }

}  // namespace

// ============================================================================================================
// Construction
// ============================================================================================================

ScenarioParameters* ScenarioParameters::scenarioParameters = nullptr;

// Must run once per process, before any code that reads the static pointer. When it returns, the
// command line and the scenario file have been read and the summary printed.
void ScenarioParameters::initialize(int argc, char** argv, ProgramKind_t program) {
    // The pointer must still be null here, so a second call trips the assertion in builds that
    // keep assertions (NDEBUG not defined).
    assert(scenarioParameters == nullptr);
    // Every program starts here, before its first large allocation (the scenario's generated nodes).
    set_new_handler(reportOutOfMemory);
    // The constructor has already stored the same pointer, so this assignment does not change it.
    scenarioParameters = new ScenarioParameters(argc, argv, program);
}

// The order of the steps matters: command line, path, scenario file, cross-check, summary. Each
// step uses values settled by the ones before it, and a fatal error in one keeps the later ones
// from running.
ScenarioParameters::ScenarioParameters(int argc, char** argv, ProgramKind_t program) {
    // The scenario helpers and the node-area builder read the instance through the static pointer while
    // construction is still running.
    scenarioParameters = this;
    // Comes before the scenario is read because the queries ask each command-line parameter
    // whether it is set, and a set one takes precedence over the file.
    parseCommandLine(argc, argv, program);
    if (program == ProgramKind_t::VIEWER) checkViewerOptions();

    // Joins directory and file name with exactly one added slash when needed: "runs/a" and "s.xml"
    // give "runs/a/s.xml", and "runs/a/" gives the same. The empty() test must stay first, as
    // back() on an empty string is undefined.
    scenarioFileCompleteName = scenarioDirectory;
    if (scenarioFileCompleteName.empty() || scenarioFileCompleteName.back() != '/') scenarioFileCompleteName += "/";
    scenarioFileCompleteName += scenarioFileName;

    readScenarioFile();
    // Can only be checked after readScenarioFile, which sets the standard deviation from the
    // ts-ook element or to 0 when it is absent. A deviation of 0 passes with or without the
    // neighbours list, and programs other than the simulator are not checked.
    if (program == ProgramKind_t::SIMULATOR && !simulator.doNotUseNeighboursList &&
        simulator.communicationRangeStandardDeviation != 0)
        fatalError(
            "*** ERROR *** Incompatible parameters. You must not use neighbours list pre-computation if "
            "you intend to use non zero standard deviation of the communication range. Add "
            "--doNotUseNeighboursList to your command line");
    // Printed last, so the figures shown are the ones in force after overrides and defaults, and a
    // rejected scenario prints no summary.
    displayParameters();
}

// ============================================================================================================
// Scenario queries
// ============================================================================================================

namespace {

// Whether the command line gives the value (`param` set): then it is taken, with the note that it replaces what
// the scenario names `what`.
template <typename T>
bool takenFromCommandLine(const ValueArg<T>* param, const string& what, T& result) {
    // A null param means the caller offers no command-line option for this value. On false, result
    // is left untouched and the caller goes on to look in the scenario file.
    if (param == nullptr || !param->isSet()) return false;
    // The note goes to standard error, which keeps it apart from the summary on standard output.
    cerr << "*** INFO *** Command line parameter overriding " << what << endl;
    result = param->getValue();
    return true;
}

}  // namespace

// Looks on the command line first, then at the first child element of that name. When an optional
// element is missing, result keeps its previous value and no warning is printed, unlike the
// attribute queries below, which store a default.
bool ScenarioParameters::queryStringElement(XMLElement* parentElement, string elementName, string& result,
                                            bool required, ValueArg<string>* TCLAPParam, string errorMessage) {
    if (takenFromCommandLine(TCLAPParam, "element <" + elementName + ">", result)) return true;
    XMLElement* element = parentElement->FirstChildElement(elementName.c_str());
    if (element != nullptr) {
        // GetText returns null for an element without text, and building a string from null is
        // undefined. An empty element therefore counts as found and yields an empty string.
        const char* text = element->GetText();
        result = text != nullptr ? text : "";
        return true;
    }
    if (required) fatalError("*** ERROR *** " + errorMessage);
    return false;
}

// The return value tells where result came from: true for the command line or the file, false for
// defaultValue. In both cases result is set, so callers may ignore the return value.
bool ScenarioParameters::queryStringAttr(XMLElement* parentElement, string attributeName, string& result, bool required,
                                         ValueArg<string>* TCLAPParam, string defaultValue, string message) {
    if (takenFromCommandLine(TCLAPParam, "attribute \"" + attributeName + "\"", result)) return true;
    const char* text = parentElement->Attribute(attributeName.c_str());
    // Only a missing attribute gives null. One that is present but empty is accepted as an empty
    // string and does not fall back to the default.
    if (text != nullptr) {
        result = text;
        return true;
    }
    // Relies on fatalError not returning; otherwise a required attribute would silently end up
    // with the default value.
    if (required) fatalError("*** ERROR *** " + message);
    cerr << "*** WARNING *** " << message << endl;
    result = defaultValue;
    return false;
}

// Follows the same sequence as queryStringAttr: command line, attribute, then error or default.
// The message parameter serves the warning for an optional attribute, while the fatal error builds
// its own text from the attribute name.
bool ScenarioParameters::queryIntAttr(XMLElement* element, string attributeName, int& result, bool required,
                                      ValueArg<int>* TCLAPParam, int defaultValue, string message) {
    if (takenFromCommandLine(TCLAPParam, "attribute \"" + attributeName + "\"", result)) return true;
    // Parsing goes through a local variable, so result receives the number only once the query has
    // succeeded.
    int value = 0;
    if (queryInt32Attribute(element, attributeName.c_str(), &value) == XML_SUCCESS) {
        result = value;
        return true;
    }
    if (required) fatalError("*** ERROR ***  does not have a \"" + attributeName + "\" attribute");
    cerr << "*** WARNING *** " << message << endl;
    result = defaultValue;
    return false;
}

namespace {

// A length (or duration) given as a pair of 32-bit attributes, the second one scaled by 10^6; the scaled one
// wins when both parse. Returns false when neither parses.
bool queryScaledPair(XMLElement* element, const string& unscaledName, const string& scaledName, long& result) {
    // Used by both the optional and the mandatory length queries. The two attributes are
    // alternatives and are not added: with sizeX_nm 500 and sizeX_mm 2, result is 2000000 and the
    // 500 is ignored. If neither parses, result is not written.
    int unscaled = 0, scaled = 0;
    bool hasUnscaled = queryInt32Attribute(element, unscaledName.c_str(), &unscaled) == XML_SUCCESS;
    bool hasScaled = queryInt32Attribute(element, scaledName.c_str(), &scaled) == XML_SUCCESS;
    // The product is computed as a long because it soon exceeds 32 bits: 3000 mm is 3000000000 nm,
    // above the int limit of 2147483647.
    if (hasScaled)
        result = static_cast<long>(scaled) * 1000000L;
    else if (hasUnscaled)
        result = unscaled;
    return hasScaled || hasUnscaled;
}

}  // namespace

// A command-line value is stored as given, without scaling, so it has to be in the unit of the
// unscaled attribute. Falling back to the default is silent here, whereas queryStringAttr and
// queryIntAttr print a warning.
bool ScenarioParameters::queryLongAttr(XMLElement* element, string attributeName_nm, string attributeName_mm,
                                       long& result, bool required, ValueArg<long>* TCLAPParam, long defaultValue,
                                       string errorMessage) {
    const string names = "attribute \"" + attributeName_nm + "\" or \"" + attributeName_mm + "\"";
    if (takenFromCommandLine(TCLAPParam, names, result)) return true;
    if (queryScaledPair(element, attributeName_nm, attributeName_mm, result)) return true;
    if (required) fatalError("*** ERROR *** " + errorMessage);
    result = defaultValue;
    return false;
}

// This and the three queries after it are the mandatory forms: they take no command-line override
// and no default, and a missing attribute ends in fatalError. Returning text is valid only because
// the null case does not get past that call.
string ScenarioParameters::queryStringAttribute(XMLElement* element, string attributeName) {
    const char* text = element->Attribute(attributeName.c_str());
    if (text == nullptr)
        fatalError("*** ERROR *** does not have a \"" + attributeName + "\" attribute in " + scenarioPathForMessages());
    return text;
}

int ScenarioParameters::queryIntAttribute(XMLElement* element, string elementName) {
    int value = 0;
    if (queryInt32Attribute(element, elementName.c_str(), &value) != XML_SUCCESS)
        fatalError("*** ERROR ***  does not have a \"" + elementName + "\" attribute in " + scenarioPathForMessages());
    return value;
}

float ScenarioParameters::queryFloatAttribute(XMLElement* element, string elementName) {
    float value = 0.0f;
    // The path is reached through the static pointer, which already works while the scenario is
    // being read because the constructor sets it before anything else.
    if (element->QueryFloatAttribute(elementName.c_str(), &value) != XML_SUCCESS)
        fatalError("*** ERROR ***  does not have a \"" + elementName + "\" attribute in " +
                   scenarioParameters->scenarioPathForMessages());
    return value;
}

// Shares the scaling and precedence of queryScaledPair with queryLongAttr, but treats the absence
// of both attributes as fatal. The error names the element, which helps since the same attribute
// pair recurs on many nodes.
long ScenarioParameters::queryLongAttribute(XMLElement* element, string attributeName_nm, string attributeName_mm) {
    long value = 0;
    if (!queryScaledPair(element, attributeName_nm, attributeName_mm, value))
        fatalError("*** ERROR *** \"" + attributeName_nm + "\" or \"" + attributeName_mm +
                   "\" attribute not found in element \"" + element->Name() + "\" in " +
                   scenarioParameters->scenarioPathForMessages());
    return value;
}

// ============================================================================================================
// Scenario elements
// ============================================================================================================

void ScenarioParameters::readScenarioFile() {
    const string& complete = scenarioFileCompleteName;
    // One test covers a file that cannot be opened and one that is not well-formed XML; both end
    // the process with status 1.
    if (doc.LoadFile(complete.c_str()) != XML_SUCCESS) {
        cout << "*** ERROR ***, could not find, open or correctly parse the scenario file: " << complete << endl;
        endProcess(1);
    }
    // The element belongs to doc, so XMLRootNode and the pointers derived from it are valid only
    // while doc lives and is not reloaded.
    XMLRootNode = doc.FirstChildElement("scenario");
    if (XMLRootNode == nullptr) fatalError("*** ERROR *** 'scenario' root node not found in " + complete);
    // Name and description are optional: without them the members keep the values they had.
    queryStringElement(XMLRootNode, "name", scenarioName, false, nullptr, "");
    queryStringElement(XMLRootNode, "description", scenarioDescription, false, nullptr, "");

    XMLElement* applications = XMLRootNode->FirstChildElement("applications");
    XMLElement* deden = applications != nullptr ? applications->FirstChildElement("DEDeN") : nullptr;
    // Skipped when the scenario has no such element or the program has no such option;
    // dedenIsEnabled then keeps its current value.
    if (deden != nullptr && dedenParam != nullptr) {
        string enabled;
        queryStringAttr(deden, "enabled", enabled, false, nullptr, "false", "");
        // An option given on the command line wins over the file. Otherwise only the exact text
        // "true" enables it, so "True" or "1" counts as disabled.
        if (!dedenParam->isSet()) simulator.dedenIsEnabled = enabled == "true";
    }

    // A missing world element may be passed as null, since parseWorldElement reports it. The log
    // element must be parsed after the block above, because parseLogElement chooses its outputs
    // from dedenIsEnabled.
    parseWorldElement(XMLRootNode->FirstChildElement("world"));
    parseRoutingElement(XMLRootNode);
    parseLogElement(XMLRootNode);
    parseModulationElement();
}

void ScenarioParameters::parseWorldElement(XMLElement* parent) {
    const string& complete = scenarioFileCompleteName;
    if (parent == nullptr) fatalError("*** ERROR *** \"world\" element not found in " + complete);
    // The three sizes are required, so the default of 0 is never stored; a 0 can only come from
    // the file itself.
    queryLongAttr(parent, "sizeX_nm", "sizeX_mm", worldXSize, true, nullptr, 0,
                  "no sizeX_nm nor sizeX_mm attribute in \"world\" element in " + complete);
    queryLongAttr(parent, "sizeY_nm", "sizeY_mm", worldYSize, true, nullptr, 0,
                  "no sizeY_nm nor sizeY_mm attribute in \"world\" element in " + complete);
    queryLongAttr(parent, "sizeZ_nm", "sizeZ_mm", worldZSize, true, nullptr, 0,
                  "no sizeZ_nm nor sizeZ_mm attribute in \"world\" element in " + complete);
    // Runs before the nodes and areas are read, so a bad size stops the start-up at its cause.
    checkWorldSize();

    // The command-line overrides for count and seed are consulted only inside this branch; without
    // the element both values are 0.
    XMLElement* genericNodes = parent->FirstChildElement("genericNodes");
    if (genericNodes != nullptr) {
        queryIntAttr(genericNodes, "count", genericNodesNumber, false, genericNodesNumberParam.get(), 0,
                     "no \"count\" attribute in \"world\" element in " + complete);
        queryIntAttr(genericNodes, "positionRNGSeed", genericNodesRNGSeed, false, genericNodesRNGSeedParam.get(), 0,
                     "no \"positionRNGSeed\" attribute in \"world\" element in " + complete);
    } else {
        genericNodesNumber = 0;
        genericNodesRNGSeed = 0;
    }

    // Takes the direct children named "node" in document order. Each needs an id and, per axis,
    // one of the two position attributes; the first one lacking stops the program.
    for (XMLElement* node = parent->FirstChildElement("node"); node != nullptr;
         node = node->NextSiblingElement("node")) {
        int id = queryIntAttribute(node, "id");
        distance_t posX = queryLongAttribute(node, "posX_nm", "posX_mm");
        distance_t posY = queryLongAttribute(node, "posY_nm", "posY_mm");
        distance_t posZ = queryLongAttribute(node, "posZ_nm", "posZ_mm");
        vectNodeInfo.emplace_back(id, posX, posY, posZ);
    }

    // Built last from the whole world element, because the builder reads this instance and the
    // sizes and explicit nodes are in place by now.
    rootNodesArea = make_unique<NodesArea>();
    rootNodesArea->addAreaFromXMLElement(parent);
}

// The map views divide by the X size, and no area can lie in a box of negative size.
void ScenarioParameters::checkWorldSize() {
    // Only X must be strictly positive. A flat world such as 1000 x 0 x 0 nm is accepted, while a
    // negative size on any axis is refused.
    if (worldXSize < 0 || worldYSize < 0 || worldZSize < 0)
        fatalError("*** ERROR *** negative world size " + to_string(worldXSize) + " x " + to_string(worldYSize) +
                   " x " + to_string(worldZSize) + " nm in " + scenarioFileCompleteName);
    if (worldXSize == 0)
        fatalError("*** ERROR *** the world's X size is 0 nm in " + scenarioFileCompleteName +
                   "; it must be greater than 0");
}

void ScenarioParameters::parseRoutingElement(XMLElement* parent) {
    const string& complete = scenarioFileCompleteName;
    XMLElement* routing = parent->FirstChildElement("routing");
    if (routing == nullptr) fatalError("*** ERROR *** \"routing\" element not found in " + complete);
    queryIntAttr(routing, "backoffRNGSeed", simulator.backoffRNGSeed, false, backoffRNGSeedParam.get(), 0,
                 "no \"backoffRNGSeed\" attribute in \"routing\" element in " + complete);
    queryIntAttr(routing, "defaultBackoffWindow", simulator.defaultBackoffWindow, false,
                 defaultBackoffWindowParam.get(), 100000,
                 "no \"defaultBackoffWindow\" attribute in \"routing\" element in " + complete);
    // The agent is identified by the tag name of the first child of the routing element. That
    // child must exist even when the command line names the agent, because this check precedes the
    // override.
    XMLNode* agent = routing->FirstChild();
    if (agent == nullptr) fatalError("*** ERROR *** no element found in routing element in " + complete);
    if (!takenFromCommandLine(routingParam.get(), "element \"agent\"", simulator.routingAgentName)) {
        simulator.routingAgentName = agent->Value();
    }
}

void ScenarioParameters::parseLogElement(XMLElement* parent) {
    XMLElement* log = parent->FirstChildElement("log");
    if (log == nullptr) fatalError("*** ERROR *** \"log\" element not found in " + scenarioFileCompleteName);
    queryStringAttr(log, "prefix", prefix, false, prefixParam.get(), "",
                    "no \"prefix\" attribute in \"log\" element, using default");
    simulator.mapOutputFiles.insert({"EventsLog", logInfo_t{"file", "events", "smartLog"}});
    // The estimation outputs are registered only when the estimator is enabled, the first going to
    // a file and the second to standard output; the events log is registered in either case.
    if (simulator.dedenIsEnabled) {
        simulator.mapOutputFiles.insert({"EstimationLog", logInfo_t{"file", "histo", "stream"}});
        simulator.mapOutputFiles.insert({"SummarizeLog", logInfo_t{"cout", "sumup", "stream"}});
    }
}

// Takes no parent argument and starts from XMLRootNode, so readScenarioFile must have set that
// first.
void ScenarioParameters::parseModulationElement() {
    const string& complete = scenarioFileCompleteName;
    XMLElement* modulation = XMLRootNode->FirstChildElement("modulation");
    if (modulation == nullptr) fatalError("*** ERROR *** \"modulation\" element not found in " + complete);
    XMLElement* tsOok = modulation->FirstChildElement("ts-ook");
    if (tsOok == nullptr) fatalError("*** ERROR *** \"ts-ook\" element not found in " + complete);
    queryIntAttr(tsOok, "defaultBeta", simulator.defaultBeta, false, defaultBetaParam.get(), 1000,
                 "no \"defaultBeta\" attribute in \"ts-ook\" element in " + complete);
    pulseDuration = queryLongAttribute(tsOok, "pulseDuration_fs", "pulseDuration_us");
    simulator.communicationRange = queryLongAttribute(tsOok, "defaultCommRange_nm", "defaultCommRange_mm");
    // An absent deviation becomes 0 without a warning, and 0 is the value that lets the simulator
    // keep its neighbours list in the constructor's check.
    queryLongAttr(tsOok, "commRangeStandardDeviation_nm", "commRangeStandardDeviation_mm",
                  simulator.communicationRangeStandardDeviation, false, nullptr, 0, "");
    // This limit and the two intervals below have no default and no command-line override, so a
    // scenario must state all three.
    simulator.maxConcurrentReceptions = static_cast<uint32_t>(queryIntAttribute(tsOok, "maxConcurrentReceptions"));
    simulator.minIntervalBetweenSends = queryIntAttribute(tsOok, "minIntervalBetweenSends");
    simulator.minIntervalBetweenReceiveAndSend = queryIntAttribute(tsOok, "minIntervalBetweenReceiveAndSend");
    queryIntAttr(tsOok, "payloadRNGSeed", simulator.payloadRNGSeed, false, payloadRNGSeedParam.get(), 0,
                 "no \"payloadRNGSeed\" attribute in \"ts-ook\" element in " + complete);
}

// ============================================================================================================
// Parameter summary
// ============================================================================================================

void ScenarioParameters::displayParameters() {
    // Lines end in "\n" and the single endl at the end flushes the whole block at once. The
    // estimator figures in the last section are not read from the scenario elements above.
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
         << "  communication range (default):          " << simulator.communicationRange << " nm\n"
         << "  communication range standard deviation: " << simulator.communicationRangeStandardDeviation << " nm\n"
         << "  default beta:                           " << simulator.defaultBeta << "\n"
         << "  pulse duration:                         " << pulseDuration << " fs\n"
         << "  backoff RNG seed:                       " << simulator.backoffRNGSeed << "\n"
         << "  default backoff window:                 " << simulator.defaultBackoffWindow << "\n"
         << "  maximum concurrent receptions:          " << simulator.maxConcurrentReceptions << "\n"
         << "  payload RNG seed:                       " << simulator.payloadRNGSeed << "\n"
         << "\n"
         << heading("Routing: ") << "\n"
         << "  " << simulator.routingAgentName << "\n"
         << "\n"
         << heading("Random generic nodes:") << "\n"
         << "   number of auto-generated nodes:   " << genericNodesNumber << "\n"
         << "   RNG seed used for positions:      " << genericNodesRNGSeed << "\n"
         << "\n"
         << heading("D1DensityEstimator:") << "\n"
         << "   grow rate:                        " << simulator.D1GrowRate << "\n"
         << "   number of tics per round:         " << simulator.D1MaxTic << "\n"
         << "   maximum number of rounds:         " << simulator.D1MaxRound << "\n"
         << "   minimum packets for termination:  " << simulator.D1MinPacketsForTermination << endl;
}
