// Hit testing, node texts and the zoom about a point of the 2D map, computed from the step and the frame
// given. No state.
#include "dravik/map_pointer.h"

#include <cstdlib>
#include <sstream>

using namespace std;

namespace {

// Whether (x, y) lies in the disc of `radius` pixels around `centre`, as added by nodeCircles (left out when it
// does not fit the circle primitive's coordinates).
bool inDisc(const MapPoint_t& centre, int64_t radius, int x, int y) {
    if (!circleFitsCoordinates(centre, radius)) return false;
    const double dx = x - centre.x, dy = y - centre.y, r = static_cast<double>(radius);
    return dx * dx + dy * dy <= r * r;
}

bool inRect(int x, int y, const SDL_Point& corner, int width, int height) {
    return x >= corner.x && x < corner.x + width && y >= corner.y && y < corner.y + height;
}

bool underHistogram(const MapFrame_t& frame, int x, int y) {
    const HistogramPlacement_t p = histogramPlacement(frame.windowWidth, frame.histoWidth, frame.histoHeight);
    for (const SDL_Point& corner : {p.ignored, p.collisions, p.receptions, p.transmissions, p.cumulative})
        if (inRect(x, y, corner, frame.histoWidth, frame.histoHeight)) return true;
    return false;
}

}  // namespace

optional<size_t> nodeAtPixel(const StepData& step, const MapFrame_t& frame, int x, int y) {
    if (underHistogram(frame, x, y)) return nullopt;
    const NodeVect& nodes = step.vectGraphicNode;
    const DisplayFilters_t& filters = frame.filters;
    const int64_t dotRadius = frame.nodeZoom, circleRadius = 2 * dotRadius;
    // The passes of nodeCircles, last drawn first.
    for (size_t i = nodes.size(); i-- > 0;) {
        SDL_Color colour;
        if (nodeDotColour(nodes[i], filters, colour) && inDisc(projectNode(nodes[i], frame), dotRadius, x, y)) return i;
    }
    if (filters.hasComplementaryFloat && filters.drawComplementaryFloat)
        for (size_t i = nodes.size(); i-- > 0;)
            if (inDisc(projectNode(nodes[i], frame), circleRadius, x, y)) return i;
    if (filters.useSLRZones)
        for (size_t i = nodes.size(); i-- > 0;)
            if ((filters.drawInactiveNodes || showsEnabledActivity(nodes[i], filters)) &&
                inDisc(projectNode(nodes[i], frame), circleRadius, x, y))
                return i;
    return nullopt;
}

namespace {

string triple(int64_t a, int64_t b, int64_t c) {
    return "(" + to_string(a) + ", " + to_string(b) + ", " + to_string(c) + ")";
}

string zoneText(const GraphicNode& node) { return "zone " + triple(node.corX, node.corY, node.corZ); }

string valueText(const GraphicNode& node) {
    ostringstream text;
    text << "value " << node.complementaryFloatValue;
    return text.str();
}

}  // namespace

string nodeConsoleLine(const GraphicNode& node, const DisplayFilters_t& filters, unsigned long stepNumber) {
    string line = "node " + to_string(node.id) + " at " + triple(node.x, node.y, node.z) + " nm";
    if (filters.useSLRZones) line += " " + zoneText(node);
    if (filters.hasComplementaryFloat) line += " " + valueText(node);
    return line + " step " + to_string(stepNumber) + ": " + to_string(node.nbTransmissions) + " sent, " +
           to_string(node.nbReceptions) + " received, " + to_string(node.nbCollisions) + " collisions, " +
           to_string(node.nbIgnored) + " ignored";
}

string micrometres(int64_t nm) {
    const uint64_t magnitude = nm < 0 ? 0 - static_cast<uint64_t>(nm) : static_cast<uint64_t>(nm);
    const string thousandths = to_string(magnitude % 1000);
    return (nm < 0 ? "-" : "") + to_string(magnitude / 1000) + "." + string(3 - thousandths.size(), '0') + thousandths;
}

vector<string> nodeStatusLines(const GraphicNode& node, const DisplayFilters_t& filters) {
    vector<string> lines{"node " + to_string(node.id) + " at " + triple(node.x, node.y, node.z) + " nm",
                         "(" + micrometres(node.x) + ", " + micrometres(node.y) + ", " + micrometres(node.z) + ") µm"};
    if (filters.useSLRZones) lines.push_back(zoneText(node));
    if (filters.hasComplementaryFloat) lines.push_back(valueText(node));
    lines.push_back("sends " + to_string(node.nbTransmissions) + ", receptions " + to_string(node.nbReceptions) +
                    ", collisions " + to_string(node.nbCollisions) + ", ignored " + to_string(node.nbIgnored));
    lines.push_back("last send flow + seqno " + to_string(node.lastTransmissionFlowIdseqno));
    return lines;
}

float offsetZoomedAbout(float offset, double cursor, int64_t centre, double zoom, double newZoom) {
    // The world point at the cursor is (cursor - centre) * zoom - offset - centreMap (nm); keeping it at the
    // cursor under newZoom moves the offset by (cursor - centre) * (newZoom - zoom).
    return static_cast<float>(static_cast<double>(offset) + (cursor - static_cast<double>(centre)) * (newZoom - zoom));
}

float offsetCentring(int64_t coordinate, int64_t centreMap) {
    return -(static_cast<float>(coordinate) + static_cast<float>(centreMap));
}
