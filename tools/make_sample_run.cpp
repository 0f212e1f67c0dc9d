// Writes a synthetic but plausible simulation run into a directory: the scenario file, the node positions,
// SLR zones and neighbour counts, and an events log written through the log system's events output.
// Usage: make_sample_run DIRECTORY NODES SENDS SEED [PREFIX]: SENDS packets, each sent by a random node and heard
// by its neighbours; or make_sample_run --flows FLOWS DIRECTORY NODES PACKETS SEED [PREFIX]: FLOWS flows of PACKETS
// packets each, flooded from their source to their destination (sample_flows.cpp). The same arguments always give
// the same files.
// Shared state: the scenario parameters and the log system's statics, both set up once in main.
//
// Sections:
//   1. Arguments and run settings
//   2. Scenario file
//   3. Nodes: positions, SLR zones, neighbours
//   4. Node files
//   5. Channel and events: random sends, or flows
//   6. main
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <queue>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "log_system.h"
#include "sample_flows.h"
#include "sample_run.h"
#include "scenario_parameters.h"

namespace {

// ============================================================================================================
// 1. Arguments and run settings
// ============================================================================================================

struct runSettings_t {
    std::string directory;
    int nodes = 0;
    int64_t sends = 0;  // or, with flows, the packets of each flow
    int seed = 0;
    std::string prefix;  // empty: no prefix attribute in random sends' scenario, an empty one with flows
    int flows = 0;       // 0: random sends
};

const double neighbourhoodLoad = 0.3;  // share of time a neighbourhood's channel carries a packet
const double collisionChance = 0.5;    // an overlapped reception is lost this often
const int sendFlows = 16;
const int maxFlows = 1000;
const int maxPacketsPerFlow = 1000000;

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "*** ERROR *** " << problem << "\n"
              << "usage: make_sample_run DIRECTORY NODES SENDS SEED [PREFIX]\n"
              << "       make_sample_run --flows FLOWS DIRECTORY NODES PACKETS SEED [PREFIX]\n";
    endProcess(1);
}

// A whole decimal number within [low, high], or the usage message.
int64_t parseCount(const char* text, int64_t low, int64_t high, const std::string& name) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        usage(name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// DIRECTORY NODES SENDS SEED [PREFIX], after "--flows FLOWS" when it is there.
runSettings_t parseArguments(int argc, char** argv) {
    runSettings_t settings;
    const bool flows = argc > 1 && std::string(argv[1]) == "--flows";
    if (flows) {
        if (argc != 7 && argc != 8) usage("six or seven arguments expected with --flows");
        settings.flows = static_cast<int>(parseCount(argv[2], 1, maxFlows, "FLOWS"));
        argc -= 2;
        argv += 2;
    } else if (argc != 5 && argc != 6) {
        usage("four or five arguments expected");
    }
    settings.directory = argv[1];
    settings.nodes = static_cast<int>(parseCount(argv[2], flows ? 2 : 1, 10000000, "NODES"));
    settings.sends =
        flows ? parseCount(argv[3], 0, maxPacketsPerFlow, "PACKETS") : parseCount(argv[3], 0, INT32_MAX, "SENDS");
    settings.seed = static_cast<int>(parseCount(argv[4], INT32_MIN, INT32_MAX, "SEED"));
    if (argc == 6) settings.prefix = argv[5];
    if (argc == 6 && (settings.prefix.empty() || settings.prefix.find_first_of("/\"<&") != std::string::npos))
        usage("PREFIX must be a non-empty name without '/', '\"', '<' or '&'");
    return settings;
}

// The range that gives each node about `meanNeighbours` neighbours in the slab: N pi r^2 / side^2 of them.
distance_t communicationRange(int nodes) {
    const double range = worldSide_nm * std::sqrt(meanNeighbours / (nodes * 3.14159265358979323846));
    return std::max<distance_t>(1, std::min<distance_t>(worldSide_nm, std::llround(range)));
}

// ============================================================================================================
// 2. Scenario file
// ============================================================================================================

void writeFileOrExit(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::cerr << "*** ERROR *** Could not write " << path << "\n";
        endProcess(1);
    }
}

