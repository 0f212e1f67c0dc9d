// The chronogram: the time line of the chronogram node's events, one row per transmitter, with pulse-level
// overlap marks: the draw records of one frame, its calls, and the view record held by its loop. The overlap
// marks are in chrono_marks.h, the frame context and the view arithmetic in chrono_view.h.
//
// Sections: draw records - frame calls - view and loop.
#ifndef DRAVIK_CHRONOGRAM_H
#define DRAVIK_CHRONOGRAM_H

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_events.h"
#include "dravik/chrono_follow.h"
#include "dravik/chrono_marks.h"
#include "dravik/chrono_view.h"
#include "dravik/map_window.h"
#include "dravik/key_table.h"
#include "dravik/prompt.h"
#include "dravik/view_input.h"

// ============================================================================================================
// Draw records
// ============================================================================================================

// Colour of an event of kind `type` with shade k (0..154): its kind's colour with the off channels at k; kinds
// that are not packet events are green.
SDL_Color eventColour(EventKind_t type, int32_t shade);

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
    Prompt_t prompt;                   // the time prompt of `g`, the flow prompt of `w`
    bool promptForFlow = false;        // the prompt asks for the flow rather than a time
    std::optional<int32_t> flow;       // the flow whose packets the events were read with; none for every flow
    bool helpShown = false;            // the keys overlay of F1
    ChronoPointer_t pointer;
    // The packet of the last left click on a packet, outlined on every row; none after a click on no packet.
    std::optional<PacketId_t> outlinedPacket;
    // With --follow: the follow state, and the watch of the log (none without the option).
    ChronoFollow_t follow;
    std::unique_ptr<ViewLogWatch_t> logWatch;
};

// The view of a window at the start: the window from the initial time skip, as wide as a step, and the options'
// flow filter.
ChronogramView_t openChronogramView(const Window2d_t& window, const ViewOptions_t& options);
// The options the view's events are read with: the view's flow filter in place of the options' one.
ViewOptions_t chronoLoadOptions(const ChronogramView_t& view, const ViewOptions_t& options);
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
// drawChronogram's picture without its console line and present: background, labels, visible events, the rings of
// the outlined packet's events (packetOutlines) when there is one, and the time ruler at the bottom of the view's
// window (chrono_ruler.cpp), with the follow state under --follow. The view's shade counter moves on past the drawn
// events. The data's index must be built for its events (loadNodeEvents builds it); with an index of another event
// vector no event is drawn.
void drawChronogramFrame(ChronogramView_t& view, const ChronoData_t& data, const ChronoFrame_t& frame);
// The note of the ruler between the window's start and end times: the follow state under --follow, then the flow
// the packets are of ("flow 4") when the events were read for one; empty without either.
std::string chronoRulerNote(const ChronogramView_t& view);
// The view after a key's action (any but NONE and QUIT): a new time window, first row or collision flag, or the
// prompt opened. Zooming in prints the new width; the rows and the node's activity come from `data`.
void applyChronoAction(ChronogramView_t& view, const ChronoData_t& data, Command_t command);
// What an input event asks of the window: nothing, a new frame, a new frame with its console line, or the last
// frame again in the same shades (the hover panel came, went or changed, or a click outlined another packet or
// none).
enum class ChronoRedraw_t { NONE, FRAME, FRAME_AND_LINE, SAME_FRAME };
// The prompt's text submitted: a time that parseTimeEntry takes closes the prompt and centres the window on it
// (FRAME_AND_LINE); a refused one leaves the window and the text, and shows why in the prompt (FRAME).
ChronoRedraw_t enterPromptTime(ChronogramView_t& view);
// The flow prompt's text submitted (submittedFlow): a flow taken, or none, becomes the view's filter and the
// events are read again from the start of `events` under it, with their counts on standard output
// (FRAME_AND_LINE); a refused one leaves the data and the text, and shows why in the prompt (FRAME).
ChronoRedraw_t enterPromptFlow(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                               const ViewOptions_t& options);
// The window's new size in pixels: the time window keeps its start and length over the new width, the ruler
// goes to the new bottom and a page holds the rows that now fit.
void resizeChronogram(ChronogramView_t& view, int32_t width, int32_t height);
// A mouse event (motion, left button, wheel) or the window leaving the cursor: the hovered packet and its panel
// follow the cursor, a left click on a packet prints its line (items of its log line read again with `events`) and
// outlines that packet's events on every row, a left click on no packet takes the outline away,
// the wheel zooms about the cursor's time or, with Shift, scrolls rows, and a left drag pans the time window.
ChronoRedraw_t handleChronoMouse(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events,
                                 const SDL_Event& event);
// The data changed under the view (the followed log grew or was replaced, takeInLogChange): what the view kept of
// the old events is dropped, the rows scrolled back within those there are, the packet under the cursor found
// again, and while following, the window centred on the newest event. NONE for no change; FRAME_AND_LINE when the
// window moved.
ChronoRedraw_t followChronoLog(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                               const ViewOptions_t& options);
// The chronogram's loop: redraws after each handled key, mouse event or size change, until the user quits;
// `events` is the log the data was read from. It holds the data; with the options' followLog (--follow) it watches
// the log and takes in its new lines as they come, idle in between.
[[noreturn]] void mainSDLLoopChrono(const Window2d_t& window, ChronoData_t data, LogOutput& events,
                                    const ViewOptions_t& options);

#endif
