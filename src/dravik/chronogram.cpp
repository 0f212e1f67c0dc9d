// The chronogram: the time line of the chronogram node's events, one row per transmitter, with pulse-level
// overlap marks, and its keyboard and mouse loop. Reads the chronogram data and the events log again for the
// items of a packet under the mouse; the loop holds the view record (chronogram node, pulse duration, time window,
// collision flag, shade counter, first row, time prompt, keys overlay, pointer, outlined packet, window size, the
// frame calls and meeting pulses its frames found, and the follow state and log watch of --follow), opened from the
// options record, which the keys, the mouse, the window's size, the frames and the followed log change. Under
// --follow the loop also holds the data, which the log's new lines extend.
//
// Sections: labels, drawing, loop, mouse, events. The overlap marks are computed in chrono_marks.cpp, the frame
// context and the view arithmetic in chrono_view.cpp, the per-event draw records and the calls of a frame in
// chrono_calls.cpp, the time ruler in chrono_ruler.cpp, the hit test, packet texts, outlined packet's rings and
// mouse time windows in chrono_pointer.cpp, the follow rules in chrono_follow.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "dravik/chronogram.h"
#include "dravik/chrono_pointer.h"
#include "dravik/chrono_ruler.h"
#include "dravik/flow_filter.h"
#include "dravik/map_overlays.h"
#include "dravik/prompt_window.h"
#include "dravik/time_text.h"

namespace {

// Column of the row labels, pixels.
const int32_t labelX = 20;

}  // namespace

// ============================================================================================================
// Labels
// ============================================================================================================

std::vector<ChronoLabel_t> chronoLabels(int32_t chronoNodeId, const std::vector<int32_t>& others, int32_t firstRow) {
    std::vector<ChronoLabel_t> labels;
    char text[256];
    snprintf(text, sizeof(text), "%s%d", "Node ", chronoNodeId);
    labels.push_back({labelX, rowTop(0, firstRow), text});
    int32_t row = 0;
    for (int32_t id : others) {
        row++;
        snprintf(text, sizeof(text), "%s%d", "Node ", id);
        labels.push_back({labelX, rowTop(row, firstRow), text});
    }
    return labels;
}

// ============================================================================================================
// Drawing
// ============================================================================================================

const std::vector<uint32_t>& visibleEventsOf(ChronoVisible_t& visible, const ChronoData_t& data,
                                             const ChronoFrame_t& frame) {
    if (visible.valid && visible.viewStart == frame.viewStart && visible.viewEnd == frame.viewEnd &&
        visible.events == data.vectEventInfo.data() && visible.eventCount == data.vectEventInfo.size())
        return visible.positions;
    findVisibleEvents(data.vectEventInfo, data.eventIndex, frame.viewStart, frame.viewEnd, visible.positions);
    visible.viewStart = frame.viewStart;
    visible.viewEnd = frame.viewEnd;
    visible.events = data.vectEventInfo.data();
    visible.eventCount = data.vectEventInfo.size();
    visible.valid = true;
    return visible.positions;
}

ChronogramView_t openChronogramView(const Window2d_t& window, const ViewOptions_t& options) {
    ChronogramView_t view;
    view.window = window;
    view.chronoNodeId = options.chronoNodeId;
    view.pulseDuration = options.pulseDuration;
    view.view = ChronoView_t{options.initialTimeSkip, options.stepDuration};
    view.flow = options.flow;
    return view;
}

ViewOptions_t chronoLoadOptions(const ChronogramView_t& view, const ViewOptions_t& options) {
    ViewOptions_t load = options;
    load.flow = view.flow;
    return load;
}

ChronoFrame_t chronogramFrame(const ChronogramView_t& view) {
    ChronoFrame_t frame =
        chronoFrame(view.view.currentTime, view.view.stepDuration, view.window.layout.windowWidth,
                    view.pulseDuration, view.chronoShowCollisions);
    frame.firstRow = view.firstRow;
    return frame;
}

