// Scenario parameters: the one parameter object of a program, built from its command line and the scenario XML
// file (ScenarioParameters, reached through ScenarioParameters::scenarioParameters), the values in it that only
// the simulator reads (SimulatorParameters_t), and the records it hands out (NodeInfo, logInfo_t).
// ScenarioParameters::initialize writes the singleton once at start-up; every other module only reads it.
#ifndef DRAVIK_SCENARIO_PARAMETERS_H
#define DRAVIK_SCENARIO_PARAMETERS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tclap/CmdLine.h>
#include <tinyxml2.h>

#include "common.h"
#include "nodes_area.h"
#include "packet_id.h"
#include "step_range.h"

// One manually positioned node of the scenario.
struct NodeInfo {
    int id;
    distance_t posX, posY, posZ;  // nm
    NodeInfo(int _id, distance_t _posX, distance_t _posY, distance_t _posZ)
        : id(_id), posX(_posX), posY(_posY), posZ(_posZ) {}
};

// One log output: where it goes ("file" or "cout"), the name part of its file, and the system that writes it.
struct logInfo_t {
    std::string output;
    std::string suffix;
    std::string io;
};

// The program that builds the parameter object: it decides which options the command line takes and which
// checks the values get.
enum class ProgramKind_t { SIMULATOR, VIEWER };

// The values that only the simulator reads: its options, and the routing, modulation and log-output values of
// the scenario file. Both programs fill them from the file (the viewer's start-up summary shows some of them);
// the simulator's command line may override them.
struct SimulatorParameters_t {
    int payloadRNGSeed = 0;
    bool doNotUseNeighboursList = false;
    std::string routingAgentName;
    int backoffRNGSeed = 0;
    int defaultBackoffWindow = 0;
    int defaultBeta = 0;
    int nodePositionNoise = 0;                           // nm
    distance_t communicationRange = 0;                   // nm
    distance_t communicationRangeSetup = 0;              // nm
    distance_t communicationRangeStandardDeviation = 0;  // nm
    uint32_t maxConcurrentReceptions = 0;
    simulationTime_t minIntervalBetweenSends = 0;           // fs
    simulationTime_t minIntervalBetweenReceiveAndSend = 0;  // fs
    int ecc = 0;                                            // correctable bits per packet
    std::map<std::string, logInfo_t> mapOutputFiles;
    bool logAtNodeLevel = false;
    bool logAtRoutingLevel = false;
    bool graphicMode = false;
    float D1GrowRate = 0.0f;
    float D1ErrorMax = 0.0f;
    int D1MaxTic = 0;
    int D1MaxRound = 0;
    int D1RemainingFreeRounds = 0;
    int D1MinPacketsForTermination = 0;
    bool D1DoNotSimulateInitFlood = false;
    int slrPathWidth = 0;  // m
    bool loadSLRPositionsFromFile = false;
    float probability = 0.0f;
    distance_t rangeBig = 0, rangeSmall = 0;  // nm
    int hcdPathWidth = 0;                     // m
    int backoffRedundancy = 0;
    float backoffMultiplier = 0.0f;
    bool sleepIsEnabled = false;
    int awakenDuration = 0;
    int awakenNodes = 0;
    int sleepRNGSeed = 0;
    bool dedenIsEnabled = false;
    int dedenRNGSeed = 0;
    bool dedenLoadEstimationFromFile = false;
};

class ScenarioParameters {
public:
    static ScenarioParameters* scenarioParameters;

    // Builds the single instance for `program`. From then on an allocation the system refuses ends the process
    // with "*** ERROR *** out of memory" on standard error (naming the area whose generated nodes did not fit,
    // when that is the cause) and status 1.
    static void initialize(int argc, char** argv, ProgramKind_t program);

