// A node's chronogram in a process of its own: its command line built word by word from the viewer's, the process
// started with posix_spawn on /proc/self/exe (no shell: no word of a path or an option can change what runs), and
// the ended ones reaped without waiting. Changes only the ChronoLaunches_t given; the started process shares
// standard output and error.
#include "dravik/chrono_launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace std;

ProgramArguments_t programArguments(int argc, char** argv) {
    ProgramArguments_t program;
    for (int i = 0; i < argc; i++) program.arguments.push_back(argv[i]);
    return program;
}

namespace {

// An option of the viewer's command line and what the chronogram's command line does with it.
struct OptionRule_t {
    const char* name;  // as typed, dashes included
    bool takesValue;   // the next word is its value unless the word holds it
    bool dropped;      // left out, with its value
};

const OptionRule_t viewerOptions[] = {
    {"--complementaryNodeFloatInfoFileName", true, false},
    {"--cn", true, false},
    {"--chrono", true, true},
    {"--nodeZoom", true, false},
    {"--stepLength", true, false},
    {"-s", true, false},
    {"--initialTimeSkip", true, true},
    {"--3d", false, true},
    {"--follow", false, false},
    // Writing steps, journeys or images ends the process before any window: a chronogram opened from a window has
    // none.
    {"--steps", true, true},
    {"--stats", true, true},
    {"--journeys", true, true},
    {"--export", true, true},
    {"--prefix", true, false},
    {"--scenarioDirectory", true, false},
    {"-D", true, false},
    {"--scenarioFile", true, false},
};

// The rule of `word`, or none when it names no option of the viewer; `valueInWord` tells whether the word holds
// the value itself, after "=" or a blank (the parser's delimiter).
const OptionRule_t* optionRule(const string& word, bool& valueInWord) {
    for (const OptionRule_t& rule : viewerOptions) {
        const size_t length = strlen(rule.name);
        if (word.compare(0, length, rule.name) != 0) continue;
        if (word.size() == length) {
            valueInWord = false;
            return &rule;
        }
        if (word[length] == '=' || word[length] == ' ') {
            valueInWord = true;
            return &rule;
        }
    }
    return nullptr;
}

}  // namespace

vector<string> chronogramArguments(const vector<string>& arguments, uint32_t nodeId, simulationTime_t start) {
    vector<string> words{arguments.empty() ? string("dravik") : arguments[0], "--chrono", to_string(nodeId),
                         "--initialTimeSkip", to_string(start)};
    bool onlyFiles = false;  // after "--", every word is the scenario file
    for (size_t i = 1; i < arguments.size(); i++) {
        const string& word = arguments[i];
        bool valueInWord = false;
        const OptionRule_t* rule = onlyFiles ? nullptr : optionRule(word, valueInWord);
        onlyFiles = onlyFiles || word == "--";
        if (rule == nullptr) {
            words.push_back(word);
            continue;
        }
        const bool valueFollows = rule->takesValue && !valueInWord && i + 1 < arguments.size();
        if (!rule->dropped) {
            words.push_back(word);
            if (valueFollows) words.push_back(arguments[i + 1]);
        }
        if (valueFollows) i++;
    }
    return words;
}

string openChronogram(ChronoLaunches_t& launches, uint32_t nodeId, simulationTime_t start) {
    const vector<string> words = chronogramArguments(launches.program.arguments, nodeId, start);
    vector<char*> argv;
    for (const string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard input, output and error only: the map's log file and display connection stay its own.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) return strerror(error);
    launches.running.push_back(pid);
    return "";
}

void reapChronograms(ChronoLaunches_t& launches) {
    vector<pid_t>& running = launches.running;
    const auto ended = [](pid_t pid) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        // A process that is no child of this one any more has nothing left to reap.
        return reaped == pid || (reaped == -1 && errno == ECHILD);
    };
    running.erase(remove_if(running.begin(), running.end(), ended), running.end());
}

int chronogramReapWaitMs(const ChronoLaunches_t& launches) {
    const int reapInterval = 250;  // ms
    return launches.running.empty() ? -1 : reapInterval;
}
