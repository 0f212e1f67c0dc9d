// The step model of the map views: the events log cut into windows of simulated time, read forward from
// the log reader's position and re-read backward through a table of (start time, file position) pairs.
// Reads and seeks Data::output; writes the caller's StepData and the step table (stepTable, stepIndex), and
// the step line of both map views to standard output.
#include <iostream>

#include "dravik.h"

using namespace std;

steps stepTable[stepTableSize];
uint32_t stepIndex = 0;

bool isPacketEventKey(const std::string& key) {
    return key.size() == 1 && (key[0] == 'r' || key[0] == 's' || key[0] == 'c' || key[0] == 'i');
}

int histogramBin(simulationTime_t time, simulationTime_t startTime, simulationTime_t stepDuration) {
    if (time < startTime) return -1;
    // The distance from the start fits in 64 unsigned bits whatever the two times.
    const uint64_t offset = static_cast<uint64_t>(time) - static_cast<uint64_t>(startTime);
    if (stepDuration <= 0 || offset >= static_cast<uint64_t>(stepDuration)) return -1;
    // 128-bit product: a window longer than 2^63 / 100 fs must not overflow.
    return static_cast<int>(static_cast<__int128>(offset) * DisplayProperties::histoElemNumber / stepDuration);
}

simulationTime_t nextStepStart(const StepData& data) {
    if (data.stepDuration > 0 && data.startTime > INT64_MAX - data.stepDuration) return INT64_MAX;
    if (data.stepDuration < 0 && data.startTime < INT64_MIN - data.stepDuration) return INT64_MIN;
    return data.startTime + data.stepDuration;
}

void recordStep(simulationTime_t startTime) {
    stepTable[stepIndex] = steps{startTime, Data::output.getFilePos()};
    if (stepIndex < stepTableSize - 1)
        stepIndex++;
    else
        cout << "*** WARNING *** table is filled, going backwards does not work reliably anymore" << endl;
}

// Drops the table's last entry unless it is the only one, moves the reader to the position of the entry now last
// and returns its start time (fs).
simulationTime_t retrieveStep() {
    // Nothing entered yet: going back enters the first step, at 0 fs from where the reader stands, as the map
    // views enter it at their start; the table then holds that step as its only entry.
    if (stepIndex == 0) recordStep(0);
    if (stepIndex > 1) stepIndex--;
    const steps& entry = stepTable[stepIndex - 1];
    Data::output.setFilePos(entry.fpos);
    return entry.time;
}

namespace {

void clearNode(GraphicNode& node) {
    node.wasActive = node.hasReceived = node.hasTransmitted = node.hadCollision = node.hadIgnored = false;
    node.nbReceptions = node.nbTransmissions = node.nbCollisions = node.nbIgnored = 0;
}

}  // namespace

void clearStepData(StepData& data) {
    if (data.markedNodesKnown) {
        for (uint32_t index : data.markedNodes) clearNode(data.vectGraphicNode[index]);
    } else {
        for (GraphicNode& node : data.vectGraphicNode) clearNode(node);
        data.markedNodesKnown = true;
    }
    data.markedNodes.clear();
    data.histoTotal.fill(0);
    data.histoTransmissions.fill(0);
    data.histoReceptions.fill(0);
    data.histoCollisions.fill(0);
    data.histoIgnored.fill(0);
    data.nbIgnored = data.nbCollisions = data.nbReceptions = data.nbTransmissions = data.nbEventsTotal = 0;
}

namespace {

// Counts one event of a kind into the step: its histogram bin (when inside the window) and its counter.
void countEvent(StepData& data, histData& histogram, int32_t& counter, int bin) {
    if (bin >= 0) {
        data.histoTotal[bin]++;
        histogram[bin]++;
    }
    counter++;
    data.nbEventsTotal++;
}

}  // namespace

