// Node areas: the reproducible random draws, then the reading of the area elements, the drawing of each area's
// own nodes, and their gathering into world positions and printing. Reads the scenario parameters through
// ScenarioParameters::scenarioParameters; writes memoryUse around each area's reservation, and the
// area tree it builds.
#include "nodes_area.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>

#include "scenario_parameters.h"
#include "xml_attributes.h"

using namespace std;
using namespace tinyxml2;

// ============================================================================================================
// Random draws
// ============================================================================================================

int64_t UniformIntDraw_t::operator()(mt19937_64& generator) const {
    // Subtracted unsigned because b - a can exceed the signed range; a must not be above b.
    const uint64_t range = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    // Over the full 64-bit range n would wrap to 0 and the division would fail; here each output
    // already stands for one result.
    if (range == numeric_limits<uint64_t>::max()) return static_cast<int64_t>(generator() + static_cast<uint64_t>(a));
    const uint64_t n = range + 1;
    // Number of consecutive outputs that share one result. For [0, 9], n is 10 and limit is
    // 18446744073709551610, the largest multiple of 10 that fits; the 6 outputs from there up are
    // redrawn, since keeping them would favour some results.
    const uint64_t scaling = numeric_limits<uint64_t>::max() / n;
    const uint64_t limit = n * scaling;
    uint64_t u;
    do {
        u = generator();
    } while (u >= limit);
    // The quotient lies in 0 to n - 1. The unsigned sum wraps back for a negative bound: with a =
    // -5, a quotient of 3 gives -2.
    return static_cast<int64_t>(u / scaling + static_cast<uint64_t>(a));
}

double canonicalValue(mt19937_64& generator) {
    const double value = static_cast<double>(generator()) * 0x1p-64;
    // Outputs within 1024 of 2^64 round up to 2^64 as doubles, which makes the product exactly 1;
    // the largest double below 1 replaces it.
    return value >= 1.0 ? nextafter(1.0, 0.0) : value;
}

double NormalDraw_t::operator()(mt19937_64& generator) {
    // The cached value is a standard normal, so mean and deviation are applied on the way out;
    // this call takes nothing from the generator.
    if (hasCached) {
        hasCached = false;
        return fma(cached, deviation, mean);
    }
    double x, y, r2;
    // Retries until the point falls in the unit disc. The centre is refused too, because log(0)
    // and the division by r2 would not give a finite value.
    do {
        x = 2.0 * canonicalValue(generator) - 1.0;
        y = 2.0 * canonicalValue(generator) - 1.0;
        r2 = fma(x, x, y * y);
    } while (r2 > 1.0 || r2 == 0.0);
    // Turns the point into two normal values. With x = y = 0.5, r2 is 0.5, m about 1.665 and both
    // values about 0.833; a mean of 100 and a deviation of 10 then give 108.3. The y value is
    // returned first.
    const double m = sqrt(-2.0 * log(r2) / r2);
    cached = x * m;
    hasCached = true;
    return fma(y * m, deviation, mean);
}

// ============================================================================================================
// Node areas: reading and drawing
// ============================================================================================================

namespace {

// A normal-distribution box gives up after this many draws in a row fall outside it.
const int maxRejectedNormalDraws = 1000;

// Square of a coordinate in nm², exact before the conversion: a 64-bit product overflows beyond about 3 m.
double squared(distance_t v) { return static_cast<double>(static_cast<__int128>(v) * v); }

// Room for all the nodes an area draws, asked for at once: a count beyond the memory (up to 2^31 - 1 nodes of
// 24 bytes) ends the run at once with the area named, instead of after drawing as many nodes as fit.
void reserveAreaNodes(vector<NodePosition>& nodes, int count, const string& area) {
    // A negative count must stop here: converted to size_t, it would become a huge request.
    if (count <= 0) return;
    memoryUse = "placing the " + to_string(count) + " nodes of the area " + area;
    nodes.reserve(static_cast<size_t>(count));
    memoryUse.clear();
}

// The three lengths `name`X, `name`Y and `name`Z of an element (or x, y and z when `name` is empty), each in
// nanometres or millimetres, in nm; read in that order, so that a message about one comes in that order too.
void queryAxes(XMLElement* element, const string& name, distance_t& x, distance_t& y, distance_t& z) {
    const char* const axes = name.empty() ? "xyz" : "XYZ";
    distance_t* const values[3] = {&x, &y, &z};
    for (int i = 0; i < 3; i++) {
        const string attribute = name + axes[i];
        *values[i] = ScenarioParameters::queryLongAttribute(element, attribute + "_nm", attribute + "_mm");
    }
}

}  // namespace

