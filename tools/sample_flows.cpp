// The run of flows, as a discrete-event simulation of the channel: transmissions, receptions that start and
// end at each neighbour of the transmitter (after the propagation delay, for the packet's duration), and the
// flooding decisions taken when a reception ends. Lines are written as their events happen, so in time order.
#include "sample_flows.h"

#include <algorithm>
#include <queue>
#include <unordered_set>

#include "log_system.h"
#include "nodes_area.h"

namespace {

// A flow's packets are created one per interval, each at a random moment of its interval.
const simulationTime_t packetInterval_fs = 200000000;
const int32_t dataPacketType = 0;
// A flow's destination is the farthest from its source of a few nodes drawn, so that its packets cross the world.
const int destinationDraws = 4;

double squaredDistance(const node_t& a, const node_t& b) {
    const double dx = static_cast<double>(a.x - b.x), dy = static_cast<double>(a.y - b.y),
                 dz = static_cast<double>(a.z - b.z);
    return dx * dx + dy * dy + dz * dz;
}

struct packet_t {
    int32_t flow, seqno, size;
};

struct transmission_t {
    int32_t node;
    size_t packet;
    int32_t hopCount;
};

// One packet's reception at one neighbour of its transmitter, over [start, end).
struct reception_t {
    int32_t node;
    size_t transmission;
    simulationTime_t start, end;
    bool ignored = false, collided = false;
};

// At equal times, ends come before starts: a reception that ends when another starts does not overlap it.
enum class eventKind_t : int { TRANSMISSION_END = 0, RECEPTION_END = 1, RECEPTION_START = 2, PACKET_CREATION = 3 };

struct event_t {
    simulationTime_t time;
    eventKind_t kind;
    int64_t order;  // creation order, for events of equal time and kind
    size_t index;   // of the packet, transmission or reception
};

struct laterEvent_t {
    bool operator()(const event_t& a, const event_t& b) const {
        if (a.time != b.time) return a.time > b.time;
        if (a.kind != b.kind) return a.kind > b.kind;
        return a.order > b.order;
    }
};

class FlowRun {
public:
    FlowRun(const std::vector<node_t>& _nodes, const neighbours_t& _neighbours, const std::vector<flow_t>& _flows,
            std::mt19937_64& _generator, LogOutput& _log)
        : nodes(_nodes),
          neighbours(_neighbours),
          flows(_flows),
          generator(_generator),
          log(_log),
          nextSendFree(_nodes.size(), 0),
          activeReceptions(_nodes.size()) {}

    // Every packet of every flow, created at its moment of its interval: the k-th packets of all flows share
    // the k-th interval.
    void createPackets(int packetsPerFlow) {
        for (int32_t seqno = 0; seqno < packetsPerFlow; ++seqno) {
            for (size_t f = 0; f < flows.size(); ++f) {
                const simulationTime_t moment = UniformIntDraw_t{0, packetInterval_fs - 1}(generator);
                const int32_t size = static_cast<int32_t>(UniformIntDraw_t{minPacketSize, maxPacketSize}(generator));
                packets.push_back({static_cast<int32_t>(f), seqno, size});
                schedule(seqno * packetInterval_fs + moment, eventKind_t::PACKET_CREATION, packets.size() - 1);
            }
        }
    }

    // Handles the events in time order until none is left.
    void run() {
        while (!pending.empty()) {
            const event_t event = pending.top();
            pending.pop();
            switch (event.kind) {
                case eventKind_t::PACKET_CREATION: createPacket(event.time, event.index); break;
                case eventKind_t::TRANSMISSION_END: endTransmission(event.time, event.index); break;
                case eventKind_t::RECEPTION_START: startReception(event.index); break;
                case eventKind_t::RECEPTION_END: endReception(event.time, event.index); break;
            }
        }
    }

    const flowRunCounts_t& counts() const { return runCounts; }

private:
    const std::vector<node_t>& nodes;
    const neighbours_t& neighbours;
    const std::vector<flow_t>& flows;
    std::mt19937_64& generator;
    LogOutput& log;
    std::vector<packet_t> packets;
    std::vector<transmission_t> transmissions;
    std::vector<reception_t> receptions;
    std::vector<simulationTime_t> nextSendFree;         // when each node may start its next transmission
    std::vector<std::vector<size_t>> activeReceptions;  // the receptions under way at each node, not ignored
    std::unordered_set<uint64_t> handled;               // (packet, node) pairs that sent, relayed or reached
    std::priority_queue<event_t, std::vector<event_t>, laterEvent_t> pending;
    int64_t nextOrder = 0;
    flowRunCounts_t runCounts;

    void schedule(simulationTime_t time, eventKind_t kind, size_t index) {
        pending.push({time, kind, nextOrder++, index});
    }

    const node_t& destinationOf(const packet_t& packet) const {
        return nodes[static_cast<size_t>(flows[static_cast<size_t>(packet.flow)].destination)];
    }

    // Whether `node` meets `packet` for the first time, as its sender, relay or destination; it then no longer
    // acts on it.
    bool firstMeeting(size_t packet, int32_t node) {
        return handled.insert(static_cast<uint64_t>(packet) << 32 | static_cast<uint32_t>(node)).second;
    }

    void logRoutingSend(simulationTime_t time, int32_t node, const packet_t& packet) {
        log.log(LogSystem::routingSND, time, node, dataPacketType, packet.flow, packet.seqno);
        ++runCounts.routingSends;
    }

    void createPacket(simulationTime_t time, size_t packet) {
        const int32_t source = flows[static_cast<size_t>(packets[packet].flow)].source;
        firstMeeting(packet, source);
        logRoutingSend(time, source, packets[packet]);
        transmit(source, packet, 0, time);
    }

