// Node areas of a scenario: the area tree (NodesArea) with the positions it draws, and the reproducible random
// draws behind them (uniform integers, normal values, canonical values). An area reads the scenario's world
// size and generic-node values through ScenarioParameters::scenarioParameters, and writes memoryUse while
// it reserves room for its nodes.
#ifndef DRAVIK_NODES_AREA_H
#define DRAVIK_NODES_AREA_H

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "common.h"

enum class NodesAreaShape : int32_t { UNKNOWN = 0, INVALID = 1, RECTANGLE = 2, RECTANGLE_HOLE = 3, ELLIPSE = 4 };

enum class NodesAreaDistribution : int32_t { UNKNOWN = 0, NONE = 1, UNIFORM = 2, NORMAL = 3 };

struct NodePosition {
    distance_t x, y, z;  // nm
    NodePosition(distance_t _x, distance_t _y, distance_t _z) : x(_x), y(_y), z(_z) {}
};

// Uniform integer draw on [a, b] by rejection: the same numbers on every build, unlike the standard
// library's distribution, whose downscaling method differs between implementations.
struct UniformIntDraw_t {
    int64_t a = 0, b = 0;
    int64_t operator()(std::mt19937_64& generator) const;
};

// Normal draw by the polar method with a one-value cache, with explicit fused multiply-adds.
struct NormalDraw_t {
    double mean = 0.0, deviation = 0.0;
    bool hasCached = false;
    double cached = 0.0;
    double operator()(std::mt19937_64& generator);
};

// The next generator output scaled into [0, 1).
double canonicalValue(std::mt19937_64& generator);

// One area of the scenario's node-area tree: a box, a box-shaped hole or an ellipsoid that draws its own
// nodes at random, with nested sub-areas that it owns. The scenario's tree lives as long as the parameter
// object, that is until the process ends.
class NodesArea {
public:
    NodesAreaShape shape = NodesAreaShape::UNKNOWN;
    NodesAreaDistribution distribution = NodesAreaDistribution::UNKNOWN;
    int nodesCount = 0;
    int positionRNGSeed = 0;
    distance_t x = 0, y = 0, z = 0;                 // world position, nm
    distance_t localX = 0, localY = 0, localZ = 0;  // position in the parent's frame, nm
    distance_t sizeX = 0, sizeY = 0, sizeZ = 0;     // nm
    distance_t meanX = 0, meanY = 0, meanZ = 0;     // normal distribution, in the area's frame, nm
    distance_t deviationX = 0, deviationY = 0, deviationZ = 0;
    std::unique_ptr<std::mt19937_64> positionsRandomGenerator;  // made when the area draws its own nodes
    NodesArea* parent = nullptr;                                // the area that owns this one; null at the root
    std::vector<std::unique_ptr<NodesArea>> children;
    std::vector<NodePosition> nodes;

    NodesArea() = default;
    void addAreaFromXMLElement(tinyxml2::XMLElement* _xmlElement);
    std::vector<NodePosition> getNodesPositionsVector();
    void setShapeRectangle(distance_t _x, distance_t _y, distance_t _z, distance_t _sizeX, distance_t _sizeY,
                           distance_t _sizeZ);
    void print(std::string _shift);

private:
    void readAreaElement(NodesArea* parentArea, tinyxml2::XMLElement* element);
    void drawNodes();
    void drawNormalBox(NormalDraw_t& drawX, NormalDraw_t& drawY, NormalDraw_t& drawZ);
    void drawUniformEllipse(const UniformIntDraw_t& drawX, const UniformIntDraw_t& drawY,
                            const UniformIntDraw_t& drawZ);
    bool contains(const NodePosition& p) const;
    double ellipseSum(distance_t px, distance_t py, distance_t pz) const;
    std::string describe() const;
};

#endif
