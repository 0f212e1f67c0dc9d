// Fuzz target of the saved index: arbitrary bytes read as an index file, as they are and with the hash that a
// whole file ends with appended (so that the reading goes past the hash's check), and whatever summary is read
// used as every reader of it uses it: the counts of spans, the totals and the line blocks of nodes, the spans of
// packets, and a pass extending it over a scratch log; then the same bytes as the index file of that log, loaded and
// trusted or not.
// Input: the bytes of an index file without its last eight (the hash). Each run holds what it reads.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "dravik/run_index.h"
#include "fuzz_support.h"

namespace {

const char* const scratchLog =
    "#<lineFormat id=\"0\" key=\"s\" description=\"e\">\n#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
    "#    <item type=\"Integer 32\" key=\"nodeID\">n</item>\n#    <item type=\"Integer 32\" key=\"transmitterID\">m</item>\n"
    "#    <item type=\"Integer 32\" key=\"beta\">b</item>\n#    <item type=\"Integer 32\" key=\"size\">z</item>\n"
    "#</lineFormat>\n0 5 1 1 100 8\n0 -7 2 3 100 8\n0 9223372036854775807 4194303 0 100 8\n";

void useSummary(const RunSummary_t& summary, const std::string& logPath) {
    const simulationTime_t points[] = {INT64_MIN, -1, 0, 1, summary.firstTime, summary.lastTime, summary.bucketsStart,
                                       INT64_MAX};
    for (simulationTime_t from : points)
        for (simulationTime_t to : points) summaryCounts(summary, from, to);
    for (int32_t id : {-1, 0, 1, 2, 1000, nodeIdLimit - 1, nodeIdLimit}) {
        nodeTotal(summary, id);
        nodeLineRanges(summary, id);
    }
    for (int32_t seqno : {INT32_MIN, -1, 0, 63, 64, INT32_MAX}) packetSpanOf(summary.packetSpans, 0, seqno);
    RunSummary_t extended = summary;
    LogOutput reader;
    reader.open(logPath);
    if (extended.readEnd >= 0 && extended.readEnd <= reader.completeSize()) {
        reader.setFilePos(0);
        readRunSummary(reader, extended, SummaryMessages_t::DROPPED);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string whole = bytes + runIndexHash(bytes);
    const std::string logPath = scratchDirectory() + "/events.log";
    writeScratchFile(logPath, reinterpret_cast<const uint8_t*>(scratchLog), strlen(scratchLog));
    for (const std::string* candidate : {&bytes, &whole}) {
        RunSummary_t summary;
        LogIdentity_t identity;
        if (decodeRunIndex(*candidate, summary, identity)) useSummary(summary, logPath);
    }
    writeScratchFile(indexPathBeside(logPath), reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
    RunSummary_t loaded;
    if (loadRunIndex(logPath, loaded) != IndexState_t::NONE) useSummary(loaded, logPath);
    return 0;
}
