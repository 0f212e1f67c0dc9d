// The world, radio and packet settings of the sample-run generator, and its nodes with their neighbours, shared
// by its two kinds of run: packets sent by random nodes, and flows of packets flooded from a source to a
// destination. Every length in nm, every time in fs.
#ifndef DRAVIK_TOOLS_SAMPLE_RUN_H
#define DRAVIK_TOOLS_SAMPLE_RUN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common.h"

// The world is a thin square slab, shown in its X-Z plane.
const distance_t worldSide_nm = 1000000;
const distance_t worldThickness_nm = 20000;
const simulationTime_t pulseDuration_fs = 100;
const int beta = 100;           // pulse spacing, in pulse durations
const int minPacketSize = 64;   // bits
const int maxPacketSize = 192;  // bits
const int maxConcurrentReceptions = 2;
const int minIntervalBetweenSends_fs = 100000;
const int minIntervalBetweenReceiveAndSend_fs = 10000;
const double meanNeighbours = 10.0;  // sets the communication range for the node count
const int zonesPerSide = 8;          // SLR zones along X and Z

struct node_t {
    distance_t x, y, z;           // nm
    int32_t zoneX, zoneY, zoneZ;  // SLR zone coordinates
};

// Neighbours of every node in one table: those of node i are entries first[i] to first[i + 1] - 1, by node.
struct neighbours_t {
    std::vector<size_t> first;
    std::vector<int32_t> node;
    std::vector<simulationTime_t> delay_fs;  // propagation delay to that neighbour
};

// A time-spread on-off keyed packet: `size` pulses, the starts of two consecutive ones beta pulse durations apart.
inline simulationTime_t packetDuration(int32_t size) {
    return pulseDuration_fs + static_cast<simulationTime_t>(size - 1) * pulseDuration_fs * beta;
}

#endif
