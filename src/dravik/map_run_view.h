// The 2D map's view of the whole run: the overview strip (v) over the bottom of the map with the current step
// marked, the mouse on it, the whole-run colouring of the nodes (b, x, l) with its legend, and a node's totals as
// its hover lines and click line end with them. Reads and changes the view record; draws to its window.
#ifndef DRAVIK_MAP_RUN_VIEW_H
#define DRAVIK_MAP_RUN_VIEW_H

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "dravik/key_table.h"
#include "dravik/map_view.h"
#include "dravik/step_model.h"

// The strip's place in the view's window.
SDL_Rect mapStrip(const MapView_t& view);
// Applies v, b, x or l; true when the command is one of them (the frame is then stale).
bool applyRunAction(MapView_t& view, Command_t command, const StepData& step, unsigned long stepNumber);
// The totals by node id that the whole-run colouring shows (null while the run's summary is being read).
const std::vector<KindCounts_t>* mapShownTotals(MapView_t& view, const StepData& step);
// The nodes' colours of a frame in whole-run mode, kept in the view; null when the map shows the step's activity.
const SDL_Color* mapTotalsColours(MapView_t& view, const StepData& step);
// The totals line of the node at `index` of the step's nodes in whole-run mode; empty otherwise.
std::string mapNodeTotalsLine(MapView_t& view, const StepData& step, unsigned long stepNumber, size_t index);
// Draws the strip when shown and the whole-run legend when the colouring is on.
void drawMapRun(MapView_t& view, const StepData& step, unsigned long stepNumber);
// A mouse event on the shown strip: true when it was the strip's; `time` is then set when the map must go to the
// step that holds it (a press or a scrub motion over another step than the current one).
bool mapStripMouse(MapView_t& view, const StepData& step, const SDL_Event& event,
                   std::optional<simulationTime_t>& time);

#endif