// Works from the top down: an area is read and drawn before its nested areas, because a child adds
// its position to the parent's and may take over its shape, size and seed.
void NodesArea::addAreaFromXMLElement(XMLElement* _xmlElement) {
    NodesArea* drawing = this;
    if (strcmp(_xmlElement->Name(), "world") == 0) {
        const ScenarioParameters* sp = ScenarioParameters::scenarioParameters;
        shape = NodesAreaShape::RECTANGLE;
        x = y = z = 0;
        localX = localY = localZ = 0;
        sizeX = sp->getWorldXSize();
        sizeY = sp->getWorldYSize();
        sizeZ = sp->getWorldZSize();
        distribution = NodesAreaDistribution::UNIFORM;
        nodesCount = sp->getGenericNodesNumber();
        positionRNGSeed = sp->getGenericNodesRNGSeed();
    } else {
        // Children are held by pointer, so their addresses stay valit as the vector grows and
        // nested areas can point back to them.
        children.push_back(make_unique<NodesArea>());
        drawing = children.back().get();
        drawing->parent = this;
        drawing->readAreaElement(this, _xmlElement);
    }
    drawing->drawNodes();
    // Document order is kept in `children` and matters when gathering: a hole cuts the nodes its
    // parent holds at that moment.
    for (XMLElement* child = _xmlElement->FirstChildElement("area"); child != nullptr;
         child = child->NextSiblingElement("area"))
        drawing->addAreaFromXMLElement(child);
}

void NodesArea::readAreaElement(NodesArea* parentArea, XMLElement* element) {
    const char* shapeText = element->Attribute("shape");
    if (shapeText != nullptr) {
        if (strcmp(shapeText, "rectangle") == 0)
            shape = NodesAreaShape::RECTANGLE;
        else if (strcmp(shapeText, "rectangleHole") == 0)
            shape = NodesAreaShape::RECTANGLE_HOLE;
        else if (strcmp(shapeText, "ellipse") == 0)
            shape = NodesAreaShape::ELLIPSE;
        else
            fatalError("*** ERROR: invalid shape ");
        queryAxes(element, "", localX, localY, localZ);
        queryAxes(element, "size", sizeX, sizeY, sizeZ);
        // Zero is accepted and gives a flat area, as a draw on [0, 0] yields 0. A negative size
        // would reverse the bounds that drawNodes() uses.
        if (sizeX < 0 || sizeY < 0 || sizeZ < 0)
            fatalError("*** ERROR *** negative size " + to_string(sizeX) + " x " + to_string(sizeY) + " x " +
                       to_string(sizeZ) + " nm in element \"area\" in " +
                       ScenarioParameters::scenarioParameters->scenarioPathForMessages());
        // World position, summed down the tree: a parent at 1000 and a local offset of 250 give
        // 1250.
        x = localX + parentArea->x;
        y = localY + parentArea->y;
        z = localZ + parentArea->z;
    } else {
        cout << "  no shape, inheriting from parent." << endl;
        shape = parentArea->shape;
        x = parentArea->x;
        y = parentArea->y;
        z = parentArea->z;
        sizeX = parentArea->sizeX;
        sizeY = parentArea->sizeY;
        sizeZ = parentArea->sizeZ;
    }

    const char* distributionText = element->Attribute("distribution");
    const bool isUniform = distributionText != nullptr && strcmp(distributionText, "uniform") == 0;
    const bool isNormal = distributionText != nullptr && strcmp(distributionText, "normal") == 0;
    distribution = isUniform  ? NodesAreaDistribution::UNIFORM
                   : isNormal ? NodesAreaDistribution::NORMAL
                              : NodesAreaDistribution::UNKNOWN;
    if (distribution == NodesAreaDistribution::UNKNOWN && shape != NodesAreaShape::RECTANGLE_HOLE)
        fatalError(string("*** ERROR: unknown distribution ") + "unknown");

    // A hole draws no nodes, so the count is not even queried and stays 0. For the other shapes
    // the check above leaves uniform or normal, hence the two-way choice in the message.
    if (shape != NodesAreaShape::RECTANGLE_HOLE &&
        queryInt32Attribute(element, "nodesCount", &nodesCount) != XML_SUCCESS)
        fatalError(string("*** ERROR: a nodes count must be specified when using ") +
                   (isUniform ? "uniform" : "normal") + " distribution");

    if (distribution == NodesAreaDistribution::NORMAL) {
        queryAxes(element, "mean", meanX, meanY, meanZ);
        queryAxes(element, "deviation", deviationX, deviationY, deviationZ);
    }

    // Each area has its own generator, so a shared seed restarts the same sequence: two uniform
    // boxes of equal size that inherit one seed begin with the same local positions.
    if (queryInt32Attribute(element, "positionRNGSeed", &positionRNGSeed) != XML_SUCCESS)
        positionRNGSeed = parentArea->positionRNGSeed;
}