    // The transmission starts when the node is ready and its previous one is far enough behind; each neighbour
    // starts receiving it after the propagation delay.
    void transmit(int32_t node, size_t packet, int32_t hopCount, simulationTime_t ready) {
        const size_t n = static_cast<size_t>(node);
        const simulationTime_t start = std::max(ready, nextSendFree[n]);
        const simulationTime_t duration = packetDuration(packets[packet].size);
        nextSendFree[n] = start + duration + minIntervalBetweenSends_fs;
        transmissions.push_back({node, packet, hopCount});
        schedule(start + duration, eventKind_t::TRANSMISSION_END, transmissions.size() - 1);
        for (size_t k = neighbours.first[n]; k < neighbours.first[n + 1]; ++k) {
            const simulationTime_t arrival = start + neighbours.delay_fs[k];
            receptions.push_back({neighbours.node[k], transmissions.size() - 1, arrival, arrival + duration});
            schedule(arrival, eventKind_t::RECEPTION_START, receptions.size() - 1);
        }
    }

    // A send is logged when its last pulse ends; it carries the destination's SLR zone.
    void endTransmission(simulationTime_t time, size_t transmission) {
        const transmission_t& t = transmissions[transmission];
        const packet_t& p = packets[t.packet];
        const node_t& target = destinationOf(p);
        log.log(LogSystem::sentEventLog, time, t.node, t.node, beta, p.size, dataPacketType, p.flow, p.seqno,
                t.hopCount, target.zoneX, target.zoneY, target.zoneZ);
        ++runCounts.sent;
    }

    // Ignored when the node already receives as many packets as it can; otherwise it overlaps, and so spoils,
    // every reception under way, and is spoilt by them.
    void startReception(size_t reception) {
        reception_t& r = receptions[reception];
        std::vector<size_t>& active = activeReceptions[static_cast<size_t>(r.node)];
        if (active.size() >= static_cast<size_t>(maxConcurrentReceptions)) {
            r.ignored = true;
        } else {
            for (const size_t other : active) receptions[other].collided = true;
            r.collided = !active.empty();
            active.push_back(reception);
        }
        schedule(r.end, eventKind_t::RECEPTION_END, reception);
    }

    void endReception(simulationTime_t time, size_t reception) {
        const reception_t& r = receptions[reception];
        const transmission_t& t = transmissions[r.transmission];
        const packet_t& p = packets[t.packet];
        if (!r.ignored) {
            std::vector<size_t>& active = activeReceptions[static_cast<size_t>(r.node)];
            active.erase(std::find(active.begin(), active.end(), reception));
        }
        if (r.ignored || r.collided) {
            OutputLineFormat& format = r.ignored ? LogSystem::ignoredEventLog : LogSystem::collisionEventLog;
            log.log(format, time, r.node, t.node, beta, p.size, dataPacketType, p.flow, p.seqno);
            ++(r.ignored ? runCounts.ignored : runCounts.collided);
            return;
        }
        const node_t& target = destinationOf(p);
        log.log(LogSystem::receptionEventLog, time, r.node, t.node, beta, p.size, p.flow, p.seqno, t.hopCount,
                target.zoneX, target.zoneY, target.zoneZ);
        log.log(LogSystem::routingRCV, time, r.node, dataPacketType, p.flow, p.seqno, 0);
        ++runCounts.received;
        ++runCounts.routingReceptions;
        if (firstMeeting(t.packet, r.node)) route(time, r.node, t.packet, t.hopCount);
    }

    // The first good reception of a packet: its destination reports it, any other node relays it once, one hop
    // further, after the receive-to-send interval and a random backoff.
    void route(simulationTime_t time, int32_t node, size_t packet, int32_t hopCount) {
        const packet_t& p = packets[packet];
        if (node == flows[static_cast<size_t>(p.flow)].destination) {
            const node_t& target = destinationOf(p);
            log.log(LogSystem::dstReach, time, node, dataPacketType, p.flow, p.seqno, target.zoneX, target.zoneY,
                    target.zoneZ);
            ++runCounts.destinationReaches;
            return;
        }
        logRoutingSend(time, node, p);
        const simulationTime_t backoff = UniformIntDraw_t{0, relayBackoffWindow_fs - 1}(generator);
        transmit(node, packet, hopCount + 1, time + minIntervalBetweenReceiveAndSend_fs + backoff);
    }
};

}  // namespace

std::vector<flow_t> chooseFlows(const std::vector<node_t>& nodes, int flows, std::mt19937_64& generator) {
    const UniformIntDraw_t draw{0, static_cast<int64_t>(nodes.size()) - 1};
    std::vector<flow_t> chosen;
    for (int f = 0; f < flows; ++f) {
        const int32_t source = static_cast<int32_t>(draw(generator));
        int32_t destination = source;
        double farthest = -1.0;
        for (int attempt = 0; attempt < destinationDraws; ++attempt) {
            const int32_t candidate = static_cast<int32_t>(draw(generator));
            const double distance =
                squaredDistance(nodes[static_cast<size_t>(source)], nodes[static_cast<size_t>(candidate)]);
            if (candidate != source && distance > farthest) destination = candidate, farthest = distance;
        }
        while (destination == source) destination = static_cast<int32_t>(draw(generator));
        chosen.push_back({source, destination});
    }
    return chosen;
}

flowRunCounts_t writeFlowRun(const std::vector<node_t>& nodes, const neighbours_t& neighbours,
                             const std::vector<flow_t>& flows, int packetsPerFlow, std::mt19937_64& generator,
                             LogOutput& log) {
    FlowRun run(nodes, neighbours, flows, generator, log);
    run.createPackets(packetsPerFlow);
    run.run();
    return run.counts();
}
