// One frame of the 2D map: the nodes coloured by their activity in the step, the SLR zone and complementary
// circles behind them, a packet's journey over them (journey_drawing.h), the toggle labels, and the four per-kind and
// the stacked channel-usage histograms.
// The geometry and colours are computed first as draw records, then drawn; the view's overlays (map_overlays.h)
// go over the frame before it is presented. Reads the step and the view record; draws to the view's renderer,
// keeps the pixel runs of each circle radius drawn so far and the storage of the frame's circles in the view,
// clears its stale-frame mark and prints the step line. The circles are built by two threads, each for half of
// the nodes, then painted from the last to the first into the uncovered pixels only, by two threads, each on its
// own half of the image's rows; the view's painter threads record says from how many nodes and circles on, and
// whether at all.
//
// Sections:
//   - Projection
//   - Node colours
//   - Node circles
//   - Toggle labels
//   - Histogram geometry
//   - Drawing
//   - Frame
#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "dravik/journey_drawing.h"
#include "dravik/map_drawing.h"
#include "dravik/map_overlays.h"
#include "dravik/map_run_view.h"

using namespace std;

// ============================================================================================================
// Projection
// ============================================================================================================

namespace {

// One axis of the projection: nm to pixels.
double projectCoordinate(int64_t coordinate, float offset, int64_t centreMap, double zoom, int64_t centre) {
    const float sum = static_cast<float>(coordinate) + offset + static_cast<float>(centreMap);
    return trunc(static_cast<double>(sum) / zoom + static_cast<double>(centre));
}

}  // namespace

MapPoint_t projectNode(const GraphicNode& node, const MapFrame_t& frame) {
    return MapPoint_t{
        projectCoordinate(node.x, frame.offsetX, frame.offsetXCenterMap, frame.zoom, frame.offsetXCenter),
        projectCoordinate(node.z, frame.offsetY, frame.offsetYCenterMap, frame.zoom, frame.offsetYCenter)};
}

bool circleFitsCoordinates(const MapPoint_t& centre, int64_t radius) {
    const double low = INT16_MIN, high = INT16_MAX;
    const double r = static_cast<double>(radius);
    return radius >= 0 && radius <= INT16_MAX && centre.x - r >= low && centre.x + r <= high && centre.y - r >= low &&
           centre.y + r <= high;
}

// ============================================================================================================
// Node colours
// ============================================================================================================

const SDL_Color flowColors[2] = {kindColour(EventKind_t::SEND), {98, 124, 237, 255}};

namespace {

const SDL_Color inactiveGrey{200, 200, 200, 255};

}  // namespace

uint8_t zoneShade(int32_t coordinate) {
    // The remainder keeps the sign of the coordinate: 0, 1 or -1.
    return static_cast<uint8_t>(coordinate % 2 * 100 + 100);
}

SDL_Color zoneColour(const GraphicNode& node) {
    return SDL_Color{zoneShade(node.corX), zoneShade(node.corY), zoneShade(node.corZ), 255};
}

bool showsEnabledActivity(const GraphicNode& node, const DisplayFilters_t& filters) {
    return (node.hasReceived && filters.drawReceptions) || (node.hadCollision && filters.drawCollisions) ||
           (node.hasTransmitted && filters.drawTransmissions) || (node.hadIgnored && filters.drawIgnored);
}

bool nodeDotColour(const GraphicNode& node, const DisplayFilters_t& filters, SDL_Color& colour) {
    // The dots of one node share centre and radius: the last state that applies is the one seen.
    if (node.hadIgnored && filters.drawIgnored)
        colour = kindColour(EventKind_t::IGNORED);
    else if (node.hasTransmitted && filters.drawTransmissions)
        colour = flowColors[node.lastTransmissionFlowIdseqno & 1];
    else if (node.hadCollision && filters.drawCollisions)
        colour = kindColour(EventKind_t::COLLISION);
    else if (node.hasReceived && filters.drawReceptions)
        colour = kindColour(EventKind_t::RECEPTION);
    else if (!filters.useSLRZones && filters.drawInactiveNodes)
        colour = inactiveGrey;
    else
        return false;
    return true;
}