SDL_Rect chronoHelpPlacement(size_t lineCount) { return SDL_Rect{10, 0, helpOverlayWidth, boxHeight(lineCount)}; }

SDL_Rect chronoPromptBand(int32_t windowWidth, int32_t windowHeight) {
    return promptBand(windowWidth, rulerTop(windowHeight));
}

namespace {

// The hover panel of the packet under the cursor, when there is one: a light grey box of black lines.
void drawPacketPanel(const ChronogramView_t& view) {
    const std::vector<std::string>& lines = view.pointer.panel;
    if (!view.pointer.hovered || lines.empty()) return;
    int32_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, textWidth(view.window, line));
    const SDL_Rect box = packetPanelPlacement(view.window.layout.windowHeight, widest, lines.size());
    drawBox(view.window, box, SDL_Color{225, 225, 225, 255}, lines, SDL_Color{0, 0, 0, 255});
}

// The keys overlay of F1, over the top left corner of the rows.
void drawKeysOverlay(const ChronogramView_t& view) {
    if (!view.helpShown) return;
    const std::vector<std::string> lines = keyHelpLines(CHRONOGRAM);
    drawBox(view.window, chronoHelpPlacement(lines.size()), keysOverlayGrey, lines, SDL_Color{255, 255, 255, 255});
}

}  // namespace

void composeChronogram(ChronogramView_t& view, const ChronoData_t& data) {
    drawChronogramFrame(view, data, chronogramFrame(view));
    drawPacketPanel(view);
    drawKeysOverlay(view);
    const WindowLayout_t& layout = view.window.layout;
    drawPrompt(view.window, view.prompt, chronoPromptBand(layout.windowWidth, layout.windowHeight));
}

void presentChronogram(ChronogramView_t& view, const ChronoData_t& data) {
    composeChronogram(view, data);
    SDL_RenderPresent(view.window.renderer);
}

void printChronogramLine(const ChronogramView_t& view) {
    const ChronoFrame_t frame = chronogramFrame(view);
    std::cout << "Drawing [ " << frame.viewStart << "; " << frame.viewEnd << " ]  zoom:" << frame.zoom << std::endl;
}

void drawChronogram(ChronogramView_t& view, const ChronoData_t& data) {
    printChronogramLine(view);
    presentChronogram(view, data);
}

