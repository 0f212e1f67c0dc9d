// Files written under a temporary name and renamed once complete, and the creation of an output directory.
// Touches only the file system (and reads the process's umask once, putting it back at once).
#include "dravik/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common.h"

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The process's umask. Reading it means setting it and putting it back, which another thread creating a file
// meanwhile would see: it is read once, by the first file opened, before the image writer's thread starts.
mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t current = umask(0);
        umask(current);
        return current;
    }();
    return mask;
}

// A file without a name in `directory` (the umask applies), or -1 where the system has none (no O_TMPFILE in the
// file system, or no /proc to name it through at the commit).
int openUnnamedFile(const std::string& directory) {
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// A new hidden name in the same directory, so that the rename stays within one file system.
int openHiddenFile(const std::string& path, std::string& name) {
    name = directoryOf(path) + "/." + baseNameOf(path) + ".XXXXXX";
    const int descriptor = mkstemp(&name[0]);
    // mkstemp creates the file for its owner alone; a written file gets the usual rights.
    if (descriptor >= 0) fchmod(descriptor, 0666 & ~processUmask());
    return descriptor;
}

// A copy of the unnamed file `descriptor` under a new hidden name beside `path`, for a system that refuses the link.
bool copyToHiddenFile(int descriptor, const std::string& path, std::string& name) {
    const int copy = openHiddenFile(path, name);
    if (copy < 0) return false;
    loff_t from = 0;
    ssize_t copied;
    while ((copied = copy_file_range(descriptor, &from, copy, nullptr, 1 << 30, 0)) > 0) {
    }
    const int copyErrno = errno;
    if (close(copy) == 0 && copied == 0) return true;
    unlink(name.c_str());
    name.clear();
    errno = copied < 0 ? copyErrno : EIO;
    return false;
}

// Gives the unnamed file written through `file` a hidden name beside `path`: a link from the descriptor's entry in
// /proc, or a copy where no link can be made. False, with errno set, when neither could.
bool nameUnnamedFile(FILE* file, const std::string& path, std::string& name) {
    const std::string entry = "/proc/self/fd/" + std::to_string(fileno(file));
    for (int attempt = 0; attempt < 100; attempt++) {
        name = directoryOf(path) + "/." + baseNameOf(path) + "." + std::to_string(getpid()) + "." +
               std::to_string(attempt);
        if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    return copyToHiddenFile(fileno(file), path, name);
}

}  // namespace

bool openOutputFile(const std::string& path, OutputFile_t& out, std::string& error) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = strerror(EISDIR);
        return false;
    }
    std::string name;
    int descriptor = openUnnamedFile(directoryOf(path));
    if (descriptor < 0) descriptor = openHiddenFile(path, name);
    if (descriptor < 0) {
        error = strerror(errno);
        return false;
    }
    out.path = path;
    out.temporaryPath = name;
    out.file = fdopen(descriptor, "wb");
    if (out.file == nullptr) {
        error = strerror(errno);
        close(descriptor);
        if (!name.empty()) unlink(name.c_str());
        return false;
    }
    return true;
}

bool commitOutputFile(OutputFile_t& out, std::string& error) {
    // A failed write leaves the stream's error flag; its reason is gone by now, so it reads as an I/O error.
    const bool flushed = fflush(out.file) == 0;
    int failure = flushed ? EIO : errno;
    bool written = flushed && ferror(out.file) == 0;
    if (written && out.temporaryPath.empty() && !nameUnnamedFile(out.file, out.path, out.temporaryPath)) {
        written = false;
        failure = errno;
    }
    const bool closed = fclose(out.file) == 0;
    const int closeErrno = errno;
    out.file = nullptr;
    if (!written || !closed) {
        error = strerror(written ? closeErrno : failure);
        if (!out.temporaryPath.empty()) unlink(out.temporaryPath.c_str());
        return false;
    }
    if (rename(out.temporaryPath.c_str(), out.path.c_str()) != 0) {
        error = strerror(errno);
        unlink(out.temporaryPath.c_str());
        return false;
    }
    return true;
}

void discardOutputFile(OutputFile_t& out) {
    if (out.file != nullptr) fclose(out.file);
    out.file = nullptr;
    if (!out.temporaryPath.empty()) unlink(out.temporaryPath.c_str());
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool sameFile(FILE* a, FILE* b) {
    struct stat statA, statB;
    return a != nullptr && b != nullptr && fstat(fileno(a), &statA) == 0 && fstat(fileno(b), &statB) == 0 &&
           statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

bool ensureDirectory(const std::string& path, std::string& error) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        error = strerror(errno);
        return false;
    }
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error = strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = strerror(ENOTDIR);
        return false;
    }
    return true;
}

namespace {

[[noreturn]] void failToWriteTable(const std::string& path, const char* what, const std::string& reason) {
    fatalError("*** ERROR *** cannot write the " + std::string(what) + " file " + path + ": " + reason);
}

}  // namespace

OutputFile_t openTableFile(const std::string& path, const char* what) {
    OutputFile_t out;
    std::string error;
    if (!openOutputFile(path, out, error)) failToWriteTable(path, what, error);
    return out;
}

void commitTableFile(OutputFile_t& out, const char* what) {
    std::string error;
    if (!commitOutputFile(out, error)) failToWriteTable(out.path, what, error);
}
