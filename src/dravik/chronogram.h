// The chronogram: the time line of the chronogram node's events, one row per transmitter, with pulse-level
// overlap marks: the time and pixel arithmetic, visibility and overlaps, the view changes and keys, the draw
// records of one frame, and the view record held by its loop.
//
// Sections: visibility and overlaps - frame context and pixel arithmetic - view changes and keys - draw
// records - frame calls - view and loop.
#ifndef DRAVIK_CHRONOGRAM_H
#define DRAVIK_CHRONOGRAM_H

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_events.h"
#include "dravik/map_window.h"
#include "dravik/key_table.h"
#include "dravik/prompt.h"
#include "dravik/view_input.h"

// Height of a row, pixels.
const int32_t rowHeight = 25;
// Height of the time ruler, a strip along the bottom of the window drawn over the rows it covers, pixels.
const int32_t rulerHeight = 56;
// A pulse collision line spans these window rows whatever the event's row, pixels.
const int32_t collisionLineTop = 20, collisionLineBottom = 200;

// ============================================================================================================
// Visibility and overlaps
// ============================================================================================================

// Whether an event is drawn in the window [viewStart, viewEnd] (fs, closed): it covers the window, or it
// starts or ends inside it.
bool isEventVisible(simulationTime_t startDate, simulationTime_t endDate, simulationTime_t viewStart,
                    simulationTime_t viewEnd);
// Positions of the events visible in [viewStart, viewEnd] (viewStart <= viewEnd), increasing, found through the
// index.
void findVisibleEvents(const std::vector<EventInfo_t>& events, const EventIndex_t& index, simulationTime_t viewStart,
                       simulationTime_t viewEnd, std::vector<uint32_t>& visible);
// Whether two events overlap: e starts at or before p ends and ends at or after p starts (touching counts).
bool eventsOverlap(const EventInfo_t& e, const EventInfo_t& p);
// Walks the pulse trains of e and p together, from the first pulse of each, and appends to `marks` the start
// (fs) of e's current pulse each time the current pulses of the two trains meet (touching ends included). A train
// moves on by one pulse when its current pulse ends before the other's starts; after a meeting both move on, so
// in the walk a pulse of either train meets at most one pulse of the other, and not every pulse of e that meets a
// pulse of p is marked. Where the starts never go back in time, a pulse of e is marked exactly when it meets a
// pulse of p that has not met an earlier pulse of e in the walk: of a run of touching pulses of e over one pulse
// of p, only the first is marked. With `firstOnly`, stops after the first mark.
void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly = false);

// How much of an event's overlap marks a frame can show. Its tick and its collision lines all lie at its
// pulse starts (the tick at the first): NONE when they all fall outside the window, ANY when they all fall on
// one pixel column (one mark shows as much as all of them), ALL otherwise.
// TICK, asked for only when every collision line the event could have is drawn again later in the frame: whether
// another event overlaps it, nothing more.
enum class MarkDetail_t { NONE, ANY, ALL, TICK };

// The overlap marks of one event against all the other events.
struct OverlapMarks_t {
    bool overlapsAnother = false;  // another event overlaps it (one tick per such event, all at one place)
    std::vector<simulationTime_t> pulseCollisions;  // fs: the pulse starts walkPulseTrains marks against the
                                                    // events that overlap it; increasing, no repeats
};
// The marks of e in the given detail: all of them, or (ANY) stopped at the first collision, or (NONE) none.
// `candidates` is scratch space.
void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, std::vector<uint32_t>& candidates,
                      OverlapMarks_t& marks);

// ============================================================================================================
// Frame context and pixel arithmetic
// ============================================================================================================

// The time window, the scale and the first row of one chronogram frame, computed once per frame.
struct ChronoFrame_t {
    simulationTime_t viewStart, viewEnd;  // fs
    simulationTime_t duration;            // fs: the window's length, viewEnd - viewStart unless viewEnd saturates
    double zoom;                          // pixels per fs
    simulationTime_t pulseDuration;       // fs
    int32_t windowWidth;                  // pixels
    bool showCollisions;
    int32_t firstRow = 0;  // the row drawn at the top of the window: the rows above it are scrolled off
};
// The frame of a time window, scrolled to row 0.
ChronoFrame_t chronoFrame(simulationTime_t currentTime, simulationTime_t stepDuration, int32_t windowWidth,
                          simulationTime_t pulseDuration, bool showCollisions);
