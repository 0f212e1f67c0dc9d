// Constructed chronogram runs where every packet overlaps every other: long packets of long pulse trains of one
// beta, all starting within less time than the shortest of them lasts, or all ending within it, as in a log whose
// every packet lasts longer than the run. Shared by the overlap mark tests, the pixel comparison tests and the
// benchmarks' figures 11 and 12.
#ifndef DRAVIK_TESTS_OVERLAP_RUN_H
#define DRAVIK_TESTS_OVERLAP_RUN_H

#include <cstdint>
#include <vector>

#include "dravik/chrono_events.h"

// Pulse spacing of the run, in pulse durations, and its packet sizes, bits.
const int32_t overlapRunBeta = 1000;
const int32_t overlapRunSmallest = 100, overlapRunLargest = 2000;

// `count` packets of pulses of `pulseDuration` fs, 100 to 2000 bits, beta 1000, from transmitters 2, 0, 1 and 4,
// in vector order of their starts, which all lie within 90 pulse intervals of the first: the shortest packet lasts
// 99 intervals and a pulse. A quarter of the packets start on a common grid of pulse slots, a quarter a pulse
// duration after a slot's start (their first pulse touches the end of those on the slot), a quarter up to two pulse
// durations after it, and a quarter at any fs, so that the trains meet touching, overlapping and not at all.
std::vector<EventInfo_t> overlappingPackets(size_t count, uint32_t seed, simulationTime_t pulseDuration);

// The events of one node in a log whose every packet lasts longer than the run (the log of the benchmarks'
// figure 12d): `count` packets of the same sizes and beta, in vector order of their ends, which all lie within 0
// to 50 pulse intervals, so that every packet starts before 0 and covers the run's first 50 intervals. Their
// transmitters are the nodes 0 to `transmitters` - 1, the ends placed by quarters as the starts above: on the
// grid of pulse slots, a pulse duration after a slot's start, up to two pulse durations after it, and at any fs.
std::vector<EventInfo_t> packetsLongerThanTheRun(size_t count, uint32_t seed, simulationTime_t pulseDuration,
                                                 int32_t transmitters);

#endif