void drawChronoCallsOneByOne(SDL_Renderer* renderer, const std::vector<ChronoCall_t>& callsBackwards) {
    for (size_t k = callsBackwards.size(); k-- > 0;) {
        const ChronoCall_t& c = callsBackwards[k];
        SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        if (c.kind == ChronoCall_t::OUTLINE)
            SDL_RenderDrawRect(renderer, &c.rect);
        else if (c.kind == ChronoCall_t::BOX)
            SDL_RenderFillRect(renderer, &c.rect);
        else
            SDL_RenderDrawLine(renderer, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    }
}

namespace {

// The events visible in the frame, drawn in vector order (the shades and the overdraw order depend on it), and
// the view's shade counter moved on past them. They are found through the index, which loading builds: one of
// another event vector would give positions outside this one, so then none is drawn.
void drawVisibleEvents(ChronogramView_t& view, const ChronoData_t& data, const ChronoFrame_t& frame) {
    if (data.eventIndex.eventCount != data.vectEventInfo.size()) return;
    const std::vector<uint32_t>& visible = visibleEventsOf(view.visible, data, frame);
    const std::vector<ChronoCall_t>& calls =
        cachedFrameCallsBackwards(data, visible, view.shadeCounter, frame, view.callCache);
    if (calls.size() < view.composedFromCalls || !drawChronoCallsComposed(view.window.renderer, calls))
        drawChronoCallsOneByOne(view.window.renderer, calls);
    view.shadeCounter = shadeAfter(view.shadeCounter, visible.size());
}

// The rings of the outlined packet's visible events, over the events.
void drawPacketOutlines(ChronogramView_t& view, const ChronoData_t& data, const ChronoFrame_t& frame) {
    if (!view.outlinedPacket || data.eventIndex.eventCount != data.vectEventInfo.size()) return;
    SDL_Renderer* renderer = view.window.renderer;
    const SDL_Color& c = packetRingColour;
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    for (const SDL_Rect& ring :
         packetOutlines(data, visibleEventsOf(view.visible, data, frame), frame, *view.outlinedPacket))
        for (int32_t i = 0; i < packetRingThickness; i++) {
            const SDL_Rect side{ring.x + i, ring.y + i, ring.w - 2 * i, ring.h - 2 * i};
            SDL_RenderDrawRect(renderer, &side);
        }
}

}  // namespace

void drawChronogramFrame(ChronogramView_t& view, const ChronoData_t& data, const ChronoFrame_t& frame) {
    view.frameShade = view.shadeCounter;
    SDL_Renderer* renderer = view.window.renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    const SDL_Color white = {255, 255, 255, 255};
    for (const ChronoLabel_t& label : chronoLabels(view.chronoNodeId,
                                                   data.othersNodesToDisplayVector, frame.firstRow))
        drawText(view.window, label.x, label.y, label.text, white);

    drawVisibleEvents(view, data, frame);
    drawPacketOutlines(view, data, frame);
    drawChronoRuler(view.window, frame, chronoRulerNote(view));
}

std::string chronoRulerNote(const ChronogramView_t& view) {
    std::string note = chronoFollowNote(view.follow);
    if (!view.flow) return note;
    return note + (note.empty() ? "" : ", ") + "flow " + std::to_string(*view.flow);
}

// ============================================================================================================
// Loop
// ============================================================================================================

namespace {

// The view scrolled `rows` rows down (up when negative), over the chronogram node's row and one per other node.
void scrollRows(ChronogramView_t& view, const ChronoData_t& data, int64_t rows) {
    const int32_t rowCount =
        static_cast<int32_t>(std::min<size_t>(data.othersNodesToDisplayVector.size() + 1, INT32_MAX));
    view.firstRow = scrolledFirstRow(view.firstRow, rows, rowCount);
}

// The time window moved to the node's activity by FIT_ACTIVITY, CENTRE_FIRST_EVENT or CENTRE_LAST_EVENT;
// unchanged without events.
ChronoView_t viewOnActivity(const ChronoView_t& view, const ChronoData_t& data, Command_t command) {
    const ChronoActivity_t activity = nodeActivity(data.vectEventInfo);
    if (!activity.any) return view;
    const EventInfo_t &first = data.vectEventInfo[activity.first], &last = data.vectEventInfo[activity.last];
    if (command == Command_t::FIT_ACTIVITY) return fittedView(spanStart(first), spanEnd(last));
    return centredOn(view, spanMiddle(command == Command_t::CENTRE_FIRST_EVENT ? first : last));
}

}  // namespace

void applyChronoAction(ChronogramView_t& view, const ChronoData_t& data, Command_t command) {
    const int32_t page = rowsPerScreen(view.window.layout.windowHeight);
    switch (command) {
        case Command_t::TOGGLE_HELP: view.helpShown = !view.helpShown; break;
        case Command_t::SCROLL_RIGHT: view.view = scrolledRight(view.view); break;
        case Command_t::SCROLL_LEFT: view.view = scrolledLeft(view.view); break;
        case Command_t::ZOOM_IN:
            view.view = zoomedIn(view.view);
            std::cout << "step change:" << view.view.stepDuration << std::endl;
            break;
        case Command_t::ZOOM_OUT: view.view = zoomedOut(view.view); break;
        case Command_t::TOGGLE_COLLISIONS: view.chronoShowCollisions = !view.chronoShowCollisions; break;
        case Command_t::ROW_UP: scrollRows(view, data, -1); break;
        case Command_t::ROW_DOWN: scrollRows(view, data, 1); break;
        case Command_t::PAGE_UP: scrollRows(view, data, -page); break;
        case Command_t::PAGE_DOWN: scrollRows(view, data, page); break;
        case Command_t::FIT_ACTIVITY:
        case Command_t::CENTRE_FIRST_EVENT:
        case Command_t::CENTRE_LAST_EVENT: view.view = viewOnActivity(view.view, data, command); break;
        case Command_t::GO_TO_TIME:
        case Command_t::SET_FLOW:
            view.promptForFlow = command == Command_t::SET_FLOW;
            openPrompt(view.prompt, view.promptForFlow ? flowPromptLabel : "go to time:");
            break;
        default: break;
    }
}

ChronoRedraw_t enterPromptTime(ChronogramView_t& view) {
    simulationTime_t time = 0;
    if (!submittedTime(view.prompt, time)) return ChronoRedraw_t::FRAME;
    view.follow.following = false;
    view.view = centredOn(view.view, time);
    return ChronoRedraw_t::FRAME_AND_LINE;
}

void resizeChronogram(ChronogramView_t& view, int32_t width, int32_t height) {
    view.window.layout.windowWidth = width;
    view.window.layout.windowHeight = height;
}

// ============================================================================================================
// Mouse
// ============================================================================================================

namespace {

// The packet under the cursor in the current frame, its panel lines read again when it changed; none before
// the first motion. True when the panel changed.
bool followHover(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events) {
    ChronoPointer_t& pointer = view.pointer;
    std::optional<uint32_t> hovered;
    if (pointer.moved && data.eventIndex.eventCount == data.vectEventInfo.size()) {
        const ChronoFrame_t frame = chronogramFrame(view);
        hovered = packetAtPixel(data, visibleEventsOf(view.visible, data, frame), frame,
                                view.window.layout.windowHeight, pointer.x, pointer.y);
    }
    if (hovered == pointer.hovered) return false;
    pointer.hovered = hovered;
    pointer.panel.clear();
    if (hovered) pointer.panel = packetPanelLines(packetDetails(data, events, *hovered, view.chronoNodeId));
    return true;
}

// The cursor moved to (x, y): a drag moves the time window with it, any motion the hovered packet.
ChronoRedraw_t moveCursor(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events, int32_t x, int32_t y) {
    ChronoPointer_t& pointer = view.pointer;
    pointer.moved = true;
    pointer.x = x;
    pointer.y = y;
    const ChronoView_t before = view.view;
    if (dragFollows(pointer.press, x, y))
        view.view = draggedView(pointer.viewAtPress, x - pointer.press.pressX, view.window.layout.windowWidth);
    const bool panelChanged = followHover(view, data, events);
    if (view.view.currentTime != before.currentTime) return ChronoRedraw_t::FRAME_AND_LINE;
    return panelChanged ? ChronoRedraw_t::SAME_FRAME : ChronoRedraw_t::NONE;
}

// A wheel turned by `notches` (up positive) with the cursor at (x, y): rows scrolled with Shift, otherwise one zoom
// about the cursor's time per notch, in as "z" does (with its width line), out as "a".
ChronoRedraw_t turnWheel(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events, int32_t notches,
                         int32_t x, int32_t y) {
    if (notches == 0) return ChronoRedraw_t::NONE;
    view.pointer.moved = true;
    view.pointer.x = x;
    view.pointer.y = y;
    if ((SDL_GetModState() & KMOD_SHIFT) != 0) {
        scrollRows(view, data, -notches);
        followHover(view, data, events);
        return ChronoRedraw_t::FRAME;
    }
    const int32_t width = view.window.layout.windowWidth;
    for (int32_t i = 0; i < std::abs(notches); i++) {
        if (notches > 0) {
            view.view = zoomedInAbout(view.view, x, width);
            std::cout << "step change:" << view.view.stepDuration << std::endl;
        } else {
            view.view = zoomedOutAbout(view.view, x, width);
        }
    }
    followHover(view, data, events);
    return ChronoRedraw_t::FRAME_AND_LINE;
}

// The left button released at (x, y) after a press that did not drag: the packet there prints its line and is
// outlined on every row; a click on no packet takes the outline away. True when the outlined packet changed.
bool clickAt(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events, int32_t x, int32_t y) {
    if (data.eventIndex.eventCount != data.vectEventInfo.size()) return false;
    const ChronoFrame_t frame = chronogramFrame(view);
    const std::optional<uint32_t> packet =
        packetAtPixel(data, visibleEventsOf(view.visible, data, frame), frame, view.window.layout.windowHeight, x, y);
    if (packet) std::cout << packetConsoleLine(packetDetails(data, events, *packet, view.chronoNodeId)) << std::endl;
    const std::optional<PacketId_t> outlined = packet ? packetOfEvent(data, *packet) : std::nullopt;
    if (outlined == view.outlinedPacket) return false;
    view.outlinedPacket = outlined;
    return true;
}

}  // namespace

ChronoRedraw_t handleChronoMouse(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events,
                                 const SDL_Event& event) {
    ChronoPointer_t& pointer = view.pointer;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (pressStarts(pointer.press, event)) pointer.viewAtPress = view.view;
            return ChronoRedraw_t::NONE;
        case SDL_MOUSEBUTTONUP:
            if (clickEnds(pointer.press, event) && clickAt(view, data, events, event.button.x, event.button.y))
                return ChronoRedraw_t::SAME_FRAME;
            return ChronoRedraw_t::NONE;
        case SDL_MOUSEMOTION: return moveCursor(view, data, events, event.motion.x, event.motion.y);
        case SDL_MOUSEWHEEL: {
            const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            return turnWheel(view, data, events, notches, event.wheel.mouseX, event.wheel.mouseY);
        }
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_LEAVE) return ChronoRedraw_t::NONE;
            pointer.moved = false;
            return followHover(view, data, events) ? ChronoRedraw_t::SAME_FRAME : ChronoRedraw_t::NONE;
        default: return ChronoRedraw_t::NONE;
    }
}

