// Loading of a run's input files before any view opens: the node positions (required), the SLR zone
// coordinates and the complementary float values (optional), and the check that the events log can be read.
// Reads the scenario parameters; returns what it loaded. A big positions file shows a progress line on
// standard error when that is a terminal.
//
// Sections:
//   - Line scanning
//   - Provisional window size
//   - Positions file
//   - SLR positions file
//   - Complementary node float file
//   - Entry
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "dravik/input_files.h"
#include "dravik/map_window.h"
#include "dravik/output_file.h"
#include "dravik/progress.h"
#include "log.h"
#include "scenario_parameters.h"

using namespace std;

namespace {

// ============================================================================================================
// Line scanning
// ============================================================================================================

// One line of a text file, any length: `text` holds the line with its line end, or is null at the end. The
// reader owns the file and closes it.
struct LineReader_t {
    FILE* file;
    char* text = nullptr;
    size_t capacity = 0;

    explicit LineReader_t(FILE* f) : file(f) {}
    ~LineReader_t() {
        free(text);
        fclose(file);
    }
    LineReader_t(const LineReader_t&) = delete;
    LineReader_t& operator=(const LineReader_t&) = delete;
    bool next() { return getline(&text, &capacity, file) >= 0; }
};

// The named file opened for reading, or null when it cannot be opened or is a directory: a directory opens
// like a file but reads as nothing, which would pass for an empty file.
FILE* openForReading(const string& name) {
    FILE* file = fopen(name.c_str(), "r");
    struct stat status;
    if (file != nullptr && (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}

// The message of a line that stops the loading; the caller ends the process once its file is closed.
void reportParseError(const char* line) { cout << "*** WARNING *** parse error on line: " << line << endl; }

// A float converted to a 32-bit integer by truncation, saturating instead of overflowing (NaN gives 0).
int32_t truncatedToInt32(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Whether `id` names the node stored at that index (a negative id never does).
bool isNodeIndex(const NodeVect& nodes, int32_t id) {
    return static_cast<uint32_t>(id) < nodes.size() && nodes[static_cast<uint32_t>(id)].id == static_cast<uint32_t>(id);
}

void warnInconsistentId() {
    cout << "*** WARNING *** node identifier inconsistent between positions and SLR positions files" << endl;
}

// ============================================================================================================
// Provisional window size
// ============================================================================================================

// The 2D window's size before the desktop is known, from its start width of 1220 pixels: printed only, the
// window takes its size from the desktop when it opens.
void printProvisionalWindowSize() {
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    const int32_t windowWidth = 1220;  // pixels
    const int64_t quotient = sp->getWorldZSize() / sp->getWorldXSize();
    const double ratio = static_cast<double>(quotient);
    const double height = (windowWidth - histoWidth) * ratio + histoHeight;
    const int32_t windowHeight = static_cast<int32_t>(min(1300.0, trunc(height)));
    cout << "worldXSize: " << sp->getWorldXSize() << " worldZSize: " << sp->getWorldZSize() << endl;
    cout << "ratio: " << quotient << endl;
    cout << "windowWidth: " << windowWidth << " windowHeight: " << windowHeight << endl;
    cout << endl;
}

// ============================================================================================================
// Positions file
// ============================================================================================================

// False, with its message printed, when the file cannot be read or a line is not a node.
bool loadPositions(const string& fileName, NodeVect& nodes) {
    cout << "Loading position file " << fileName << "..." << endl;
    FILE* file = openForReading(fileName);
    if (file == nullptr) {
        cout << "Error while opening position file " << fileName << endl;
        return false;
    }
    LineReader_t line(file);
    ProgressLine_t progress = startProgress(fileName, openFileSize(file), ProgressClock_t::now());
    int64_t v[7];
    for (uint32_t lines = 1; line.next(); lines++) {
        const int count = scanIntegers(line.text, v, 7);
        if (count == 4)
            nodes.emplace_back(static_cast<int32_t>(v[0]), v[1], v[2], v[3], 0, 0, 0);
        else if (count == 7)
            nodes.emplace_back(static_cast<int32_t>(v[0]), v[4], v[5], v[6], static_cast<int32_t>(v[1]),
                               static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]));
        else {
            endProgress(progress);
            reportParseError(line.text);
            return false;
        }
        if (lines % 65536 == 0) reportProgress(progress, ftell(file), ProgressClock_t::now());
    }
    endProgress(progress);
    cout << "  " << nodes.size() << " nodes loaded" << endl;
    return true;
}

// ============================================================================================================
// SLR positions file
// ============================================================================================================

// What became of an optional file.
enum class OptionalLoad_t { LOADED, ABSENT, FAILED };

// FAILED, with its message printed, when a line is not a node's zone.
OptionalLoad_t loadSLRPositions(const string& fileName, NodeVect& nodes) {
    cout << "Looking for SLR positions file...";
    FILE* file = openForReading(fileName);
    if (file == nullptr) {
        cout << fileName << " not found" << endl;
        return OptionalLoad_t::ABSENT;
    }
    cout << "  " << fileName << " found" << endl;
    LineReader_t line(file);
    int64_t v[4];
    size_t count = 0;
    while (line.next()) {
        if (scanIntegers(line.text, v, 4) < 4) {
            reportParseError(line.text);
            return OptionalLoad_t::FAILED;
        }
        const int32_t id = static_cast<int32_t>(v[0]);
        if (!isNodeIndex(nodes, id)) {
            warnInconsistentId();
            continue;
        }
        GraphicNode& node = nodes[static_cast<uint32_t>(id)];
        node.corX = static_cast<int32_t>(v[1]);
        node.corY = static_cast<int32_t>(v[2]);
        node.corZ = static_cast<int32_t>(v[3]);
        count++;
    }
    cout << "  " << count << " SLR positions loaded for " << nodes.size() << " nodes" << endl;
    return OptionalLoad_t::LOADED;
}

// ============================================================================================================
// Complementary node float file
// ============================================================================================================

// An id and a float at the start of `line`, as "%d %f" scanning reads them; false when either is missing.
bool scanIdAndValue(const char* line, int32_t& id, float& value) {
    char* afterId = nullptr;
    const long long v = strtoll(line, &afterId, 10);
    if (afterId == line) return false;
    char* afterValue = nullptr;
    value = strtof(afterId, &afterValue);
    if (afterValue == afterId) return false;
    id = static_cast<int32_t>(v);
    return true;
}

// False, with its message printed, when the file cannot be read; the ramp's ends go to `minimum` and `maximum`.
bool loadComplementaryValues(const string& fileName, NodeVect& nodes, float& minimum, float& maximum) {
    FILE* file = openForReading(fileName);
    if (file == nullptr) {
        cout << "*** ERROR *** Could not open complementary node float info file " << fileName << endl;
        return false;
    }
    cout << "Loading complementary float informations from " << fileName << endl;
    // The maximum starts at the smallest positive float, so a file of negative values ramps towards 0.
    float minVal = FLT_MAX, maxVal = FLT_MIN;
    size_t count = 0;
    LineReader_t line(file);
    while (line.next()) {
        int32_t id = 0;
        float value = 0.0f;
        if (!scanIdAndValue(line.text, id, value)) {
            cout << "*** WARNING *** parse error on line: " << line.text << endl;
            continue;
        }
        if (!isNodeIndex(nodes, id)) {
            warnInconsistentId();
            continue;
        }
        nodes[static_cast<uint32_t>(id)].complementaryFloatValue = value;
        minVal = min(minVal, value);
        maxVal = max(maxVal, value);
        count++;
    }
    cout << "min: " << minVal << "  max: " << maxVal << endl;
    minimum = minVal, maximum = maxVal;
    const float span = maxVal - minVal;
    // Equal values give no span: the ramp is flat and every node takes the colour of 0.
    const float ratio = span > 0.0f ? 255.0f / span : 0.0f;
    for (GraphicNode& node : nodes)
        complementaryColour(node.complementaryFloatValue, ratio, node.complementaryRed, node.complementaryGreen,
                            node.complementaryBlue);
    cout << count << " complementary float informations loaded for " << nodes.size() << " nodes" << endl;
    return true;
}

}  // namespace

int scanIntegers(const char* line, int64_t* values, int maxCount) {
    int count = 0;
    const char* p = line;
    while (count < maxCount) {
        char* end = nullptr;
        const long long value = strtoll(p, &end, 10);
        if (end == p) break;
        values[count++] = value;
        p = end;
    }
    return count;
}

void complementaryColour(float value, float ratio, int32_t& red, int32_t& green, int32_t& blue) {
    const float p = value * ratio;
    if (value == 0.0f) {
        red = 0, green = 255, blue = 0;
    } else if (value < 0.0f) {
        red = truncatedToInt32(-value * ratio), green = truncatedToInt32(p + 255.0f), blue = 0;
    } else {
        red = 0, green = truncatedToInt32(255.0f - p), blue = truncatedToInt32(p);
    }
}

// ============================================================================================================
// Entry
// ============================================================================================================

DisplayFilters_t startFilters(const RunInputs_t& inputs) {
    DisplayFilters_t filters;
    filters.useSLRZones = inputs.useSLRZones;
    filters.hasComplementaryFloat = inputs.hasComplementaryFloat;
    return filters;
}

RunPaths_t runPaths() {
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    const string base = sp->getScenarioDirectory() + "/" + sp->getPrefix();
    const string extension = ScenarioParameters::getDefaultExtension();
    RunPaths_t paths;
    paths.scenario = sp->getScenarioFileCompleteName();
    paths.positions = base + "positions" + extension;
    paths.slrZones = base + "SLRPositions" + extension;
    const string valuesName = sp->getComplementaryNodeFloatInfoFileName();
    if (!valuesName.empty()) paths.values = sp->getScenarioDirectory() + "/" + valuesName;
    paths.events = base + "events" + extension;
    return paths;
}

void refuseOutputOverInputs(const char* option, const std::string& output, const RunPaths_t& paths) {
    const std::pair<const char*, const string*> inputs[] = {{"scenario", &paths.scenario},
                                                            {"positions", &paths.positions},
                                                            {"SLR zones", &paths.slrZones},
                                                            {"node values", &paths.values},
                                                            {"events", &paths.events}};
    for (const auto& [kind, path] : inputs)
        if (!path->empty() && sameFile(output, *path))
            fatalError(string("*** ERROR *** ") + option + " " + output + " is the run's " + kind + " file " + *path +
                       ": writing it would replace it");
}

namespace {

// Every reader of the log leaves out a last line without its line feed (its writer may not have finished it):
// said once here, with the byte offset where that line starts.
void warnOfUnfinishedLastLine(FILE* events) {
    struct stat status;
    const int64_t complete = completeLinesEnd(fileno(events));
    if (fstat(fileno(events), &status) != 0 || !S_ISREG(status.st_mode) || complete >= status.st_size) return;
    cerr << "*** WARNING *** the last line of the events log has no line feed (it starts at byte " << complete
         << "): it is left out" << endl;
}

}  // namespace

void reopenReplacedLog(LogOutput& events) {
    cerr << "*** WARNING *** the events log was replaced (it shrank, its name names another file, or its first bytes "
            "changed): it is read again from its start"
         << endl;
    events.openAnew();
}

RunInputs_t initialiseVisualizer() {
    const RunPaths_t paths = runPaths();
    RunInputs_t inputs;
    inputs.eventsPath = paths.events;
    printProvisionalWindowSize();

    // Each loader has closed its file when it returns: a failure ends the process with nothing left open.
    if (!loadPositions(paths.positions, inputs.vectGraphicNode)) endProcess(1);
    const OptionalLoad_t zones = loadSLRPositions(paths.slrZones, inputs.vectGraphicNode);
    if (zones == OptionalLoad_t::FAILED) endProcess(1);
    inputs.useSLRZones = zones == OptionalLoad_t::LOADED;
    if (!paths.values.empty()) {
        if (!loadComplementaryValues(paths.values, inputs.vectGraphicNode,
                                     inputs.valueMinimum, inputs.valueMaximum))
            endProcess(1);
        inputs.hasComplementaryFloat = true;
    }

    cout << "Opening events file " << inputs.eventsPath << "..." << endl;
    // Checked here so that a missing log stops the run before any view opens; each view opens its own reader.
    FILE* events = openForReading(inputs.eventsPath);
    if (events == nullptr) {
        cout << "Error while opening events file " << inputs.eventsPath << endl;
        endProcess(1);
    }
    // A log followed is expected to end inside a line that its writer has not finished.
    if (!ScenarioParameters::scenarioParameters->getFollowLog()) warnOfUnfinishedLastLine(events);
    fclose(events);
    return inputs;
}