// Creates the area's generator and draws its own nodes, in the order that makes positions reproducible.
void NodesArea::drawNodes() {
    // The seed is sign-extended: -1 seeds with 2^64 - 1.
    positionsRandomGenerator = make_unique<mt19937_64>(static_cast<uint64_t>(static_cast<int64_t>(positionRNGSeed)));
    const UniformIntDraw_t drawX{0, sizeX}, drawY{0, sizeY}, drawZ{0, sizeZ};
    // One object per axis, each with its own cache. The three caches fill on one point and empty
    // on the next, which then takes nothing from the generator.
    NormalDraw_t normalX{static_cast<double>(meanX), static_cast<double>(deviationX)};
    NormalDraw_t normalY{static_cast<double>(meanY), static_cast<double>(deviationY)};
    NormalDraw_t normalZ{static_cast<double>(meanZ), static_cast<double>(deviationZ)};
    mt19937_64& g = *positionsRandomGenerator;

    if (shape == NodesAreaShape::RECTANGLE && distribution == NodesAreaDistribution::UNIFORM) {
        reserveAreaNodes(nodes, nodesCount, describe());
        for (int i = 0; i < nodesCount; i++) {
            // Drawn in separate statements because C++ does not fix the order in which function
            // arguments are evaluated; drawing inside the emplace_back call could swap axes
            // between compilers.
            const distance_t px = drawX(g);
            const distance_t py = drawY(g);
            const distance_t pz = drawZ(g);
            nodes.emplace_back(px, py, pz);
        }
    } else if (shape == NodesAreaShape::RECTANGLE && distribution == NodesAreaDistribution::NORMAL) {
        reserveAreaNodes(nodes, nodesCount, describe());
        drawNormalBox(normalX, normalY, normalZ);
    } else if (shape == NodesAreaShape::ELLIPSE && distribution == NodesAreaDistribution::UNIFORM && nodesCount > 0) {
        reserveAreaNodes(nodes, nodesCount, describe());
        drawUniformEllipse(drawX, drawY, drawZ);
    }
}

void NodesArea::drawNormalBox(NormalDraw_t& drawX, NormalDraw_t& drawY, NormalDraw_t& drawZ) {
    mt19937_64& g = *positionsRandomGenerator;
    // Counts the misses since the last hit, so a box that catches few draws still fills, while a
    // mean far outside it with a small deviation ends in an error instead of an endless loop.
    int rejectedInARow = 0;
    while (static_cast<int>(nodes.size()) < nodesCount) {
        // Truncation toward zero: a draw of -0.7 gives 0, which lies in the box.
        const double tx = trunc(drawX(g));
        const double ty = trunc(drawY(g));
        const double tz = trunc(drawZ(g));
        // Tested as doubles before the conversion, since casting a double beyond the range of
        // distance_t is undefined.
        const bool inside = tx >= 0.0 && tx <= static_cast<double>(sizeX) && ty >= 0.0 &&
                            ty <= static_cast<double>(sizeY) && tz >= 0.0 && tz <= static_cast<double>(sizeZ);
        if (inside) {
            nodes.emplace_back(static_cast<distance_t>(tx), static_cast<distance_t>(ty), static_cast<distance_t>(tz));
            rejectedInARow = 0;
        } else if (++rejectedInARow >= maxRejectedNormalDraws) {
            fatalError("*** ERROR *** " + to_string(maxRejectedNormalDraws) +
                       " normal draws in a row fell outside the area " + describe() + " (mean " + to_string(meanX) +
                       "," + to_string(meanY) + "," + to_string(meanZ) + " deviation " + to_string(deviationX) + "," +
                       to_string(deviationY) + "," + to_string(deviationZ) + "): its nodes cannot be placed");
        }
    }
}

void NodesArea::drawUniformEllipse(const UniformIntDraw_t& drawX, const UniformIntDraw_t& drawY,
                                   const UniformIntDraw_t& drawZ) {
    mt19937_64& g = *positionsRandomGenerator;
    while (static_cast<int>(nodes.size()) < nodesCount) {
        // Moves the origin to the centre: a size of 10 gives -5 to 5. A size of 11 gives -5 to 6,
        // and the 6 is refused below because the half size is 5.
        const distance_t px = drawX(g) - sizeX / 2;
        const distance_t py = drawY(g) - sizeY / 2;
        const distance_t pz = drawZ(g) - sizeZ / 2;
        if (ellipseSum(px, py, pz) <= 1.0) nodes.emplace_back(px, py, pz);
    }
}