MarkDetail_t markDetail(const EventInfo_t& e, const ChronoFrame_t& frame);

// a + b saturated to the 64-bit range (fs).
inline simulationTime_t saturatingAdd(simulationTime_t a, simulationTime_t b) {
    simulationTime_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}
// A value truncated toward zero, saturated to the 64-bit range (NaN gives 0).
inline int64_t saturatingTrunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return INT64_MAX;  // 2^63
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}
// The small functions of the pixel arithmetic are defined here: every frame calls them for every event.
// Width of the span from `from` to `to` (fs), pixels: trunc((to - from) x zoom), saturated to the 64-bit range.
inline int64_t spanWidth(simulationTime_t from, simulationTime_t to, double zoom) {
    // to - from as a double: exact before the conversion unless the difference leaves the 64-bit range.
    simulationTime_t d;
    const double difference = __builtin_sub_overflow(to, from, &d) ? static_cast<double>(to) - static_cast<double>(from)
                                                                   : static_cast<double>(d);
    return saturatingTrunc(difference * zoom);
}
// x of time t, pixels: trunc((t - viewStart) x zoom), saturated to the 64-bit range.
inline int64_t timeToX(simulationTime_t t, simulationTime_t viewStart, double zoom) {
    return spanWidth(viewStart, t, zoom);
}
// A pixel coordinate clamped to the int range.
inline int32_t clampToInt(int64_t pixels) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(pixels, INT32_MIN), INT32_MAX));
}
// The horizontal extent [x, x + width) cut to a band reaching `guard` pixels beyond both sides of a window of
// `windowWidth` pixels: the part inside the window and the place of every edge inside it stay the same.
void clipSpan(int64_t x, int64_t width, int32_t windowWidth, int32_t guard, int32_t& clippedX, int32_t& clippedWidth);

// Row of a transmitter; a transmitter without a row is drawn on row 0.
int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId);
// y of the top edge of `row` with `firstRow` at the top of the window, pixels: rowHeight x (row - firstRow),
// clamped to the int range.
inline int32_t rowTop(int32_t row, int32_t firstRow) {
    return clampToInt(static_cast<int64_t>(rowHeight) * (static_cast<int64_t>(row) - firstRow));
}
// The shade counter after one more drawn event: (counter + 100) mod 155, the shades of an ever-growing
// counter that starts at 100 and grows by 100.
inline int32_t nextShade(int32_t counter) { return (counter + 100) % 155; }
// Colour of an event of kind `type` with shade k (0..154): its kind's colour with the off channels at k; kinds
// that are not packet events are green.
SDL_Color eventColour(EventKind_t type, int32_t shade);

// ============================================================================================================
// View changes and keys
// ============================================================================================================

// Time window after a key: scrolling by a quarter of the width, zooming about the centre.
struct ChronoView_t {
    simulationTime_t currentTime;   // left edge, fs
    simulationTime_t stepDuration;  // width, fs
};
ChronoView_t scrolledRight(const ChronoView_t& view);
ChronoView_t scrolledLeft(const ChronoView_t& view);
// The width shrinks to trunc(0.8 x width) but never below 1 fs.
ChronoView_t zoomedIn(const ChronoView_t& view);
ChronoView_t zoomedOut(const ChronoView_t& view);

// The window of [from, to] (fs, from <= to) with a margin of 2 % of to - from, rounded up to a whole fs, on each
// side; the edges are cut to the 64-bit range, a window longer than the largest time keeps that length about the
// middle of the two edges, and the window is never shorter than 1 fs.
ChronoView_t fittedView(simulationTime_t from, simulationTime_t to);
// The window of the same width whose middle is `time`: its left edge at time - trunc(width / 2), clamped to the
// 64-bit range.
ChronoView_t centredOn(const ChronoView_t& view, simulationTime_t time);

// The span of an event, [min(startDate, endDate), max(startDate, endDate)] (fs), and its middle rounded down.
inline simulationTime_t spanStart(const EventInfo_t& e) { return std::min(e.startDate, e.endDate); }
inline simulationTime_t spanEnd(const EventInfo_t& e) { return std::max(e.startDate, e.endDate); }
simulationTime_t spanMiddle(const EventInfo_t& e);
// The events that bound a node's activity, by position in the event vector: the one whose span starts first
// (the first in vector order among equals) and the one whose span ends last (the last among equals). `any` is
// false when there is no event.
struct ChronoActivity_t {
    bool any;
    uint32_t first, last;
};
ChronoActivity_t nodeActivity(const std::vector<EventInfo_t>& events);

