// The 3D map's overview strip and whole-run colouring, queued over the scene and driven by their keys and the mouse.
#include "dravik/map3d_run.h"

using namespace std;

// Stops at the shorter of the two lists, so a node without a colour gets no point. Channels go
// from 0..255 to 0..1 (51 becomes 0.2), and the colour's own alpha is ignored in favour of 1.
vector<Point> totalsPoints(const NodeVect& nodes, const vector<SDL_Color>& colours) {
    vector<Point> points;
    for (size_t i = 0; i < nodes.size() && i < colours.size(); i++) {
        const GraphicNode& n = nodes[i];
        const SDL_Color& c = colours[i];
        points.push_back(Point{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), c.r / 255.0f,
                               c.g / 255.0f, c.b / 255.0f, 1.0f});
    }
    return points;
}

bool applyGlRunAction(GlNavigation_t& navigation, Command_t command, const StepData& step, unsigned long stepNumber) {
    NodeTotals_t& totals = navigation.totals;
    // A followed log may have grown since the summary was read.
    if (navigation.follow.on && (command == Command_t::TOGGLE_OVERVIEW || command == Command_t::TOGGLE_TOTALS))
        refreshRunOverview(navigation.overview);
    switch (command) {
        // Returns before the layer is marked stale: the strip is made of overlay triangles queued
        // by glDrawRun, so showing or hiding it leaves the dynamic points valid.
        case Command_t::TOGGLE_OVERVIEW: navigation.overview.shown = !navigation.overview.shown; return true;
        case Command_t::TOGGLE_TOTALS: totals.shown = !totals.shown; break;
        case Command_t::NEXT_TOTALS_KIND: totals.kind = nextTotalsKind(totals.kind); break;
        case Command_t::TOGGLE_MARK: toggleMark(totals, step, stepNumber); break;
        default: return false;
    }
    // Colouring, kind and mark all change what the points show, so the layer is marked even when
    // the colouring is currently off.
    navigation.layerStale = true;
    return true;
}

namespace {

const vector<KindCounts_t>* glShownTotals(GlNavigation_t& navigation, const StepData& step) {
    return shownTotals(navigation.totals, overviewSummary(navigation.overview), step, navigation.eventsPath);
}

}  // namespace

// Returning false before the clear leaves the layer's present points in place. When on, the
// colours are computed first, then the old points are cleared, as addDynamicPoint would otherwise
// pile the new ones on top.
bool glDrawTotals(Renderer& renderer, GlNavigation_t& navigation, const StepData& step) {
    if (!navigation.totals.shown) return false;
    // The legend later prints totalsLargest, so a new kind or mark has to pass through here before
    // its upper number matches the colours.
    nodeTotalsColours(glShownTotals(navigation, step), navigation.totals.kind, step.vectGraphicNode,
                      navigation.totalsColours, navigation.totalsLargest);
    renderer.clearDynamicPoints();
    for (const Point& p : totalsPoints(step.vectGraphicNode, navigation.totalsColours)) renderer.addDynamicPoint(p);
    return true;
}

// The index is checked against this step's nodes before it is used as a subscript; one past the
// end gives an empty line.
string glNodeTotalsLine(GlNavigation_t& navigation, const StepData& step, unsigned long stepNumber, size_t index) {
    if (!navigation.totals.shown || index >= step.vectGraphicNode.size()) return "";
    return nodeTotalsLine(navigation.totals, glShownTotals(navigation, step), step.vectGraphicNode[index].id,
                          stepNumber);
}

namespace {

// Worked out anew from the current window and font size, so that drawing, legend and mouse test
// share one rectangle after a resize.
SDL_Rect glStrip(const Renderer& renderer) {
    const pair<int, int> size = renderer.getWindowSize();
    return glOverviewStrip(size.first, size.second, renderer.getFontSize());
}

// The legend over the strip (or where it would stand): the title with "0" and the largest count, and the ramp's
// bar after them, as one text item and triangles.
void glDrawTotalsLegend(Renderer& renderer, const GlNavigation_t& navigation, unsigned long stepNumber) {
    const pair<int, int> size = renderer.getWindowSize();
    const NodeTotals_t& totals = navigation.totals;
    // Both stay 0 without a mark; totalsTitle is told separately whether there is one.
    unsigned long first = 0, last = 0;
    if (totals.mark) markSteps(*totals.mark, stepNumber, first, last);
    const string text = totalsTitle(totals.kind, totals.mark.has_value(), first, last) + ": 0 to " +
                        to_string(navigation.totalsLargest);
    const SDL_Rect strip = glStrip(renderer);
    const int32_t baseline = strip.y - 12;  // pixels
    // Pixels to text space, two units a pixel from the centre, y up: in an 800 x 600 window a
    // strip at (100, 500) has its baseline at 488 and the text at (-600, -376).
    const Text item{2.0f * strip.x - size.first, static_cast<float>(size.second - 2 * baseline), asciiText(text)};
    renderer.addText(item);
    // The width is in text units, hence the halving: 300 units take 150 pixels. It is measured on
    // the ASCII text actually drawn.
    const int32_t barLeft = strip.x + static_cast<int32_t>(renderer.textWidth(item.text) / 2) + 20;
    vector<Point> bar;
    for (int32_t column = 0; column < totalsBarWidth; column++)
        addPixelQuad(bar, SDL_Rect{barLeft + column, baseline - totalsBarHeight, 1, totalsBarHeight},
                     totalsLegendColour(column), size.first, size.second);
    renderer.addOverlayTriangles(bar);
}

}  // namespace

void glDrawRun(Renderer& renderer, GlNavigation_t& navigation, const StepData& step, unsigned long stepNumber) {
    const pair<int, int> size = renderer.getWindowSize();
    const vector<Point> strip = overviewTriangles(navigation.overview, glStrip(renderer), step.startTime,
                                                  nextStepStart(step), size.first, size.second);
    // The legend is decided on its own below, so it appears with the strip hidden too.
    if (!strip.empty()) renderer.addOverlayTriangles(strip);
    if (navigation.totals.shown) glDrawTotalsLegend(renderer, navigation, stepNumber);
}

bool glStripMouse(GlNavigation_t& navigation, const Renderer& renderer, const StepData& step, const SDL_Event& event,
                  optional<simulationTime_t>& time) {
    const OverviewInput_t input = overviewMouse(navigation.overview, glStrip(renderer), event);
    // Assigned on every call, so a value left from an earlier event does not survive. An event can
    // be taken and still give no time, as when the press falls within the current step.
    time = timeOutsideStep(input, step.startTime, nextStepStart(step));
    return input.taken;
}
