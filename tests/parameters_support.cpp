// Parameter objects built from a command line inside a process, any number of times.
#include "parameters_support.h"

namespace {

ScenarioParameters* buildParameters(const std::vector<std::string>& args, ProgramKind_t program) {
    std::vector<std::string> words{"dravik"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Kept reachable: the process never frees a parameter object, and the leak checker must not see one.
    static std::vector<ScenarioParameters*> previous;
    previous.push_back(ScenarioParameters::scenarioParameters);
    ScenarioParameters::scenarioParameters = nullptr;
    // The parser library remembers process-wide that an optional positional argument was declared, and
    // refuses a second declaration; a process that builds several parameter objects forgets it in between.
    TCLAP::OptionalUnlabeledTracker::alreadyOptional() = false;
    ScenarioParameters::initialize(static_cast<int>(words.size()), argv.data(), program);
    return ScenarioParameters::scenarioParameters;
}

}  // namespace

ScenarioParameters* buildViewerParameters(const std::vector<std::string>& args) {
    return buildParameters(args, ProgramKind_t::VIEWER);
}

ScenarioParameters* buildSimulatorParameters(const std::vector<std::string>& args) {
    return buildParameters(args, ProgramKind_t::SIMULATOR);
}