// Vertical scrolling, by whole rows. The rows shown whole above the ruler in a window of `windowHeight` pixels,
// at least 1.
int32_t rowsPerScreen(int32_t windowHeight);
// The first row after scrolling `rows` rows down (up when negative): never above row 0, and at most the last of
// `rowCount` rows, which then shows at the top.
int32_t scrolledFirstRow(int32_t firstRow, int64_t rows, int32_t rowCount);

// Whether a key's frame comes with the frame's console line: it does for the keys that move the time window and
// for `c`; the row scrolling, the keys overlay and the opening of the prompt print nothing.
bool printsFrameLine(Command_t command);

// ============================================================================================================
// Draw records
// ============================================================================================================

// One row label.
struct ChronoLabel_t {
    int32_t x, y;  // pixels
    std::string text;
};
// The label of every row, row 0 the chronogram node's, each at the top of its row with `firstRow` at the top of
// the window.
std::vector<ChronoLabel_t> chronoLabels(int32_t chronoNodeId, const std::vector<int32_t>& others, int32_t firstRow = 0);

// What one event puts on the screen, computed before anything is drawn.
struct EventDraw_t {
    SDL_Color colour;
    SDL_Rect outline;
    std::vector<SDL_Rect> pulses;  // touching or overlapping pulse boxes merged, boxes outside the window left out
    bool tick;                     // whether another event overlaps it
    int32_t tickX, tickTop, tickBottom;  // pixels
    std::vector<int32_t> collisionXs;    // x of the pulse collision lines inside the window, no repeats
};
void computeEventDraw(const EventInfo_t& e, int32_t row, int32_t shade, const ChronoFrame_t& frame,
                      const OverlapMarks_t& marks, EventDraw_t& draw);

// The shade counter after `events` more drawn events (nextShade applied that many times).
inline int32_t shadeAfter(int32_t counter, size_t events) {
    // 31 steps of 100 make 3100 = 20 x 155: the sequence repeats every 31 events.
    return static_cast<int32_t>((counter + 100 * static_cast<int64_t>(events % 31)) % 155);
}

// One drawing call of a chronogram frame: SDL_RenderDrawRect of `rect` (OUTLINE), SDL_RenderFillRect of `rect`
// (BOX), or SDL_RenderDrawLine from (rect.x, rect.y) to (rect.w, rect.h) (LINE), all in pixels. Two calls of the
// same kind and rect colour the same pixels, so of such calls only the last one of a frame shows.
struct ChronoCall_t {
    enum Kind_t : int32_t { OUTLINE, BOX, LINE } kind;
    SDL_Rect rect;
    SDL_Color colour;
};

// ============================================================================================================
// Frame calls
// ============================================================================================================

// The calls that draw the visible events of a frame (their positions in `visible`, increasing), from the last
// call of the frame back to its first, without the calls whose pixels a later call draws again. The event at
// visible[j] has shade shadeAfter(shade, j). Overlap marks are looked for only where one could still show.
// The data's index must be built for its events. Nothing of what the frame finds out is kept: a view keeps it
// in its call cache (cachedFrameCallsBackwards).
// From `twoThreadEvents` visible events on, the calls are gathered in two halves at once, on two threads, with
// the same pixels.
const size_t chronoTwoThreadEvents = 50000;
std::vector<ChronoCall_t> chronoFrameCallsBackwards(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                                    int32_t shade, const ChronoFrame_t& frame,
                                                    size_t twoThreadEvents = chronoTwoThreadEvents);