// ============================================================================================================
// Node circles
// ============================================================================================================

namespace {

// The circle, if it fits the circle primitive's coordinates, added to `circles` and to their survey.
void addCircle(vector<CircleDraw_t>& circles, CircleSurvey_t& survey, const MapPoint_t& centre, int64_t radius,
               SDL_Color colour) {
    if (!circleFitsCoordinates(centre, radius)) return;
    circles.push_back(CircleDraw_t{static_cast<int16_t>(centre.x), static_cast<int16_t>(centre.y),
                                   static_cast<int16_t>(radius), colour});
    surveyCircle(survey, circles.back());
}

// The complementary colour components are drawn through their low 8 bits.
SDL_Color complementaryColourOf(const GraphicNode& node) {
    return SDL_Color{static_cast<uint8_t>(node.complementaryRed), static_cast<uint8_t>(node.complementaryGreen),
                     static_cast<uint8_t>(node.complementaryBlue), 255};
}

// A half's circles of each pass, and their surveys: zones, complementary circles, dots.
const size_t passCount = tuple_size<PassCircles_t>::value;
using PassSurveys_t = array<CircleSurvey_t, passCount>;

// The circles of the nodes [first, last) into the vector of their pass, whose storage is reused; one projection
// of a node serves its circles of every pass. With `colours` (one per node from `first` on), every node's dot takes
// its colour from there instead of from its activity.
void passCircles(const GraphicNode* first, const GraphicNode* last, const MapFrame_t& frame, const SDL_Color* colours,
                 PassCircles_t& circles, PassSurveys_t& surveys) {
    const int64_t dotRadius = frame.nodeZoom;
    const int64_t circleRadius = 2 * dotRadius;
    const DisplayFilters_t& filters = frame.filters;
    const bool complementary = filters.hasComplementaryFloat && filters.drawComplementaryFloat;
    for (vector<CircleDraw_t>& pass : circles) pass.clear();
    for (const GraphicNode* node = first; node != last; node++) {
        const MapPoint_t centre = projectNode(*node, frame);
        if (filters.useSLRZones && (filters.drawInactiveNodes || showsEnabledActivity(*node, filters)))
            addCircle(circles[0], surveys[0], centre, circleRadius, zoneColour(*node));
        if (complementary) addCircle(circles[1], surveys[1], centre, circleRadius, complementaryColourOf(*node));
        SDL_Color colour;
        if (colours != nullptr)
            addCircle(circles[2], surveys[2], centre, dotRadius, colours[node - first]);
        else if (nodeDotColour(*node, filters, colour))
            addCircle(circles[2], surveys[2], centre, dotRadius, colour);
    }
}

// passCircles on vectors and surveys of the thread's own: the two halves' records share cache lines, which every
// circle added would otherwise pass between the cores.
void halfCircles(const GraphicNode* first, const GraphicNode* last, const MapFrame_t& frame, const SDL_Color* colours,
                 PassCircles_t& circles, CircleSurvey_t& survey) {
    PassCircles_t own;
    own.swap(circles);
    PassSurveys_t surveys;
    passCircles(first, last, frame, colours, own, surveys);
    own.swap(circles);
    survey = mergedSurveys(mergedSurveys(surveys[0], surveys[1]), surveys[2]);
}

}  // namespace

