// A node's chronogram opened from a map in a process of its own: the command line of the process as main received
// it, the argument vector of the chronogram built from it, the start of that process (no shell) and the reaping of
// the ones that ended. A map view holds one ChronoLaunches_t; the functions change only the record given.
#ifndef DRAVIK_CHRONO_LAUNCH_H
#define DRAVIK_CHRONO_LAUNCH_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common.h"

// The process's own command line, its program name first.
struct ProgramArguments_t {
    std::vector<std::string> arguments;
};
ProgramArguments_t programArguments(int argc, char** argv);

// The chronograms a view started: the command line they are built from and the processes not reaped yet.
struct ChronoLaunches_t {
    ProgramArguments_t program;
    std::vector<pid_t> running;
};

// The command line of the chronogram of node `nodeId` whose window starts at `start` fs, from the viewer's
// `arguments` (program name first): the same run and options, "--chrono <id> --initialTimeSkip <start>" right after
// the program name, and without what a chronogram has no use for or gets anew: --3d, --chrono, --initialTimeSkip,
// --export, --stats, --journeys and --steps with their values, in the forms "--x v", "--x=v" and "--x v" as one
// word. Every other word is kept verbatim and in order, the values of options included, and everything after "--".
std::vector<std::string> chronogramArguments(const std::vector<std::string>& arguments, uint32_t nodeId,
                                             simulationTime_t start);

// Starts this program's own executable (/proc/self/exe) with the chronogram's command line, standard output and
// error shared, no other file descriptor passed on, the default signal dispositions; the process is added to
// `launches`. The empty text when it started, otherwise the reason it did not.
std::string openChronogram(ChronoLaunches_t& launches, uint32_t nodeId, simulationTime_t start);
// Collects the exit status of every started chronogram that ended, without waiting, so that none is left a
// zombie.
void reapChronograms(ChronoLaunches_t& launches);
// How long a view may wait for input before reaping again, ms: -1 (no limit) when no chronogram runs.
int chronogramReapWaitMs(const ChronoLaunches_t& launches);

#endif
