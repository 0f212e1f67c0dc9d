// The options record of the views, read once from the scenario parameters.
#include "dravik/view_options.h"

#include "scenario_parameters.h"

ViewOptions_t viewOptions() {
    // The scenario parameters must exist before this call, which dereferences their pointer.
    const ScenarioParameters& sp = *ScenarioParameters::scenarioParameters;
    ViewOptions_t options;
    // Every field but flow and packet is overwritten from here on, so the other defaults of the
    // record serve only records built elsewhere.
    options.initialTimeSkip = sp.getInitialTimeSkip();
    options.stepDuration = sp.getStepDuration();
    options.pulseDuration = sp.getPulseDuration();
    options.worldXSize = sp.getWorldXSize();
    options.worldZSize = sp.getWorldZSize();
    options.nodeZoom = sp.getNodeZoom();
    options.chronoNodeId = sp.getChronoNodeId();
    options.othersNodesToDisplay = sp.getOthersNodesToDisplay();
    options.d3Mode = sp.getD3Mode();
    options.followLog = sp.getFollowLog();
    options.statsFileName = sp.getStatsFileName();
    options.exportDirectory = sp.getExportDirectory();
    options.journeysFileName = sp.getJourneysFileName();
    options.totalsFileName = sp.getTotalsFileName();
    options.stepRange = sp.getStepRange();
    // Left empty when not given, so that flow 0 stays distinct from no filter: nextEventLine
    // filters whenever a value is present, zero included.
    if (sp.getFlowGiven()) options.flow = sp.getFlow();
    if (sp.getPacketGiven()) options.packet = sp.getPacket();
    return options;
}
