// The constructed runs of packets that all overlap each other: their starts or ends, sizes, kinds and transmitters
// drawn from a seeded generator, so that each seed always gives the same run.
#include "overlap_run.h"

#include <algorithm>
#include <random>

namespace {

const EventKind_t kinds[] = {EventKind_t::SEND, EventKind_t::RECEPTION, EventKind_t::COLLISION, EventKind_t::IGNORED};

// `count` times (fs) from `first` on within `slots` pulse intervals, increasing: by quarters on the grid of pulse
// slots, a pulse duration after a slot's start, up to two pulse durations after it, and at any fs.
std::vector<simulationTime_t> timesBySlots(size_t count, std::mt19937& random, simulationTime_t pulseDuration,
                                           simulationTime_t first, simulationTime_t slots) {
    const simulationTime_t interval = overlapRunBeta * pulseDuration;  // fs
    std::vector<simulationTime_t> times;
    for (size_t k = 0; k < count; k++) {
        const simulationTime_t slot = first + static_cast<simulationTime_t>(random() % slots) * interval;
        switch (k % 4) {
            case 0: times.push_back(slot); break;
            case 1: times.push_back(slot + pulseDuration); break;
            case 2: times.push_back(slot + static_cast<simulationTime_t>(random() % (2 * pulseDuration + 1))); break;
            default: times.push_back(first + static_cast<simulationTime_t>(random() % (slots * interval))); break;
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}

int32_t randomSize(std::mt19937& random) {
    return overlapRunSmallest + static_cast<int32_t>(random() % (overlapRunLargest - overlapRunSmallest + 1));
}

}  // namespace

std::vector<EventInfo_t> overlappingPackets(size_t count, uint32_t seed, simulationTime_t pulseDuration) {
    std::mt19937 random(seed);
    const int32_t transmitters[] = {2, 0, 1, 4};
    const std::vector<simulationTime_t> starts =
        timesBySlots(count, random, pulseDuration, 7 * overlapRunBeta * pulseDuration, 90);
    std::vector<EventInfo_t> events;
    for (size_t k = 0; k < count; k++) {
        const int32_t size = randomSize(random);
        events.push_back({static_cast<int32_t>(k), kinds[random() % 4], starts[k],
                          starts[k] + packetDuration(pulseDuration, overlapRunBeta, size), overlapRunBeta, size,
                          transmitters[random() % 4]});
    }
    return events;
}

std::vector<EventInfo_t> packetsLongerThanTheRun(size_t count, uint32_t seed, simulationTime_t pulseDuration,
                                                 int32_t transmitters) {
    std::mt19937 random(seed);
    const std::vector<simulationTime_t> ends = timesBySlots(count, random, pulseDuration, 0, 50);
    std::vector<EventInfo_t> events;
    for (size_t k = 0; k < count; k++) {
        const int32_t size = randomSize(random);
        events.push_back({static_cast<int32_t>(k), kinds[random() % 4],
                          ends[k] - packetDuration(pulseDuration, overlapRunBeta, size), ends[k], overlapRunBeta, size,
                          static_cast<int32_t>(random() % static_cast<uint32_t>(transmitters))});
    }
    return events;
}
