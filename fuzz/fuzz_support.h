// Support shared by the fuzz targets: the replacement of the process's single exit path, which turns a fatal
// error into a return to the entry of the current input, and scratch files for the readers that take names.
#ifndef DRAVIK_FUZZ_SUPPORT_H
#define DRAVIK_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// Runs body(context) with the exit path armed. Returns true when the body returned normally, false when it
// reached endProcess (a fatal error with its message, or a quit): `status` then holds the status the process
// would have ended with. A call to endProcess outside a guarded run is a fault of the target and aborts.
//
// How a fatal path returns here: endProcess jumps back (longjmp) to this function's frame, which is still
// live. The frames in between are dropped without running their destructors, exactly as the real process
// exit drops them; so the target never uses an object that was inside a dropped frame's operation again
// (it discards or rebuilds it), and memory owned by dropped frames is left behind, as at a real exit. For
// that reason leak detection is off in fuzz runs (the viewer frees nothing by design either).
bool runGuarded(void (*body)(void*), void* context, int& status);

// A directory of this process for scratch files: inside $DRAVIK_FUZZ_SCRATCH when set, else on a memory file
// system when there is one.
const std::string& scratchDirectory();
// Writes `size` bytes to `path`, replacing the file; aborts when the file cannot be written.
void writeScratchFile(const std::string& path, const uint8_t* data, size_t size);
// Silences the program's messages: standard output goes to /dev/null, and the two C++ streams lose their
// buffers, so that a message costs no formatting and no system call (the sanitizers and the fuzzer
// write to the error stream without them). Messages are the tests' business; fuzzing only slows down on them.
void silenceMessages();

#endif