void injectStepData(StepData& data, string _type, int _id, long _time, int flowIdSeqno) {
    const int bin = histogramBin(_time, data.startTime, data.stepDuration);
    // An id that is not the index of a loaded node is counted in the step but marks no node.
    const bool known = _id >= 0 && static_cast<size_t>(_id) < data.vectGraphicNode.size();
    GraphicNode* node = known ? &data.vectGraphicNode[static_cast<size_t>(_id)] : nullptr;
    // Every mark sets wasActive: a node not yet active in the step is marked for the first time.
    if (node != nullptr && !node->wasActive) data.markedNodes.push_back(static_cast<uint32_t>(_id));
    // One-letter keys, compared by their letter.
    const char kind = _type.size() == 1 ? _type[0] : '\0';
    if (kind == 'r') {
        if (node != nullptr) node->nbReceptions++, node->wasActive = node->hasReceived = true;
        countEvent(data, data.histoReceptions, data.nbReceptions, bin);
    } else if (kind == 'c') {
        if (node != nullptr) node->nbCollisions++, node->wasActive = node->hadCollision = true;
        countEvent(data, data.histoCollisions, data.nbCollisions, bin);
    } else if (kind == 's') {
        if (node != nullptr) {
            node->nbTransmissions++;
            node->lastTransmissionFlowIdseqno = flowIdSeqno;
            node->wasActive = node->hasTransmitted = true;
        }
        countEvent(data, data.histoTransmissions, data.nbTransmissions, bin);
    } else if (kind == 'i') {
        if (node != nullptr) node->nbIgnored++, node->wasActive = node->hadIgnored = true;
        countEvent(data, data.histoIgnored, data.nbIgnored, bin);
    } else if (kind == 't') {
        if (bin >= 0) data.histoTotal[bin]++;
        data.nbEventsTotal++;
    } else {
        cout << "Unknown event type: " << _type << endl;
    }
}

simulationTime_t getStepStartTime(StepData& data, simulationTime_t firstEvent) {
    if (firstEvent < nextStepStart(data) || data.stepDuration <= 0) return data.startTime;
    // firstEvent lies after the start here: their distance fits in 64 unsigned bits.
    const uint64_t offset = static_cast<uint64_t>(firstEvent) - static_cast<uint64_t>(data.startTime);
    return firstEvent - static_cast<simulationTime_t>(offset % static_cast<uint64_t>(data.stepDuration));
}

void loadStep(StepData& data) {
    data.nbEvents = 0;
    const bool firstStepSkip = data.startTime == 0 && DisplayProperties::initialTimeSkip != 0;
    data.stepDuration = firstStepSkip ? DisplayProperties::initialTimeSkip : DisplayProperties::normalStepDuration;
    cout << "loadStep [" << data.startTime << ", " << data.stepDuration << "]" << endl;
    for (;;) {
        const long pointerSave = Data::output.getFilePos();
        const LogOutput::LineType lineType = Data::output.readNextLine();
        if (lineType == LogOutput::END_OF_FILE) break;
        if (lineType != LogOutput::DATA) continue;
        const string type = Data::output.currentLineFormatKey();
        if (!isPacketEventKey(type)) continue;
        const simulationTime_t time = Data::output.getLogItemLongValue("time");
        const int id = Data::output.getLogItemIntValue("nodeID");
        // The sum wraps in 32 bits, as the sender's counters do.
        const int flowIdSeqno =
            type[0] == 's' ? static_cast<int32_t>(static_cast<uint32_t>(Data::output.getLogItemIntValue("flow")) +
                                               static_cast<uint32_t>(Data::output.getLogItemIntValue("seqno")))
                        : 0;
        if (time >= nextStepStart(data)) {
            if (data.nbEvents > 0) {
                Data::output.setFilePos(pointerSave);
                break;
            }
            data.startTime = getStepStartTime(data, time);
        }
        injectStepData(data, type, id, time, flowIdSeqno);
        data.nbEvents++;
    }
    cout << data.nbEvents << " events loaded." << endl;
}

bool advanceStep(StepData& data, simulationTime_t startTime) {
    recordStep(startTime);
    clearStepData(data);
    data.startTime = startTime;
    loadStep(data);
    return data.nbEvents != 0;
}

bool backStep(StepData& data) {
    const simulationTime_t startTime = retrieveStep();
    clearStepData(data);
    data.startTime = startTime;
    loadStep(data);
    return data.nbEvents != 0;
}

void printStepLine(int stepNum, const StepData& data) {
    cout << "rendering step " << stepNum << " [ " << data.startTime << " , " << nextStepStart(data) << " ], ("
         << data.nbEvents << " events)" << endl;
}
