// The step model of the map views: the events log cut into windows of simulated time, read forward from the
// reader's position, re-read backward through a table of (start time, file position) pairs, and entered at a
// time by bisection over the log. Each StepModel reads and seeks its own events reader and writes its own table
// and step; the step lines go to standard output, the warning of a log out of time order and the reader's messages
// to standard error (a few of those to standard output), each message printed right after the reading that gave it.
#include "dravik/step_model.h"

#include "dravik/flow_filter.h"
#include "dravik/input_files.h"
#include "dravik/time_seek.h"

#include <iostream>

using namespace std;

int histogramBin(simulationTime_t time, simulationTime_t startTime, simulationTime_t stepDuration) {
    if (time < startTime) return -1;
    // The distance from the start fits in 64 unsigned bits whatever the two times.
    const uint64_t offset = static_cast<uint64_t>(time) - static_cast<uint64_t>(startTime);
    if (stepDuration <= 0 || offset >= static_cast<uint64_t>(stepDuration)) return -1;
    // 128-bit product: a window longer than 2^63 / 100 fs must not overflow.
    return static_cast<int>(static_cast<__int128>(offset) * histoElemNumber / stepDuration);
}

simulationTime_t nextStepStart(const StepData& data) {
    if (data.stepDuration > 0 && data.startTime > INT64_MAX - data.stepDuration) return INT64_MAX;
    if (data.stepDuration < 0 && data.startTime < INT64_MIN - data.stepDuration) return INT64_MIN;
    return data.startTime + data.stepDuration;
}

namespace {

void clearNode(GraphicNode& node) {
    node.wasActive = node.hasReceived = node.hasTransmitted = node.hadCollision = node.hadIgnored = false;
    node.nbReceptions = node.nbTransmissions = node.nbCollisions = node.nbIgnored = 0;
}

void clearCounters(StepData& data) {
    data.histoTotal.fill(0);
    data.histoTransmissions.fill(0);
    data.histoReceptions.fill(0);
    data.histoCollisions.fill(0);
    data.histoIgnored.fill(0);
    data.nbIgnored = data.nbCollisions = data.nbReceptions = data.nbTransmissions = data.nbEventsTotal = data.nbActiveNodes = 0;
}

// Where a packet event of one kind is counted: the node's flag and counter, the step's histogram and counter.
struct KindCounters_t {
    bool GraphicNode::*flag;
    int32_t GraphicNode::*nodeCount;
    histData StepData::*histogram;
    int32_t StepData::*stepCount;
};

// The counters of the four packet event kinds, in the order of EventKind_t.
const KindCounters_t kindCounters[] = {
    {&GraphicNode::hasTransmitted, &GraphicNode::nbTransmissions, &StepData::histoTransmissions,
     &StepData::nbTransmissions},
    {&GraphicNode::hasReceived, &GraphicNode::nbReceptions, &StepData::histoReceptions, &StepData::nbReceptions},
    {&GraphicNode::hadCollision, &GraphicNode::nbCollisions, &StepData::histoCollisions, &StepData::nbCollisions},
    {&GraphicNode::hadIgnored, &GraphicNode::nbIgnored, &StepData::histoIgnored, &StepData::nbIgnored},
};

}  // namespace

void clearStepData(StepData& data) {
    for (GraphicNode& node : data.vectGraphicNode) clearNode(node);
    clearCounters(data);
}

void injectStepEvent(StepData& data, EventKind_t kind, int32_t id, simulationTime_t time, int32_t flowIdSeqno) {
    if (kind == EventKind_t::OTHER) return;
    const int bin = histogramBin(time, data.startTime, data.stepDuration);
    // An id that is not the index of a loaded node is counted in the step but marks no node.
    const bool known = id >= 0 && static_cast<size_t>(id) < data.vectGraphicNode.size();
    GraphicNode* node = known ? &data.vectGraphicNode[static_cast<size_t>(id)] : nullptr;
    // Every event counts into the step's total; a packet event also into its kind's counters and its node.
    if (bin >= 0) data.histoTotal[bin]++;
    data.nbEventsTotal++;
    if (!isPacketEvent(kind)) return;
    const KindCounters_t& counters = kindCounters[static_cast<size_t>(kind)];
    if (bin >= 0) (data.*counters.histogram)[bin]++;
    data.*counters.stepCount += 1;
    if (node == nullptr) return;
    node->*counters.nodeCount += 1;
    data.nbActiveNodes += node->wasActive ? 0 : 1;
    node->wasActive = node->*counters.flag = true;
    if (kind == EventKind_t::SEND) node->lastTransmissionFlowIdseqno = flowIdSeqno;
}

