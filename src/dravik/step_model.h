// The step model of the map views: the events log cut into windows of simulated time, read forward from the
// reader's position, re-read backward through a table of (start time, file position) pairs, and entered at any
// time by bisection over the log. A StepModel owns its events reader, its step table and its current step; each
// map view holds one.
#ifndef DRAVIK_STEP_MODEL_H
#define DRAVIK_STEP_MODEL_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    int32_t nbActiveNodes = 0;  // loaded nodes that the step's packet events marked active
    // The reading stopped at a packet event at or after the step's end: no line that a writer may still add to the
    // log can change the step. False for a step read up to the end of the log's complete lines.
    bool complete = false;
    // The flow whose packet events the step counts (--flow, the flow prompt); none for every flow.
    std::optional<int32_t> flow;
};

// One entry of the step table: the start time asked for and the log position where the step's reading began.
struct steps {
    simulationTime_t time;
    int64_t fpos;
};

// The table of the steps entered since the first one (or since a jump): 16 bytes an entry, held in blocks so
// that a table of millions of steps never needs a copy of twice its size.
class StepTable_t {
public:
    void push(const steps& entry);
    void pop() { count--; }
    const steps& back() const { return (*this)[count - 1]; }
    const steps& operator[](size_t i) const { return blocks[i / blockEntries][i % blockEntries]; }
    size_t size() const { return count; }
    void clear();
    // The memory of the entries, bytes.
    size_t bytes() const { return blocks.size() * blockEntries * sizeof(steps); }

private:
    static constexpr size_t blockEntries = 1 << 12;
    std::vector<std::unique_ptr<steps[]>> blocks;
    size_t count = 0;
};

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
// through the operations below. The steps after the first lie on a grid: the first step's end plus multiples of
// the normal length; a jump finds its step on that grid by bisection over the log.
class StepModel {
public:
    // Opens the log at `eventsPath`; the step's nodes are a copy of `nodes`; the steps count the packet events of
    // `flow` only when one is given (flow_filter.h). No step is entered yet.
    StepModel(const std::string& eventsPath, const NodeVect& nodes, simulationTime_t initialTimeSkip,
              simulationTime_t normalStepDuration, std::optional<int32_t> flow = std::nullopt);
    StepModel(const StepModel&) = delete;
    StepModel& operator=(const StepModel&) = delete;

    const StepData& step() const { return data; }
    // The step's number in the step line: 0 for the first step, counted up by next and down by previous when the
    // step holds events. After a jump, until the first step is entered again, the step's place on the grid
    // instead (1 for the step right after the first): the steps skipped on the way are not counted.
    unsigned long stepNumber() const { return number; }
    const StepTable_t& table() const { return stepTable; }
    // From now on the table keeps only the step entered last, for a pass that only goes forward: its memory
    // stays one entry whatever the number of steps. Going back then reloads that step.
    void keepLastStepOnly() { lastStepOnly = true; }
    LogOutput& reader() { return output; }
    // The log was seen with times going backwards: jumps then step forward from the first step.
    bool timesGoBackwards() const { return disordered; }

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
    // The first step, from the start of the log, as the views enter it when they open.
    bool first();
    // The step of the grid that holds `time` (fs): the first step before its end; past the last event, the empty
    // step after the last step with events; a step of the grid without events gives the next one that has some,
    // as stepping does. True when the step holds events.
    bool jumpTo(simulationTime_t time);
    // The last step that holds events, found from the end of the log.
    bool last();
    // From now on the steps count the packet events of `flow` only, or of every flow for none. The grid of the
    // steps, which the first step fixes, is found again at the next jump; the caller enters the step it shows.
    void setFlow(std::optional<int32_t> flow);

    // For a log that its writer may still be writing. Whether the current step was read up to a packet event at or
    // after its end, and no later line can change it; a step read up to the end of the log's complete lines is not.
    bool stepComplete() const { return data.complete; }
    // Reads the current step again from where its reading began, with its lines, as the log now stands; true when
    // it holds events.
    bool reload();
    // Takes in what the log's writer added since the last look. A log replaced (shrunk, its name naming another
    // file, or its first bytes changed) is read anew from its start, with a warning and the first step entered; its
    // step table, grid and formats are dropped.
    LogOutput::Change_t refreshLog();

private:
    LogOutput output;  // the events reader: its position is the model's cursor
    StepTable_t stepTable;
    // The table's first entry is the first step; otherwise it starts at a jump, and going back from its first
    // entry searches the log for the step before.
    bool tableFromFirstStep = true;
    bool lastStepOnly = false;            // recordStep replaces the table's entry instead of adding one
    simulationTime_t initialTimeSkip;     // length of a first step starting at 0, fs (0: none)
    simulationTime_t normalStepDuration;  // length of the other steps, fs
    bool gridKnown = false;
    simulationTime_t gridOrigin = 0;  // the first step's end, fs
    // The grid was fixed by a first step without events: once the log grows, its first step may lie later.
    bool gridOfEmptyStep = false;
    bool disordered = false;          // times seen going backwards
    bool disorderReported = false;
    bool printing = true;  // the loadStep lines go to standard output; off while stepping silently to a time
    StepData data;
    unsigned long number = 0;
    // The nodes that the step's events marked: a step is cleared at the cost of its events, not of the number of
    // nodes. Only loadStep marks nodes, so the list is complete.
    std::vector<uint32_t> markedNodes;
    LogColumn_t flowColumn;  // the "flow" item's column in the format of the last line read under a flow filter

    // Clears the step as clearStepData does, through the list of marked nodes.
    void clearStep();
    void readStep();
    // Start of the grid step holding `time` (at or after gridOrigin), and that step's number.
    simulationTime_t gridStepStart(simulationTime_t time) const;
    unsigned long gridStepNumber(simulationTime_t start) const;
    // Enters the step asked to start at `startTime`, read from `pos`, as the first entry of a new table; when its
    // events turn out to go back in time, the step holding `time` found by stepping instead.
    bool enterAt(simulationTime_t startTime, long pos, simulationTime_t time);
    bool enterAfterLastEvent();
    // Going back from the first entry of a table that starts at a jump.
    bool enterStepBefore();
    // Steps silently from the first step to the one holding `time`, then reloads it with its lines.
    bool stepForwardTo(simulationTime_t time);
};

#endif
