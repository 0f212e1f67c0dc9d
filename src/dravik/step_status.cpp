// The step status texts of the map views, computed from the step and the playback record. No state.
#include "dravik/step_status.h"

#include "dravik/time_text.h"

using namespace std;

vector<string> stepStatusLines(unsigned long stepNumber, const StepData& step) {
    // Taking the end from nextStepStart keeps the window shown equal to the next step's start,
    // even where the sum saturates: start 5000 and duration 1000 give 6000.
    const simulationTime_t start = step.startTime, end = nextStepStart(step);  // fs
    vector<string> lines{
        "step " + to_string(stepNumber),
        "[" + humanTime(start) + ", " + humanTime(end) + ")",
        "[" + to_string(start) + " fs, " + to_string(end) + " fs)",
        "sends " + to_string(step.nbTransmissions) + ", receptions " + to_string(step.nbReceptions) + ", collisions " +
            to_string(step.nbCollisions) + ", ignored " + to_string(step.nbIgnored),
        "active nodes " + to_string(step.nbActiveNodes),
    };
    // Tests whether a flow is set, not its value, so flow 0 still gets its line.
    if (step.flow) lines.push_back("flow " + to_string(*step.flow));
    return lines;
}

vector<string> playbackStatusLines(const Playback_t& playback) {
    return vector<string>{
        string(playback.playing ? "playing, " : "stopped, ") + to_string(playbackSpeed(playback)) + " steps/s",
        "F1: keys",
    };
}

vector<string> statusLines(unsigned long stepNumber, const StepData& step, const Playback_t& playback) {
    vector<string> lines = stepStatusLines(stepNumber, step);
    // The playback lines go after the step's, so an optional flow line shifts them down by one.
    for (const string& line : playbackStatusLines(playback)) lines.push_back(line);
    return lines;
}

string joinedStatus(const vector<string>& lines) {
    string line;
    // The separator depends on the text gathered so far: "a", "b" give "a | b", while empty texts
    // at the front add nothing.
    for (const string& text : lines) line += (line.empty() ? "" : " | ") + text;
    return line;
}