// The calls of the last frame gathered, kept by the view: the same frame drawn again (the same time window,
// width, first row and collision flag, over the same events and rows) only sets their colours again. A colour
// depends on the frame's first shade, so each call keeps the place in the visible list of the event that made
// it and that event's kind.
// With them, what the view's frames have found out of meeting pulses, which outlives the calls: a frame of
// another window looks it up instead of walking the pulse trains again.
struct ChronoCallCache_t {
    bool valid = false;
    ChronoFrame_t frame{};                // the frame the calls were gathered for
    const EventInfo_t* events = nullptr;  // the event vector's storage, its size and the rows' count then
    size_t eventCount = 0, rowCount = 0;
    std::vector<uint32_t> visible;                   // the visible events of that frame
    std::vector<ChronoCall_t> callsBackwards;        // as chronoFrameCallsBackwards gives them
    std::vector<uint32_t> visibleIndex;              // by call: the place of its event in `visible`
    std::vector<EventKind_t> kinds;                  // by call: the kind of its event
    size_t twoThreadEvents = chronoTwoThreadEvents;  // visible events from which calls are gathered on two threads
    // By position in the event vector of `events` and `eventCount`: whether walkPulseTrains marks a pulse of the
    // event against another event, PULSES_UNKNOWN until a frame finds out. Started again, all unknown, by a
    // frame gathered over another event vector, or after it was cleared (it is then not as long as the vector).
    enum : uint8_t { PULSES_UNKNOWN, PULSES_APART, PULSES_MEET };
    std::vector<uint8_t> pulsesMeet;
};
// chronoFrameCallsBackwards's calls, taken from the cache when it holds the frame's calls for these visible
// events, otherwise gathered and kept in it, with what the frame found out of meeting pulses; coloured for the
// first shade `shade`.
const std::vector<ChronoCall_t>& cachedFrameCallsBackwards(const ChronoData_t& data,
                                                           const std::vector<uint32_t>& visible, int32_t shade,
                                                           const ChronoFrame_t& frame, ChronoCallCache_t& cache);

// A frame's calls painted into an ARGB image of our own (chrono_paint.cpp). Every LINE call of a frame is
// vertical or horizontal, the only lines painted as SDL draws them.
// An image of area.w x area.h pixels holding the window's pixels of `area`, rows `pitch` pixels apart.
struct ChronoImage_t {
    uint32_t* pixels;
    SDL_Rect area;  // window pixels
    int32_t pitch;  // pixels
};
// The smallest rectangle of a window of width x height pixels holding every pixel of the calls (w = 0 when none).
SDL_Rect chronoCallsExtent(const std::vector<ChronoCall_t>& calls, int32_t width, int32_t height);
// Paints the calls, from the last one given back to the first, with the pixels the renderer gives them: the
// outline of (x, y, w, h) is the closed path through (x, y), (x + w - 1, y), (x + w - 1, y + h - 1) and
// (x, y + h - 1), a box fills [x, x + w) x [y, y + h), a line includes both its ends.
void paintChronoCallsBackwards(const std::vector<ChronoCall_t>& callsBackwards, const ChronoImage_t& image);
// Draws the calls, from the last one given back to the first, one renderer call each.
void drawChronoCallsOneByOne(SDL_Renderer* renderer, const std::vector<ChronoCall_t>& callsBackwards);
// Draws the calls, from the last one given back to the first, as one texture over what the renderer holds;
// false (nothing drawn) when the texture could not be made.
bool drawChronoCallsComposed(SDL_Renderer* renderer, const std::vector<ChronoCall_t>& callsBackwards);

// ============================================================================================================
// View and loop
// ============================================================================================================

// The visible events of a time window (findVisibleEvents), kept while the window and the event vector stay the
// same: a redraw of the same frame and every mouse motion over it ask for them again.
struct ChronoVisible_t {
    bool valid = false;
    simulationTime_t viewStart = 0, viewEnd = 0;  // fs: the window they were found for
    const EventInfo_t* events = nullptr;          // the event vector's storage and size then
    size_t eventCount = 0;
    std::vector<uint32_t> positions;  // increasing
};
// The positions of the events visible in the frame's window, found again only when the record holds another
// window or another event vector. The index must be built for the events.
const std::vector<uint32_t>& visibleEventsOf(ChronoVisible_t& visible, const ChronoData_t& data,
                                             const ChronoFrame_t& frame);

// The mouse over the chronogram: the packet under the cursor and the left button's press.
struct ChronoPointer_t {
    bool moved = false;               // a motion was seen: the cursor's place below is known
    int32_t x = 0, y = 0;             // the cursor at the last motion, pixels
    std::optional<uint32_t> hovered;  // position in the event vector of the packet under the cursor
    std::vector<std::string> panel;   // the hover panel's lines of that packet
    PressDrag_t press;                // the left button: a drag pans, a click prints the packet's line
    ChronoView_t viewAtPress{0, 1};   // the time window when it went down
};

