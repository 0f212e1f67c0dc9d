// The constructed run of packets that all overlap each other: its starts, sizes, kinds and transmitters drawn
// from a seeded generator, so that each seed always gives the same run.
#include "overlap_run.h"

#include <algorithm>
#include <random>

std::vector<EventInfo_t> overlappingPackets(size_t count, uint32_t seed, simulationTime_t pulseDuration) {
    std::mt19937 random(seed);
    const simulationTime_t interval = overlapRunBeta * pulseDuration;  // fs
    const simulationTime_t slots = 90, first = 7 * interval;
    const EventKind_t kinds[] = {EventKind_t::SEND, EventKind_t::RECEPTION, EventKind_t::COLLISION,
                                 EventKind_t::IGNORED};
    const int32_t transmitters[] = {2, 0, 1, 4};
    std::vector<simulationTime_t> starts;
    for (size_t k = 0; k < count; k++) {
        const simulationTime_t slot = first + static_cast<simulationTime_t>(random() % slots) * interval;
        switch (k % 4) {
            case 0: starts.push_back(slot); break;
            case 1: starts.push_back(slot + pulseDuration); break;
            case 2: starts.push_back(slot + static_cast<simulationTime_t>(random() % (2 * pulseDuration + 1))); break;
            default: starts.push_back(first + static_cast<simulationTime_t>(random() % (slots * interval))); break;
        }
    }
    std::sort(starts.begin(), starts.end());
    std::vector<EventInfo_t> events;
    for (size_t k = 0; k < count; k++) {
        const int32_t size =
            overlapRunSmallest + static_cast<int32_t>(random() % (overlapRunLargest - overlapRunSmallest + 1));
        events.push_back({static_cast<int32_t>(k), kinds[random() % 4], starts[k],
                          starts[k] + packetDuration(pulseDuration, overlapRunBeta, size), overlapRunBeta, size,
                          transmitters[random() % 4]});
    }
    return events;
}