void nodeCircles(const StepData& step, const MapFrame_t& frame, FrameCircles_t& circles,
                 const MapPainterThreads_t& threads) {
    const GraphicNode* const first = step.vectGraphicNode.data();
    const GraphicNode* const last = first + step.vectGraphicNode.size();
    const GraphicNode* const middle = first + step.vectGraphicNode.size() / 2;
    CircleSurvey_t surveys[2];
    const SDL_Color* const colours = frame.nodeColours;
    const SDL_Color* const middleColours = colours != nullptr ? colours + (middle - first) : nullptr;
    // The second half on a second thread when there are enough nodes to pay for it.
    if (threads.twoThreads && step.vectGraphicNode.size() >= threads.nodesForTwoThreads) {
        thread second(halfCircles, middle, last, cref(frame), middleColours, ref(circles.halves[1]), ref(surveys[1]));
        halfCircles(first, middle, frame, colours, circles.halves[0], surveys[0]);
        second.join();
    } else {
        halfCircles(first, middle, frame, colours, circles.halves[0], surveys[0]);
        halfCircles(middle, last, frame, middleColours, circles.halves[1], surveys[1]);
    }
    circles.survey = mergedSurveys(surveys[0], surveys[1]);
    circles.order.clear();
    for (size_t pass = 0; pass < passCount; pass++)
        for (const PassCircles_t& half : circles.halves)
            circles.order.push_back(CircleSpan_t{half[pass].data(), half[pass].size()});
}

// ============================================================================================================
// Toggle labels
// ============================================================================================================

vector<TextDraw_t> toggleLabels(const DisplayFilters_t& filters) {
    const SDL_Color off{100, 100, 100, 255};
    const SDL_Color white{255, 255, 255, 255};
    struct Toggle_t {
        int x;  // pixels
        const char* text;
        bool on;
        SDL_Color onColour;
    };
    const Toggle_t toggles[] = {
        {20, "(s)end", filters.drawTransmissions, kindColour(EventKind_t::SEND)},
        {170, "(r)eceive", filters.drawReceptions, kindColour(EventKind_t::RECEPTION)},
        {320, "(c)ollisions", filters.drawCollisions, kindColour(EventKind_t::COLLISION)},
        {470, "(i)gnore", filters.drawIgnored, kindColour(EventKind_t::IGNORED)},
        {620, "inac(t)ive nodes", filters.drawInactiveNodes, white},
        {820, "co(m)plementary float", filters.drawComplementaryFloat, white},
    };
    vector<TextDraw_t> labels;
    for (const Toggle_t& t : toggles) labels.push_back(TextDraw_t{t.x, 0, t.text, t.on ? t.onColour : off});
    return labels;
}

// ============================================================================================================
// Histogram geometry
// ============================================================================================================

namespace {

// The bars of a kind: its colour with the full channels at 180.
const uint8_t barChannel = 180;
const SDL_Color ignoredBars = kindShade(EventKind_t::IGNORED, barChannel, 0);
const SDL_Color collisionBars = kindShade(EventKind_t::COLLISION, barChannel, 0);
const SDL_Color receptionBars = kindShade(EventKind_t::RECEPTION, barChannel, 0);
const SDL_Color transmissionBars = kindShade(EventKind_t::SEND, barChannel, 0);
const SDL_Color outlineWhite{255, 255, 255, 255};

// Scale of a histogram box: pixels per event upwards, pixels per bin across.
struct HistogramScale_t {
    double vertical;
    double horizontal;
};

HistogramScale_t histogramScale(int32_t maximum, int width, int height) {
    return HistogramScale_t{maximum != 0 ? static_cast<double>(height) / maximum : 1.0,
                            width / static_cast<double>(histoElemNumber)};
}

// Adds the bar of `value` events of bin `bin`, standing on `base` (pixels, growing downwards); returns
// its height in pixels. A bar of no height is not added.
int addBar(vector<BarDraw_t>& bars, int bin, int32_t value, int x, int base, const HistogramScale_t& scale,
           SDL_Color colour) {
    const int height = static_cast<int>(value * scale.vertical);
    if (height > 0) {
        const int left = static_cast<int>(x + bin * scale.horizontal);
        bars.push_back(BarDraw_t{SDL_Rect{left, base - height, static_cast<int>(scale.horizontal), height}, colour});
    }
    return height;
}

}  // namespace

