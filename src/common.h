// What every program of the project shares: the scalar types of simulated time and length, the process's
// single exit path, and the report of a refused allocation. Shared state: memoryUse, written by whatever is
// about to ask for much memory at once and read by reportOutOfMemory.
#ifndef DRAVIK_COMMON_H
#define DRAVIK_COMMON_H

#include <cstdint>
#include <string>

// Simulated time in femtoseconds.
typedef int64_t simulationTime_t;
// Length in nanometres.
typedef int64_t distance_t;

// Ends the process with `status` once its message has been written: 1 after a fatal error, 0 after a quit.
// Every end of the process goes through here; the definition is weak so that a fuzzing build can replace it.
[[noreturn]] void endProcess(int status);

// Writes `message` and a line feed on standard error, then ends the process with status 1.
[[noreturn]] void fatalError(const std::string& message);

// What the process is doing that may ask for much memory at once, named by the message of a failed allocation;
// empty when nothing in particular.
extern std::string memoryUse;

// The allocation failure handler of every program: a request the system refuses ends the process with
// "*** ERROR *** out of memory" (followed by " while " and memoryUse when that is set) and status 1, where the
// unhandled failure would abort it. The message is written without allocating.
void reportOutOfMemory();

#endif