// The chronogram as its loop holds it.
struct ChronogramView_t {
    Window2d_t window;
    int32_t chronoNodeId = -1;               // the node whose chronogram this is
    simulationTime_t pulseDuration = 100;    // fs: a pulse of the overlap marks
    ChronoView_t view;                 // the time window: left edge and width, fs
    bool chronoShowCollisions = true;  // overlap marks shown
    int32_t firstRow = 0;              // the row at the top of the window: vertical scrolling, in rows
    int32_t shadeCounter = 100;        // moves on by one step after every drawn event of the run
    int32_t frameShade = 100;          // the shade counter when the last frame started: its packets' shades
    ChronoVisible_t visible;           // the visible events of the last time window drawn or pointed at
    ChronoCallCache_t callCache;       // the calls of the last frame drawn
    size_t composedFromCalls = 512;    // a frame of fewer calls draws them one by one, cheaper than a texture
    Prompt_t prompt;                   // the time prompt of `g`
    bool helpShown = false;            // the keys overlay of F1
    ChronoPointer_t pointer;
};

// The view of a window at the start: the window from the initial time skip, as wide as a step.
ChronogramView_t openChronogramView(const Window2d_t& window, const ViewOptions_t& options);
// The frame of the view: its time window, width, collision flag and first row, and the scenario's pulse duration.
ChronoFrame_t chronogramFrame(const ChronogramView_t& view);
// The band of the open prompt in a window of windowWidth x windowHeight pixels: the full width, just above the
// ruler.
SDL_Rect chronoPromptBand(int32_t windowWidth, int32_t windowHeight);
// The keys overlay (F1) of `lineCount` lines: over the top left corner of the rows, pixels.
SDL_Rect chronoHelpPlacement(size_t lineCount);
// Draws the frame and the prompt when it is open, leaving them in the renderer's output.
void composeChronogram(ChronogramView_t& view, const ChronoData_t& data);
// Draws the frame and the prompt when it is open, and presents them.
void presentChronogram(ChronogramView_t& view, const ChronoData_t& data);
// The frame's console line: "Drawing [ start; end ]  zoom:pixels per fs".
void printChronogramLine(const ChronogramView_t& view);
// Prints the frame's console line, then draws and presents as presentChronogram.
void drawChronogram(ChronogramView_t& view, const ChronoData_t& data);
// drawChronogram's picture without its console line and present: background, labels, visible events, and the
// time ruler at the bottom of the view's window (chrono_ruler.cpp). The
// view's shade counter moves on past the drawn events. The data's index must be built for its events
// (loadNodeEvents builds it); with an index of another event vector no event is drawn.
void drawChronogramFrame(ChronogramView_t& view, const ChronoData_t& data, const ChronoFrame_t& frame);
// The view after a key's action (any but NONE and QUIT): a new time window, first row or collision flag, or the
// prompt opened. Zooming in prints the new width; the rows and the node's activity come from `data`.
void applyChronoAction(ChronogramView_t& view, const ChronoData_t& data, Command_t command);
// What an input event asks of the window: nothing, a new frame, a new frame with its console line, or the last
// frame again in the same shades (the hover panel came, went or changed).
enum class ChronoRedraw_t { NONE, FRAME, FRAME_AND_LINE, SAME_FRAME };
// The prompt's text submitted: a time that parseTimeEntry takes closes the prompt and centres the window on it
// (FRAME_AND_LINE); a refused one leaves the window and the text, and shows why in the prompt (FRAME).
ChronoRedraw_t enterPromptTime(ChronogramView_t& view);
// The window's new size in pixels: the time window keeps its start and length over the new width, the ruler
// goes to the new bottom and a page holds the rows that now fit.
void resizeChronogram(ChronogramView_t& view, int32_t width, int32_t height);
// A mouse event (motion, left button, wheel) or the window leaving the cursor: the hovered packet and its panel
// follow the cursor, a left click on a packet prints its line (items of its log line read again with `events`),
// the wheel zooms about the cursor's time or, with Shift, scrolls rows, and a left drag pans the time window.
ChronoRedraw_t handleChronoMouse(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events,
                                 const SDL_Event& event);
// The chronogram's loop: redraws after each handled key, mouse event or size change, until the user quits;
// `events` is the log the data was read from.
[[noreturn]] void mainSDLLoopChrono(const Window2d_t& window, const ChronoData_t& data, LogOutput& events,
                                    const ViewOptions_t& options);

#endif
