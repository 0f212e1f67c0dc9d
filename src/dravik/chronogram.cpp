// The chronogram: the time line of the chronogram node's events, one row per transmitter, with pulse-level
// overlap marks, and its keyboard and mouse loop. Reads the chronogram data and the events log again for the
// items of a packet under the mouse; the loop holds the view record (chronogram node, pulse duration, time window,
// collision flag, shade counter, first row, time prompt, keys overlay, pointer, window size, and the frame calls
// and meeting pulses its frames found), opened from the options record, which the keys, the mouse, the window's
// size and the frames change.
//
// Sections: frame context, visibility and overlaps, view changes and keys, labels, drawing, loop, mouse,
// events. The per-event draw records and the calls of a frame are computed in chrono_calls.cpp, the time ruler
// in chrono_ruler.cpp, the hit test, packet texts and mouse time windows in chrono_pointer.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "dravik/chronogram.h"
#include "dravik/chrono_pointer.h"
#include "dravik/chrono_ruler.h"
#include "dravik/map_overlays.h"
#include "dravik/time_text.h"

namespace {

// Column of the row labels, pixels.
const int32_t labelX = 20;

}  // namespace

// ============================================================================================================
// Frame context
// ============================================================================================================

ChronoFrame_t chronoFrame(simulationTime_t currentTime, simulationTime_t stepDuration, int32_t windowWidth,
                          simulationTime_t pulseDuration, bool showCollisions) {
    ChronoFrame_t frame;
    frame.viewStart = currentTime;
    frame.viewEnd = saturatingAdd(currentTime, stepDuration);
    frame.duration = stepDuration;
    frame.zoom = static_cast<double>(windowWidth) / static_cast<double>(stepDuration);
    frame.pulseDuration = pulseDuration;
    frame.windowWidth = windowWidth;
    frame.showCollisions = showCollisions;
    frame.firstRow = 0;
    return frame;
}

// ============================================================================================================
// Visibility and overlaps
// ============================================================================================================

bool isEventVisible(simulationTime_t startDate, simulationTime_t endDate, simulationTime_t viewStart,
                    simulationTime_t viewEnd) {
    const bool covers = startDate <= viewStart && endDate >= viewEnd;
    const bool startsInside = startDate >= viewStart && startDate <= viewEnd;
    const bool endsInside = endDate >= viewStart && endDate <= viewEnd;
    return covers || startsInside || endsInside;
}

void findVisibleEvents(const std::vector<EventInfo_t>& events, const EventIndex_t& index, simulationTime_t viewStart,
                       simulationTime_t viewEnd, std::vector<uint32_t>& visible) {
    visible.clear();
    if (countEventsNear(index, viewStart, viewEnd) > events.size() / 8) {
        // A wide window: one pass over the events in vector order costs less than sorting the many found.
        for (size_t p = 0; p < events.size(); p++)
            if (isEventVisible(events[p].startDate, events[p].endDate, viewStart, viewEnd))
                visible.push_back(static_cast<uint32_t>(p));
        return;
    }
    // A visible event's span meets the window (it covers it, or one of its dates lies inside).
    findEventsMeeting(index, viewStart, viewEnd, visible);
    visible.erase(std::remove_if(visible.begin(), visible.end(),
                                 [&](uint32_t p) {
                                     return !isEventVisible(events[p].startDate, events[p].endDate, viewStart, viewEnd);
                                 }),
                  visible.end());
    std::sort(visible.begin(), visible.end());
}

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

bool eventsOverlap(const EventInfo_t& e, const EventInfo_t& p) {
    return e.startDate <= p.endDate && e.endDate >= p.startDate;
}

