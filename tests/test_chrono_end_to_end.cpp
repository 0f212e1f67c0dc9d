// The chronogram mode of the real program on the fixture run: the console lines of the event extraction, one
// redraw per handled key (space, Left, z, a, c; plain q ignored), the zoom bound, and the quits (Ctrl+q, the
// quit event) with status 0. Each test gets an X server of its own, so that no other test running at the same
// time can take the keyboard focus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "test_support.h"

namespace {

const char* const xdotool = "/usr/bin/xdotool";

// A private X server for the duration of one test; DISPLAY points to it meanwhile.
class ChronoEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = getenv("DISPLAY");
        hadDisplay = previous != nullptr;
        if (hadDisplay) previousDisplay = previous;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        server = fork();
        if (server == 0) {
            close(ready[0]);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        ASSERT_FALSE(number.empty()) << "no X server";
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override {
        if (hadDisplay) setenv("DISPLAY", previousDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    pid_t server = -1;
    bool hadDisplay = false;
    std::string previousDisplay;
};

// The program running in the background, its two streams going to files.
struct Running_t {
    pid_t pid = -1;
    std::string outPath, errPath;
};

Running_t startDravik(const std::vector<std::string>& args) {
    Running_t run;
    const std::string dir = makeTempDir();
    run.outPath = dir + "/out";
    run.errPath = dir + "/err";
    run.pid = fork();
    if (run.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(run.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(DRAVIK_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DRAVIK_BINARY, argv.data());
        _exit(127);
    }
    return run;
}

// The id of the program's visible window, or "" after 10 s.
std::string waitForWindow() {
    for (int attempt = 0; attempt < 200; attempt++) {
        const ProcessResult_t found = runProgram(xdotool, {"search", "--onlyvisible", "--name", "^Dravik 0.9.5\\+$"});
        const std::vector<std::string> ids = splitLines(found.out);
        if (!ids.empty()) return ids.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// Exit status of the program, or -1 (after killing it) when it has not ended within 10 s.
int waitForExit(const Running_t& run) {
    for (int attempt = 0; attempt < 200; attempt++) {
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    return -1;
}

// Starts the program, presses the keys in its window, and returns what it printed from the event
// extraction's first line on, with its exit status.
ProcessResult_t runWithKeys(const std::vector<std::string>& args, const std::vector<std::string>& keys) {
    const Running_t run = startDravik(args);
    const std::string window = waitForWindow();
    EXPECT_NE(window, "") << "no window";
    runProgram(xdotool, {"windowfocus", "--sync", window});
    std::vector<std::string> press{"key"};
    press.insert(press.end(), keys.begin(), keys.end());
    runProgram(xdotool, press);
    ProcessResult_t result;
    result.status = waitForExit(run);
    result.out = readFile(run.outPath);
    result.err = readFile(run.errPath);
    const size_t first = result.out.find("events for selected node(s)");
    const size_t lineStart = first == std::string::npos ? 0 : result.out.rfind('\n', first) + 1;
    result.out = result.out.substr(lineStart);
    return result;
}

// The window width printed by the loop, pixels.
int printedWidth(const std::string& out) {
    const size_t at = out.find("width: ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 7));
}

// The line of one frame of the window [start, end] fs on `width` pixels.
std::string drawing(int64_t start, int64_t end, int width) {
    std::ostringstream line;
    line << "Drawing [ " << start << "; " << end << " ]  zoom:" << static_cast<double>(width) / static_cast<double>(end - start) << "\n";
    return line.str();
}

}  // namespace

TEST_F(ChronoEndToEnd, KeysScrollZoomAndToggleWithOneRedrawEachAndCtrlQQuits) {
    const ProcessResult_t r = runWithKeys({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"},
                                          {"space", "Left", "z", "a", "c", "q", "c", "ctrl+q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const int w = printedWidth(r.out);
    EXPECT_GT(w, 0);
    // Hand count of the fixture: 8 data lines, 4 of them at node 2; nodes 0 and 1 transmit to other nodes.
    EXPECT_EQ(r.out, "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
                     "Others nodes to display:  0 1\nwidth: " +
                         std::to_string(w) + "\n" + drawing(0, 20000, w) +  // first frame
                         drawing(5000, 25000, w) +                         // space
                         drawing(0, 20000, w) +                            // Left
                         "step change:16000\n" + drawing(2000, 18000, w) +  // z
                         drawing(0, 20000, w) +                            // a
                         drawing(0, 20000, w) +                            // c (plain q: nothing)
                         drawing(0, 20000, w));                            // c
}

TEST_F(ChronoEndToEnd, ZoomInStopsAtOneFemtosecondAndListedNodesArePrinted) {
    const ProcessResult_t r =
        runWithKeys({"-D", fixturePath("chrono"), "--chrono", "2", "-s", "4", "--initialTimeSkip", "6000", "--cn",
                     "4", "--cn", "2", "--cn", "4"},
                    {"z", "z", "z", "z", "a", "shift+q"});
    EXPECT_EQ(r.status, 0);
    const int w = printedWidth(r.out);
    EXPECT_EQ(r.out, "4 events for selected node(s)\n8 events in total\nPoint of view: node 2\n"
                     "Others nodes to display:  2 4\nwidth: " +
                         std::to_string(w) + "\n" + drawing(6000, 6004, w) + "step change:3\n" +
                         drawing(6000, 6003, w) + "step change:2\n" + drawing(6000, 6002, w) + "step change:1\n" +
                         drawing(6000, 6001, w) + "step change:1\n" + drawing(6000, 6001, w) +
                         drawing(5999, 6000, w));  // a: 1.25 fs truncates to 1; 6000 - 0.1 truncates to 5999
}

TEST_F(ChronoEndToEnd, QuitEventEndsWithStatusZero) {
    const Running_t run = startDravik({"-D", fixturePath("chrono"), "--chrono", "2"});
    ASSERT_NE(waitForWindow(), "");
    kill(run.pid, SIGTERM);  // delivered to the loop as the quit event
    EXPECT_EQ(waitForExit(run), 0);
    EXPECT_NE(readFile(run.outPath).find("Drawing [ 0; 1000000 ]"), std::string::npos);
}
