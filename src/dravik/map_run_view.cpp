// The 2D map's overview strip and whole-run colouring, drawn over the frame and driven by their keys and the mouse.
#include "dravik/map_run_view.h"

#include "dravik/prompt_window.h"

using namespace std;

// Connects the run summary and the per-node totals to the map's view record. A key changes flags
// in that record through applyRunAction, and the drawing functions read them when a frame is next
// built. Within a frame, mapTotalsColours has to run before drawMapRun, because the legend prints
// the largest count that the colouring left in the view. Drawing and mouse handling both take the
// strip's rectangle from mapStrip, so a press is tested against the same pixels that were painted.
SDL_Rect mapStrip(const MapView_t& view) {
    const WindowLayout_t& layout = view.window.layout;
    return mapOverviewStrip(layout.renderWidth, layout.windowHeight);
}

bool applyRunAction(MapView_t& view, Command_t command, const StepData& step, unsigned long stepNumber) {
    MapNavigation_t& navigation = view.navigation;
    NodeTotals_t& totals = view.totals;
    switch (command) {
        case Command_t::TOGGLE_OVERVIEW: navigation.overview.shown = !navigation.overview.shown; break;
        case Command_t::TOGGLE_TOTALS: totals.shown = !totals.shown; break;
        case Command_t::NEXT_TOTALS_KIND: totals.kind = nextTotalsKind(totals.kind); break;
        case Command_t::TOGGLE_MARK: toggleMark(totals, step, stepNumber); break;
        // Leaves before the stale flag is set, so a command that belongs elsewhere causes no
        // redraw here.
        default: return false;
    }
    // A followed log may have grown since the summary was read.
    if (navigation.follow.on && (command == Command_t::TOGGLE_OVERVIEW || command == Command_t::TOGGLE_TOTALS))
        refreshRunOverview(navigation.overview);
    navigation.frameStale = true;
    return true;
}

const vector<KindCounts_t>* mapShownTotals(MapView_t& view, const StepData& step) {
    return shownTotals(view.totals, overviewSummary(view.navigation.overview), step, view.eventsPath);
}

// Refills the view's colour vector and largest count on each call while the colouring is on. The
// returned pointer leads into that vector, so it must not be kept past a later call, which may
// move the storage.
const SDL_Color* mapTotalsColours(MapView_t& view, const StepData& step) {
    if (!view.totals.shown) return nullptr;
    nodeTotalsColours(mapShownTotals(view, step), view.totals.kind, step.vectGraphicNode, view.totalsColours,
                      view.totalsLargest);
    return view.totalsColours.data();
}

string mapNodeTotalsLine(MapView_t& view, const StepData& step, unsigned long stepNumber, size_t index) {
    if (!view.totals.shown || index >= step.vectGraphicNode.size()) return "";
    return nodeTotalsLine(view.totals, mapShownTotals(view, step), step.vectGraphicNode[index].id, stepNumber);
}

namespace {

const SDL_Color black{0, 0, 0, 255};

void drawTotalsLegend(MapView_t& view, unsigned long stepNumber, int32_t above) {
    const Window2d_t& window = view.window;
    const NodeTotals_t& totals = view.totals;
    unsigned long first = 0, last = 0;
    // Without a mark both steps stay 0, and the title is told so by the has_value flag.
    if (totals.mark) markSteps(*totals.mark, stepNumber, first, last);
    const string title = totalsTitle(totals.kind, totals.mark.has_value(), first, last);
    const string maximum = to_string(view.totalsLargest);
    const TotalsLegend_t legend = totalsLegendLayout(above, textWidth(window, title), textWidth(window, maximum));
    SDL_SetRenderDrawColor(window.renderer, 225, 225, 225, 255);
    SDL_RenderFillRect(window.renderer, &legend.box);
    for (int32_t column = 0; column < legend.bar.w; column++) {
        const SDL_Color c = totalsLegendColour(column);
        SDL_SetRenderDrawColor(window.renderer, c.r, c.g, c.b, c.a);
        // SDL draws both end points of a line, hence the - 1: a bar at y 700 with height 10 covers
        // rows 700 to 709.
        SDL_RenderDrawLine(window.renderer, legend.bar.x + column, legend.bar.y, legend.bar.x + column,
                           legend.bar.y + legend.bar.h - 1);
    }
    drawText(window, legend.titleX, legend.textY, title, black);
    drawText(window, legend.zeroX, legend.textY, "0", black);
    drawText(window, legend.maximumX, legend.textY, maximum, black);
}

}  // namespace

void drawMapRun(MapView_t& view, const StepData& step, unsigned long stepNumber) {
    const SDL_Rect strip = mapStrip(view);
    drawOverviewStrip(view.window.renderer, view.navigation.overview, strip, step.startTime, nextStepStart(step));
    if (!view.totals.shown) return;
    const WindowLayout_t& layout = view.window.layout;
    // The legend is laid out from the top edge of whatever occupies the bottom of the map: the
    // strip when shown, otherwise the prompt band.
    drawTotalsLegend(view, stepNumber,
                     view.navigation.overview.shown ? strip.y : promptBand(layout.windowWidth, layout.windowHeight).y);
}

bool mapStripMouse(MapView_t& view, const StepData& step, const SDL_Event& event, optional<simulationTime_t>& time) {
    const OverviewInput_t input = overviewMouse(view.navigation.overview, mapStrip(view), event);
    // Assigned on every call, so a value left from an earlier event never survives.
    time = timeOutsideStep(input, step.startTime, nextStepStart(step));
    return input.taken;
}
