// The run's overview as a view holds it: the background summary pass, whether the strip is shown (v), its bars
// kept while the strip and the summary stay, and the left press that scrubs along it; the strip drawn into a 2D
// window or queued as triangles of the 3D renderer, and the mouse on it. The arithmetic is in overview.h.
#ifndef DRAVIK_RUN_OVERVIEW_H
#define DRAVIK_RUN_OVERVIEW_H

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravik/overview.h"
#include "dravik/summary_task.h"
#include "renderer.h"

struct RunOverview_t {
    std::unique_ptr<SummaryTask_t> task;  // the summary shown; none before the view's first frame
    // Under --follow, the pass over the grown log, its summary shown once it ends; and a pass asked for while
    // another runs, started when that one ends.
    std::unique_ptr<SummaryTask_t> next;
    bool refreshAsked = false;
    std::string path;        // of the events log
    std::optional<int32_t> flow;  // the one flow counted (the view's flow filter); none for every flow
    uint32_t eventType = 0;  // SDL's event type of the passes' ends, registered at the first start
    bool shown = false;
    bool scrubbing = false;  // a left press in the strip not yet released
    // The bars of the last strip drawn, for that strip and summary.
    std::vector<OverviewBar_t> bars;
    SDL_Rect barsStrip{0, 0, 0, 0};
    const RunSummary_t* barsSummary = nullptr;
};

// Starts the summary pass over the log at `path`, once, counting `flow` alone when given.
void startRunOverview(RunOverview_t& overview, const std::string& path, std::optional<int32_t> flow);
// The view's flow filter now: a summary of another flow is read anew (refreshRunOverview).
void followOverviewFlow(RunOverview_t& overview, std::optional<int32_t> flow);
// The followed log changed: a pass over it is started, or once the one running ended; the summary shown stays until
// the new one comes.
void refreshRunOverview(RunOverview_t& overview);
// The run's summary once the pass ended; null before.
const RunSummary_t* overviewSummary(const RunOverview_t& overview);
// Whether the event is the end of one of the view's summary passes: it is taken then, and a pass asked for since
// started.
bool takeOverviewEvent(RunOverview_t& overview, const SDL_Event& event);
// Whether the end of the pass changes what the view shows: the strip is shown, or the progress line was.
bool overviewEndRedraws(const RunOverview_t& overview);
// The progress line of the pass for the view's status (summaryProgressLine), empty once it ended.
std::string overviewProgressLine(const RunOverview_t& overview);
// How long a view may wait for input before the progress line is drawn anew, ms; -1 for no limit.
int overviewWaitMs(const RunOverview_t& overview);

// The bars of `strip`, binned again only when the strip or the summary changed.
const std::vector<OverviewBar_t>& overviewBarsOf(RunOverview_t& overview, const SDL_Rect& strip);
// Draws the strip, when shown, into a 2D renderer: its background, its bars, and the frame of the mark of
// [from, to) fs; while the summary is being read, the background alone.
void drawOverviewStrip(SDL_Renderer* renderer, RunOverview_t& overview, const SDL_Rect& strip, simulationTime_t from,
                       simulationTime_t to);
// Two triangles filling the pixels of `rect` in `colour`, opaque, in the text space of a 3D window of width x height
// pixels.
void addPixelQuad(std::vector<Point>& triangles, const SDL_Rect& rect, SDL_Color colour, int32_t width, int32_t height);
// The strip's triangles for the 3D renderer's overlay (text space of a window of width x height pixels).
std::vector<Point> overviewTriangles(RunOverview_t& overview, const SDL_Rect& strip, simulationTime_t from,
                                     simulationTime_t to, int32_t width, int32_t height);

// A mouse event as the shown strip takes it: a left press in it starts a scrub, a motion while scrubbing goes on
// with it, and a release ends it. `taken` when the event was the strip's (the view then leaves it alone), with
// the time to go to for the press and each motion of the scrub.
struct OverviewInput_t {
    bool taken = false;
    std::optional<simulationTime_t> time;  // fs
};
OverviewInput_t overviewMouse(RunOverview_t& overview, const SDL_Rect& strip, const SDL_Event& event);
// The input's time when it lies outside the step [start, end) fs: a scrub moves on only where another step begins.
std::optional<simulationTime_t> timeOutsideStep(const OverviewInput_t& input, simulationTime_t start,
                                                simulationTime_t end);

#endif