HistogramPlacement_t histogramPlacement(int32_t windowWidth, int32_t histoWidth, int32_t histoHeight) {
    const int x = windowWidth - histoWidth;
    return HistogramPlacement_t{SDL_Point{x, 40}, SDL_Point{x, histoHeight + 60}, SDL_Point{x, 2 * histoHeight + 80},
                                SDL_Point{x, 3 * histoHeight + 100}, SDL_Point{0, 40}};
}

int32_t histogramMaximum(const histData& histogram) { return max(0, *max_element(histogram.begin(), histogram.end())); }

vector<BarDraw_t> histogramBars(const histData& histogram, int x, int y, int width, int height, SDL_Color colour) {
    const HistogramScale_t scale = histogramScale(histogramMaximum(histogram), width, height);
    vector<BarDraw_t> bars;
    for (int i = 0; i < histoElemNumber; i++) addBar(bars, i, histogram[i], x, y + height, scale, colour);
    return bars;
}

vector<BarDraw_t> cumulativeHistogramBars(const histData& transmissions, const histData& receptions,
                                          const histData& collisions, const histData& ignored, const histData& total,
                                          int x, int y, int width, int height) {
    const HistogramScale_t scale = histogramScale(histogramMaximum(total), width, height);
    vector<BarDraw_t> bars;
    for (int i = 0; i < histoElemNumber; i++) {
        // Each part is truncated on its own and stands on the one below it.
        int base = y + height;
        base -= addBar(bars, i, transmissions[i], x, base, scale, transmissionBars);
        base -= addBar(bars, i, receptions[i], x, base, scale, receptionBars);
        base -= addBar(bars, i, collisions[i], x, base, scale, collisionBars);
        addBar(bars, i, ignored[i], x, base, scale, ignoredBars);
    }
    return bars;
}

vector<TextDraw_t> histogramLabels(int32_t maximum, int nbEvents, int x, int y, int width, int height) {
    return vector<TextDraw_t>{TextDraw_t{x + 4, y + 4, to_string(maximum), outlineWhite},
                              TextDraw_t{x + 4, y + height - 24, "0", outlineWhite},
                              TextDraw_t{x + width - 120, y + height / 2, to_string(nbEvents), outlineWhite}};
}

// ============================================================================================================
// Drawing
// ============================================================================================================

namespace {

void drawTexts(const Window2d_t& window, const vector<TextDraw_t>& texts) {
    for (const TextDraw_t& t : texts) drawText(window, t.x, t.y, t.text, t.colour);
}

// One histogram box: its white outline, its bars, then its labels.
void drawHistogramBox(const Window2d_t& window, const vector<BarDraw_t>& bars, int32_t maximum, int nbEvents, int x,
                      int y) {
    SDL_Renderer* renderer = window.renderer;
    const SDL_Rect outline{x, y, histoWidth, histoHeight};
    SDL_SetRenderDrawColor(renderer, outlineWhite.r, outlineWhite.g, outlineWhite.b, outlineWhite.a);
    SDL_RenderDrawRect(renderer, &outline);
    for (const BarDraw_t& bar : bars) {
        SDL_SetRenderDrawColor(renderer, bar.colour.r, bar.colour.g, bar.colour.b, bar.colour.a);
        SDL_RenderFillRect(renderer, &bar.rect);
    }
    drawTexts(window, histogramLabels(maximum, nbEvents, x, y, histoWidth, histoHeight));
}

}  // namespace

void drawNodes(MapView_t& view, const StepData& step, const MapFrame_t& frame) {
    nodeCircles(step, frame, view.frameCircles, view.painterThreads);
    drawCircles(view.window.renderer, view.circleShapes, view.frameCircles.order, view.frameCircles.survey,
                view.painterThreads);
}

int32_t selectionRingRadius(int32_t nodeZoom) { return 2 * nodeZoom + 3; }