    tinyxml2::XMLElement* getXMLRootNode() const { return XMLRootNode; }
    std::string getScenarioName() const { return scenarioName; }
    std::string getScenarioDescription() const { return scenarioDescription; }
    std::string getScenarioDirectory() const { return scenarioDirectory; }
    std::string getScenarioFileName() const { return scenarioFileName; }
    std::string getScenarioFileCompleteName() const { return scenarioFileCompleteName; }
    distance_t getWorldXSize() const { return worldXSize; }
    distance_t getWorldYSize() const { return worldYSize; }
    distance_t getWorldZSize() const { return worldZSize; }
    std::vector<NodeInfo> getVectNodeInfo() const { return vectNodeInfo; }
    std::map<std::string, logInfo_t> getMapOutPutFiles() const { return simulator.mapOutputFiles; }
    std::string getPrefix() const { return prefix.empty() ? std::string() : prefix + "-"; }
    static std::string getDefaultExtension() { return ".log"; }
    int getGenericNodesNumber() const { return genericNodesNumber; }
    int getGenericNodesRNGSeed() const { return genericNodesRNGSeed; }
    int getBackoffRNGSeed() const { return simulator.backoffRNGSeed; }
    int getDefaultBackoffWindow() const { return simulator.defaultBackoffWindow; }
    simulationTime_t getDefaultBeta() const { return simulator.defaultBeta; }
    simulationTime_t getPulseDuration() const { return pulseDuration; }
    distance_t getCommunicationRange() const { return simulator.communicationRange; }
    distance_t getCommunicationRangeSetup() const { return simulator.communicationRangeSetup; }
    distance_t getCommunicationRangeStandardDeviation() const { return simulator.communicationRangeStandardDeviation; }
    uint32_t getMaxConcurrentReceptions() const { return simulator.maxConcurrentReceptions; }
    simulationTime_t getMinIntervalBetweenSends() const { return simulator.minIntervalBetweenSends; }
    simulationTime_t getMinIntervalBetweenReceiveAndSend() const { return simulator.minIntervalBetweenReceiveAndSend; }
    bool getGraphicMode() const { return simulator.graphicMode; }
    std::string getRoutingAgentName() const { return simulator.routingAgentName; }
    bool getDoNotUseNeighboursList() const { return simulator.doNotUseNeighboursList; }
    int getEcc() const { return simulator.ecc; }
    int getPayloadRNGSeed() const { return simulator.payloadRNGSeed; }
    distance_t getNodePositionNoise() const { return simulator.nodePositionNoise; }
    float getD1GrowRate() const { return simulator.D1GrowRate; }
    float getD1ErrorMax() const { return simulator.D1ErrorMax; }
    int getD1MaxTic() const { return simulator.D1MaxTic; }
    int getD1MaxRound() const { return simulator.D1MaxRound; }
    int getD1RemainingFreeRounds() const { return simulator.D1RemainingFreeRounds; }
    int getD1MinPacketsForTermination() const { return simulator.D1MinPacketsForTermination; }
    bool getD1DoNotSimulateInitFlood() const { return simulator.D1DoNotSimulateInitFlood; }
    int getSlrPathWidth() const { return simulator.slrPathWidth; }
    int getLoadSLRPositionsFromFile() const { return simulator.loadSLRPositionsFromFile; }
    float getProbability() const { return simulator.probability; }
    distance_t getRangeBig() const { return simulator.rangeBig; }
    distance_t getRangeSmall() const { return simulator.rangeSmall; }
    int getHcdPathWidth() const { return simulator.hcdPathWidth; }
    int getBackoffRedundancy() const { return simulator.backoffRedundancy; }
    float getBackoffMultiplier() const { return simulator.backoffMultiplier; }
    bool getLogAtNodeLevel() const { return simulator.logAtNodeLevel; }
    bool getLogAtRoutingLevel() const { return simulator.logAtRoutingLevel; }
    bool getSleep() const { return simulator.sleepIsEnabled; }
    int getAwakenDuration() const { return simulator.awakenDuration; }
    int getAwakenNodes() const { return simulator.awakenNodes; }
    int getSleepRNGSeed() const { return simulator.sleepRNGSeed; }
    bool getDeden() const { return simulator.dedenIsEnabled; }
    int getDedenRNGSeed() const { return simulator.dedenRNGSeed; }
    bool getDedenLoadEstimationFromFile() const { return simulator.dedenLoadEstimationFromFile; }
    bool getD3Mode() const { return d3Mode; }
    // --follow: the views take in what the simulator still writes into the events log.
    bool getFollowLog() const { return followLog; }
    simulationTime_t getStepDuration() const { return stepDuration; }
    simulationTime_t getInitialTimeSkip() const { return initialTimeSkip; }
    int getChronoNodeId() const { return chronoNodeId; }
    int getNodeZoom() const { return nodeZoom; }
    std::string getComplementaryNodeFloatInfoFileName() const { return complementaryNodeFloatInfoFileName; }
    std::vector<int> getOthersNodesToDisplay() const { return othersNodesToDisplayVector; }
    // The steps named by --steps; `given` false without the option.
    StepRange_t getStepRange() const { return stepRange; }
    // The CSV file of --stats, empty without the option.
    std::string getStatsFileName() const { return statsFileName; }
    // The image directory of --export, empty without the option.
    std::string getExportDirectory() const { return exportDirectory; }
    // The CSV file of --journeys, empty without the option.
    std::string getJourneysFileName() const { return journeysFileName; }
    // The CSV file of --totals, empty without the option.
    std::string getTotalsFileName() const { return totalsFileName; }
    // --flow: the only flow whose events the views and outputs count; `flowGiven` false without the option.
    bool getFlowGiven() const { return flowGiven; }
    int32_t getFlow() const { return flow; }
    // --packet: the packet whose journey the maps show; `packetGiven` false without the option.
    bool getPacketGiven() const { return packetGiven; }
    PacketId_t getPacket() const { return packet; }
    NodesArea* getRootNodesArea() const { return rootNodesArea.get(); }
    // Directory, one added "/" and file name, as scenario messages show it (two slashes after a trailing one).
    std::string scenarioPathForMessages() const { return scenarioDirectory + "/" + scenarioFileName; }

