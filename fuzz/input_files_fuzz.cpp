// Fuzz target of the input file loading: arbitrary positions, SLR positions and complementary float files
// loaded by initialiseVisualizer, with or without the optional files, and the integer scanner and colour ramp
// on arbitrary text and floats. Input, in the order of the data provider: the positions file and the SLR
// file as escaped strings, then the complementary file (the rest); a flag byte and two floats from the end.
// Points ScenarioParameters::scenarioParameters at one of two objects built once; each run holds what it loads.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "dravik/input_files.h"
#include "fuzz_support.h"
#include "parameters_support.h"

namespace {

ScenarioParameters* withoutValues = nullptr;  // the scenario alone
ScenarioParameters* withValues = nullptr;     // the scenario and a complementary file "values.txt"

struct Setup_t {
    std::string directory;
};

void setUp(void* context) {
    const std::string& dir = static_cast<Setup_t*>(context)->directory;
    withoutValues = buildViewerParameters({"-D", dir, "scenario.xml"});
    withValues =
        buildViewerParameters({"-D", dir, "scenario.xml", "--complementaryNodeFloatInfoFileName", "values.txt"});
}

struct Run_t {
    RunInputs_t inputs;
};

void load(void* context) { static_cast<Run_t*>(context)->inputs = initialiseVisualizer(); }

void writeText(const std::string& path, const std::string& text) {
    writeScratchFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessages();
    Setup_t setup{scratchDirectory()};
    const std::string scenario =
        "<scenario><world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"2000000\"/>"
        "<routing backoffRNGSeed=\"0\" defaultBackoffWindow=\"1\"><flooding/></routing><log prefix=\"\"/>"
        "<modulation><ts-ook defaultBeta=\"1000\" payloadRNGSeed=\"0\" pulseDuration_fs=\"100\" "
        "defaultCommRange_nm=\"1000\" maxConcurrentReceptions=\"1\" minIntervalBetweenSends=\"1\" "
        "minIntervalBetweenReceiveAndSend=\"1\"/></modulation></scenario>";
    writeText(setup.directory + "/scenario.xml", scenario);
    int status = 0;
    if (!runGuarded(setUp, &setup, status)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const uint8_t flags = provider.ConsumeIntegral<uint8_t>();
    const float value = provider.ConsumeFloatingPoint<float>();
    const float ratio = provider.ConsumeFloatingPoint<float>();
    const std::string positions = provider.ConsumeRandomLengthString();
    const std::string slr = provider.ConsumeRandomLengthString();
    const std::string complementary = provider.ConsumeRemainingBytesAsString();

    // The line scanner and the colour ramp on their own.
    int64_t values[7];
    const int count = scanIntegers(positions.c_str(), values, 7);
    if (count < 0 || count > 7) std::abort();
    int32_t red = 0, green = 0, blue = 0;
    complementaryColour(value, ratio, red, green, blue);

    const std::string& dir = scratchDirectory();
    writeText(dir + "/positions.log", positions);
    std::remove((dir + "/SLRPositions.log").c_str());
    if ((flags & 1) != 0) writeText(dir + "/SLRPositions.log", slr);
    writeText(dir + "/values.txt", complementary);
    std::remove((dir + "/events.log").c_str());
    if ((flags & 4) == 0) writeText(dir + "/events.log", "");

    ScenarioParameters::scenarioParameters = (flags & 2) != 0 ? withValues : withoutValues;
    Run_t run;
    int status = 0;
    runGuarded(load, &run, status);
    return 0;
}
