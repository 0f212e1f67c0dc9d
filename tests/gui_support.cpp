// Helpers of the end-to-end tests that drive the real dravik binary: private X server, background program and
// the processes it started, window search and focus, one-key-at-a-time presses and typed texts with a wait for their
// effect, screenshots, exit with a timeout, the window manager's close request, X clients stopped after 30 s,
// and the chronogram fixtures' start and frame lines.
#include "gui_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

// Last: the X library's macros (None, Status, ...) clash with names of the other headers.
#include <X11/Xlib.h>

const char* const xdotool = "/usr/bin/xdotool";

ProcessResult_t runXClient(const std::string& program, const std::vector<std::string>& args) {
    const BackgroundProcess_t process = startProgram(program, args);
    ProcessResult_t result;
    if (process.pid <= 0) return result;
    if (!waitForEnd(process.pid, 30000, result.status)) {
        kill(process.pid, SIGKILL);
        waitpid(process.pid, nullptr, 0);
        result.status = -1;
        std::string command = program;
        for (const std::string& a : args) command += " " + a;
        result.err = command + " did not end within 30 s and was stopped\n";
        fputs(result.err.c_str(), stderr);
        return result;
    }
    result.out = readFile(process.outPath);
    result.err = readFile(process.errPath);
    return result;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        sleepMs(20);
    }
    return done();
}

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) count++;
    return count;
}

// Xvfb picks a free display number and writes it to a pipe once it accepts clients.
bool PrivateXServer::start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0), dup2(devNull, 1), dup2(devNull, 2);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: the server would reset whenever its last client leaves (a search for the window), and a program
        // connecting meanwhile would find no server and draw off screen, without a window.
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd reader{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&reader, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    displayName = ":" + number;
    const char* previous = getenv("DISPLAY");
    hadDisplay = previous != nullptr;
    if (hadDisplay) previousDisplay = previous;
    setenv("DISPLAY", displayName.c_str(), 1);
    return true;
}

