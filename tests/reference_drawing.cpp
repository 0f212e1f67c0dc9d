// The straightforward map and chronogram drawings used as references by the pixel tests and the benchmarks:
// the map's circles built in one sequence of passes over all the nodes, the chronogram's pulse trains walked one
// pulse at a time. Reads the step or the chronogram data and the chronogram's node given; draws to the window
// given.
#include "reference_drawing.h"

#include "dravik/chrono_ruler.h"

#include <vector>

namespace {

// Leaves out a circle whose centre or radius fails circleFitsCoordinates. The narrowing casts to
// int16_t below rely on that check, since a larger value would otherwise turn into another
// position.
void addCircle(std::vector<CircleDraw_t>& circles, const MapPoint_t& centre, int64_t radius, SDL_Color colour) {
    if (!circleFitsCoordinates(centre, radius)) return;
    circles.push_back(CircleDraw_t{static_cast<int16_t>(centre.x), static_cast<int16_t>(centre.y),
                                   static_cast<int16_t>(radius), colour});
}

}  // namespace

// The order of the vector is the drawing order, so a later pass covers an earlier one and, within
// a pass, a later node covers an earlier one. Merging the loops would change the pixels where
// nodes overlap.
std::vector<CircleDraw_t> straightforwardNodeCircles(const StepData& step, const MapFrame_t& frame) {
    // Radii are kept in 64 bits until addCircle has checked them. A nodeZoom of 3 gives dots of
    // radius 3 and zone or complementary circles of radius 6.
    const int64_t dotRadius = frame.nodeZoom, circleRadius = 2 * dotRadius;
    const DisplayFilters_t& filters = frame.filters;
    std::vector<CircleDraw_t> circles;
    if (filters.useSLRZones)
        for (const GraphicNode& node : step.vectGraphicNode)
            if (filters.drawInactiveNodes || showsEnabledActivity(node, filters))
                addCircle(circles, projectNode(node, frame), circleRadius, zoneColour(node));
    // Unlike the zone pass, this one takes no account of drawInactiveNodes: every node gets its
    // circle.
    if (filters.hasComplementaryFloat && filters.drawComplementaryFloat)
        for (const GraphicNode& node : step.vectGraphicNode)
            addCircle(
                circles, projectNode(node, frame), circleRadius,
                SDL_Color{static_cast<uint8_t>(node.complementaryRed), static_cast<uint8_t>(node.complementaryGreen),
                          static_cast<uint8_t>(node.complementaryBlue), 255});
    for (const GraphicNode& node : step.vectGraphicNode) {
        SDL_Color colour;
        // colour is set by nodeDotColour and read only when it returns true; otherwise the node
        // has no dot.
        if (nodeDotColour(node, filters, colour)) addCircle(circles, projectNode(node, frame), dotRadius, colour);
    }
    return circles;
}

void drawStraightforwardMapFrame(const Window2d_t& window, const StepData& step, const MapFrame_t& frame) {
    SDL_SetRenderDrawColor(window.renderer, 255, 255, 255, 255);
    SDL_RenderClear(window.renderer);
    // Nodes come right after the clear, so the mode states and the histograms are drawn over them.
    const std::vector<CircleDraw_t> circles = straightforwardNodeCircles(step, frame);
    drawCirclesOneByOne(window.renderer, CircleSpan_t{circles.data(), circles.size()});
    drawDrawingModesStates(window, frame);
    const HistogramPlacement_t place = histogramPlacement(frame.windowWidth, frame.histoWidth, frame.histoHeight);
    drawHisto(window, step.histoIgnored, place.ignored.x, place.ignored.y, SDL_Color{180, 180, 0, 255}, step.nbIgnored);
    drawHisto(window, step.histoCollisions, place.collisions.x, place.collisions.y, SDL_Color{180, 0, 0, 255},
              step.nbCollisions);
    drawHisto(window, step.histoReceptions, place.receptions.x, place.receptions.y, SDL_Color{0, 180, 0, 255},
              step.nbReceptions);
    drawHisto(window, step.histoTransmissions, place.transmissions.x, place.transmissions.y, SDL_Color{0, 0, 180, 255},
              step.nbTransmissions);
    drawCumulativeHisto(window, step, place.cumulative.x, place.cumulative.y);
}

PainterPath_t oneThreadPainter() { return PainterPath_t{"one thread", MapPainterThreads_t{false, 1, 1}}; }

PainterPath_t twoThreadPainter() { return PainterPath_t{"two threads", MapPainterThreads_t{true, 1, 1}}; }

std::vector<PainterPath_t> bothPainterPaths() { return {oneThreadPainter(), twoThreadPainter()}; }