// Sum of the squared coordinates over the squared half sizes, over the axes whose half is not 0.
double NodesArea::ellipseSum(distance_t px, distance_t py, distance_t pz) const {
    // Halved as integers, as in drawUniformEllipse(), so that centre and half size agree. An axis
    // of size 0 or 1 has a half of 0 and is left out to avoid a division by zero.
    const double hX = static_cast<double>(sizeX / 2), hY = static_cast<double>(sizeY / 2);
    const double hZ = static_cast<double>(sizeZ / 2);
    double s = 0.0;
    if (hX != 0.0) s += squared(px) / (hX * hX);
    if (hY != 0.0) s += squared(py) / (hY * hY);
    if (hZ != 0.0) s += squared(pz) / (hZ * hZ);
    return s;
}

void NodesArea::setShapeRectangle(distance_t _x, distance_t _y, distance_t _z, distance_t _sizeX, distance_t _sizeY,
                                  distance_t _sizeZ) {
    shape = NodesAreaShape::RECTANGLE;
    x = _x;
    y = _y;
    z = _z;
    sizeX = _sizeX;
    sizeY = _sizeY;
    sizeZ = _sizeZ;
}

// ============================================================================================================
// Node areas: gathering and printing
// ============================================================================================================

bool NodesArea::contains(const NodePosition& p) const {
    // The point is in this area's frame, whose origin is the centre of an ellipse but the lowest
    // corner of a box. The ellipse's surface counts as outside here.
    if (shape == NodesAreaShape::ELLIPSE) return ellipseSum(p.x, p.y, p.z) < 1.0;
    return p.x >= 0 && p.x <= sizeX && p.y >= 0 && p.y <= sizeY && p.z >= 0 && p.z <= sizeZ;
}

// Gathers depth first and returns nodes in this area's own frame. It adds to `nodes` in place, so
// it must run once per tree: a second call would append the nested nodes again.
vector<NodePosition> NodesArea::getNodesPositionsVector() {
    for (const unique_ptr<NodesArea>& child : children) {
        const vector<NodePosition> childNodes = child->getNodesPositionsVector();
        for (const NodePosition& p : childNodes) {
            // A node at 20 in a child offset by 100 becomes 120 here. Nodes that land outside this
            // area are then dropped, so nested areas are clipped level by level.
            const NodePosition n(p.x + child->localX, p.y + child->localY, p.z + child->localZ);
            if (contains(n)) nodes.push_back(n);
        }
    }
    // This runs while the parent is still looping over its children, so the cut reaches the
    // parent's own nodes and those of earlier siblings; later siblings can fill the hole again.
    if (shape == NodesAreaShape::RECTANGLE_HOLE && parent != nullptr) {
        vector<NodePosition>& kept = parent->nodes;
        vector<NodePosition> remaining;
        remaining.reserve(kept.size());
        for (const NodePosition& q : kept) {
            const bool cut =
                q.x >= x && q.x <= x + sizeX && q.y >= y && q.y <= y + sizeY && q.z >= z && q.z <= z + sizeZ;
            if (!cut) remaining.push_back(q);
        }
        kept.swap(remaining);
    }
    return nodes;
}

string NodesArea::describe() const {
    const char* label = shape == NodesAreaShape::RECTANGLE        ? "RECTANGLE"
                        : shape == NodesAreaShape::RECTANGLE_HOLE ? "RECTANGLE_HOLE"
                        : shape == NodesAreaShape::ELLIPSE        ? "ELLIPSE"
                                                                  : nullptr;
    // A null label cannot be made into a string, so an area whose shape was not set stops here.
    if (label == nullptr) {
        cout << "*** ERROR: unknown NodesAreaShape ***" << endl;
        endProcess(1);
    }
    return string(label) + " global(" + to_string(x) + "," + to_string(y) + "," + to_string(z) + ") local(" +
           to_string(localX) + "," + to_string(localY) + "," + to_string(localZ) + ") size: " + to_string(sizeX) +
           " x " + to_string(sizeY) + " x " + to_string(sizeZ);
}

void NodesArea::print(string _shift) {
    // The indentation comes first; the dash belongs to the shape label, which an unknown shape replaces
    // by its error message.
    cout << _shift;
    const string description = describe();
    cout << "- " << description << "\n";
    if (distribution == NodesAreaDistribution::UNIFORM)
        cout << _shift << "  UNIFORM distribution. NodesCount: " << nodesCount << "  RNGSeed: " << positionRNGSeed
             << "\n";
    else
        cout << _shift << "  no distribution\n";
    for (const unique_ptr<NodesArea>& child : children) child->print(_shift + "  ");
}
