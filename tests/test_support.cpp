// Helpers shared by the test suites: process runner, temporary files, fresh parameter objects, the shared 2D
// window and SDL shutdown, the self-describing events log of small test runs and its cuts inside the last line.
// Holds the shared window's record.
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Child programs run with their standard streams redirected to files in a fresh temporary
// directory, and those files are read back once the child has ended. runProgram builds on
// startProgram, and the program-specific runners build on runProgram. The paths from makeTempDir
// collect in one list per process, which an exit handler uses to delete them. One SDL window is
// kept between tests and made again when the world size changes or SDL has been shut down, so
// whoever shuts SDL down must also drop the record.
BackgroundProcess_t startProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir) {
    const std::string dir = makeTempDir();
    BackgroundProcess_t process;
    process.outPath = dir + "/out";
    process.errPath = dir + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, so the exit handlers and unflushed stream buffers copied
        // from the test process do not run a second time.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        // With /dev/null as standard input, a program that reads it gets end of file instead of
        // waiting on a terminal.
        int in = open("/dev/null", O_RDONLY);
        int out = open(process.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(process.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // execv wants a null-terminated array of non-const pointers. The strings still belong to
        // `program` and `args`, and the first entry is the program's own path. execv does not
        // search PATH.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; the caller then sees status 127, as a shell gives for a
        // command it cannot find.
        _exit(127);
    }
    process.pid = pid;
    return process;
}

// Polls every 10 ms and returns false on timeout, leaving the child running. A timeout of 25 polls
// at 0, 10, 20 and 30, then gives up; a timeout of 0 polls once. The status is -1 unless the child
// exited by itself, so a child ended by a signal gives true with -1.
bool waitForEnd(int pid, int timeoutMs, int& status) {
    for (int waited = 0;; waited += 10) {
        int wstatus = 0;
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        status = done == pid && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        // A pid that cannot be waited for is not a running child of this process.
        if (done != 0) return true;
        if (waited >= timeoutMs) return false;
        usleep(10000);
    }
}

ProcessResult_t runProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workDir) {
    const BackgroundProcess_t process = startProgram(program, args, workDir);
    ProcessResult_t result;
    int wstatus = 0;
    // The test on the pid matters: after a failed fork it is -1, and waitpid(-1) would reap some
    // other child. Without a normal exit the status keeps its default.
    if (process.pid > 0 && waitpid(process.pid, &wstatus, 0) == process.pid && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    result.out = readFile(process.outPath);
    result.err = readFile(process.errPath);
    return result;
}

ProcessResult_t runDravik(const std::vector<std::string>& args, const std::string& workDir) {
    return runProgram(DRAVIK_BINARY, args, workDir);
}

ProcessResult_t runDravikWithoutDisplay(const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment) {
    std::vector<std::string> command{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
    // env takes its options first, then assignments, then the command. An entry such as
    // SDL_VIDEODRIVER=dummy therefore takes effect after the variable's removal.
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(DRAVIK_BINARY);
    command.insert(command.end(), args.begin(), args.end());
    return runProgram("/usr/bin/env", command);
}

ProcessResult_t runSimulatorEntry(const std::vector<std::string>& args, const std::string& workDir) {
    return runProgram(SIMULATOR_BINARY, args, workDir);
}

namespace {

// The temporary directories of a test process, removed when it exits. A death test's child or a forked program
// that exits shares the list but not the owner's process id, and leaves the directories to the owner.
struct TempDirs_t {
    pid_t owner;
    std::vector<std::string> paths;
};

// The owner's id is taken at the first call, so a child forked later inherits it and does not
// count as the owner.
TempDirs_t& tempDirs() {
    static TempDirs_t dirs{getpid(), {}};
    return dirs;
}

void removeTempDirs() {
    const TempDirs_t& dirs = tempDirs();
    if (getpid() != dirs.owner) return;
    for (const std::string& path : dirs.paths) {
        std::error_code ignored;
        // A test may have left a directory without write permission: its entries could not be removed.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
            if (entry.is_directory(ignored)) std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                                                          std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace

std::string makeTempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/dravik-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    TempDirs_t& dirs = tempDirs();
    // The handler is registered once, while the list is still empty. tempDirs() has to be called
    // before atexit: exit work runs in reverse order, so the list is destroyed only after the
    // handler has used it.
    if (dirs.paths.empty()) atexit(removeTempDirs);
    dirs.paths.push_back(pattern);
    return pattern;
}

void writeMillimetreScenario(const std::string& dir) {
    writeFile(dir + "/scenario.xml",
              "<scenario><world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\"/>"
              "<routing backoffRNGSeed=\"1\" defaultBackoffWindow=\"1000\"><flooding/></routing><log prefix=\"p\"/>"
              "<modulation><ts-ook defaultBeta=\"100\" payloadRNGSeed=\"1\" pulseDuration_fs=\"100\" "
              "defaultCommRange_nm=\"1000\" maxConcurrentReceptions=\"1\" minIntervalBetweenSends=\"1\" "
              "minIntervalBetweenReceiveAndSend=\"1\" commRangeStandardDeviation_nm=\"0\"/></modulation></scenario>");
}

// Gives the header block alone. With id 7, an event line to follow it would be "7 5000 2 1 100 8":
// time 5000, node 2, transmitter 1, beta 100, size 8.
std::string chronoItemsFormat(unsigned id, const std::string& key) {
    return "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + key +
           "\" description=\"e\">\n#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
           "#    <item type=\"Integer 32\" key=\"nodeID\">n</item>\n"
           "#    <item type=\"Integer 32\" key=\"transmitterID\">m</item>\n"
           "#    <item type=\"Integer 32\" key=\"beta\">b</item>\n"
           "#    <item type=\"Integer 32\" key=\"size\">z</item>\n#</lineFormat>\n";
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    file << content;
}

void appendFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << content;
}

// Opened without O_TRUNC or O_CREAT: the file must exist, and bytes past the content stay. Writing
// "XY" over "abcdef" gives "XYcdef".
void overwriteFileStart(const std::string& path, const std::string& content) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(pwrite(fd, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    close(fd);
}

// A missing file reads as an empty string, the same as an empty one.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

std::string fixturePath(const std::string& relative) { return std::string(FIXTURES_DIR) + "/" + relative; }

// A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two lines, while an empty
// text gives none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each line feed, with the spaces that follow it, becomes one space: "a\n   b" gives "a b".
std::string unwrapped(const std::string& text) {
    std::string joined;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\n') {
            joined += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ') i++;
        joined += ' ';
    }
    return joined;
}

namespace {

// The shared window, or none (renderer null), and the world it was laid out for, nm.
struct SharedWindow_t {
    Window2d_t window;
    distance_t worldXSize = 0, worldZSize = 0;
};
SharedWindow_t shared;

}  // namespace

// The reference is to the shared record, so a later call for another world changes what it shows.
const Window2d_t& testWindow(distance_t worldXSize, distance_t worldZSize) {
    const bool otherWorld = worldXSize != shared.worldXSize || worldZSize != shared.worldZSize;
    // A window laid out for another world goes with SDL, so that no suite draws into a layout it did not ask for.
    if (shared.window.renderer != nullptr && otherWorld) quitSdl();
    // The SDL_WasInit test catches code that shut SDL down by itself, which leaves a non-null
    // renderer pointer that is no longer valid.
    if (shared.window.renderer == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        shared = SharedWindow_t{initialiseSDL(worldXSize, worldZSize), worldXSize, worldZSize};
    return shared.window;
}

void forgetSdlRenderer() { shared = SharedWindow_t{}; }

void quitSdl() {
    SDL_Quit();
    forgetSdlRenderer();
}

// Events are written in the order given, without sorting, and a key's header block comes just
// before its first event. A firstId of 20 makes "r" 21 and "rs" 25. An unknown key makes at()
// throw.
std::string eventLog(const std::vector<LogEvent_t>& events, int firstId) {
    const std::map<std::string, int> ids = {
        {"s", firstId}, {"r", firstId + 1}, {"c", firstId + 2}, {"i", firstId + 3}, {"rs", firstId + 5}};
    std::map<std::string, bool> declared;
    std::ostringstream log;
    for (const LogEvent_t& e : events) {
        const int id = ids.at(e.key);
        if (!declared[e.key]) {
            log << "#<lineFormat id=\"" << id << "\" key=\"" << e.key << "\" description=\"event\">\n"
                << "#    <item type=\"Integer 64\" key=\"time\">simulation time in fs</item>\n"
                << "#    <item type=\"Integer 32\" key=\"nodeID\">node</item>\n"
                << "#    <item type=\"Integer 32\" key=\"flow\">flow id</item>\n"
                << "#    <item type=\"Integer 32\" key=\"seqno\">sequence number</item>\n"
                << "#</lineFormat>\n";
            declared[e.key] = true;
        }
        log << id << " " << e.time << " " << e.node << " " << e.flow << " " << e.seqno << "\n";
    }
    return log.str();
}

std::vector<CutLog_t> logsCutInTheirLastLine(const std::string& log) {
    // The search starts before the final line feed, which the log must have. For "a\nbc\n" it
    // finds position 1, so the last line starts at 2. In a log of one line rfind gives npos, and
    // adding 1 wraps to 0.
    const size_t lastStart = log.size() < 2 ? 0 : log.rfind('\n', log.size() - 2) + 1;
    const std::string before = log.substr(0, lastStart);
    const std::string last = log.substr(lastStart, log.size() - 1 - lastStart);
    const size_t timeStart = last.find(' ') + 1;
    // For the last line "1 9200 4" the time starts at 2 and has length 4, so the cut inside it
    // leaves "1 92". The min covers a time that is the last field.
    const size_t timeLength = std::min(last.find(' ', timeStart), last.size()) - timeStart;
    const std::string header = "#<lineFormat id=\"40\" key=\"r\" description=\"late reception\">\n";
    const std::string item = "#    <item type=\"Integer 64\" key=\"time\">simulation time in fs</item>\n";
    // In the fourth case the whole log stays and the complete header line belongs to the trimmed
    // text; only the item line after it is cut.
    return {
        {"inside the identifier", before + last.substr(0, 1), before},
        {"inside the time", before + last.substr(0, timeStart + timeLength / 2), before},
        {"just before the line feed", before + last, before},
        {"inside a header line of a trailing header block", log + header + item.substr(0, item.size() / 2),
         log + header},
    };
}

void writeFixtureRun(const std::string& dir, const std::string& fixture, const std::string& events) {
    for (const char* name : {"scenario.xml", "positions.log"})
        writeFile(dir + "/" + name, readFile(fixturePath(fixture + "/" + name)));
    writeFile(dir + "/events.log", events);
}

// Removes the first match only. `line` should carry its own line feed, or an empty line stays
// behind.
std::string withoutLine(const std::string& text, const std::string& line) {
    // A line feed before the text makes every line start after one; the place found is the line's in `text`.
    const size_t start = ("\n" + text).find("\n" + line);
    return start == std::string::npos ? text : text.substr(0, start) + text.substr(start + line.size());
}

std::string unfinishedLineWarning(size_t start) {
    return "*** WARNING *** the last line of the events log has no line feed (it starts at byte " +
           std::to_string(start) + "): it is left out\n";
}

// Hidden names are included, so a leftover temporary file shows up. Sorting is needed because
// readdir promises no order. A directory that cannot be opened gives an empty list.
std::vector<std::string> directoryNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

ViewOptions_t chronogramOptions(int node, simulationTime_t pulseDuration) {
    ViewOptions_t options;
    options.chronoNodeId = node;
    options.pulseDuration = pulseDuration;
    return options;
}

SDL_Event mouseButtonEvent(uint32_t type, int x, int y, uint8_t button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The pixels are raw, three bytes each, so a 2x1 image gives size "2x1" and 6 bytes. Comparing
// them ignores differences in file compression.
DecodedImage_t decodeImage(const std::string& path) {
    DecodedImage_t image;
    image.size = runProgram("/usr/bin/identify", {"-format", "%wx%h", path}).out;
    image.rgb = runProgram("/usr/bin/convert", {path, "-depth", "8", "rgb:-"}).out;
    return image;
}