void drawSelection(const MapView_t& view, const StepData& step, const MapFrame_t& frame) {
    const optional<size_t>& selected = view.navigation.pointer.selected;
    if (!selected || *selected >= step.vectGraphicNode.size()) return;
    const MapPoint_t centre = projectNode(step.vectGraphicNode[*selected], frame);
    const int32_t radius = selectionRingRadius(frame.nodeZoom);
    if (!circleFitsCoordinates(centre, radius + 1)) return;
    const SDL_Color c = selectionRingColour;
    for (int32_t r = radius; r <= radius + 1; r++)
        circleRGBA(view.window.renderer, static_cast<Sint16>(centre.x), static_cast<Sint16>(centre.y),
                   static_cast<Sint16>(r), c.r, c.g, c.b, c.a);
}

void drawDrawingModesStates(const Window2d_t& window, const MapFrame_t& frame) {
    drawTexts(window, toggleLabels(frame.filters));
}

void drawHisto(const Window2d_t& window, const histData& _vect, int _xRect, int _yRect, SDL_Color _color,
               int _nbEvents) {
    const vector<BarDraw_t> bars = histogramBars(_vect, _xRect, _yRect, histoWidth, histoHeight, _color);
    drawHistogramBox(window, bars, histogramMaximum(_vect), _nbEvents, _xRect, _yRect);
}

void drawCumulativeHisto(const Window2d_t& window, const StepData& data, int _xRect, int _yRect) {
    const vector<BarDraw_t> bars =
        cumulativeHistogramBars(data.histoTransmissions, data.histoReceptions, data.histoCollisions, data.histoIgnored,
                                data.histoTotal, _xRect, _yRect, histoWidth, histoHeight);
    drawHistogramBox(window, bars, histogramMaximum(data.histoTotal), data.nbEventsTotal, _xRect, _yRect);
}

// ============================================================================================================
// Frame
// ============================================================================================================

void renderStep(MapView_t& view, int stepNum, const StepData& data) {
    printStepLine(stepNum, data);
    redrawMap(view, stepNum, data);
}

void redrawMap(MapView_t& view, int stepNum, const StepData& data) {
    composeMap(view, stepNum, data);
    SDL_RenderPresent(view.window.renderer);
    view.navigation.frameStale = false;
}

void composeMap(MapView_t& view, int stepNum, const StepData& data) {
    MapFrame_t frame = mapFrame(view);
    frame.nodeColours = mapTotalsColours(view, data);
    drawMapFrame(view, data, frame);
    drawValueLegend(view, data);
    const unsigned long number = static_cast<unsigned long>(stepNum);
    drawMapRun(view, data, number);
    if (view.journey)
        drawJourneyPanel(view.window, *view.journey, data, frame, statusLineCount(view.navigation, data),
                         valueLegendShown(view.filters));
    const optional<size_t>& hovered = view.navigation.pointer.hovered;
    const string hoveredTotals = hovered ? mapNodeTotalsLine(view, data, number, *hovered) : "";
    drawNavigation(view.window, view.navigation, frame, number, data, hoveredTotals);
}

void drawMapFrame(MapView_t& view, const StepData& data, const MapFrame_t& frame) {
    const Window2d_t& window = view.window;
    SDL_SetRenderDrawColor(window.renderer, 255, 255, 255, 255);
    SDL_RenderClear(window.renderer);
    drawNodes(view, data, frame);
    drawSelection(view, data, frame);
    if (view.journey) drawJourney(window, *view.journey, data, frame);
    drawDrawingModesStates(window, frame);
    const HistogramPlacement_t place = histogramPlacement(frame.windowWidth, frame.histoWidth, frame.histoHeight);
    drawHisto(window, data.histoIgnored, place.ignored.x, place.ignored.y, ignoredBars, data.nbIgnored);
    drawHisto(window, data.histoCollisions, place.collisions.x, place.collisions.y, collisionBars, data.nbCollisions);
    drawHisto(window, data.histoReceptions, place.receptions.x, place.receptions.y, receptionBars, data.nbReceptions);
    drawHisto(window, data.histoTransmissions, place.transmissions.x, place.transmissions.y, transmissionBars,
              data.nbTransmissions);
    drawCumulativeHisto(window, data, place.cumulative.x, place.cumulative.y);
}