// ============================================================================================================
// Events
// ============================================================================================================

namespace {

// What the frames and the pointer kept of the events: found again from the data at the next frame.
void forgetEvents(ChronogramView_t& view) {
    view.visible.valid = false;
    view.callCache.valid = false;
    view.callCache.pulsesMeet.clear();
    view.pointer.hovered.reset();
    view.pointer.panel.clear();
}

}  // namespace

ChronoRedraw_t enterPromptFlow(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                               const ViewOptions_t& options) {
    std::optional<int32_t> flow;
    if (!submittedFlow(view.prompt, events.fileName(), flow)) return ChronoRedraw_t::FRAME;
    view.flow = flow;
    events.setFilePos(0);
    data = loadNodeEvents(events, chronoLoadOptions(view, options));
    forgetEvents(view);
    scrollRows(view, data, 0);
    followHover(view, data, events);
    return ChronoRedraw_t::FRAME_AND_LINE;
}

namespace {

// A key of the open prompt: Ctrl+q quits, the prompt takes the others (q with another modifier is text).
ChronoRedraw_t handlePromptKey(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                               const ViewOptions_t& options, const SDL_Keysym& key) {
    switch (promptKeyOrQuit(view.prompt, key)) {
        case PromptOutcome_t::IGNORED: return ChronoRedraw_t::NONE;
        case PromptOutcome_t::SUBMITTED:
            return view.promptForFlow ? enterPromptFlow(view, data, events, options) : enterPromptTime(view);
        default: return ChronoRedraw_t::FRAME;
    }
}

// One input event: the quit event, a new window size, the mouse, text typed into the open prompt, or a key.
ChronoRedraw_t handleChronoEvent(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                                 const ViewOptions_t& options, const SDL_Event& event) {
    if (event.type == SDL_QUIT) quitView();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resizeChronogram(view, event.window.data1, event.window.data2);
        followHover(view, data, events);
        return ChronoRedraw_t::FRAME;
    }
    const ChronoRedraw_t mouse = handleChronoMouse(view, data, events, event);
    // A drag or a turn of the wheel that moved the time window stops following, as a key would.
    if (mouse == ChronoRedraw_t::FRAME_AND_LINE) view.follow.following = false;
    if (mouse != ChronoRedraw_t::NONE) return mouse;
    if (event.type == SDL_TEXTINPUT && view.prompt.open) {
        typePromptText(view.prompt, event.text.text);
        return ChronoRedraw_t::FRAME;
    }
    if (event.type != SDL_KEYDOWN) return ChronoRedraw_t::NONE;
    if (view.prompt.open) return handlePromptKey(view, data, events, options, event.key.keysym);
    const Command_t command = keyCommand(CHRONOGRAM, event.key.keysym.sym, event.key.keysym.mod);
    if (command == Command_t::NONE) return ChronoRedraw_t::NONE;
    if (command == Command_t::QUIT) quitView();
    followChronoCommand(view.follow, command);
    applyChronoAction(view, data, command);
    followPromptTextInput(view.prompt);
    followHover(view, data, events);
    // The keys overlay leaves the frame under it as it was, its shades included.
    if (command == Command_t::TOGGLE_HELP) return ChronoRedraw_t::SAME_FRAME;
    return printsFrameLine(command) ? ChronoRedraw_t::FRAME_AND_LINE : ChronoRedraw_t::FRAME;
}