namespace {

// Whether every pulse of e starts and ends well inside the time range and the pulses move forward: the walk's
// arithmetic then never wraps nor saturates, and runs of pulses can be passed in one step.
bool pulsesMoveForwardInRange(const EventInfo_t& e, simulationTime_t pulseDuration) {
    const __int128 limit = static_cast<__int128>(1) << 61;
    const __int128 interval = static_cast<__int128>(e.beta) * pulseDuration;
    const __int128 lastStart = e.startDate + static_cast<__int128>(std::max(e.size - 1, 0)) * interval;
    return pulseDuration > 0 && pulseDuration < limit && interval > 0 && interval < limit && e.startDate > -limit &&
           lastStart < limit;
}

// How many pulses of a train, from the one starting at `start` (fs) on, end before `limit` (fs): those with
// start + k x interval + pulseDuration < limit, k >= 0, at most `remaining`. The first one does. Both trains
// move forward in range (pulsesMoveForwardInRange): every start, the limit and the duration lie within 2^61 fs
// of 0, so the room below fits in 64 bits and the division is a 64-bit one.
int64_t pulsesEndingBefore(uint64_t start, uint64_t interval, simulationTime_t pulseDuration, simulationTime_t limit,
                           int64_t remaining) {
    const int64_t room = limit - pulseDuration - static_cast<int64_t>(start);  // > 0
    const int64_t count = (room - 1) / static_cast<int64_t>(interval) + 1;
    return count < remaining ? count : remaining;
}

// a / b rounded down and up, b > 0.
int64_t floorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilDivide(int64_t a, int64_t b) { return -floorDivide(-a, b); }

// The first pulse of e that meets a pulse of p, for two trains of one interval (fs) that move forward in range
// (pulsesMoveForwardInRange): pulse i of e and pulse k of p meet exactly when d - m x interval lies in
// [-tp, tp], with d = e's start - p's start and m = k - i, that is for m from ceil((d - tp) / interval) to
// floor((d + tp) / interval), and i and k inside their trains for m from 1 - e.size to p.size - 1. The first
// pulse of e among them is that of the largest m. False when no pulses meet. Every value stays within 2^63.
bool firstMeetingOfOneInterval(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t tp, int64_t interval,
                               simulationTime_t& first) {
    if (e.size <= 0 || p.size <= 0) return false;
    const int64_t d = e.startDate - p.startDate;
    const int64_t lowest = std::max<int64_t>(ceilDivide(d - tp, interval), 1 - static_cast<int64_t>(e.size));
    const int64_t highest = std::min<int64_t>(floorDivide(d + tp, interval), static_cast<int64_t>(p.size) - 1);
    if (lowest > highest) return false;
    first = e.startDate + std::max<int64_t>(0, -highest) * interval;
    return true;
}

}  // namespace

void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly) {
    const simulationTime_t tp = pulseDuration;
    // Pulse starts move on by their interval (fs), wrapping as pulseStart does.
    const uint64_t interval1 = static_cast<uint64_t>(pulseStart(0, 1, e.beta, tp));
    const uint64_t interval2 = static_cast<uint64_t>(pulseStart(0, 1, p.beta, tp));
    uint64_t start1 = static_cast<uint64_t>(e.startDate), start2 = static_cast<uint64_t>(p.startDate);
    int64_t p1Count = 0, p2Count = 0;
    // Where nothing wraps, a run of pulses of one train that all end before the other train's current pulse
    // starts is passed at once: those pulses meet nothing and move nothing else.
    const bool passRuns = pulsesMoveForwardInRange(e, tp) && pulsesMoveForwardInRange(p, tp);
    // Trains of one interval, the common case (one beta for the whole run), give their first meeting at once.
    if (firstOnly && passRuns && interval1 == interval2) {
        simulationTime_t first;
        if (firstMeetingOfOneInterval(e, p, tp, static_cast<int64_t>(interval1), first)) marks.push_back(first);
        return;
    }
    while (p1Count < e.size && p2Count < p.size) {
        const simulationTime_t b1Start = static_cast<simulationTime_t>(start1);
        const simulationTime_t b1End = saturatingAdd(b1Start, tp);
        const simulationTime_t b2Start = static_cast<simulationTime_t>(start2);
        const simulationTime_t b2End = saturatingAdd(b2Start, tp);
        if (b1End < b2Start) {
            // All but the last pulse of e's run: the step past the last one may move p's train on too.
            const int64_t run = passRuns ? pulsesEndingBefore(start1, interval1, tp, b2Start, e.size - p1Count) : 1;
            if (run > 1) {
                p1Count += run - 1;
                start1 += static_cast<uint64_t>(run - 1) * interval1;
                continue;
            }
            p1Count++;
            start1 += interval1;
            if (b2End < static_cast<simulationTime_t>(start1)) {
                p2Count++;
                start2 += interval2;
            }
        } else if (b2End < b1Start) {
            const int64_t run = passRuns ? pulsesEndingBefore(start2, interval2, tp, b1Start, p.size - p2Count) : 1;
            p2Count += run;
            start2 += static_cast<uint64_t>(run) * interval2;
        } else {
            marks.push_back(b1Start);
            if (firstOnly) return;
            p1Count++;
            start1 += interval1;
            p2Count++;
            start2 += interval2;
        }
    }
}