void injectStepData(StepData& data, string _type, int _id, long _time, int flowIdSeqno) {
    const EventKind_t kind = eventKindOfKey(_type);
    if (kind == EventKind_t::OTHER) {
        cout << "Unknown event type: " << _type << endl;
        return;
    }
    injectStepEvent(data, kind, _id, _time, flowIdSeqno);
}

simulationTime_t getStepStartTime(StepData& data, simulationTime_t firstEvent) {
    if (firstEvent < nextStepStart(data) || data.stepDuration <= 0) return data.startTime;
    // firstEvent lies after the start here: their distance fits in 64 unsigned bits.
    const uint64_t offset = static_cast<uint64_t>(firstEvent) - static_cast<uint64_t>(data.startTime);
    return firstEvent - static_cast<simulationTime_t>(offset % static_cast<uint64_t>(data.stepDuration));
}

void printStepLine(int stepNum, const StepData& data) {
    cout << "rendering step " << stepNum << " [ " << data.startTime << " , " << nextStepStart(data) << " ], ("
         << data.nbEvents << " events)" << endl;
}

// ============================================================================================================
// Step table
// ============================================================================================================

void StepTable_t::push(const steps& entry) {
    if (count == blocks.size() * blockEntries) blocks.push_back(std::make_unique<steps[]>(blockEntries));
    blocks[count / blockEntries][count % blockEntries] = entry;
    count++;
}

void StepTable_t::clear() {
    blocks.clear();
    count = 0;
}

// ============================================================================================================
// StepModel
// ============================================================================================================

StepModel::StepModel(const string& eventsPath, const NodeVect& nodes, simulationTime_t initialTimeSkip,
                     simulationTime_t normalStepDuration, std::optional<int32_t> flow)
    : initialTimeSkip(initialTimeSkip), normalStepDuration(normalStepDuration) {
    output.open(eventsPath);
    data.vectGraphicNode = nodes;
    data.flow = flow;
    // From here on only loadStep marks nodes, and it lists them.
    clearStepData(data);
}

void StepModel::recordStep(simulationTime_t startTime) {
    if (lastStepOnly && stepTable.size() > 0) stepTable.pop();
    stepTable.push(steps{startTime, output.getFilePos()});
    printLogMessages(output);
}

simulationTime_t StepModel::retrieveStep() {
    // Nothing entered yet: going back enters the first step, at 0 fs from where the reader stands, as the map
    // views enter it at their start; the table then holds that step as its only entry.
    if (stepTable.size() == 0) recordStep(0);
    if (stepTable.size() > 1) stepTable.pop();
    const steps& entry = stepTable.back();
    output.setFilePos(entry.fpos);
    printLogMessages(output);
    return entry.time;
}

void StepModel::clearStep() {
    for (uint32_t index : markedNodes) clearNode(data.vectGraphicNode[index]);
    markedNodes.clear();
    clearCounters(data);
}

void StepModel::loadStep() {
    data.nbEvents = 0;
    const bool firstStepSkip = data.startTime == 0 && initialTimeSkip != 0;
    data.stepDuration = firstStepSkip ? initialTimeSkip : normalStepDuration;
    if (printing) cout << "loadStep [" << data.startTime << ", " << data.stepDuration << "]" << endl;
    readStep();
    if (printing) cout << data.nbEvents << " events loaded." << endl;
}

