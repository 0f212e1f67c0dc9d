// Fuzz target of the step model and the chronogram's event extraction over an arbitrary events log: the map
// views' walk forward step by step and back through the step table, then the extraction of one node's events
// and its index by date. Input: the events log, then up to 15 operation bytes, then one byte whose low four
// bits give their number and whose high bits choose the step settings. Points
// ScenarioParameters::scenarioParameters at objects built once; each input's run holds its model and reader.
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_events.h"
#include "dravik/chronogram.h"
#include "dravik/input_files.h"
#include "dravik/step_model.h"
#include "fuzz_support.h"
#include "parameters_support.h"

namespace {

// Step length and initial time skip of each parameter object: the usual case, lengths below and off the
// 100-bin grid, and a length near the end of time.
const char* const stepSettings[][2] = {{"1000", "0"}, {"7", "350"}, {"150", "0"}, {"4611686018427387904", "0"}};
ScenarioParameters* parameters[4];
ScenarioParameters* chronogramParameters[2];  // every node's rows discovered, and listed rows

void setUp(void* context) {
    const std::string& dir = *static_cast<std::string*>(context);
    for (int i = 0; i < 4; i++)
        parameters[i] = buildViewerParameters(
            {"-D", dir, "scenario.xml", "-s", stepSettings[i][0], "--initialTimeSkip", stepSettings[i][1]});
    chronogramParameters[0] = buildViewerParameters({"-D", dir, "scenario.xml", "--chrono", "1"});
    chronogramParameters[1] =
        buildViewerParameters({"-D", dir, "scenario.xml", "--chrono", "2", "--cn", "0", "--cn", "-5"});
}

// Upper bound of steps walked in one run, so that a run always ends.
const int maxSteps = 3000;

struct Run_t {
    const uint8_t* operations;
    size_t operationCount;
    int settings;
    // Held here rather than in the guarded frames, which a fatal path drops without destroying their objects:
    // they are destroyed, their logs closed, whatever the end.
    RunInputs_t inputs;
    std::optional<StepModel> model;
    LogOutput reader;
};

void walkSteps(void* context) {
    Run_t& run = *static_cast<Run_t*>(context);
    ScenarioParameters::scenarioParameters = parameters[run.settings];
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    run.inputs = initialiseVisualizer();
    StepModel& model = run.model.emplace(run.inputs.eventsPath, run.inputs.vectGraphicNode, sp->getInitialTimeSkip(),
                                         sp->getStepDuration());
    model.advanceStep(0);
    for (size_t i = 0; i < run.operationCount; i++) {
        if ((run.operations[i] & 1) != 0)
            model.backStep();
        else
            model.advanceStep(nextStepStart(model.step()));
    }
    for (int i = 0; i < maxSteps && model.advanceStep(nextStepStart(model.step())); i++) {
    }
    for (int i = 0; i < 5; i++) model.backStep();
}

void extractEvents(void* context) {
    Run_t& run = *static_cast<Run_t*>(context);
    ScenarioParameters::scenarioParameters = chronogramParameters[run.settings & 1];
    run.inputs = initialiseVisualizer();
    run.reader.open(run.inputs.eventsPath);
    const ChronoData_t data = loadNodeEvents(run.reader, viewOptions());
    std::vector<uint32_t> visible;
    findVisibleEvents(data.vectEventInfo, data.eventIndex, 0, 1000000, visible);
    findVisibleEvents(data.vectEventInfo, data.eventIndex, INT64_MIN, INT64_MAX, visible);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessages();
    std::string dir = scratchDirectory();
    const std::string scenario =
        "<scenario><world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\"/>"
        "<routing backoffRNGSeed=\"0\" defaultBackoffWindow=\"1\"><flooding/></routing><log prefix=\"\"/>"
        "<modulation><ts-ook defaultBeta=\"10\" payloadRNGSeed=\"0\" pulseDuration_fs=\"100\" "
        "defaultCommRange_nm=\"1000\" maxConcurrentReceptions=\"1\" minIntervalBetweenSends=\"1\" "
        "minIntervalBetweenReceiveAndSend=\"1\"/></modulation></scenario>";
    const std::string positions = "0 0 0 0\n1 1000 0 1000\n2 2000 0 2000\n";
    writeScratchFile(dir + "/scenario.xml", reinterpret_cast<const uint8_t*>(scenario.data()), scenario.size());
    writeScratchFile(dir + "/positions.log", reinterpret_cast<const uint8_t*>(positions.data()), positions.size());
    int status = 0;
    if (!runGuarded(setUp, &dir, status)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t last = size > 0 ? data[size - 1] : 0;
    size_t operationCount = last & 15;
    if (operationCount + 1 > size) operationCount = size > 0 ? size - 1 : 0;
    const size_t fileSize = size > 0 ? size - 1 - operationCount : 0;
    writeScratchFile(scratchDirectory() + "/events.log", data, fileSize);

    Run_t run;
    run.operations = data + fileSize;
    run.operationCount = operationCount;
    run.settings = last >> 6;
    int status = 0;
    runGuarded(walkSteps, &run, status);
    runGuarded(extractEvents, &run, status);
    return 0;
}
