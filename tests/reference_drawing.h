// The straightforward drawings that the viewer's faster ones must match pixel for pixel: the 2D map frame with
// one filledCircleRGBA call per circle, and the chronogram drawn as its algorithm reads, every stored event
// checked for visibility and every drawn event compared with every stored one, their pulse trains walked one
// pulse at a time, one primitive call per pulse and per mark, and the histograms of a busy step; and the two ways
// the 2D painter is forced to share its work, so that a test takes both on any machine. Shared by the pixel
// comparison tests and the benchmarks (which time the drawings as baselines).
#ifndef DRAVIK_TESTS_REFERENCE_DRAWING_H
#define DRAVIK_TESTS_REFERENCE_DRAWING_H

#include <cstdint>
#include <string>
#include <vector>

#include "dravik/chronogram.h"
#include "dravik/map_drawing.h"

// Puts something in most bins of the step's five histograms (a different pattern in each), so that a frame
// draws every kind of bar.
void fillEveryHistogram(StepData& step);

// The circles of a frame in drawing order, built in one thread, pass after pass over all the nodes: every zone
// circle, every complementary circle, then every dot.
std::vector<CircleDraw_t> straightforwardNodeCircles(const StepData& step, const MapFrame_t& frame);

// drawMapFrame's frame with the nodes drawn one filledCircleRGBA call per circle.
void drawStraightforwardMapFrame(const Window2d_t& window, const StepData& step, const MapFrame_t& frame);

// One way the 2D map's painter can be made to share its work, forced whatever the machine's cores.
struct PainterPath_t {
    std::string name;
    MapPainterThreads_t threads;
};
// The painter on one thread only, and on two threads from the first node and the first circle on (every frame
// of one node or more, and every image of two rows or more, split in two).
PainterPath_t oneThreadPainter();
PainterPath_t twoThreadPainter();
// Both, one thread first.
std::vector<PainterPath_t> bothPainterPaths();

// The walk of the pulse trains of e and p as the chronogram's rule reads, one pulse of one train or of both at each
// step: appends to `marks` the start (fs) of e's current pulse at each meeting, and with `firstOnly` stops after
// the first. The reference of walkPulseTrains, which passes runs of pulses at once.
void walkPulseTrainsPulseByPulse(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                                 std::vector<simulationTime_t>& marks, bool firstOnly = false);

// The chronogram of node `chronoNodeId` from the data's events in `frame` (its rows from the frame's first row
// down), then the time ruler at the bottom of the window, without its console line and present; `shade` is the
// shade counter (0..154) of the first drawn event, and is left at the one after the last.
void drawStraightforwardChronogramFrame(const Window2d_t& window, int32_t chronoNodeId, const ChronoData_t& data,
                                        const ChronoFrame_t& frame, int32_t& shade);

#endif
