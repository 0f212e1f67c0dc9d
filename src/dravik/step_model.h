// The step model of the map views: the events log cut into windows of simulated time, read forward from the
// reader's position and re-read backward through a table of (start time, file position) pairs. A StepModel
// owns its events reader, its step table and its current step; each map view holds one.
#ifndef DRAVIK_STEP_MODEL_H
#define DRAVIK_STEP_MODEL_H

#include <array>
#include <cstdint>
#include <string>

#include "dravik/node.h"
#include "log.h"

// The current step of a map view: its window of simulated time, the nodes' activity and the histograms.
struct StepData {
    simulationTime_t startTime = 0;     // fs, inclusive
    simulationTime_t stepDuration = 0;  // fs
    int32_t nbEvents = 0;
    NodeVect vectGraphicNode;
    histData histoTotal{};
    histData histoTransmissions{};
    histData histoReceptions{};
    histData histoCollisions{};
    histData histoIgnored{};
    int32_t nbIgnored = 0;
    int32_t nbCollisions = 0;
    int32_t nbReceptions = 0;
    int32_t nbTransmissions = 0;
    int32_t nbEventsTotal = 0;
};

// One entry of the step table: the start time asked for and the log position where the step's reading began.
struct steps {
    simulationTime_t time;
    int64_t fpos;
};

const uint32_t stepTableSize = 1000;

// Histogram bin of an event at `time` in the window, or -1 when it falls outside the window.
int histogramBin(simulationTime_t time, simulationTime_t startTime, simulationTime_t stepDuration);
// Resets every node's activity in the step and all histograms and counters.
void clearStepData(StepData& data);
// Accounts one event of the kind whose key is `_type`; an unknown key is reported and counted nowhere.
void injectStepData(StepData& data, std::string _type, int _id, long _time, int flowIdSeqno);
// Accounts one event of a kind parsed already; a kind OTHER is counted nowhere.
void injectStepEvent(StepData& data, EventKind_t kind, int32_t id, simulationTime_t time, int32_t flowIdSeqno);
simulationTime_t getStepStartTime(StepData& data, simulationTime_t firstEvent);
// The end of the step's window, startTime + stepDuration, which is the start of the next step; saturated at
// the largest time, so that a window reaching past it ends there instead of wrapping to negative times.
simulationTime_t nextStepStart(const StepData& data);
// The console line of a step shown by either map view: "rendering step N [ start , end ], (n events)".
void printStepLine(int stepNum, const StepData& data);

// The steps of one map view over one events log: the reader, the step table and the current step, changed only
// through the operations below.
class StepModel {
public:
    // Opens the log at `eventsPath`; the step's nodes are a copy of `nodes`. No step is entered yet.
    StepModel(const std::string& eventsPath, const NodeVect& nodes, simulationTime_t initialTimeSkip,
              simulationTime_t normalStepDuration);
    StepModel(const StepModel&) = delete;
    StepModel& operator=(const StepModel&) = delete;

    const StepData& step() const { return data; }
    // The step's number in the step line: counted up by next and down by previous when the step holds events.
    unsigned long stepNumber() const { return number; }
    const std::array<steps, stepTableSize>& table() const { return stepTable; }
    uint32_t tableIndex() const { return stepIndex; }
    LogOutput& reader() { return output; }

    void recordStep(simulationTime_t startTime);
    // Drops the table's last entry unless it is the only one, moves the reader to the position of the entry now
    // last and returns its start time (fs).
    simulationTime_t retrieveStep();
    // Fills the step from the log, from its start time and the reader's position.
    void loadStep();
    // Enters the step that starts at `startTime`; true when it holds events.
    bool advanceStep(simulationTime_t startTime);
    // Goes back one step; true when the step reloaded holds events.
    bool backStep();
    // The next step; a step without events (past the end of the log) is entered but not counted.
    bool next();
    // The step before; the count never goes below 0.
    bool previous();

private:
    LogOutput output;  // the events reader: its position is the model's cursor
    std::array<steps, stepTableSize> stepTable{};
    uint32_t stepIndex = 0;               // the next entry to write
    simulationTime_t initialTimeSkip;     // length of a first step starting at 0, fs (0: none)
    simulationTime_t normalStepDuration;  // length of the other steps, fs
    StepData data;
    unsigned long number = 0;
    // The nodes that the step's events marked: a step is cleared at the cost of its events, not of the number of
    // nodes. Only loadStep marks nodes, so the list is complete.
    std::vector<uint32_t> markedNodes;

    // Clears the step as clearStepData does, through the list of marked nodes.
    void clearStep();
};

#endif