void StepModel::readStep() {
    simulationTime_t previousTime = INT64_MIN;
    data.complete = false;
    for (;;) {
        printLogMessages(output);
        const long pointerSave = output.getFilePos();
        const LogOutput::LineType lineType = output.readNextLine();
        if (lineType == LogOutput::END_OF_FILE) break;
        if (lineType != LogOutput::DATA) continue;
        const EventKind_t kind = eventKindOfKey(output.currentLineFormatKey());
        if (!isPacketEvent(kind)) continue;
        if (data.flow && !lineOfFlow(output, flowColumn, *data.flow)) continue;
        const simulationTime_t time = output.getLogItemLongValue("time");
        const int32_t id = output.getLogItemIntValue("nodeID");
        // The sum wraps in 32 bits, as the sender's counters do.
        const int32_t flowIdSeqno =
            kind == EventKind_t::SEND ? static_cast<int32_t>(static_cast<uint32_t>(output.getLogItemIntValue("flow")) +
                                                             static_cast<uint32_t>(output.getLogItemIntValue("seqno")))
                                      : 0;
        if (time < previousTime) disordered = true;
        previousTime = time;
        if (time >= nextStepStart(data)) {
            if (data.nbEvents > 0) {
                output.setFilePos(pointerSave);
                data.complete = true;
                break;
            }
            data.startTime = getStepStartTime(data, time);
        }
        // A node not yet active in the step is marked for the first time: every event sets wasActive.
        if (id >= 0 && static_cast<size_t>(id) < data.vectGraphicNode.size() &&
            !data.vectGraphicNode[static_cast<size_t>(id)].wasActive)
            markedNodes.push_back(static_cast<uint32_t>(id));
        injectStepEvent(data, kind, id, time, flowIdSeqno);
        data.nbEvents++;
    }
    printLogMessages(output);
}

bool StepModel::advanceStep(simulationTime_t startTime) {
    recordStep(startTime);
    clearStep();
    data.startTime = startTime;
    loadStep();
    // The first step read from the start of the log fixes the grid of the steps after it.
    if (startTime == 0 && stepTable.size() == 1 && tableFromFirstStep) {
        gridOrigin = nextStepStart(data);
        gridKnown = true;
        gridOfEmptyStep = data.nbEvents == 0;
    }
    return data.nbEvents != 0;
}

bool StepModel::backStep() {
    if (stepTable.size() == 1 && !tableFromFirstStep) return enterStepBefore();
    const simulationTime_t startTime = retrieveStep();
    clearStep();
    data.startTime = startTime;
    loadStep();
    return data.nbEvents != 0;
}

// From the first step, steps are counted; from a jump, whose count is unknown, they are numbered by the grid.
bool StepModel::next() {
    const bool hasEvents = advanceStep(nextStepStart(data));
    if (hasEvents) number = tableFromFirstStep ? number + 1 : gridStepNumber(data.startTime);
    return hasEvents;
}

bool StepModel::previous() {
    if (stepTable.size() == 1 && !tableFromFirstStep) return enterStepBefore();
    const bool hasEvents = backStep();
    if (hasEvents) number = tableFromFirstStep ? (number > 0 ? number - 1 : 0) : gridStepNumber(data.startTime);
    return hasEvents;
}

bool StepModel::first() {
    stepTable.clear();
    tableFromFirstStep = true;
    output.setFilePos(0);
    printLogMessages(output);
    number = 0;
    return advanceStep(0);
}

simulationTime_t StepModel::gridStepStart(simulationTime_t time) const {
    const uint64_t offset = static_cast<uint64_t>(time) - static_cast<uint64_t>(gridOrigin);
    return time - static_cast<simulationTime_t>(offset % static_cast<uint64_t>(normalStepDuration));
}

unsigned long StepModel::gridStepNumber(simulationTime_t start) const {
    if (start < gridOrigin) return 0;
    const uint64_t offset = static_cast<uint64_t>(start) - static_cast<uint64_t>(gridOrigin);
    return 1 + offset / static_cast<uint64_t>(normalStepDuration);
}

