// The index of the chronogram node's kept events by date: their span classes, the search of the events whose span
// meets a given span, and which events another one overlaps. Plain functions on the event vector; the index
// belongs to the chronogram's data.
#include "dravik/chrono_event_index.h"

#include <algorithm>
#include <climits>

namespace {

// Number of bits of a span length: 0 for 0, 1 for 1, 2 for 2 and 3, ... 64.
int spanClass(uint64_t span) {
    int bits = 0;
    while (span != 0) {
        span >>= 1;
        bits++;
    }
    return bits;
}

// low - span, saturated at the lowest time.
simulationTime_t earliestLow(simulationTime_t low, uint64_t span) {
    const uint64_t room = static_cast<uint64_t>(low) - static_cast<uint64_t>(INT64_MIN);  // low - INT64_MIN >= 0
    if (span >= room) return INT64_MIN;
    return static_cast<simulationTime_t>(static_cast<uint64_t>(low) - span);
}

// Whether another event overlaps each event, when every event starts no later than it ends and the event
// identifiers are the positions; otherwise nothing. Closed spans [start, end] taken in order of their end:
// an event overlaps an earlier one exactly when the one just before it ends at or after its start, and a
// later one exactly when the earliest start among the later ones is at or before its end.
std::vector<uint8_t> overlapFlags(const std::vector<EventInfo_t>& events) {
    std::vector<uint8_t> flags;
    for (size_t i = 0; i < events.size(); i++)
        if (events[i].startDate > events[i].endDate || events[i].eventId != static_cast<int64_t>(i)) return flags;
    std::vector<uint32_t> byEnd(events.size());
    for (size_t i = 0; i < byEnd.size(); i++) byEnd[i] = static_cast<uint32_t>(i);
    auto endsBefore = [&events](uint32_t a, uint32_t b) { return events[a].endDate < events[b].endDate; };
    if (!std::is_sorted(byEnd.begin(), byEnd.end(), endsBefore)) std::sort(byEnd.begin(), byEnd.end(), endsBefore);
    flags.assign(events.size(), 0);
    simulationTime_t earliestLaterStart = INT64_MAX;
    bool anyLater = false;
    for (size_t k = byEnd.size(); k-- > 0;) {
        const EventInfo_t& e = events[byEnd[k]];
        const bool earlier = k > 0 && events[byEnd[k - 1]].endDate >= e.startDate;
        const bool later = anyLater && earliestLaterStart <= e.endDate;
        flags[byEnd[k]] = earlier || later;
        earliestLaterStart = std::min(earliestLaterStart, e.startDate);
        anyLater = true;
    }
    return flags;
}

}  // namespace

bool mayOverlapAnother(const EventIndex_t& index, uint32_t position) {
    return position >= index.overlapsAnother.size() || index.overlapsAnother[position] != 0;
}

void buildEventIndex(const std::vector<EventInfo_t>& events, EventIndex_t& index) {
    // Positions of each class, then each class sorted by its earlier date.
    std::vector<std::vector<uint32_t>> byClass(65);
    for (size_t i = 0; i < events.size(); i++) {
        const EventInfo_t& e = events[i];
        const simulationTime_t low = std::min(e.startDate, e.endDate), high = std::max(e.startDate, e.endDate);
        const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
        byClass[spanClass(span)].push_back(static_cast<uint32_t>(i));
    }
    index.eventCount = events.size();
    index.classes.clear();
    for (std::vector<uint32_t>& positions : byClass) {
        if (positions.empty()) continue;
        auto lowOf = [&events](uint32_t p) { return std::min(events[p].startDate, events[p].endDate); };
        std::stable_sort(positions.begin(), positions.end(),
                         [&lowOf](uint32_t a, uint32_t b) { return lowOf(a) < lowOf(b); });
        EventSpanClass_t c;
        c.longestSpan = 0;
        c.lows.reserve(positions.size());
        c.highs.reserve(positions.size());
        for (uint32_t p : positions) {
            const simulationTime_t low = lowOf(p), high = std::max(events[p].startDate, events[p].endDate);
            c.lows.push_back(low);
            c.highs.push_back(high);
            c.longestSpan = std::max(c.longestSpan, static_cast<uint64_t>(high) - static_cast<uint64_t>(low));
        }
        c.positions = std::move(positions);
        index.classes.push_back(std::move(c));
    }
    index.overlapsAnother = overlapFlags(events);
}

size_t countEventsNear(const EventIndex_t& index, simulationTime_t low, simulationTime_t high) {
    size_t count = 0;
    for (const EventSpanClass_t& c : index.classes) {
        const auto from = std::lower_bound(c.lows.begin(), c.lows.end(), earliestLow(low, c.longestSpan));
        count += static_cast<size_t>(std::upper_bound(from, c.lows.end(), high) - from);
    }
    return count;
}

void findEventsMeeting(const EventIndex_t& index, simulationTime_t low, simulationTime_t high,
                       std::vector<uint32_t>& found) {
    for (const EventSpanClass_t& c : index.classes) {
        const simulationTime_t from = earliestLow(low, c.longestSpan);
        size_t i = static_cast<size_t>(std::lower_bound(c.lows.begin(), c.lows.end(), from) - c.lows.begin());
        for (; i < c.lows.size() && c.lows[i] <= high; i++)
            if (c.highs[i] >= low) found.push_back(c.positions[i]);
    }
}
