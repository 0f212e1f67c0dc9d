// Helpers shared by the test suites: running the real dravik binary with its two output streams kept
// apart, temporary directories and files, fresh parameter objects (parameters_support.h), the 2D window that
// the drawing suites share and the world of their fixture runs, shutting SDL down at the end of a suite, and events
// logs of small runs, whole or cut inside their last line.
#ifndef DRAVIK_TEST_SUPPORT_H
#define DRAVIK_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "dravik/map_window.h"
#include "dravik/view_options.h"
#include "parameters_support.h"

struct ProcessResult_t {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status, or -1 when the process did not exit normally
};

// Runs `program` with `args` in `workDir` (the current directory when empty), standard input closed.
ProcessResult_t runProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workDir = "");
ProcessResult_t runDravik(const std::vector<std::string>& args, const std::string& workDir = "");
// Runs the real dravik as over a connection without a display: DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER taken
// out of its environment, then the assignments of `environment` ("NAME=value") added.
ProcessResult_t runDravikWithoutDisplay(const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment = {});

// A program started in the background: its process id and the files that receive its two output streams.
struct BackgroundProcess_t {
    int pid = -1;
    std::string outPath;
    std::string errPath;
};

// Starts `program` with `args` in `workDir` (the current directory when empty), standard input closed.
BackgroundProcess_t startProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir = "");
// Waits up to `timeoutMs` milliseconds for the process to end. True when it has ended (and is reaped), with
// `status` its exit status, or -1 when a signal ended it; false when it is still running.
bool waitForEnd(int pid, int timeoutMs, int& status);
// The parameter object's start-up as the simulator runs it.
ProcessResult_t runSimulatorEntry(const std::vector<std::string>& args, const std::string& workDir = "");

// A new empty directory under the system's temporary directory, removed with its contents when the test process
// exits.
std::string makeTempDir();

// Writes into `dir` the scenario of a world of 1 mm x 1 um x 1 mm whose files have the prefix "p" (positions in
// p-positions.log, events in p-events.log), pulses of 100 fs and beta 100.
void writeMillimetreScenario(const std::string& dir);

// The header block of line format `id` with key `key` and the items a chronogram reads: time, nodeID,
// transmitterID, beta and size.
std::string chronoItemsFormat(unsigned id, const std::string& key);
void writeFile(const std::string& path, const std::string& content);
// Appends to the file, which is created when missing; the bytes are in the file when it returns.
void appendFile(const std::string& path, const std::string& content);
// Writes over the first bytes of the file, which keeps its size when `content` is not longer.
void overwriteFileStart(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
std::string fixturePath(const std::string& relative);
// An image file as ImageMagick reads it: "WIDTHxHEIGHT" and the pixels, 3 bytes each, rows from the top.
struct DecodedImage_t {
    std::string size;
    std::string rgb;
};
DecodedImage_t decodeImage(const std::string& path);
// The names in a directory, sorted, "." and ".." left out; hidden names are kept, so temporary files show.
std::vector<std::string> directoryNames(const std::string& dir);

// nm: the side of the square world of the fixture runs that the drawing suites lay their windows out for
// (tests/fixtures/chrono and map/grid).
const distance_t fixtureWorldSide = 1000000;

// The 2D window of the drawing suites, laid out for a world of worldXSize x worldZSize nm: opened by initialiseSDL
// the first time it is asked for, again after SDL was shut down, and again, SDL shut down first, when asked for
// another world.
const Window2d_t& testWindow(distance_t worldXSize, distance_t worldZSize);
// Shuts SDL down and forgets the 2D window, which went with it, so that a later suite of the same process opens
// a new window instead of drawing through a freed renderer.
void quitSdl();
// The forgetting alone, after a call that shut SDL down by itself (the 3D renderer's closeWindow).
void forgetSdlRenderer();

// The options of the chronogram of `node`, with pulses of `pulseDuration` fs, as main builds them from a
// command line that names nothing else.
ViewOptions_t chronogramOptions(int node, simulationTime_t pulseDuration = 100);

// A press (SDL_MOUSEBUTTONDOWN) or a release (SDL_MOUSEBUTTONUP) of a mouse button at window pixel (x, y).
SDL_Event mouseButtonEvent(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT);

// A help text with its wrapped lines joined again: each line feed and the indentation after it become one blank.
std::string unwrapped(const std::string& text);

// One line of a test events log.
struct LogEvent_t {
    std::string key;  // "s", "r", "c", "i", or "rs" (not a packet event)
    int64_t time;     // fs
    int node;
    int flow = 0, seqno = 0;
};
// An events log in the self-describing format with items time, nodeID, flow and seqno: each key gets its header
// block before its first line. The format identifiers are firstId plus 0 (s), 1 (r), 2 (c), 3 (i) and 5 (rs).
std::string eventLog(const std::vector<LogEvent_t>& events, int firstId = 0);

// An events log whose writer stopped inside its last line, and the same log without that unfinished line: what
// every reader of the log reads of it.
struct CutLog_t {
    std::string where;    // where the writer stopped
    std::string cut;      // the log up to there
    std::string trimmed;  // the log up to its last line feed
};
// The cuts of `log`, whole lines whose last one is a data line with an identifier and a time of two digits or more:
// inside the identifier, inside the time, just before the line feed of that line; and inside a header line of a
// header block written after it.
std::vector<CutLog_t> logsCutInTheirLastLine(const std::string& log);
// Writes into `dir` the scenario and positions files of the run fixture `fixture` and `events` as its events log.
void writeFixtureRun(const std::string& dir, const std::string& fixture, const std::string& events);
// `text` without the first whole line equal to `line` (given with its line feed); `text` itself when it has none.
std::string withoutLine(const std::string& text, const std::string& line);
// The warning of the real program for an events log whose last line, starting at byte `start`, lacks its line feed.
std::string unfinishedLineWarning(size_t start);

// Splits a text into lines, without their line feeds.
std::vector<std::string> splitLines(const std::string& text);

#endif