// Starts watching the followed log, and takes in what its writer added since it was read.
void startFollowing(ChronogramView_t& view, ChronoData_t& data, LogOutput& events, const ViewOptions_t& options) {
    view.follow.on = true;
    view.logWatch = std::make_unique<ViewLogWatch_t>();
    startViewLogWatch(*view.logWatch, events.fileName());
    followChronoLog(view, data, events, options);
}

}  // namespace

ChronoRedraw_t followChronoLog(ChronogramView_t& view, ChronoData_t& data, LogOutput& events,
                               const ViewOptions_t& options) {
    if (takeInLogChange(view.follow, events, chronoLoadOptions(view, options), data) == ChronoLogChange_t::NONE)
        return ChronoRedraw_t::NONE;
    forgetEvents(view);
    scrollRows(view, data, 0);
    followHover(view, data, events);
    if (!view.follow.following) return ChronoRedraw_t::FRAME;
    const ChronoView_t before = view.view;
    view.view = viewOnActivity(view.view, data, Command_t::CENTRE_LAST_EVENT);
    const bool moved = view.view.currentTime != before.currentTime || view.view.stepDuration != before.stepDuration;
    return moved ? ChronoRedraw_t::FRAME_AND_LINE : ChronoRedraw_t::FRAME;
}

void mainSDLLoopChrono(const Window2d_t& window, ChronoData_t data, LogOutput& events, const ViewOptions_t& options) {
    ChronogramView_t view = openChronogramView(window, options);
    // A click that gives the window the focus acts as any other: SDL would drop a press that follows a focus
    // change within a few milliseconds.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL starts with text input on: it stays off until the prompt opens, so that keys give no text.
    followPromptTextInput(view.prompt);
    if (options.followLog) startFollowing(view, data, events, options);
    std::cout << "width: " << window.layout.windowWidth << std::endl;
    drawChronogram(view, data);
    SDL_Event event;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) continue;
        const bool logChanged = view.logWatch && takeLogChangeEvent(*view.logWatch, event);
        switch (logChanged ? followChronoLog(view, data, events, options)
                           : handleChronoEvent(view, data, events, options, event)) {
            case ChronoRedraw_t::NONE: break;
            case ChronoRedraw_t::SAME_FRAME:
                view.shadeCounter = view.frameShade;
                presentChronogram(view, data);
                break;
            case ChronoRedraw_t::FRAME: presentChronogram(view, data); break;
            case ChronoRedraw_t::FRAME_AND_LINE: drawChronogram(view, data); break;
        }
    }
}