void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, std::vector<uint32_t>& candidates,
                      OverlapMarks_t& marks) {
    marks.overlapsAnother = false;
    marks.pulseCollisions.clear();
    if (detail == MarkDetail_t::NONE) return;
    candidates.clear();
    // Every event that overlaps e has a span that meets e's span.
    findEventsMeeting(index, std::min(e.startDate, e.endDate), std::max(e.startDate, e.endDate), candidates);
    const bool firstOnly = detail == MarkDetail_t::ANY;
    for (uint32_t position : candidates) {
        const EventInfo_t& p = events[position];
        if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
        marks.overlapsAnother = true;
        if (detail == MarkDetail_t::TICK) break;
        walkPulseTrains(e, p, pulseDuration, marks.pulseCollisions, firstOnly);
        if (firstOnly && !marks.pulseCollisions.empty()) break;
    }
    std::sort(marks.pulseCollisions.begin(), marks.pulseCollisions.end());
    marks.pulseCollisions.erase(std::unique(marks.pulseCollisions.begin(), marks.pulseCollisions.end()),
                                marks.pulseCollisions.end());
}

// ============================================================================================================
// View changes and keys
// ============================================================================================================

ChronoView_t scrolledRight(const ChronoView_t& view) {
    return {saturatingAdd(view.currentTime, view.stepDuration / 4), view.stepDuration};
}

ChronoView_t scrolledLeft(const ChronoView_t& view) {
    return {saturatingAdd(view.currentTime, -(view.stepDuration / 4)), view.stepDuration};
}

ChronoView_t zoomedIn(const ChronoView_t& view) {
    const double width = static_cast<double>(view.stepDuration);
    ChronoView_t zoomed;
    zoomed.currentTime = saturatingTrunc(static_cast<double>(view.currentTime) + 0.1 * width);
    // Never narrower than 1 fs: the scale (pixels per fs) stays finite.
    zoomed.stepDuration = std::max<simulationTime_t>(1, saturatingTrunc(0.8 * width));
    return zoomed;
}

ChronoView_t zoomedOut(const ChronoView_t& view) {
    ChronoView_t zoomed;
    zoomed.stepDuration = saturatingTrunc(1.25 * static_cast<double>(view.stepDuration));
    zoomed.currentTime =
        saturatingTrunc(static_cast<double>(view.currentTime) - 0.1 * static_cast<double>(zoomed.stepDuration));
    return zoomed;
}

namespace {

const simulationTime_t largestTime = INT64_MAX, smallestTime = INT64_MIN;  // fs

// A time computed in 128 bits, clamped to the 64-bit range (fs).
simulationTime_t clampedTime(__int128 time) {
    return static_cast<simulationTime_t>(std::min<__int128>(std::max<__int128>(time, smallestTime), largestTime));
}

}  // namespace

ChronoView_t fittedView(simulationTime_t from, simulationTime_t to) {
    const __int128 span = static_cast<__int128>(to) - from;
    const __int128 margin = (span + 49) / 50;  // 2 % of the span, rounded up
    const __int128 start = clampedTime(from - margin), end = clampedTime(to + margin);
    if (end - start > largestTime) {
        // Longer than any window: the longest one about the middle, inside the range.
        const __int128 middle = (start + end) >> 1;  // rounded down
        const __int128 left =
            std::min<__int128>(std::max<__int128>(middle - largestTime / 2, start), end - largestTime);
        return {static_cast<simulationTime_t>(left), largestTime};
    }
    return {static_cast<simulationTime_t>(start),
            std::max<simulationTime_t>(1, static_cast<simulationTime_t>(end - start))};
}

ChronoView_t centredOn(const ChronoView_t& view, simulationTime_t time) {
    return {clampedTime(static_cast<__int128>(time) - view.stepDuration / 2), view.stepDuration};
}

simulationTime_t spanMiddle(const EventInfo_t& e) {
    return static_cast<simulationTime_t>((static_cast<__int128>(spanStart(e)) + spanEnd(e)) >> 1);
}

ChronoActivity_t nodeActivity(const std::vector<EventInfo_t>& events) {
    ChronoActivity_t activity{!events.empty(), 0, 0};
    for (uint32_t p = 1; p < events.size(); p++) {
        if (spanStart(events[p]) < spanStart(events[activity.first])) activity.first = p;
        if (spanEnd(events[p]) >= spanEnd(events[activity.last])) activity.last = p;
    }
    return activity;
}

int32_t rowsPerScreen(int32_t windowHeight) { return std::max(1, (windowHeight - rulerHeight) / rowHeight); }

int32_t scrolledFirstRow(int32_t firstRow, int64_t rows, int32_t rowCount) {
    const __int128 row = static_cast<__int128>(firstRow) + rows;
    return static_cast<int32_t>(std::max<__int128>(0, std::min<__int128>(row, std::max(0, rowCount - 1))));
}

