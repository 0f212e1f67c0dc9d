// Helpers of the end-to-end tests that drive the real dravik binary in an X server: a private Xvfb server per
// test, the program started in the background with its output streams in files (and the processes it starts in
// turn), its window found by title and focused, keys pressed and texts typed one at a time with a wait for their
// effect, screenshots read as pixels, the exit awaited with a timeout, the close request a window manager sends,
// and the chronogram fixtures' start and frame lines. Every X client they run is stopped after 30 s. The test
// process also holds one connection to the X server of its start (DISPLAY) from the first test to the last, so
// that the server does not reset between two suites that open and shut SDL down.
#ifndef DRAVIK_GUI_SUPPORT_H
#define DRAVIK_GUI_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

extern const char* const xdotool;

// Runs an X client (xdotool, import) to its end, or stops it after 30 s: a client that waits for a state the
// server never reaches (a focus, a window) must not hold the test until ctest's timeout. The stopped client's
// status is -1 and its error output says so, as does the test's own error output.
ProcessResult_t runXClient(const std::string& program, const std::vector<std::string>& args);

void sleepMs(int ms);
// Polls `done` every 20 ms for up to `seconds`; true as soon as it holds.
bool waitUntil(const std::function<bool()>& done, double seconds = 10);
// Number of occurrences of `piece` in `text`, overlapping ones included.
int countOf(const std::string& text, const std::string& piece);

// An Xvfb server of one test's own (1920x1080x24), so that tests running side by side never cover each other's
// windows or take each other's keys. DISPLAY points to it while it runs.
class PrivateXServer {
public:
    // Starts the server and waits until it accepts clients; false when it did not start.
    bool start();
    // Ends the server and gives DISPLAY back its previous value.
    void stop();
    ~PrivateXServer() { stop(); }
    const std::string& name() const { return displayName; }
    // Whether the server process is still there (for failure messages).
    bool running() const;

private:
    int pid = -1;
    std::string displayName;
    bool hadDisplay = false;
    std::string previousDisplay;
};

// The id of the program's only visible window once there is exactly one, or "" after `seconds` (generous: a
// loaded machine can take long to show a window).
std::string waitForWindow(double seconds = 30);
// The windows titled as the program's, visible and all, for failure messages.
std::string describeWindows();
// The ids of the visible windows titled as the program's (a view and the chronograms it opened).
std::vector<std::string> visibleProgramWindows();
// The processes whose parent is `pid`, ended ones not yet reaped included.
std::vector<int> childProcesses(int pid);
// The only child process of `pid` once it has exactly one, or -1 when none came within 10 seconds.
int waitForOnlyChild(int pid);
// The command line of process `pid`, word by word; empty once it is gone.
std::vector<std::string> processArguments(int pid);
// Gives the window the keyboard focus and waits until it has it.
void focusWindow(const std::string& window);
// Presses one key (xdotool syntax) and returns once xdotool has sent it.
void pressKey(const std::string& key);
// Presses one key and waits up to `seconds` until `handled` holds (its console line, its frame, ...), so that
// the next key cannot overtake it. False on timeout.
bool pressKeyUntil(const std::string& key, const std::function<bool()>& handled, double seconds = 10);
// Presses one key that shows nothing, then leaves the program a moment to handle it.
void pressKeyAndSettle(const std::string& key, int settleMs = 200);
// Types a text into the focused window, one key at a time, and returns once xdotool has sent it.
void typeText(const std::string& text);
// Sends the window the window manager's request to close it, as its close button does.
void requestClose(const std::string& displayName, const std::string& window);

// A colour as the screenshots give it: "(r, g, b)".
std::string rgb(int r, int g, int b);
// A screenshot's pixels, as "(r, g, b)" texts.
struct Screen_t {
    int width = 0, height = 0;
    std::vector<unsigned char> rgbBytes;

    std::string at(int x, int y) const;
    // Number of pixels of `colour` in [x0, x1) x [y0, y1).
    int count(const std::string& colour, int x0, int y0, int x1, int y1) const;
};
// A binary PPM image (P6, 8 bits); an empty screen when the data is not one.
Screen_t readPpm(const std::string& data);

// Base of the end-to-end fixtures: a private X server for each test, and the program under test in it.
class EndToEndTest : public testing::Test {
protected:
    void SetUp() override;
    // Kills the program if it still runs, then ends the X server.
    void TearDown() override;

    // Starts the real dravik with `args` in the background, standard output and error going to files.
    void startDravik(const std::vector<std::string>& args);
    // Waits for the program's visible window (see waitForWindow), stores its id in `window` and focuses it.
    // False when no window showed. A program that could not reach the X server (it says so on standard error and
    // falls back to a video driver without windows; seen on heavily loaded machines) is started once more on a
    // new server.
    bool findAndFocusWindow(double seconds = 30);
    // What the X server and xdotool show of the program's windows, for failure messages.
    std::string windowReport() const;
    std::string output() const { return readFile(program.outPath); }
    std::string errors() const { return readFile(program.errPath); }
    // The program's exit status once it ends within `timeoutMs` milliseconds; -1 when a signal ended it, -2 while
    // it is still running.
    int exitStatus(int timeoutMs);
    bool running() const;
    void requestClose() const { ::requestClose(xServer.name(), window); }
    // The program's window as it shows now (through a file of the test's own directory); an empty screen when
    // there is no window.
    Screen_t screenshot() const;
    // A screenshot taken once `ready` holds on it (a frame may be presented a little after its console line), or
    // the last one taken after 10 s.
    Screen_t screenWhen(const std::function<bool(const Screen_t&)>& ready) const;

    PrivateXServer xServer;
    BackgroundProcess_t program;
    std::vector<std::string> programArgs;
    std::string window;
    std::string shotDir;  // the test's directory of screenshots
};

// The shade k of a screenshot's pixel "(r, g, b)" drawn for a chronogram event of this kind ("s" a send, "r" a
// reception), or -1 when the pixel is not of that kind.
int shadeOf(const std::string& kind, const std::string& pixel);
// The chronogram's console line of one frame of the window [start, end] fs on `width` pixels.
std::string drawing(int64_t start, int64_t end, int width);

// Base of the chronogram's end-to-end fixtures: the program started on a chronogram, and its frame lines.
class ChronogramEndToEndTest : public EndToEndTest {
protected:
    // Starts the program with `args` and waits for its first frame's line in its focused window.
    void startChronogram(const std::vector<std::string>& args);
    // Presses a key whose frame prints its line, and waits until the `frames`-th line is out.
    void pressForFrame(const std::string& key, int frames);
    // Quits with Ctrl+q, expecting status 0; the console from the first frame's line on.
    std::string quitAndFrames();
};

#endif
