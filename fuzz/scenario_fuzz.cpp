// Fuzz target of the scenario reader: arbitrary XML text as the scenario file of a viewer start-up with a fixed
// command line (scenario reading, node-area tree, parameter summary). The command line stays fixed because
// the command-line parser ends the process on its own errors. Inputs asking for more than a few thousand
// generated nodes are passed over: drawing them is work in proportion to the count, not a fault.
#include <tinyxml2.h>

#include <cstring>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "scenario_parameters.h"

namespace {

// Generated nodes asked for by an input, counted over every "genericNodes" and "area" element of the text
// wherever it lies (at least what the reader will draw).
const int64_t maxGeneratedNodes = 2000;

int64_t requestedNodes(const tinyxml2::XMLElement* element) {
    int64_t total = 0;
    for (; element != nullptr; element = element->NextSiblingElement()) {
        int count = 0;
        const char* name = element->Name();
        if (std::strcmp(name, "genericNodes") == 0 && element->QueryIntAttribute("count", &count) == 0 && count > 0)
            total += count;
        if (std::strcmp(name, "area") == 0 && element->QueryIntAttribute("nodesCount", &count) == 0 && count > 0)
            total += count;
        total += requestedNodes(element->FirstChildElement());
        if (total > maxGeneratedNodes) return total;
    }
    return total;
}

struct Run_t {
    std::string directory;
};

void start(void* context) {
    std::vector<std::string> words{"dravik", "-D", static_cast<Run_t*>(context)->directory, "scenario.xml"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ScenarioParameters::initialize(static_cast<int>(words.size()), argv.data(), ProgramKind_t::VIEWER);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        tinyxml2::XMLDocument document;
        document.Parse(reinterpret_cast<const char*>(data), size);
        if (requestedNodes(document.FirstChildElement()) > maxGeneratedNodes) return -1;
    }
    Run_t run{scratchDirectory()};
    writeScratchFile(run.directory + "/scenario.xml", data, size);
    ScenarioParameters::scenarioParameters = nullptr;
    TCLAP::OptionalUnlabeledTracker::alreadyOptional() = false;
    int status = 0;
    runGuarded(start, &run, status);
    // The constructor publishes the object before reading the file, so a fatal path leaves it reachable. Its
    // members are whole objects even when the constructor was cut short: the object, which owns its node-area
    // tree, is deleted either way.
    delete ScenarioParameters::scenarioParameters;
    ScenarioParameters::scenarioParameters = nullptr;
    return 0;
}
