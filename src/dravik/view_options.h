// The options of a run as the views, the chronogram's loader, the export, the statistics and the journeys use them: one record,
// built once by main from the scenario parameters (the command line and the scenario file), and given to each.
// Plain data: tests build it by hand.
#ifndef DRAVIK_VIEW_OPTIONS_H
#define DRAVIK_VIEW_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "common.h"
#include "packet_id.h"
#include "step_range.h"

struct ViewOptions_t {
    simulationTime_t initialTimeSkip = 0;     // fs: the maps' first step, the chronogram's left edge
    simulationTime_t stepDuration = 1000000;  // fs: the maps' step, the chronogram's window width
    simulationTime_t pulseDuration = 100;     // fs: a pulse of the chronogram's overlap marks
    distance_t worldXSize = 1000000, worldZSize = 1000000;  // nm: the world shown by the 2D views
    int nodeZoom = 3;                                        // pixels: a node dot of the 2D map
    int chronoNodeId = -1;                                   // the chronogram's node; -1 for a map
    std::vector<int> othersNodesToDisplay;                   // --cn: the chronogram's rows, in order
    bool d3Mode = false;                                     // --3d
    bool followLog = false;                                  // --follow
    std::string statsFileName;                               // --stats; empty when not asked for
    std::string exportDirectory;                             // --export; empty when not asked for
    std::string journeysFileName;                            // --journeys; empty when not asked for
    std::string totalsFileName;                              // --totals; empty when not asked for
    StepRange_t stepRange;                                   // --steps
    std::optional<int32_t> flow;                             // --flow: the one flow counted; none for every flow
    std::optional<PacketId_t> packet;                        // --packet: the journey shown on the maps
};

// The record of the scenario parameters built at start-up.
ViewOptions_t viewOptions();

#endif
