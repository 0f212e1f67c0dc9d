// The chronogram: the time line of the chronogram node's events, one row per transmitter, with pulse-level
// overlap marks, and its keyboard loop. Reads the chronogram data (rebuilding its index if the event vector
// changed) and the pulse duration, step length, initial time skip and chronogram node of the scenario; the loop
// holds the view record (time window, collision flag, shade counter), which the keys change.
//
// Sections: frame context, visibility and overlaps, view changes and keys, labels, drawing, loop. The
// per-event draw records and the calls of a frame are computed in chrono_calls.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "dravik/chronogram.h"
#include "scenario_parameters.h"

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
    frame.zoom = static_cast<double>(windowWidth) / static_cast<double>(stepDuration);
    frame.pulseDuration = pulseDuration;
    frame.windowWidth = windowWidth;
    frame.showCollisions = showCollisions;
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
// start + k x interval + pulseDuration < limit, k >= 0, at most `remaining`. The first one does.
int64_t pulsesEndingBefore(uint64_t start, uint64_t interval, simulationTime_t pulseDuration, simulationTime_t limit,
                           int64_t remaining) {
    const __int128 room = static_cast<__int128>(limit) - pulseDuration - static_cast<int64_t>(start);  // > 0
    const __int128 count = (room - 1) / interval + 1;
    return count < remaining ? static_cast<int64_t>(count) : remaining;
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

ChronoKeyAction_t chronoKeyAction(SDL_Keycode key, uint16_t modifiers) {
    switch (key) {
        case SDLK_SPACE:
        case SDLK_RIGHT: return ChronoKeyAction_t::SCROLL_RIGHT;
        case SDLK_LEFT: return ChronoKeyAction_t::SCROLL_LEFT;
        case SDLK_z: return ChronoKeyAction_t::ZOOM_IN;
        case SDLK_a: return ChronoKeyAction_t::ZOOM_OUT;
        case SDLK_c: return ChronoKeyAction_t::TOGGLE_COLLISIONS;
        case SDLK_q: return modifiers != 0 ? ChronoKeyAction_t::QUIT : ChronoKeyAction_t::NONE;
        default: return ChronoKeyAction_t::NONE;
    }
}

// ============================================================================================================
// Labels
// ============================================================================================================

int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId) {
    const auto found = rowByNodeId.find(transmitterId);
    return found == rowByNodeId.end() ? 0 : found->second;
}

std::vector<ChronoLabel_t> chronoLabels(int32_t chronoNodeId, const std::vector<int32_t>& others) {
    std::vector<ChronoLabel_t> labels;
    char text[256];
    snprintf(text, sizeof(text), "%s%d", "Node ", chronoNodeId);
    labels.push_back({labelX, 0, text});
    int32_t yBase = 0;
    for (int32_t id : others) {
        yBase += rowHeight;
        snprintf(text, sizeof(text), "%s%d", "Node ", id);
        labels.push_back({labelX, yBase, text});
    }
    return labels;
}

// ============================================================================================================
// Drawing
// ============================================================================================================

ChronogramView_t openChronogramView(const Window2d_t& window) {
    const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
    ChronogramView_t view;
    view.window = window;
    view.view = ChronoView_t{sp->getInitialTimeSkip(), sp->getStepDuration()};
    return view;
}

ChronoFrame_t chronogramFrame(const ChronogramView_t& view) {
    return chronoFrame(view.view.currentTime, view.view.stepDuration, view.window.layout.windowWidth,
                       ScenarioParameters::scenarioParameters->getPulseDuration(), view.chronoShowCollisions);
}

void drawChronogram(ChronogramView_t& view, ChronoData_t& data) {
    const ChronoFrame_t frame = chronogramFrame(view);
    std::cout << "Drawing [ " << frame.viewStart << "; " << frame.viewEnd << " ]  zoom:" << frame.zoom << std::endl;
    drawChronogramFrame(view, data, frame);
    SDL_RenderPresent(view.window.renderer);
}

void drawChronogramFrame(ChronogramView_t& view, ChronoData_t& data, const ChronoFrame_t& frame) {
    SDL_Renderer* renderer = view.window.renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    const SDL_Color white = {255, 255, 255, 255};
    for (const ChronoLabel_t& label :
         chronoLabels(ScenarioParameters::scenarioParameters->getChronoNodeId(), data.othersNodesToDisplayVector))
        drawText(view.window, label.x, label.y, label.text, white);

    // The index follows the event vector: built after loading, built again if the vector was replaced.
    if (data.eventIndex.eventCount != data.vectEventInfo.size()) buildEventIndex(data.vectEventInfo, data.eventIndex);
    // The visible events, drawn in vector order: the shades and the overdraw order depend on it.
    findVisibleEvents(data.vectEventInfo, data.eventIndex, frame.viewStart, frame.viewEnd, view.visible);
    const std::vector<ChronoCall_t> calls = chronoFrameCallsBackwards(data, view.visible, view.shadeCounter, frame);
    for (size_t k = calls.size(); k-- > 0;) {
        const ChronoCall_t& c = calls[k];
        SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        if (c.kind == ChronoCall_t::OUTLINE)
            SDL_RenderDrawRect(renderer, &c.rect);
        else if (c.kind == ChronoCall_t::BOX)
            SDL_RenderFillRect(renderer, &c.rect);
        else
            SDL_RenderDrawLine(renderer, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    }
    view.shadeCounter = shadeAfter(view.shadeCounter, view.visible.size());
}

// ============================================================================================================
// Loop
// ============================================================================================================

void mainSDLLoopChrono(const Window2d_t& window, ChronoData_t& data) {
    ChronogramView_t view = openChronogramView(window);
    std::cout << "width: " << window.layout.windowWidth << std::endl;
    drawChronogram(view, data);
    SDL_Event event;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) continue;
        if (event.type == SDL_QUIT) {
            SDL_Quit();
            endProcess(0);
        }
        if (event.type != SDL_KEYDOWN) continue;
        ChronoView_t changed = view.view;
        switch (chronoKeyAction(event.key.keysym.sym, event.key.keysym.mod)) {
            case ChronoKeyAction_t::NONE: continue;
            case ChronoKeyAction_t::QUIT: SDL_Quit(); endProcess(0);
            case ChronoKeyAction_t::SCROLL_RIGHT: changed = scrolledRight(view.view); break;
            case ChronoKeyAction_t::SCROLL_LEFT: changed = scrolledLeft(view.view); break;
            case ChronoKeyAction_t::ZOOM_IN:
                changed = zoomedIn(view.view);
                std::cout << "step change:" << changed.stepDuration << std::endl;
                break;
            case ChronoKeyAction_t::ZOOM_OUT: changed = zoomedOut(view.view); break;
            case ChronoKeyAction_t::TOGGLE_COLLISIONS: view.chronoShowCollisions = !view.chronoShowCollisions; break;
        }
        view.view = changed;
        drawChronogram(view, data);
    }
}