bool StepModel::enterAt(simulationTime_t startTime, long pos, simulationTime_t time) {
    stepTable.clear();
    tableFromFirstStep = false;
    output.setFilePos(pos);
    printLogMessages(output);
    // Read silently: a step whose events go back in time is entered again by stepping, with its lines then.
    const bool wasDisordered = disordered;
    printing = false;
    const bool hasEvents = advanceStep(startTime);
    printing = true;
    if (disordered && !wasDisordered) return stepForwardTo(time);
    cout << "loadStep [" << startTime << ", " << data.stepDuration << "]" << endl;
    cout << data.nbEvents << " events loaded." << endl;
    number = gridStepNumber(data.startTime);
    return hasEvents;
}

bool StepModel::enterAfterLastEvent() {
    const EventLine_t lastEvent = lastEventBefore(output, static_cast<long>(output.completeSize()), data.flow);
    simulationTime_t start = gridOrigin;
    if (lastEvent.found && lastEvent.time >= gridOrigin) {
        const simulationTime_t cell = gridStepStart(lastEvent.time);
        start = cell > INT64_MAX - normalStepDuration ? INT64_MAX : cell + normalStepDuration;
    }
    return enterAt(start, static_cast<long>(output.completeSize()), start);
}

bool StepModel::jumpTo(simulationTime_t time) {
    if (!gridKnown) {
        printing = false;
        first();
        printing = true;
    }
    if (time < gridOrigin || normalStepDuration <= 0) return first();
    if (disordered) return stepForwardTo(time);
    const simulationTime_t start = gridStepStart(time);
    const EventSearch_t search = firstEventAtOrAfter(output, start);
    if (!search.ordered) {
        disordered = true;
        return stepForwardTo(time);
    }
    if (!search.line.found) return enterAfterLastEvent();
    return enterAt(start, search.line.pos, time);
}

bool StepModel::reload() {
    if (stepTable.size() == 0) return first();
    output.setFilePos(stepTable.back().fpos);
    printLogMessages(output);
    clearStep();
    data.startTime = stepTable.back().time;
    loadStep();
    // A step read past the end of the log may now start later, at the events written since.
    if (!tableFromFirstStep) number = gridStepNumber(data.startTime);
    return data.nbEvents != 0;
}

LogOutput::Change_t StepModel::refreshLog() {
    const LogOutput::Change_t change = output.refresh();
    // A grid fixed before the log held any event is found again, from the first step, at the next jump.
    if (change == LogOutput::Change_t::GREW && gridOfEmptyStep) gridKnown = false;
    if (change != LogOutput::Change_t::REPLACED) return change;
    reopenReplacedLog(output);
    // The formats of the old log are gone: a column found in one of them names nothing.
    flowColumn = LogColumn_t{};
    gridKnown = disordered = disorderReported = false;
    gridOrigin = 0;
    first();
    return change;
}

bool StepModel::last() {
    const EventLine_t lastEvent = lastEventBefore(output, static_cast<long>(output.completeSize()), data.flow);
    return lastEvent.found ? jumpTo(lastEvent.time) : first();
}

void StepModel::setFlow(std::optional<int32_t> flow) {
    data.flow = flow;
    gridKnown = false;
}

bool StepModel::enterStepBefore() {
    const simulationTime_t start = data.startTime;
    if (disordered) return stepForwardTo(start > INT64_MIN ? start - 1 : start);
    const EventLine_t before = lastEventBefore(output, static_cast<long>(stepTable.back().fpos), data.flow);
    if (!before.found || before.time < gridOrigin) return first();
    return jumpTo(before.time);
}

bool StepModel::stepForwardTo(simulationTime_t time) {
    if (!disorderReported)
        cerr << "*** WARNING *** the times of the events log go backwards: jumps step forward from the first step"
             << endl;
    disorderReported = true;
    printing = false;
    bool hasEvents = first();
    while (hasEvents && nextStepStart(data) <= time && nextStepStart(data) > data.startTime) hasEvents = next();
    printing = true;
    // The step reached is entered again, with its console lines.
    const steps entry = stepTable.back();
    output.setFilePos(entry.fpos);
    printLogMessages(output);
    clearStep();
    data.startTime = entry.time;
    loadStep();
    return data.nbEvents != 0;
}