bool printsFrameLine(Command_t command) {
    switch (command) {
        case Command_t::ROW_UP:
        case Command_t::ROW_DOWN:
        case Command_t::PAGE_UP:
        case Command_t::PAGE_DOWN:
        case Command_t::GO_TO_TIME:
        case Command_t::TOGGLE_HELP:
        case Command_t::NONE:
        case Command_t::QUIT: return false;
        default: return true;
    }
}

// ============================================================================================================
// Labels
// ============================================================================================================

int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId) {
    const auto found = rowByNodeId.find(transmitterId);
    return found == rowByNodeId.end() ? 0 : found->second;
}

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

ChronogramView_t openChronogramView(const Window2d_t& window, const ViewOptions_t& options) {
    ChronogramView_t view;
    view.window = window;
    view.chronoNodeId = options.chronoNodeId;
    view.pulseDuration = options.pulseDuration;
    view.view = ChronoView_t{options.initialTimeSkip, options.stepDuration};
    return view;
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
    drawChronoRuler(view.window, frame);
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
        case Command_t::GO_TO_TIME: openPrompt(view.prompt, "go to time:"); break;
        default: break;
    }
}

ChronoRedraw_t enterPromptTime(ChronogramView_t& view) {
    simulationTime_t time = 0;
    if (!submittedTime(view.prompt, time)) return ChronoRedraw_t::FRAME;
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

// The left button released at (x, y) after a press that did not drag: the packet there prints its line.
void clickAt(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events, int32_t x, int32_t y) {
    if (data.eventIndex.eventCount != data.vectEventInfo.size()) return;
    const ChronoFrame_t frame = chronogramFrame(view);
    const std::optional<uint32_t> packet =
        packetAtPixel(data, visibleEventsOf(view.visible, data, frame), frame, view.window.layout.windowHeight, x, y);
    if (packet) std::cout << packetConsoleLine(packetDetails(data, events, *packet, view.chronoNodeId)) << std::endl;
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
            if (clickEnds(pointer.press, event)) clickAt(view, data, events, event.button.x, event.button.y);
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

// A key of the open prompt: Ctrl+q quits, the prompt takes the others (q with another modifier is text).
ChronoRedraw_t handlePromptKey(ChronogramView_t& view, const SDL_Keysym& key) {
    switch (promptKeyOrQuit(view.prompt, key)) {
        case PromptOutcome_t::IGNORED: return ChronoRedraw_t::NONE;
        case PromptOutcome_t::SUBMITTED: return enterPromptTime(view);
        default: return ChronoRedraw_t::FRAME;
    }
}

// One input event: the quit event, a new window size, the mouse, text typed into the open prompt, or a key.
ChronoRedraw_t handleChronoEvent(ChronogramView_t& view, const ChronoData_t& data, LogOutput& events,
                                 const SDL_Event& event) {
    if (event.type == SDL_QUIT) quitView();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resizeChronogram(view, event.window.data1, event.window.data2);
        followHover(view, data, events);
        return ChronoRedraw_t::FRAME;
    }
    const ChronoRedraw_t mouse = handleChronoMouse(view, data, events, event);
    if (mouse != ChronoRedraw_t::NONE) return mouse;
    if (event.type == SDL_TEXTINPUT && view.prompt.open) {
        typePromptText(view.prompt, event.text.text);
        return ChronoRedraw_t::FRAME;
    }
    if (event.type != SDL_KEYDOWN) return ChronoRedraw_t::NONE;
    if (view.prompt.open) return handlePromptKey(view, event.key.keysym);
    const Command_t command = keyCommand(CHRONOGRAM, event.key.keysym.sym, event.key.keysym.mod);
    if (command == Command_t::NONE) return ChronoRedraw_t::NONE;
    if (command == Command_t::QUIT) quitView();
    applyChronoAction(view, data, command);
    followPromptTextInput(view.prompt);
    followHover(view, data, events);
    // The keys overlay leaves the frame under it as it was, its shades included.
    if (command == Command_t::TOGGLE_HELP) return ChronoRedraw_t::SAME_FRAME;
    return printsFrameLine(command) ? ChronoRedraw_t::FRAME_AND_LINE : ChronoRedraw_t::FRAME;
}

}  // namespace

void mainSDLLoopChrono(const Window2d_t& window, const ChronoData_t& data, LogOutput& events,
                       const ViewOptions_t& options) {
    ChronogramView_t view = openChronogramView(window, options);
    // A click that gives the window the focus acts as any other: SDL would drop a press that follows a focus
    // change within a few milliseconds.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL starts with text input on: it stays off until the prompt opens, so that keys give no text.
    followPromptTextInput(view.prompt);
    std::cout << "width: " << window.layout.windowWidth << std::endl;
    drawChronogram(view, data);
    SDL_Event event;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) continue;
        switch (handleChronoEvent(view, data, events, event)) {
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
