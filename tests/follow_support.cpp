// Helpers of the tests of a followed events log: generated runs, the steps expected of them counted from the
// events written, and the random pieces of the writer.
#include "follow_support.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

// Renders the log once per prefix, so lineEnds[k] is the byte length of the text through event k;
// the work grows with the square of the event count.
GeneratedRun_t runOf(const std::vector<LogEvent_t>& events) {
    GeneratedRun_t run;
    run.events = events;
    // eventLog declares each kind before its first line: the text of the first k events ends with the k-th line.
    for (size_t k = 1; k <= events.size(); k++)
        run.lineEnds.push_back(eventLog(std::vector<LogEvent_t>(events.begin(), events.begin() + k)).size());
    run.text = eventLog(events);
    return run;
}

// Cell n covers times firstTime + n * 1000 up to 999 more, and offsets are sorted within it, so
// event times never decrease. Skipped cells leave gaps without events.
GeneratedRun_t generatedRun(unsigned seed, int cells, simulationTime_t firstTime) {
    std::mt19937 random(seed);
    const char* const kinds[] = {"s", "r", "r", "c", "i", "rs"};
    std::vector<LogEvent_t> events;
    for (int cell = 0; cell < cells; cell++) {
        // The first cell always holds a packet event: the run's first step starts there.
        if (cell > 0 && random() % 5 == 0) continue;
        std::vector<simulationTime_t> offsets(1 + random() % 6);
        for (simulationTime_t& offset : offsets) offset = static_cast<simulationTime_t>(random() % 1000);
        std::sort(offsets.begin(), offsets.end());
        for (size_t k = 0; k < offsets.size(); k++) {
            // The first event draws no random number for its key. Adding or reordering draws
            // changes every later event for the same seed.
            const std::string key = k == 0 && cell == 0 ? "r" : kinds[random() % 6];
            events.push_back({key, firstTime + cell * 1000 + offsets[k], static_cast<int>(random() % 16),
                              static_cast<int>(random() % 4), static_cast<int>(random() % 50)});
        }
    }
    return runOf(events);
}

std::ostream& operator<<(std::ostream& out, const StepCounts_t& c) {
    return out << c.events << " events (" << c.sends << " s, " << c.receptions << " r, " << c.collisions << " c, "
               << c.ignored << " i) on " << c.activeNodes << " nodes";
}

namespace {

bool isPacketKey(const std::string& key) { return key == "s" || key == "r" || key == "c" || key == "i"; }

// Leaves activeNodes alone; the caller sets it from the distinct nodes of the step.
void count(StepCounts_t& counts, const LogEvent_t& e) {
    counts.events++;
    counts.sends += e.key == "s";
    counts.receptions += e.key == "r";
    counts.collisions += e.key == "c";
    counts.ignored += e.key == "i";
}

}  // namespace

// Only lines that lie wholly within the first `bytes` bytes count, and steps without packet events
// are left out. With initialSkip 2500, length 1000 and packet events at 3100 and 7200, the first
// step is [2500, 5000) and the second [7000, 8000), with counted 1 but onGrid 3.
std::vector<ExpectedStep_t> expectedSteps(const GeneratedRun_t& run, size_t bytes, const StepGrid_t& grid) {
    std::vector<const LogEvent_t*> written;
    for (size_t k = 0; k < run.events.size() && run.lineEnds[k] <= bytes; k++)
        if (isPacketKey(run.events[k].key)) written.push_back(&run.events[k]);
    std::vector<ExpectedStep_t> steps;
    if (written.empty()) return steps;
    const simulationTime_t firstLength = grid.initialSkip != 0 ? grid.initialSkip : grid.length;
    // The first step starts at a multiple of its own length; later steps are laid out from its
    // end, which need not be a multiple of grid.length.
    const simulationTime_t firstStart = written[0]->time - written[0]->time % firstLength;
    const simulationTime_t firstEnd = firstStart + firstLength;
    std::map<simulationTime_t, std::set<int>> nodes;
    for (const LogEvent_t* e : written) {
        const simulationTime_t start =
            e->time < firstEnd ? firstStart : firstEnd + (e->time - firstEnd) / grid.length * grid.length;
        // Comparing with the last step alone relies on events in time order. A step becomes
        // complete only once an event of a later step is written.
        if (steps.empty() || steps.back().start != start) {
            if (!steps.empty()) steps.back().complete = true;
            ExpectedStep_t step;
            step.start = start;
            step.end = start == firstStart ? firstEnd : start + grid.length;
            step.counted = steps.size();
            step.onGrid = start == firstStart ? 0 : 1 + static_cast<unsigned long>((start - firstEnd) / grid.length);
            steps.push_back(step);
        }
        count(steps.back().counts, *e);
        nodes[start].insert(e->node);
        steps.back().counts.activeNodes = static_cast<int>(nodes[start].size());
    }
    return steps;
}

// The end is exclusive, and a time in a gap between steps gives null. The pointer refers into
// `steps`.
const ExpectedStep_t* expectedStepAt(const std::vector<ExpectedStep_t>& steps, simulationTime_t time) {
    for (const ExpectedStep_t& step : steps)
        if (step.start <= time && time < step.end) return &step;
    return nullptr;
}

// Pieces are at least 1 byte, so the loop ends, and the cap on the remainder makes them add up to
// exactly `size`. About a quarter are drawn from 1 to 5 bytes, which often cuts inside a line.
std::vector<size_t> randomPieces(std::mt19937& random, size_t size) {
    std::vector<size_t> pieces;
    for (size_t done = 0; done < size;) {
        const size_t piece = std::min(size - done, random() % 4 == 0 ? 1 + random() % 5 : 1 + random() % 300);
        pieces.push_back(piece);
        done += piece;
    }
    return pieces;
}