// A scenario that the simulator would run: its generic nodes are the run's nodes. A run of flows has the relays'
// backoff window, and a prefix attribute even when it is empty, which the viewer reads without a warning.
void writeScenario(const runSettings_t& settings, distance_t range_nm) {
    const bool flows = settings.flows > 0;
    const std::string prefixAttribute = settings.prefix.empty() && !flows ? "" : " prefix=\"" + settings.prefix + "\"";
    const std::string traffic = flows ? std::to_string(settings.flows) + " flows of " + std::to_string(settings.sends) +
                                            (settings.sends == 1 ? " packet" : " packets")
                                      : std::to_string(settings.sends) + " sends";
    const int backoffWindow = flows ? relayBackoffWindow_fs : 100000;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<scenario>\n"
        "  <name>sample run</name>\n"
        "  <description>Synthetic run: " +
        std::to_string(settings.nodes) + " nodes, " + traffic + ", seed " + std::to_string(settings.seed) +
        ".</description>\n"
        "  <world sizeX_nm=\"" +
        std::to_string(worldSide_nm) + "\" sizeY_nm=\"" + std::to_string(worldThickness_nm) + "\" sizeZ_nm=\"" +
        std::to_string(worldSide_nm) +
        "\">\n"
        "    <genericNodes count=\"" +
        std::to_string(settings.nodes) + "\" positionRNGSeed=\"" + std::to_string(settings.seed) +
        "\"/>\n"
        "  </world>\n"
        "  <routing backoffRNGSeed=\"" +
        std::to_string(settings.seed) + "\" defaultBackoffWindow=\"" + std::to_string(backoffWindow) +
        "\">"
        "<flooding/></routing>\n"
        "  <log" +
        prefixAttribute +
        "/>\n"
        "  <modulation>\n"
        "    <ts-ook defaultBeta=\"" +
        std::to_string(beta) + "\" pulseDuration_fs=\"" + std::to_string(pulseDuration_fs) +
        "\" defaultCommRange_nm=\"" + std::to_string(range_nm) +
        "\"\n"
        "            maxConcurrentReceptions=\"" +
        std::to_string(maxConcurrentReceptions) + "\" minIntervalBetweenSends=\"" +
        std::to_string(minIntervalBetweenSends_fs) + "\" minIntervalBetweenReceiveAndSend=\"" +
        std::to_string(minIntervalBetweenReceiveAndSend_fs) +
        "\"\n"
        "            payloadRNGSeed=\"" +
        std::to_string(settings.seed) +
        "\"/>\n"
        "  </modulation>\n"
        "</scenario>\n";
    writeFileOrExit(settings.directory + "/scenario.xml", text);
}

// ============================================================================================================
// 3. Nodes: positions, SLR zones, neighbours
// ============================================================================================================

std::vector<node_t> placeNodes(const std::vector<NodePosition>& positions) {
    const distance_t zoneSide_nm = worldSide_nm / zonesPerSide;
    std::vector<node_t> nodes;
    nodes.reserve(positions.size());
    for (const NodePosition& p : positions) {
        const int32_t zoneX = static_cast<int32_t>(std::min<distance_t>(p.x / zoneSide_nm, zonesPerSide - 1));
        const int32_t zoneZ = static_cast<int32_t>(std::min<distance_t>(p.z / zoneSide_nm, zonesPerSide - 1));
        nodes.push_back({p.x, p.y, p.z, zoneX, 0, zoneZ});
    }
    return nodes;
}

// Light travels 0.299792458 nm per fs.
simulationTime_t propagationDelay(distance_t distance_nm) { return distance_nm * 1000000000 / 299792458; }

