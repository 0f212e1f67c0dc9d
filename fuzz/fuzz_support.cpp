// The fuzz build's process exit: endProcess returns to the guarded run of the current input instead of
// ending the process (it replaces the weak definition of the library), and scratch file helpers.
#include "fuzz_support.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include "common.h"

namespace {

std::jmp_buf exitJump;
bool armed = false;
int exitStatus = 0;

std::set<std::string>& writtenFiles() {
    static std::set<std::string>* files = new std::set<std::string>;
    return *files;
}

// At a normal end of the fuzzing run the scratch files and their directory go away.
void removeScratchFiles() {
    for (const std::string& path : writtenFiles()) std::remove(path.c_str());
    rmdir(scratchDirectory().c_str());
}

}  // namespace

void endProcess(int status) {
    std::cout.flush();
    if (!armed) {
        std::fprintf(stderr, "endProcess(%d) outside a guarded run\n", status);
        std::abort();
    }
    armed = false;
    exitStatus = status;
    std::longjmp(exitJump, 1);
}

bool runGuarded(void (*body)(void*), void* context, int& status) {
    // Nothing of this frame changes between setjmp and the jump back, so no local needs to be volatile.
    if (setjmp(exitJump) != 0) {
        status = exitStatus;
        return false;
    }
    armed = true;
    body(context);
    armed = false;
    status = 0;
    return true;
}

const std::string& scratchDirectory() {
    static const std::string directory = [] {
        // The fuzzing script names a directory of its own, which it removes after the run whatever its end.
        const char* named = getenv("DRAVIK_FUZZ_SCRATCH");
        const char* base = named != nullptr                ? named
                           : access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                           : getenv("TMPDIR") != nullptr   ? getenv("TMPDIR")
                                                           : "/tmp";
        std::string pattern = std::string(base) + "/dravik-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit(removeScratchFiles);
        return pattern;
    }();
    return directory;
}

void writeScratchFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    writtenFiles().insert(path);
}

void silenceMessages() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    // Without a buffer a stream fails every output at once, and flushes nothing after it.
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
}
