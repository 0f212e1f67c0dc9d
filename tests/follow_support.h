// Helpers of the tests of a followed events log: a run generated from a seed, written into the log in pieces cut
// anywhere, and the steps that the map views cut it into, with their counts, computed here from the events the
// test wrote (never by the step model).
#ifndef DRAVIK_FOLLOW_SUPPORT_H
#define DRAVIK_FOLLOW_SUPPORT_H

#include <random>
#include <string>
#include <vector>

#include "common.h"
#include "test_support.h"

// A generated run: its events in time order, its text as eventLog writes it (each kind's header block before its
// first line), and the byte offset right after each event's line.
struct GeneratedRun_t {
    std::vector<LogEvent_t> events;
    std::string text;
    std::vector<size_t> lineEnds;
};
// The run of these events, in time order.
GeneratedRun_t runOf(const std::vector<LogEvent_t>& events);
// `cells` windows of 1000 fs from `firstTime` (fs, a multiple of 1000): about one in five without events, the
// others with 1 to 6 events of the four packet kinds and a few "rs" events, on nodes 0 to 15.
GeneratedRun_t generatedRun(unsigned seed, int cells, simulationTime_t firstTime);

// How the map views cut the log into steps: a first step of `initialSkip` fs when not 0 (otherwise of `length`),
// the others of `length` fs on the grid from the first step's end.
struct StepGrid_t {
    simulationTime_t initialSkip = 0;  // fs
    simulationTime_t length = 1000;    // fs
};

// What a step holds, as the test counts it: its packet events, by kind, and the nodes they mark.
struct StepCounts_t {
    int events = 0, sends = 0, receptions = 0, collisions = 0, ignored = 0, activeNodes = 0;
    bool operator==(const StepCounts_t& o) const {
        return events == o.events && sends == o.sends && receptions == o.receptions && collisions == o.collisions &&
               ignored == o.ignored && activeNodes == o.activeNodes;
    }
};
std::ostream& operator<<(std::ostream& out, const StepCounts_t& c);

// One step of the log: its window [start, end), its number when the steps are entered one after the other from
// the first, its number on the grid (as a jump numbers it: 0 for the first step, then 1 + the grid steps after
// the first step's end), its counts, and whether a packet event at or after its end was written.
struct ExpectedStep_t {
    simulationTime_t start = 0, end = 0;
    unsigned long counted = 0, onGrid = 0;
    StepCounts_t counts;
    bool complete = false;
};
// The steps holding the packet events among the complete lines of the first `bytes` bytes of the run, in order.
std::vector<ExpectedStep_t> expectedSteps(const GeneratedRun_t& run, size_t bytes, const StepGrid_t& grid = {});
// The step of those whose window holds `time`, or nullptr.
const ExpectedStep_t* expectedStepAt(const std::vector<ExpectedStep_t>& steps, simulationTime_t time);

// The sizes of the pieces in which the test's writer appends a text of `size` bytes: mostly up to 300 bytes, one in
// four of 1 to 5 bytes, so that lines and header blocks are cut anywhere.
std::vector<size_t> randomPieces(std::mt19937& random, size_t size);

#endif