// Nodes within `range_nm` of each other (3D distance), found through a grid of range-sized cells in X-Z.
neighbours_t findNeighbours(const std::vector<node_t>& nodes, distance_t range_nm) {
    const int64_t cells = std::max<int64_t>(1, std::min<int64_t>(worldSide_nm / range_nm, 4096));
    const distance_t cellSide = worldSide_nm / cells + 1;
    auto cellOf = [&](distance_t v) { return std::min<int64_t>(cells - 1, v / cellSide); };
    std::vector<std::vector<int32_t>> grid(static_cast<size_t>(cells * cells));
    for (size_t i = 0; i < nodes.size(); ++i)
        grid[static_cast<size_t>(cellOf(nodes[i].x) * cells + cellOf(nodes[i].z))].push_back(static_cast<int32_t>(i));

    neighbours_t result;
    result.first.push_back(0);
    const double range2 = static_cast<double>(range_nm) * range_nm;
    for (const node_t& a : nodes) {
        const int64_t cx = cellOf(a.x), cz = cellOf(a.z);
        for (int64_t gx = std::max<int64_t>(0, cx - 1); gx <= std::min(cells - 1, cx + 1); ++gx) {
            for (int64_t gz = std::max<int64_t>(0, cz - 1); gz <= std::min(cells - 1, cz + 1); ++gz) {
                for (const int32_t j : grid[static_cast<size_t>(gx * cells + gz)]) {
                    const node_t& b = nodes[static_cast<size_t>(j)];
                    if (&a == &b) continue;
                    const double dx = static_cast<double>(a.x - b.x), dy = static_cast<double>(a.y - b.y),
                                 dz = static_cast<double>(a.z - b.z);
                    const double distance2 = dx * dx + dy * dy + dz * dz;
                    if (distance2 > range2) continue;
                    result.node.push_back(j);
                    result.delay_fs.push_back(propagationDelay(std::llround(std::sqrt(distance2))));
                }
            }
        }
        // Grid cells are visited in a fixed order, but sort so that the order does not depend on the grid.
        const size_t begin = result.first.back();
        std::vector<std::pair<int32_t, simulationTime_t>> sorted;
        for (size_t k = begin; k < result.node.size(); ++k) sorted.push_back({result.node[k], result.delay_fs[k]});
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < sorted.size(); ++k) {
            result.node[begin + k] = sorted[k].first;
            result.delay_fs[begin + k] = sorted[k].second;
        }
        result.first.push_back(result.node.size());
    }
    return result;
}

// ============================================================================================================
// 4. Node files
// ============================================================================================================

// positions (id x y z), SLR zones (id corX corY corZ) and the neighbour count of each node as a float value.
void writeNodeFiles(const runSettings_t& settings, const std::vector<node_t>& nodes, const neighbours_t& neighbours) {
    const std::string start = settings.directory + "/" + ScenarioParameters::scenarioParameters->getPrefix();
    const std::string extension = ScenarioParameters::getDefaultExtension();
    std::string positions, zones, counts;
    char line[128];
    for (size_t i = 0; i < nodes.size(); ++i) {
        const node_t& n = nodes[i];
        std::snprintf(line, sizeof line, "%zu %lld %lld %lld\n", i, static_cast<long long>(n.x),
                      static_cast<long long>(n.y), static_cast<long long>(n.z));
        positions += line;
        std::snprintf(line, sizeof line, "%zu %d %d %d\n", i, n.zoneX, n.zoneY, n.zoneZ);
        zones += line;
        std::snprintf(line, sizeof line, "%zu %f\n", i,
                      static_cast<double>(neighbours.first[i + 1] - neighbours.first[i]));
        counts += line;
    }
    writeFileOrExit(start + "positions" + extension, positions);
    writeFileOrExit(start + "SLRPositions" + extension, zones);
    writeFileOrExit(settings.directory + "/neighbours.txt", counts);
}

// ============================================================================================================
// 5. Channel and events
// ============================================================================================================

// One event line waiting for its time to come; `order` keeps lines of equal time in creation order.
struct pendingEvent_t {
    simulationTime_t time;
    int64_t order;
    char key;  // 's', 'r', 'c' or 'i'
    int32_t node, transmitter, size, pktType, flow, seqno, hopCount, zoneX, zoneY, zoneZ;
};

struct laterEvent_t {
    bool operator()(const pendingEvent_t& a, const pendingEvent_t& b) const {
        return a.time != b.time ? a.time > b.time : a.order > b.order;
    }
};

struct eventCounts_t {
    int64_t sent = 0, received = 0, collided = 0, ignored = 0;
};

class Channel {
public:
    Channel(const std::vector<node_t>& _nodes, const neighbours_t& _neighbours, int seed)
        : nodes(_nodes),
          neighbours(_neighbours),
          generator(static_cast<uint64_t>(static_cast<int64_t>(seed))),
          nextSendFree(_nodes.size(), 0),
          receptionEnds(_nodes.size() * maxConcurrentReceptions, 0),
          seqnoByFlow(sendFlows, 0) {
        const double meanDuration = packetDuration((minPacketSize + maxPacketSize) / 2);
        meanGap_fs = std::max(1.0, meanDuration * meanNeighbours / (neighbourhoodLoad * nodes.size()));
    }