    void setCommunicationRangeSetup(distance_t range) { simulator.communicationRangeSetup = range; }
    void setProbability(float p) { simulator.probability = p; }
    void setRangeBig(distance_t range) { simulator.rangeBig = range; }
    void setRangeSmall(distance_t range) { simulator.rangeSmall = range; }

    // Scenario queries; those with an option handle return true when the value came from the command line
    // or the file, false when the default was used. The others return the value or end the process.
    bool queryStringElement(tinyxml2::XMLElement* parentElement, std::string elementName, std::string& result,
                            bool required, TCLAP::ValueArg<std::string>* TCLAPParam, std::string errorMessage);
    bool queryStringAttr(tinyxml2::XMLElement* parentElement, std::string attributeName, std::string& result,
                         bool required, TCLAP::ValueArg<std::string>* TCLAPParam, std::string defaultValue,
                         std::string message);
    bool queryIntAttr(tinyxml2::XMLElement* element, std::string attributeName, int& result, bool required,
                      TCLAP::ValueArg<int>* TCLAPParam, int defaultValue, std::string message);
    bool queryLongAttr(tinyxml2::XMLElement* element, std::string attributeName_nm, std::string attributeName_mm,
                       long& result, bool required, TCLAP::ValueArg<long>* TCLAPParam, long defaultValue,
                       std::string errorMessage);
    std::string queryStringAttribute(tinyxml2::XMLElement* element, std::string attributeName);
    int queryIntAttribute(tinyxml2::XMLElement* element, std::string elementName);
    static float queryFloatAttribute(tinyxml2::XMLElement* element, std::string elementName);
    static long queryLongAttribute(tinyxml2::XMLElement* element, std::string attributeName_nm,
                                   std::string attributeName_mm);

    void parseWorldElement(tinyxml2::XMLElement* parent);
    void parseRoutingElement(tinyxml2::XMLElement* parent);
    void parseLogElement(tinyxml2::XMLElement* parent);
    void displayParameters();

private:
    struct Options_t;  // the option objects without a handle member, alive until their values are copied

    ScenarioParameters(int argc, char** argv, ProgramKind_t program);
    void parseCommandLine(int argc, char** argv, ProgramKind_t program);
    void registerSimulatorOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void registerViewerOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void registerSharedOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void copySimulatorOptions(const Options_t& options);
    void copyViewerOptions(const Options_t& options);
    void copyPacketOptions(const Options_t& options);
    void checkViewerOptions();
    void readScenarioFile();
    void checkWorldSize();
    void parseModulationElement();