bool PrivateXServer::running() const {
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void PrivateXServer::stop() {
    if (!displayName.empty()) {
        if (hadDisplay)
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
        displayName.clear();
    }
    if (pid > 0) {
        // A server that does not end within 5 s of SIGTERM is killed: the test must not wait for it.
        kill(pid, SIGTERM);
        int status = 0;
        if (!waitForEnd(pid, 5000, status)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
}

namespace {

const char* const windowTitle = "^Dravik 0\\.9\\.5\\+$";

// The search's result; its error output goes to `errors` when given.
std::vector<std::string> windowIds(bool onlyVisible, std::string* errors = nullptr) {
    std::vector<std::string> args{"search"};
    if (onlyVisible) args.push_back("--onlyvisible");
    args.insert(args.end(), {"--name", windowTitle});
    const ProcessResult_t found = runXClient(xdotool, args);
    if (errors != nullptr) *errors = found.err;
    return splitLines(found.out);
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

std::string describeWindows() {
    std::string errors;
    const std::string visible = joined(windowIds(true)), all = joined(windowIds(false, &errors));
    const char* display = getenv("DISPLAY");
    return "visible windows: [" + visible + "], all: [" + all + "] on DISPLAY " +
           (display != nullptr ? display : "unset") + (errors.empty() ? "" : ", xdotool: " + errors);
}

std::vector<std::string> visibleProgramWindows() { return windowIds(true); }

int waitForOnlyChild(int pid) {
    int child = -1;
    waitUntil([&] {
        const std::vector<int> children = childProcesses(pid);
        if (children.size() == 1) child = children[0];
        return child > 0;
    });
    return child;
}

std::vector<int> childProcesses(int pid) {
    std::vector<int> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (command) state ppid ...": the command may hold blanks and parentheses, the last ")" ends it.
        const std::string stat = readFile("/proc/" + name + "/stat");
        const size_t end = stat.rfind(')');
        char state = 0;
        int parent = 0;
        if (end != std::string::npos && sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            children.push_back(std::stoi(name));
    }
    closedir(proc);
    return children;
}

std::vector<std::string> processArguments(int pid) {
    const std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    for (size_t start = 0; start < cmdline.size();) {
        const size_t end = cmdline.find('\0', start);
        words.push_back(cmdline.substr(start, end - start));
        start = end == std::string::npos ? cmdline.size() : end + 1;
    }
    return words;
}

std::string waitForWindow(double seconds) {
    std::string window;
    waitUntil(
        [&] {
            const std::vector<std::string> ids = windowIds(true);
            if (ids.size() == 1) window = ids[0];
            return ids.size() == 1;
        },
        seconds);
    return window;
}

// The focus is asked for again until the server reports it: a focus given just before the window is mapped again
// goes back to the root, and a single request that waits for it (--sync) would then wait for ever.
void focusWindow(const std::string& window) {
    waitUntil([&] {
        runXClient(xdotool, {"windowfocus", window});
        return splitLines(runXClient(xdotool, {"getwindowfocus", "-f"}).out) == std::vector<std::string>{window};
    });
}

void pressKey(const std::string& key) { runXClient(xdotool, {"key", key}); }

bool pressKeyUntil(const std::string& key, const std::function<bool()>& handled, double seconds) {
    pressKey(key);
    return waitUntil(handled, seconds);
}

void pressKeyAndSettle(const std::string& key, int settleMs) {
    pressKey(key);
    sleepMs(settleMs);
}

void typeText(const std::string& text) { runXClient(xdotool, {"type", "--delay", "30", text}); }

void requestClose(const std::string& displayName, const std::string& window) {
    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

namespace {

// One attempt to connect to the X server `name`, nullptr when it fails. A server that resets closes the
// connections that it has accepted and not yet set up: when that happens between the connection and the
// sending of its setup, the write meets a closed socket and raises SIGPIPE, which would end the whole test
// process although XOpenDisplay only fails. SIGPIPE is held back in this thread for the attempt, and one that it
// raised is taken off before it is let through again.
Display* openDisplayOnce(const char* name) {
    sigset_t brokenPipe, previous;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    Display* display = XOpenDisplay(name);
    const timespec noWait{0, 0};
    while (sigtimedwait(&brokenPipe, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return display;
}

// The X server of the test process (DISPLAY at its start) resets when its last client leaves, and refuses new
// clients while it does. Without a client of its own, the process leaves the server with none each time a suite
// shuts SDL down, and the next suite's connection fails every other time: SDL then falls back to drawing off
// screen, in a window of another size. One connection held for the whole process keeps the server from
// resetting. The first attempt may meet a server that another test process has just left (with ctest -j2, two
// test processes share the server, each holding its connection): it is repeated for up to 5 s.
class HeldDisplayConnection : public testing::Environment {
public:
    void SetUp() override {
        const char* name = getenv("DISPLAY");
        if (name == nullptr) return;
        for (int attempt = 0; attempt < 250 && display == nullptr; attempt++) {
            display = openDisplayOnce(name);
            if (display == nullptr) sleepMs(20);
        }
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
        display = nullptr;
    }

private:
    Display* display = nullptr;
};

testing::Environment* const heldDisplayConnection = testing::AddGlobalTestEnvironment(new HeldDisplayConnection);

}  // namespace

std::string rgb(int r, int g, int b) {
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

std::string Screen_t::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return "outside";
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return rgb(rgbBytes[i], rgbBytes[i + 1], rgbBytes[i + 2]);
}

int Screen_t::count(const std::string& colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += at(x, y) == colour;
    return n;
}

Screen_t readPpm(const std::string& data) {
    Screen_t s;
    int maxValue = 0, consumed = 0;
    if (sscanf(data.c_str(), "P6 %d %d %d%n", &s.width, &s.height, &maxValue, &consumed) != 3 || maxValue != 255)
        return Screen_t{};
    const size_t start = static_cast<size_t>(consumed) + 1;  // one white space after the maximum
    const size_t size = static_cast<size_t>(s.width) * s.height * 3;
    if (data.size() < start + size) return Screen_t{};
    s.rgbBytes.assign(data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(start + size));
    return s;
}

void EndToEndTest::SetUp() {
    ASSERT_TRUE(xServer.start()) << "Xvfb did not start";
    shotDir = makeTempDir();
}

Screen_t EndToEndTest::screenshot() const {
    if (window.empty()) return Screen_t{};  // import would wait for a click
    const std::string path = shotDir + "/shot.ppm";
    runXClient("/usr/bin/import", {"-window", window, "-depth", "8", "ppm:" + path});
    return readPpm(readFile(path));
}

Screen_t EndToEndTest::screenWhen(const std::function<bool(const Screen_t&)>& ready) const {
    Screen_t s;
    waitUntil([&] {
        s = screenshot();
        return s.width > 0 && ready(s);
    });
    return s;
}

void EndToEndTest::TearDown() {
    if (program.pid > 0) {
        kill(program.pid, SIGKILL);
        waitpid(program.pid, nullptr, 0);
        program.pid = -1;
    }
    xServer.stop();
}

void EndToEndTest::startDravik(const std::vector<std::string>& args) {
    programArgs = args;
    program = startProgram(DRAVIK_BINARY, args);
}

bool EndToEndTest::findAndFocusWindow(double seconds) {
    window = waitForWindow(seconds);
    if (window.empty() && errors().find("XDG_RUNTIME_DIR") != std::string::npos) {
        TearDown();
        if (!xServer.start()) return false;
        startDravik(programArgs);
        window = waitForWindow(seconds);
    }
    if (window.empty()) return false;
    focusWindow(window);
    return true;
}

std::string EndToEndTest::windowReport() const {
    return describeWindows() + "; X server " + (xServer.running() ? "running" : "gone") + "; program " +
           (running() ? "running" : "gone");
}

int EndToEndTest::exitStatus(int timeoutMs) {
    int status = -1;
    if (!waitForEnd(program.pid, timeoutMs, status)) return -2;
    program.pid = -1;
    return status;
}

bool EndToEndTest::running() const {
    // Looks without reaping, so that the exit status stays to be read.
    siginfo_t info{};
    return program.pid > 0 && waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int shadeOf(const std::string& kind, const std::string& pixel) {
    int r = -1, g = -1, b = -1;
    if (sscanf(pixel.c_str(), "(%d, %d, %d)", &r, &g, &b) != 3) return -1;
    if (kind == "s") return r == g && b == 255 && r <= 154 ? r : -1;
    if (kind == "r") return r == b && g == 255 && r <= 154 ? r : -1;
    return -1;
}

std::string drawing(int64_t start, int64_t end, int width) {
    std::ostringstream line;
    line << "Drawing [ " << start << "; " << end
         << " ]  zoom:" << static_cast<double>(width) / static_cast<double>(end - start) << "\n";
    return line.str();
}

void ChronogramEndToEndTest::startChronogram(const std::vector<std::string>& args) {
    startDravik(args);
    ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << ")";
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 1; })) << output();
}

void ChronogramEndToEndTest::pressForFrame(const std::string& key, int frames) {
    EXPECT_TRUE(pressKeyUntil(key, [&] { return countOf(output(), "Drawing [") >= frames; }))
        << "no frame after " << key << ":\n"
        << output();
}

std::string ChronogramEndToEndTest::quitAndFrames() {
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
    const std::string out = output();
    const size_t first = out.find("Drawing [");
    return first == std::string::npos ? out : out.substr(first);
}
