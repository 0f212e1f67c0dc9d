// A packet's journey on the maps: its segments (2D pixels clipped to the window, 3D vertex pairs in nm), the rings
// of its source and destination and its panel, computed as records and then drawn. Reads the journey, the step and
// the frame; draws to the window given.
#include "dravik/journey_drawing.h"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>

#include "dravik/map_overlays.h"

using namespace std;

namespace {

// The outcome of a line that gives a segment; OTHER for sends and destination reaches.
EventKind_t segmentOutcome(JourneyKind_t kind) {
    switch (kind) {
        case JourneyKind_t::RECEPTION: return EventKind_t::RECEPTION;
        case JourneyKind_t::COLLISION: return EventKind_t::COLLISION;
        case JourneyKind_t::IGNORED: return EventKind_t::IGNORED;
        default: return EventKind_t::OTHER;
    }
}

const GraphicNode* loadedNode(const NodeVect& nodes, int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < nodes.size() ? &nodes[static_cast<size_t>(id)] : nullptr;
}

// The visit of each segment of the journey before stepEnd: its line, transmitter and receiver.
template <typename Visit>
void forEachSegment(const Journey_t& journey, const NodeVect& nodes, simulationTime_t stepEnd, Visit visit) {
    for (const JourneyEvent_t& e : journey.events) {
        if (segmentOutcome(e.kind) == EventKind_t::OTHER || e.time >= stepEnd || e.node == e.transmitter) continue;
        const GraphicNode* transmitter = loadedNode(nodes, e.transmitter);
        const GraphicNode* receiver = loadedNode(nodes, e.node);
        if (transmitter != nullptr && receiver != nullptr) visit(e, *transmitter, *receiver);
    }
}

}  // namespace

bool clipSegment(MapPoint_t& a, MapPoint_t& b, double width, double height) {
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], on the inner side of each edge.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x, width - a.x, a.y, height - a.y};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = max(t0, t);
        else
            t1 = min(t1, t);
        if (t0 > t1) return false;
    }
    const MapPoint_t start = a;
    a = MapPoint_t{start.x + t0 * dx, start.y + t0 * dy};
    b = MapPoint_t{start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

vector<JourneySegment_t> journeySegments(const Journey_t& journey, const NodeVect& nodes, simulationTime_t stepStart,
                                         simulationTime_t stepEnd, const MapFrame_t& frame, int width, int height) {
    vector<JourneySegment_t> segments;
    forEachSegment(journey, nodes, stepEnd, [&](const JourneyEvent_t& e, const GraphicNode& t, const GraphicNode& r) {
        MapPoint_t from = projectNode(t, frame), to = projectNode(r, frame);
        if (!clipSegment(from, to, width, height)) return;
        segments.push_back(JourneySegment_t{from, to, kindColour(segmentOutcome(e.kind)), e.time >= stepStart});
    });
    return segments;
}

vector<JourneyRing_t> journeyRings(const Journey_t& journey, const NodeVect& nodes, const MapFrame_t& frame) {
    vector<JourneyRing_t> rings;
    const int32_t source = selectionRingRadius(frame.nodeZoom) + 3, destination = source + 3;  // pixels
    const PacketJourney_t& row = journey.row;
    const GraphicNode* node = row.sends > 0 ? loadedNode(nodes, row.source) : nullptr;
    if (node != nullptr) rings.push_back(JourneyRing_t{projectNode(*node, frame), source, sourceRingColour});
    node = row.reached ? loadedNode(nodes, row.destination) : nullptr;
    if (node != nullptr)
        rings.push_back(JourneyRing_t{projectNode(*node, frame), destination, destinationRingColour});
    return rings;
}

namespace {

// A segment `width` pixels wide: lines side by side, one pixel apart across its main direction.
void drawSegment(SDL_Renderer* renderer, const JourneySegment_t& s, int width) {
    SDL_SetRenderDrawColor(renderer, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    const bool steep = fabs(s.to.y - s.from.y) > fabs(s.to.x - s.from.x);
    for (int k = -(width / 2); k <= width / 2; k++) {
        const int dx = steep ? k : 0, dy = steep ? 0 : k;
        SDL_RenderDrawLine(renderer, static_cast<int>(s.from.x) + dx, static_cast<int>(s.from.y) + dy,
                           static_cast<int>(s.to.x) + dx, static_cast<int>(s.to.y) + dy);
    }
}

}  // namespace

void drawJourney(const Window2d_t& window, const Journey_t& journey, const StepData& step, const MapFrame_t& frame) {
    const vector<JourneySegment_t> segments =
        journeySegments(journey, step.vectGraphicNode, step.startTime, nextStepStart(step), frame,
                        window.layout.windowWidth, window.layout.windowHeight);
    for (const bool current : {false, true})
        for (const JourneySegment_t& s : segments)
            if (s.current == current) drawSegment(window.renderer, s, current ? currentSegmentWidth : 1);
    for (const JourneyRing_t& ring : journeyRings(journey, step.vectGraphicNode, frame)) {
        if (!circleFitsCoordinates(ring.centre, ring.radius + 1)) continue;
        const SDL_Color c = ring.colour;
        for (int32_t r = ring.radius; r <= ring.radius + 1; r++)
            circleRGBA(window.renderer, static_cast<Sint16>(ring.centre.x), static_cast<Sint16>(ring.centre.y),
                       static_cast<Sint16>(r), c.r, c.g, c.b, c.a);
    }
}

void drawJourneyPanel(const Window2d_t& window, const Journey_t& journey, const StepData& step,
                      const MapFrame_t& frame, size_t statusLineCount, bool legendShown) {
    const vector<string> lines = journeyPanelLines(journey);
    const WindowLayout_t& layout = window.layout;
    vector<SDL_Rect> rings;
    for (const JourneyRing_t& ring : journeyRings(journey, step.vectGraphicNode, frame)) {
        // The square of the outer circle; a ring beyond the int range covers no corner.
        const int32_t r = ring.radius + 1;
        if (!circleFitsCoordinates(ring.centre, r)) continue;
        rings.push_back(SDL_Rect{static_cast<int>(ring.centre.x) - r, static_cast<int>(ring.centre.y) - r, 2 * r + 1,
                                 2 * r + 1});
    }
    const SDL_Rect box = journeyPanelPlacement(layout, statusLineCount, legendShown, lines.size(), rings,
                                               step.vectGraphicNode, frame);
    const bool free = journeyPanelInFreeSpace(layout, statusLineCount, legendShown, lines.size());
    // On the white free space the panel is black on white, as the status panel; over the map on light grey.
    drawBox(window, box, free ? SDL_Color{255, 255, 255, 255} : SDL_Color{225, 225, 225, 255}, lines,
            SDL_Color{0, 0, 0, 255});
}

vector<Point> journeyLinePoints(const Journey_t& journey, const NodeVect& nodes, simulationTime_t stepStart,
                                simulationTime_t stepEnd) {
    vector<Point> points;
    forEachSegment(journey, nodes, stepEnd, [&](const JourneyEvent_t& e, const GraphicNode& t, const GraphicNode& r) {
        const SDL_Color c = kindColour(segmentOutcome(e.kind));
        const float alpha = e.time >= stepStart ? 1.0f : 0.5f;
        for (const GraphicNode* n : {&t, &r})
            points.push_back(Point{static_cast<float>(n->x), static_cast<float>(n->y), static_cast<float>(n->z),
                                   c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha});
    });
    return points;
}