    // One packet sent by a random node, its outcome at every neighbour, and the lines that are due.
    void send() {
        now += 1 + static_cast<simulationTime_t>(-std::log(1.0 - canonicalValue(generator)) * meanGap_fs);
        const int32_t sender = pickSender();
        flushUntil(now);
        const int32_t size = static_cast<int32_t>(UniformIntDraw_t{minPacketSize, maxPacketSize}(generator));
        const simulationTime_t duration = packetDuration(size);
        pendingEvent_t packet{};
        packet.transmitter = sender;
        packet.size = size;
        packet.pktType = canonicalValue(generator) < 0.8 ? 0 : 1;
        packet.flow = static_cast<int32_t>(UniformIntDraw_t{0, sendFlows - 1}(generator));
        packet.seqno = seqnoByFlow[static_cast<size_t>(packet.flow)]++;
        packet.hopCount = static_cast<int32_t>(UniformIntDraw_t{0, 9}(generator));
        const node_t& origin = nodes[static_cast<size_t>(sender)];
        packet.zoneX = origin.zoneX;
        packet.zoneY = origin.zoneY;
        packet.zoneZ = origin.zoneZ;
        nextSendFree[static_cast<size_t>(sender)] = now + duration + minIntervalBetweenSends_fs;
        schedule(packet, 's', sender, now + duration);

        for (size_t k = neighbours.first[static_cast<size_t>(sender)]; k < neighbours.first[sender + 1u]; ++k) {
            const int32_t receiver = neighbours.node[k];
            const simulationTime_t arrival = now + neighbours.delay_fs[k];
            schedule(packet, receptionOutcome(receiver, arrival, arrival + duration), receiver, arrival + duration);
        }
    }

    // Writes every line still waiting.
    void finish() { flushUntil(INT64_MAX); }

    const eventCounts_t& counts() const { return eventCounts; }

private:
    const std::vector<node_t>& nodes;
    const neighbours_t& neighbours;
    std::mt19937_64 generator;
    double meanGap_fs = 1.0;
    simulationTime_t now = 0;
    int64_t nextOrder = 0;
    std::vector<simulationTime_t> nextSendFree;   // when each node may send again
    std::vector<simulationTime_t> receptionEnds;  // maxConcurrentReceptions slots per node; 0 or past = free
    std::vector<int32_t> seqnoByFlow;
    std::priority_queue<pendingEvent_t, std::vector<pendingEvent_t>, laterEvent_t> pending;
    eventCounts_t eventCounts;

    // A random node free to send; when none of a few tries is, the node free soonest, and time waits for it.
    int32_t pickSender() {
        const UniformIntDraw_t draw{0, static_cast<int64_t>(nodes.size()) - 1};
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int32_t candidate = static_cast<int32_t>(draw(generator));
            if (nextSendFree[static_cast<size_t>(candidate)] <= now) return candidate;
        }
        const auto soonest = std::min_element(nextSendFree.begin(), nextSendFree.end());
        now = std::max(now, *soonest);
        return static_cast<int32_t>(soonest - nextSendFree.begin());
    }

    // Ignored when all reception slots of the receiver are busy; lost now and then when another reception
    // overlaps; received otherwise.
    char receptionOutcome(int32_t receiver, simulationTime_t start, simulationTime_t end) {
        simulationTime_t* slots = &receptionEnds[static_cast<size_t>(receiver) * maxConcurrentReceptions];
        simulationTime_t* freeSlot = nullptr;
        bool overlapped = false;
        for (int s = 0; s < maxConcurrentReceptions; ++s) {
            if (slots[s] <= start)
                freeSlot = &slots[s];
            else
                overlapped = true;
        }
        if (freeSlot == nullptr) return 'i';
        *freeSlot = end;
        return overlapped && canonicalValue(generator) < collisionChance ? 'c' : 'r';
    }

    void schedule(const pendingEvent_t& packet, char key, int32_t node, simulationTime_t time) {
        pendingEvent_t event = packet;
        event.key = key;
        event.node = node;
        event.time = time;
        event.order = nextOrder++;
        pending.push(event);
    }

    // Logs, in time order, every waiting line due at or before `time`: later sends cannot end before it.
    void flushUntil(simulationTime_t time) {
        LogOutput& log = LogSystem::EventsLogOutput;
        while (!pending.empty() && pending.top().time <= time) {
            const pendingEvent_t& e = pending.top();
            const long t = e.time;
            switch (e.key) {
                case 's':
                    log.log(LogSystem::sentEventLog, t, e.node, e.transmitter, beta, e.size, e.pktType, e.flow, e.seqno,
                            e.hopCount, e.zoneX, e.zoneY, e.zoneZ);
                    ++eventCounts.sent;
                    break;
                case 'r':
                    log.log(LogSystem::receptionEventLog, t, e.node, e.transmitter, beta, e.size, e.flow, e.seqno,
                            e.hopCount, e.zoneX, e.zoneY, e.zoneZ);
                    ++eventCounts.received;
                    break;
                case 'c':
                    log.log(LogSystem::collisionEventLog, t, e.node, e.transmitter, beta, e.size, e.pktType, e.flow,
                            e.seqno);
                    ++eventCounts.collided;
                    break;
                default:
                    log.log(LogSystem::ignoredEventLog, t, e.node, e.transmitter, beta, e.size, e.pktType, e.flow,
                            e.seqno);
                    ++eventCounts.ignored;
                    break;
            }
            pending.pop();
        }
    }
};

