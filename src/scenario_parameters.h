// Scenario parameters: the one parameter object of a program, built from its command line and the scenario XML
// file (ScenarioParameters, reached through ScenarioParameters::scenarioParameters), with the records it hands
// out (NodeInfo, logInfo_t). ScenarioParameters::initialize writes the singleton once at start-up; every other
// module only reads it.
#ifndef DRAVIK_SCENARIO_PARAMETERS_H
#define DRAVIK_SCENARIO_PARAMETERS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tclap/CmdLine.h>
#include <tinyxml2.h>

#include "common.h"
#include "nodes_area.h"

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

class ScenarioParameters {
public:
    static ScenarioParameters* scenarioParameters;

    // Builds the single instance; `program` is 0 for the simulator and anything else for the viewer. From then on
    // an allocation the system refuses ends the process with "*** ERROR *** out of memory" on standard error
    // (naming the area whose generated nodes did not fit, when that is the cause) and status 1.
    static void initialize(int argc, char** argv, int program);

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
    std::map<std::string, logInfo_t> getMapOutPutFiles() const { return mapOutputFiles; }
    std::string getPrefix() const { return prefix.empty() ? std::string() : prefix + "-"; }
    static std::string getDefaultExtension() { return ".log"; }
    int getGenericNodesNumber() const { return genericNodesNumber; }
    int getGenericNodesRNGSeed() const { return genericNodesRNGSeed; }
    int getBackoffRNGSeed() const { return backoffRNGSeed; }
    int getDefaultBackoffWindow() const { return defaultBackoffWindow; }
    simulationTime_t getDefaultBeta() const { return defaultBeta; }
    simulationTime_t getPulseDuration() const { return pulseDuration; }
    distance_t getCommunicationRange() const { return communicationRange; }
    distance_t getCommunicationRangeSetup() const { return communicationRangeSetup; }
    distance_t getCommunicationRangeStandardDeviation() const { return communicationRangeStandardDeviation; }
    uint32_t getMaxConcurrentReceptions() const { return maxConcurrentReceptions; }
    simulationTime_t getMinIntervalBetweenSends() const { return minIntervalBetweenSends; }
    simulationTime_t getMinIntervalBetweenReceiveAndSend() const { return minIntervalBetweenReceiveAndSend; }
    bool getGraphicMode() const { return graphicMode; }
    std::string getRoutingAgentName() const { return routingAgentName; }
    bool getDoNotUseNeighboursList() const { return doNotUseNeighboursList; }
    int getEcc() const { return ecc; }
    int getPayloadRNGSeed() const { return payloadRNGSeed; }
    distance_t getNodePositionNoise() const { return nodePositionNoise; }
    float getD1GrowRate() const { return D1GrowRate; }
    float getD1ErrorMax() const { return D1ErrorMax; }
    int getD1MaxTic() const { return D1MaxTic; }
    int getD1MaxRound() const { return D1MaxRound; }
    int getD1RemainingFreeRounds() const { return D1RemainingFreeRounds; }
    int getD1MinPacketsForTermination() const { return D1MinPacketsForTermination; }
    bool getD1DoNotSimulateInitFlood() const { return D1DoNotSimulateInitFlood; }
    int getSlrPathWidth() const { return slrPathWidth; }
    int getLoadSLRPositionsFromFile() const { return loadSLRPositionsFromFile; }
    float getProbability() const { return probability; }
    distance_t getRangeBig() const { return rangeBig; }
    distance_t getRangeSmall() const { return rangeSmall; }
    int getHcdPathWidth() const { return hcdPathWidth; }
    int getBackoffRedundancy() const { return backoffRedundancy; }
    float getBackoffMultiplier() const { return backoffMultiplier; }
    bool getLogAtNodeLevel() const { return logAtNodeLevel; }
    bool getLogAtRoutingLevel() const { return logAtRoutingLevel; }
    bool getSleep() const { return sleepIsEnabled; }
    int getAwakenDuration() const { return awakenDuration; }
    int getAwakenNodes() const { return awakenNodes; }
    int getSleepRNGSeed() const { return sleepRNGSeed; }
    bool getDeden() const { return dedenIsEnabled; }
    int getDedenRNGSeed() const { return dedenRNGSeed; }
    bool getDedenLoadEstimationFromFile() const { return dedenLoadEstimationFromFile; }
    bool getD3Mode() const { return d3Mode; }
    simulationTime_t getStepDuration() const { return stepDuration; }
    simulationTime_t getInitialTimeSkip() const { return initialTimeSkip; }
    int getChronoNodeId() const { return chronoNodeId; }
    int getNodeZoom() const { return nodeZoom; }
    std::string getComplementaryNodeFloatInfoFileName() const { return complementaryNodeFloatInfoFileName; }
    std::vector<int> getOthersNodesToDisplay() const { return othersNodesToDisplayVector; }
    NodesArea* getRootNodesArea() const { return rootNodesArea; }
    // Directory, one added "/" and file name, as scenario messages show it (two slashes after a trailing one).
    std::string scenarioPathForMessages() const { return scenarioDirectory + "/" + scenarioFileName; }

    void setCommunicationRangeSetup(distance_t range) { communicationRangeSetup = range; }
    void setProbability(float p) { probability = p; }
    void setRangeBig(distance_t range) { rangeBig = range; }
    void setRangeSmall(distance_t range) { rangeSmall = range; }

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

