// The 3D map's view of the whole run: the overview strip (v) as overlay triangles with the current step marked,
// the mouse on it, the whole-run colouring (b, x, l) as the dynamic layer's points with its legend, and a node's
// totals after its details and its click line. Reads and changes the navigation record; queues items for the
// renderer's next frame.
#ifndef DRAVIK_MAP3D_RUN_H
#define DRAVIK_MAP3D_RUN_H

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "dravik/map3d.h"

// The points of the whole-run colouring: one opaque point per node in the colour of its totals (nodeTotalsColours).
std::vector<Point> totalsPoints(const NodeVect& nodes, const std::vector<SDL_Color>& colours);
// Applies v, b, x or l; true when the command is one. The dynamic layer must then be built again (b, x, l).
bool applyGlRunAction(GlNavigation_t& navigation, Command_t command, const StepData& step, unsigned long stepNumber);
// Replaces the dynamic layer with the whole-run colouring's points when it is on; false (nothing changed) when off.
bool glDrawTotals(Renderer& renderer, GlNavigation_t& navigation, const StepData& step);
// The node's totals line in whole-run mode, empty otherwise.
std::string glNodeTotalsLine(GlNavigation_t& navigation, const StepData& step, unsigned long stepNumber, size_t index);
// Queues the strip when shown and the whole-run legend when the colouring is on.
void glDrawRun(Renderer& renderer, GlNavigation_t& navigation, const StepData& step, unsigned long stepNumber);
// A mouse event on the shown strip: true when it was the strip's, with `time` set when the map must go to the step
// holding it (a press or a scrub motion over another step than the current one).
bool glStripMouse(GlNavigation_t& navigation, const Renderer& renderer, const StepData& step, const SDL_Event& event,
                  std::optional<simulationTime_t>& time);

#endif