// "events: s A, r B, c C, i D", the counts of the send, reception, collision and ignored reception lines.
std::string eventCountsText(int64_t sent, int64_t received, int64_t collided, int64_t ignored) {
    return "events: s " + std::to_string(sent) + ", r " + std::to_string(received) + ", c " + std::to_string(collided) +
           ", i " + std::to_string(ignored);
}

// Writes the events of random sends; gives the line of their counts.
std::string writeRandomSends(const runSettings_t& settings, const std::vector<node_t>& nodes,
                             const neighbours_t& neighbours) {
    Channel channel(nodes, neighbours, settings.seed);
    for (int64_t i = 0; i < settings.sends; ++i) channel.send();
    channel.finish();
    const eventCounts_t& counts = channel.counts();
    return eventCountsText(counts.sent, counts.received, counts.collided, counts.ignored) + "\n";
}

// Writes the events of the flows; gives a line per flow with its ends, then the line of the counts of each format.
std::string writeFlows(const runSettings_t& settings, const std::vector<node_t>& nodes,
                       const neighbours_t& neighbours) {
    std::mt19937_64 generator(static_cast<uint64_t>(static_cast<int64_t>(settings.seed)));
    const std::vector<flow_t> flows = chooseFlows(nodes, settings.flows, generator);
    const flowRunCounts_t counts =
        writeFlowRun(nodes, neighbours, flows, static_cast<int>(settings.sends), generator, LogSystem::EventsLogOutput);
    std::string report;
    for (size_t f = 0; f < flows.size(); ++f)
        report += "flow " + std::to_string(f) + ": node " + std::to_string(flows[f].source) + " to node " +
                  std::to_string(flows[f].destination) + "\n";
    return report + eventCountsText(counts.sent, counts.received, counts.collided, counts.ignored) + ", rs " +
           std::to_string(counts.routingSends) + ", rr " + std::to_string(counts.routingReceptions) + ", dr " +
           std::to_string(counts.destinationReaches) + "\n";
}

}  // namespace

// ============================================================================================================
// 6. main
// ============================================================================================================

int main(int argc, char** argv) {
    const runSettings_t settings = parseArguments(argc, argv);
    if (mkdir(settings.directory.c_str(), 0755) != 0 && errno != EEXIST) {
        std::cerr << "*** ERROR *** Could not create directory " << settings.directory << "\n";
        endProcess(1);
    }
    const distance_t range_nm = communicationRange(settings.nodes);
    writeScenario(settings, range_nm);

    // The scenario is read back as the simulator reads it: the nodes are its generic nodes.
    std::string program = argv[0], option = "-D", directory = settings.directory;
    char* parameterArgs[] = {program.data(), option.data(), directory.data(), nullptr};
    ScenarioParameters::initialize(3, parameterArgs, ProgramKind_t::SIMULATOR);
    LogSystem::initLogSystem();
    if (LogSystem::EventsLogOutput.outputFile == nullptr) {
        std::cerr << "*** ERROR *** Could not create the events log in " << settings.directory << "\n";
        endProcess(1);
    }

    const std::vector<node_t> nodes =
        placeNodes(ScenarioParameters::scenarioParameters->getRootNodesArea()->getNodesPositionsVector());
    const neighbours_t neighbours = findNeighbours(nodes, range_nm);
    writeNodeFiles(settings, nodes, neighbours);

    const std::string counts =
        settings.flows > 0 ? writeFlows(settings, nodes, neighbours) : writeRandomSends(settings, nodes, neighbours);
    LogSystem::EventsLogOutput.close();
    std::cout << "Sample run written to " << settings.directory << ": " << nodes.size() << " nodes, range " << range_nm
              << " nm, " << neighbours.node.size() << " neighbour pairs\n"
              << counts;
    endProcess(0);
}
