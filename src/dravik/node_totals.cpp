// The whole-run colouring's record: the mark, the pass over the span from it, the nodes' colours and lines.
#include "dravik/node_totals.h"

#include <algorithm>

#include "dravik/time_seek.h"

using namespace std;

// Picks the per-node counts that colour the map and turns them into colours and text. shownTotals
// chooses the source: the run summary's totals without a mark, otherwise the record's own totals,
// which countSpanTotals refills when the span or flow differs from the last count. The pointer it
// returns refers into that summary or record, so it must not outlive them. nodeTotalsColours and
// nodeTotalsLine take that pointer, null included, and look nodes up through totalsOfNode.
vector<KindCounts_t> countSpanTotals(LogOutput& reader, simulationTime_t from, simulationTime_t to,
                                     optional<int32_t> flow) {
    vector<KindCounts_t> totals;
    LogColumn_t flowColumn;
    const EventSearch_t search = firstEventAtOrAfter(reader, from);
    if (!search.ordered) {
        reader.setFilePos(0);
    } else if (!search.line.found) {
        return totals;
    } else {
        reader.setFilePos(search.line.pos);
    }
    for (;;) {
        const LogOutput::LineType line = reader.readNextLine();
        reader.takeMessages();  // the view's own reader prints them
        if (line == LogOutput::END_OF_FILE) break;
        if (line != LogOutput::DATA) continue;
        const PacketEvent_t event = readPacketEvent(reader, flow, flowColumn);
        if (!isPacketEvent(event.kind) || event.time < from) continue;
        // In an ordered log the first event at or past the end finishes the pass; in an unordered
        // one a later line may still fall inside the span, so reading goes on.
        if (event.time >= to) {
            if (search.ordered) break;
            continue;
        }
        // Ids are checked before the cast and the resize, so a negative or huge id cannot become
        // an enormous index.
        if (event.nodeId < 0 || event.nodeId >= nodeIdLimit) continue;
        // The vector reaches only to the highest id counted: id 7 after id 2 grows it from 3 to 8
        // entries, ids 3 to 6 staying at zero.
        if (totals.size() <= static_cast<size_t>(event.nodeId)) totals.resize(static_cast<size_t>(event.nodeId) + 1);
        countKind(totals[static_cast<size_t>(event.nodeId)], event.kind);
    }
    reader.takeMessages();
    return totals;
}

void markSpan(const StepMark_t& mark, const StepData& step, simulationTime_t& from, simulationTime_t& to) {
    // With the mark on [700, 800) and the current step on [300, 400) this gives [300, 800).
    from = min(mark.start, step.startTime);
    to = max(mark.end, nextStepStart(step));
}

void markSteps(const StepMark_t& mark, unsigned long stepNumber, unsigned long& first, unsigned long& last) {
    first = min(mark.number, stepNumber);
    last = max(mark.number, stepNumber);
}

void toggleMark(NodeTotals_t& totals, const StepData& step, unsigned long stepNumber) {
    // Clearing leaves the counted span in place, so marking the same span again needs no new pass.
    if (totals.mark)
        totals.mark.reset();
    else
        totals.mark = StepMark_t{stepNumber, step.startTime, nextStepStart(step)};
}

const vector<KindCounts_t>* shownTotals(NodeTotals_t& totals, const RunSummary_t* summary, const StepData& step,
                                        const string& eventsPath) {
    if (!totals.mark) return summary != nullptr ? &summary->nodeTotals : nullptr;
    simulationTime_t from = 0, to = 0;
    markSpan(*totals.mark, step, from, to);
    if (!totals.spanCounted || from != totals.spanFrom || to != totals.spanTo || step.flow != totals.spanFlow) {
        // The reader is opened once and kept, so eventsPath matters only at the first count.
        if (!totals.reader) {
            totals.reader = make_unique<LogOutput>();
            totals.reader->open(eventsPath);
            totals.reader->takeMessages();
        }
        totals.spanTotals = countSpanTotals(*totals.reader, from, to, step.flow);
        totals.spanFrom = from;
        totals.spanTo = to;
        totals.spanFlow = step.flow;
        totals.spanCounted = true;
    }
    return &totals.spanTotals;
}

KindCounts_t totalsOfNode(const vector<KindCounts_t>* totals, uint32_t id) {
    if (totals == nullptr || id >= totals->size()) return KindCounts_t();
    return (*totals)[id];
}

void nodeTotalsColours(const vector<KindCounts_t>* totals, TotalsKind_t kind, const NodeVect& nodes,
                       vector<SDL_Color>& colours, uint64_t& largest) {
    largest = 0;
    // The scale needs the largest count before any colour, hence two passes. Only ids in nodes
    // take part, and null totals leave largest at 0, which gives grey.
    for (const GraphicNode& node : nodes) largest = max(largest, countOfKind(totalsOfNode(totals, node.id), kind));
    colours.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); i++)
        colours[i] = totalsColour(countOfKind(totalsOfNode(totals, nodes[i].id), kind), largest);
}

string nodeTotalsLine(const NodeTotals_t& totals, const vector<KindCounts_t>* shown, uint32_t id,
                      unsigned long stepNumber) {
    if (shown == nullptr) return "run: summary being read";
    unsigned long first = 0, last = 0;
    if (totals.mark) markSteps(*totals.mark, stepNumber, first, last);
    return totalsLine(totalsOfNode(shown, id), totals.mark.has_value(), first, last);
}