    tinyxml2::XMLDocument doc{true, tinyxml2::PRESERVE_WHITESPACE};
    tinyxml2::XMLElement* XMLRootNode = nullptr;
    std::string scenarioName;
    std::string scenarioDescription;
    std::string scenarioDirectory;
    std::string scenarioFileName;
    std::string scenarioFileCompleteName;
    distance_t worldXSize = 0, worldYSize = 0, worldZSize = 0;  // nm
    std::vector<NodeInfo> vectNodeInfo;
    int genericNodesNumber = 0;
    int genericNodesRNGSeed = 0;
    simulationTime_t pulseDuration = 0;  // fs
    std::string prefix;
    SimulatorParameters_t simulator;
    bool d3Mode = false;
    bool followLog = false;
    simulationTime_t stepDuration = 0;     // fs
    simulationTime_t initialTimeSkip = 0;  // fs
    int nodeZoom = 0;                      // pixels
    int chronoNodeId = 0;
    std::string complementaryNodeFloatInfoFileName;
    std::vector<int> othersNodesToDisplayVector;
    StepRange_t stepRange;
    std::string statsFileName;
    std::string exportDirectory;
    std::string journeysFileName;
    std::string totalsFileName;
    bool flowGiven = false;
    int32_t flow = 0;
    bool packetGiven = false;
    PacketId_t packet;
    std::unique_ptr<NodesArea> rootNodesArea;

    // The options that the scenario file's reading consults, null when the program does not register them.
    std::unique_ptr<TCLAP::ValueArg<std::string>> prefixParam;
    std::unique_ptr<TCLAP::ValueArg<int>> genericNodesNumberParam;
    std::unique_ptr<TCLAP::ValueArg<int>> genericNodesRNGSeedParam;
    std::unique_ptr<TCLAP::ValueArg<int>> payloadRNGSeedParam;
    std::unique_ptr<TCLAP::ValueArg<std::string>> routingParam;
    std::unique_ptr<TCLAP::ValueArg<int>> backoffRNGSeedParam;
    std::unique_ptr<TCLAP::ValueArg<int>> defaultBackoffWindowParam;
    std::unique_ptr<TCLAP::ValueArg<int>> defaultBetaParam;
    std::unique_ptr<TCLAP::SwitchArg> dedenParam;
    // The simulator's other options with a handle member, read once parsed.
    std::unique_ptr<TCLAP::ValueArg<long>> nodePositionNoiseParam;
    std::unique_ptr<TCLAP::SwitchArg> logAtNodeLevelParam;
    std::unique_ptr<TCLAP::SwitchArg> logAtRoutingLevelParam;
    std::unique_ptr<TCLAP::ValueArg<float>> D1GrowRateParam;
    std::unique_ptr<TCLAP::ValueArg<float>> D1ErrorMaxParam;
    std::unique_ptr<TCLAP::ValueArg<int>> D1MaxTicParam;
    std::unique_ptr<TCLAP::ValueArg<int>> D1MaxRoundParam;
    std::unique_ptr<TCLAP::ValueArg<int>> D1RemainingFreeRoundsParam;
    std::unique_ptr<TCLAP::ValueArg<int>> D1MinPacketsForTerminationParam;
    std::unique_ptr<TCLAP::SwitchArg> D1DoNotSimulateInitFloodParam;
    std::unique_ptr<TCLAP::ValueArg<int>> slrPathWidthParam;
    std::unique_ptr<TCLAP::SwitchArg> loadSLRPositionsFromFileParam;
    std::unique_ptr<TCLAP::ValueArg<float>> probabilityParam;
    std::unique_ptr<TCLAP::ValueArg<long>> rangeBigParam;
    std::unique_ptr<TCLAP::ValueArg<long>> rangeSmallParam;
    std::unique_ptr<TCLAP::ValueArg<int>> hcdPathWidthParam;
    std::unique_ptr<TCLAP::ValueArg<int>> backoffRedundancyParam;
    std::unique_ptr<TCLAP::ValueArg<float>> backoffMultiplierParam;
    std::unique_ptr<TCLAP::ValueArg<int>> awakenDurationParam;
    std::unique_ptr<TCLAP::ValueArg<int>> awakenNodesParam;
    std::unique_ptr<TCLAP::ValueArg<int>> sleepRNGSeedParam;
    std::unique_ptr<TCLAP::ValueArg<int>> dedenRNGSeedParam;
    std::unique_ptr<TCLAP::SwitchArg> dedenLoadEstimationFromFileParam;
};

#endif