    ScenarioParameters(int argc, char** argv, int program);
    void parseCommandLine(int argc, char** argv, int program);
    void registerSimulatorOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void registerViewerOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void registerSharedOptions(TCLAP::CmdLine& cmd, Options_t& options);
    void copySimulatorOptions(const Options_t& options);
    void copyViewerOptions(const Options_t& options);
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
    distance_t worldXSize = 0, worldYSize = 0, worldZSize = 0;
    std::vector<NodeInfo> vectNodeInfo;
    int genericNodesNumber = 0;
    TCLAP::ValueArg<int>* genericNodesNumberParam = nullptr;
    int genericNodesRNGSeed = 0;
    TCLAP::ValueArg<int>* genericNodesRNGSeedParam = nullptr;
    int payloadRNGSeed = 0;
    TCLAP::ValueArg<int>* payloadRNGSeedParam = nullptr;
    bool doNotUseNeighboursList = false;
    std::string routingAgentName;
    TCLAP::ValueArg<std::string>* routingParam = nullptr;
    int backoffRNGSeed = 0;
    TCLAP::ValueArg<int>* backoffRNGSeedParam = nullptr;
    int defaultBackoffWindow = 0;
    TCLAP::ValueArg<int>* defaultBackoffWindowParam = nullptr;
    int defaultBeta = 0;
    TCLAP::ValueArg<int>* defaultBetaParam = nullptr;
    int nodePositionNoise = 0;
    TCLAP::ValueArg<long>* nodePositionNoiseParam = nullptr;
    simulationTime_t pulseDuration = 0;
    distance_t communicationRange = 0;
    distance_t communicationRangeSetup = 0;
    distance_t communicationRangeStandardDeviation = 0;
    uint32_t maxConcurrentReceptions = 0;
    simulationTime_t minIntervalBetweenSends = 0;
    simulationTime_t minIntervalBetweenReceiveAndSend = 0;
    int ecc = 0;
    std::map<std::string, logInfo_t> mapOutputFiles;
    std::string prefix;
    TCLAP::ValueArg<std::string>* prefixParam = nullptr;
    bool logAtNodeLevel = false;
    TCLAP::SwitchArg* logAtNodeLevelParam = nullptr;
    bool logAtRoutingLevel = false;
    TCLAP::SwitchArg* logAtRoutingLevelParam = nullptr;
    bool graphicMode = false;
    float D1GrowRate = 0.0f;
    TCLAP::ValueArg<float>* D1GrowRateParam = nullptr;
    float D1ErrorMax = 0.0f;
    TCLAP::ValueArg<float>* D1ErrorMaxParam = nullptr;
    int D1MaxTic = 0;
    TCLAP::ValueArg<int>* D1MaxTicParam = nullptr;
    int D1MaxRound = 0;
    TCLAP::ValueArg<int>* D1MaxRoundParam = nullptr;
    int D1RemainingFreeRounds = 0;
    TCLAP::ValueArg<int>* D1RemainingFreeRoundsParam = nullptr;
    int D1MinPacketsForTermination = 0;
    TCLAP::ValueArg<int>* D1MinPacketsForTerminationParam = nullptr;
    bool D1DoNotSimulateInitFlood = false;
    TCLAP::SwitchArg* D1DoNotSimulateInitFloodParam = nullptr;
    int slrPathWidth = 0;
    TCLAP::ValueArg<int>* slrPathWidthParam = nullptr;
    bool loadSLRPositionsFromFile = false;
    TCLAP::SwitchArg* loadSLRPositionsFromFileParam = nullptr;
    float probability = 0.0f;
    TCLAP::ValueArg<float>* probabilityParam = nullptr;
    distance_t rangeBig = 0, rangeSmall = 0;
    TCLAP::ValueArg<long>* rangeBigParam = nullptr;
    TCLAP::ValueArg<long>* rangeSmallParam = nullptr;
    int hcdPathWidth = 0;
    TCLAP::ValueArg<int>* hcdPathWidthParam = nullptr;
    int backoffRedundancy = 0;
    TCLAP::ValueArg<int>* backoffRedundancyParam = nullptr;
    float backoffMultiplier = 0.0f;
    TCLAP::ValueArg<float>* backoffMultiplierParam = nullptr;
    bool sleepIsEnabled = false;
    int awakenDuration = 0;
    TCLAP::ValueArg<int>* awakenDurationParam = nullptr;
    int awakenNodes = 0;
    TCLAP::ValueArg<int>* awakenNodesParam = nullptr;
    int sleepRNGSeed = 0;
    TCLAP::ValueArg<int>* sleepRNGSeedParam = nullptr;
    bool dedenIsEnabled = false;
    TCLAP::SwitchArg* dedenParam = nullptr;
    int dedenRNGSeed = 0;
    TCLAP::ValueArg<int>* dedenRNGSeedParam = nullptr;
    bool dedenLoadEstimationFromFile = false;
    TCLAP::SwitchArg* dedenLoadEstimationFromFileParam = nullptr;
    bool d3Mode = false;
    simulationTime_t stepDuration = 0;
    simulationTime_t initialTimeSkip = 0;
    int nodeZoom = 0;
    int chronoNodeId = 0;
    std::string complementaryNodeFloatInfoFileName;
    std::vector<int> othersNodesToDisplayVector;
    NodesArea* rootNodesArea = nullptr;
};

#endif