// Each turn moves at least one train on, and the walk ends as soon as either has no pulse left.
// With pulses of 100 fs, e at 2000, 3000, 4000, 5000 and p at 4300, 5000, 5700: e passes 2000 and
// 3000, then 4000 together with p's 4300, and the two pulses at 5000 meet, giving the single mark
// 5000.
void walkPulseTrainsPulseByPulse(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                                 std::vector<simulationTime_t>& marks, bool firstOnly) {
    const simulationTime_t tp = pulseDuration;
    // Pulse starts move on by their interval (fs), wrapping in 64 bits; a pulse's end saturates.
    const uint64_t interval1 = static_cast<uint64_t>(pulseStart(0, 1, e.beta, tp));
    const uint64_t interval2 = static_cast<uint64_t>(pulseStart(0, 1, p.beta, tp));
    // Dates are stepped as unsigned because signed overflow is undefined; they are cast back for
    // the comparisons.
    uint64_t start1 = static_cast<uint64_t>(e.startDate), start2 = static_cast<uint64_t>(p.startDate);
    int64_t p1Count = 0, p2Count = 0;
    while (p1Count < e.size && p2Count < p.size) {
        const simulationTime_t b1Start = static_cast<simulationTime_t>(start1), b1End = saturatingAdd(b1Start, tp);
        const simulationTime_t b2Start = static_cast<simulationTime_t>(start2), b2End = saturatingAdd(b2Start, tp);
        if (b1End < b2Start) {
            p1Count++;
            start1 += interval1;
            // p's current pulse may also end before e's next one starts; it can then meet nothing
            // more and is passed in the same turn.
            if (b2End < static_cast<simulationTime_t>(start1)) {
                p2Count++;
                start2 += interval2;
            }
        } else if (b2End < b1Start) {
            p2Count++;
            start2 += interval2;
        } else {
            // Neither pulse ends strictly before the other starts, so pulses that only touch count
            // as meeting. The mark is e's start, not p's: swapping the arguments can move it.
            marks.push_back(b1Start);
            if (firstOnly) return;
            p1Count++;
            start1 += interval1;
            p2Count++;
            start2 += interval2;
        }
    }
}

namespace {

// Clamping keeps a far-off date on its own side of the window instead of letting it wrap to the
// other.
int32_t xOf(simulationTime_t t, const ChronoFrame_t& frame) {
    return clampToInt(timeToX(t, frame.viewStart, frame.zoom));
}

// One event: its outline, one box per pulse, and its marks against every stored event.
void drawStraightforwardEvent(SDL_Renderer* renderer, const ChronoData_t& data, const EventInfo_t& e,
                              const ChronoFrame_t& frame, int32_t shade) {
    // Rows 25 pixels apart, the frame's first row at the top.
    const int32_t yBase = 25 * (rowOfTransmitter(data.verticalPositionByNodeIdMap, e.transmitterId) - frame.firstRow);
    // This colour stays set on the renderer for the outline, the pulses, the tick and the
    // collision lines.
    const SDL_Color colour = eventColour(e.type, shade);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    const SDL_Rect outline{xOf(e.startDate, frame), yBase + 2,
                           clampToInt(spanWidth(e.startDate, e.endDate, frame.zoom)), 16};
    SDL_RenderDrawRect(renderer, &outline);
    // At least one pixel, so that pulses stay visible when zoomed far out.
    const int32_t pulseWidth = clampToInt(std::max<int64_t>(1, spanWidth(0, frame.pulseDuration, frame.zoom)));
    for (int32_t i = 0; i < e.size; i++) {
        const SDL_Rect pulse{xOf(pulseStart(e.startDate, i, e.beta, frame.pulseDuration), frame), yBase + 6, pulseWidth,
                             10};
        SDL_RenderFillRect(renderer, &pulse);
    }
    if (!frame.showCollisions) return;
    std::vector<simulationTime_t> marks;
    // Goes through events outside the window too, since one of them can still overlap e.
    for (const EventInfo_t& p : data.vectEventInfo) {
        if (p.eventId == e.eventId || !eventsOverlap(e, p)) continue;
        const int32_t tickX = xOf(e.startDate, frame);
        SDL_RenderDrawLine(renderer, tickX, yBase, tickX, yBase + 10);
        // The walk appends, so marks left from the previous event would be drawn again.
        marks.clear();
        walkPulseTrainsPulseByPulse(e, p, frame.pulseDuration, marks);
        // These heights are window coordinates, independent of e's row and of scrolling.
        for (simulationTime_t t : marks) SDL_RenderDrawLine(renderer, xOf(t, frame), 20, xOf(t, frame), 200);
    }
}

}  // namespace

void drawStraightforwardChronogramFrame(const Window2d_t& window, int32_t chronoNodeId, const ChronoData_t& data,
                                        const ChronoFrame_t& frame, int32_t& shade) {
    SDL_Renderer* renderer = window.renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Color white = {255, 255, 255, 255};
    for (const ChronoLabel_t& label : chronoLabels(chronoNodeId, data.othersNodesToDisplayVector, frame.firstRow))
        drawText(window, label.x, label.y, label.text, white);
    for (const EventInfo_t& e : data.vectEventInfo) {
        // A hidden event is skipped before nextShade, so it uses up no shade.
        if (!isEventVisible(e.startDate, e.endDate, frame.viewStart, frame.viewEnd)) continue;
        drawStraightforwardEvent(renderer, data, e, frame, shade);
        shade = nextShade(shade);
    }
    // Drawn last, to cover the rows that reach under it.
    drawChronoRuler(window, frame);
}

// The four patterns have different periods, and the total is their sum: bin 8 gets 1, 3, 8 and 2,
// so 14. The step's nb counters are left as they were.
void fillEveryHistogram(StepData& step) {
    for (int b = 0; b < histoElemNumber; b++) {
        step.histoIgnored[b] = b % 7;
        step.histoCollisions[b] = b % 5;
        step.histoReceptions[b] = b % 11;
        step.histoTransmissions[b] = b % 3;
        step.histoTotal[b] =
            step.histoIgnored[b] + step.histoCollisions[b] + step.histoReceptions[b] + step.histoTransmissions[b];
    }
}
