// Files that the viewer writes without a window (the --stats table, the --export images): each is written under a
// temporary name in its own directory and renamed to its name once complete, so that a reader never sees a half
// written file; and the path helpers they and the log's watch share (a path's parts, two names of one file, a
// directory made). The record belongs to whoever writes the file; the only shared state is the file system.
#ifndef DRAVIK_OUTPUT_FILE_H
#define DRAVIK_OUTPUT_FILE_H

#include <cstdio>
#include <string>

// A file being written: its final name, its temporary name beside it (empty while the file has no name), and the
// open stream.
struct OutputFile_t {
    std::string path;
    std::string temporaryPath;
    FILE* file = nullptr;
};

// Opens a new temporary file in the directory of `path`, readable as a file created there would be (the umask
// applies). Where the system allows it the file has no name until the commit, so that a process ending before
// (a fatal error in the log, say) leaves nothing behind; elsewhere it has a hidden name beside `path`. False, with
// the system's reason in `error`, when it cannot be created or `path` is a directory.
bool openOutputFile(const std::string& path, OutputFile_t& out, std::string& error);
// Closes the stream and renames the temporary file to the final name. False, with the reason in `error` and the
// temporary file removed, when a write, the close or the rename failed.
bool commitOutputFile(OutputFile_t& out, std::string& error);
// Closes the stream and removes the temporary file.
void discardOutputFile(OutputFile_t& out);

// The same for a CSV table written without a window, whose failure is the one fatal path: the message
// "*** ERROR *** cannot write the WHAT file PATH: REASON" and exit status 1 (`what` is "statistics", say).
OutputFile_t openTableFile(const std::string& path, const char* what);
void commitTableFile(OutputFile_t& out, const char* what);

// The directory part of a path ("." when it has none, "/" for a name in the root) and the name after it.
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// True when both paths name one existing file (the same device and inode), whatever their spelling or links.
bool sameFile(const std::string& a, const std::string& b);
// Whether the two streams read the same file: a second opening by name may meet another file (one moved over the
// first one's since it was opened) or none.
bool sameFile(FILE* a, FILE* b);

// Creates the directory `path` when it does not exist (its parent must); true when it exists then. False, with
// the system's reason in `error`, when it cannot be created or is not a directory.
bool ensureDirectory(const std::string& path, std::string& error);

#endif
