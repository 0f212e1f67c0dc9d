// The whole-run colouring of the map views (b): which count colours the nodes (x), the mark it may count from (l),
// the nodes' totals over the steps from the mark to the current step, counted by a pass over that span of the log
// with a reader of the record's own (the first event bisected from the span's start), and the nodes' colours. The
// record is held by its view; the run's totals come from the run summary.
#ifndef DRAVIK_NODE_TOTALS_H
#define DRAVIK_NODE_TOTALS_H

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravik/overview.h"
#include "dravik/step_model.h"

// The step where the mark was set: its number and window, fs.
struct StepMark_t {
    unsigned long number;
    simulationTime_t start, end;
};

struct NodeTotals_t {
    bool shown = false;  // b: the nodes coloured by their totals instead of the step's activity
    TotalsKind_t kind = TotalsKind_t::SENDS;
    std::optional<StepMark_t> mark;
    // The totals by node id over [spanFrom, spanTo), fs, of the flow `spanFlow` alone when given, counted when the
    // span or the step's flow last changed.
    std::vector<KindCounts_t> spanTotals;
    bool spanCounted = false;
    simulationTime_t spanFrom = 0, spanTo = 0;
    std::optional<int32_t> spanFlow;
    std::unique_ptr<LogOutput> reader;  // of the events log, for the span's pass; opened at the first one
};

// The totals by node id of the packet events at times in [from, to), fs, of `flow` alone when given, read from the
// first event at or after `from` (found by bisection) on; a log whose times go backwards is read from its start,
// every event counted by its time.
std::vector<KindCounts_t> countSpanTotals(LogOutput& reader, simulationTime_t from, simulationTime_t to,
                                          std::optional<int32_t> flow = std::nullopt);

// The span from the mark to the current step, the two steps included, whichever comes first: [from, to) fs.
void markSpan(const StepMark_t& mark, const StepData& step, simulationTime_t& from, simulationTime_t& to);
// The first and the last step number of that span.
void markSteps(const StepMark_t& mark, unsigned long stepNumber, unsigned long& first, unsigned long& last);

// Sets or clears the mark at the current step (l).
void toggleMark(NodeTotals_t& totals, const StepData& step, unsigned long stepNumber);
// The totals by node id that the colouring shows: over the steps from the mark (counted again from the log at
// `eventsPath` when the span or the step's flow changed), or over the run from `summary`; null while the run's summary is not read.
const std::vector<KindCounts_t>* shownTotals(NodeTotals_t& totals, const RunSummary_t* summary, const StepData& step,
                                             const std::string& eventsPath);
// A node's totals in `totals` by its id (none counted for an id beyond them).
KindCounts_t totalsOfNode(const std::vector<KindCounts_t>* totals, uint32_t id);
// The colour of each node of `nodes` by its count of `kind` in `totals` on the scale of the largest count of a
// node of `nodes`; every node grey while `totals` is null.
void nodeTotalsColours(const std::vector<KindCounts_t>* totals, TotalsKind_t kind, const NodeVect& nodes,
                       std::vector<SDL_Color>& colours, uint64_t& largest);
// The node's totals line (totalsLine) for its hover lines and its click line; "run: summary being read" while the
// run's summary is not read.
std::string nodeTotalsLine(const NodeTotals_t& totals, const std::vector<KindCounts_t>* shown, uint32_t id,
                           unsigned long stepNumber);

#endif
