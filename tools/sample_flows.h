// The sample-run generator's run of flows: each flow's source sends its packets one after the other, every node
// relays a packet once after its first good reception, and the destination reports its arrival instead. The
// events log gets the MAC lines ("s", "r", "c", "i"), the routing lines ("rs", "rr") and the arrivals ("dr").
#ifndef DRAVIK_TOOLS_SAMPLE_FLOWS_H
#define DRAVIK_TOOLS_SAMPLE_FLOWS_H

#include <cstdint>
#include <random>
#include <vector>

#include "log.h"
#include "sample_run.h"

// A relay waits this long at most, drawn at random, after the end of its good reception and the receive-to-send
// interval: neighbours that heard the same packet thus seldom answer at once.
const int relayBackoffWindow_fs = 20000000;

struct flow_t {
    int32_t source, destination;
};

struct flowRunCounts_t {
    int64_t sent = 0, received = 0, collided = 0, ignored = 0;
    int64_t routingSends = 0, routingReceptions = 0, destinationReaches = 0;
};

// `flows` pairs of distinct nodes among `nodes` (at least 2), drawn from `generator`.
std::vector<flow_t> chooseFlows(const std::vector<node_t>& nodes, int flows, std::mt19937_64& generator);

// Floods `packetsPerFlow` packets of every flow through the nodes and writes the lines into `log` in time order.
flowRunCounts_t writeFlowRun(const std::vector<node_t>& nodes, const neighbours_t& neighbours,
                             const std::vector<flow_t>& flows, int packetsPerFlow, std::mt19937_64& generator,
                             LogOutput& log);

#endif
