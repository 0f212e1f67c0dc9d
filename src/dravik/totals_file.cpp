// The --totals table: the run's summary (counted for the --flow flow alone when given), then one row per loaded
// node written to a temporary file renamed at the end. Writes the table's file, the progress line and the errors
// on standard error, and the reader's messages where they go.
#include "dravik/totals_file.h"

#include "dravik/output_file.h"
#include "dravik/progress.h"
#include "dravik/run_index.h"

const char* const nodeTotalsHeader = "node,x_nm,y_nm,z_nm,sends,receptions,collisions,ignored";

std::string nodeTotalsRow(const GraphicNode& node, const KindCounts_t& counts) {
    return std::to_string(node.id) + "," + std::to_string(node.x) + "," + std::to_string(node.y) + "," +
           std::to_string(node.z) + "," + std::to_string(counts.sends) + "," + std::to_string(counts.receptions) + "," +
           std::to_string(counts.collisions) + "," + std::to_string(counts.ignored);
}

void writeNodeTotals(const RunInputs_t& inputs, const ViewOptions_t& options) {
    OutputFile_t out = openTableFile(options.totalsFileName, "totals");
    RunSummary_t summary;
    summary.flow = options.flow;
    if (!summarizeRun(inputs.eventsPath, summary)) {
        discardOutputFile(out);
        endProcess(1);
    }
    std::string text = std::string(nodeTotalsHeader) + "\n";
    for (const GraphicNode& node : inputs.vectGraphicNode)
        text += nodeTotalsRow(node, nodeTotal(summary, static_cast<int32_t>(node.id))) + "\n";
    fwrite(text.data(), 1, text.size(), out.file);
    commitTableFile(out, "totals");
    endProcess(0);
}
