// Figure 13: the run's summary and its saved index on the 10-million-line log of 10^4 nodes: (a) the whole process of
// --totals, whose pass makes the summary and saves the index, against --stats over the same log; (b) the index's
// size against the log's; (c) the opening of a node's chronogram (the load of its data) through the index against
// the load of the whole log, each in a child of its own; (d) a packet's journey (the send at the middle of the log)
// found through the index against the pass over the whole log. The programs run alternately, the median of several
// runs each. The index is removed at the end, so that the other figures read the log as before.
#include <algorithm>
#include <sstream>

#include <sys/stat.h>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/chrono_index.h"
#include "dravik/packet_journey.h"
#include "dravik/view_options.h"

namespace {

const int rounds = 5;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int64_t fileBytes(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

// The wall time that a chronogram child measured of its load, s.
double loadWall(const std::string& runDir, const std::string& node, const std::string& mode) {
    std::istringstream in(runChild({selfPath(), "chrono-open", runDir, node, mode}, true).output);
    double wall = 0, events = 0;
    in >> wall >> events;
    return wall;
}

// The wall time that a journey child measured of its reading (s) and the journey's lines it found.
std::pair<double, size_t> journeyWall(const std::string& log, const std::string& packet, const std::string& mode) {
    std::istringstream in(runChild({selfPath(), "journey-open", log, packet, mode}, true).output);
    double wall = 0;
    size_t events = 0;
    in >> wall >> events;
    return {wall, events};
}

// The packet of the first send at or after the middle of the log, as FLOW:SEQNO.
std::string middlePacket(const std::string& log) {
    LogOutput reader;
    reader.open(log);
    reader.setFilePos(fileBytes(log) / 2);
    reader.skipLine();
    while (reader.readNextLine() != LogOutput::END_OF_FILE)
        if (reader.hasFormat() && reader.lineFormat()->formatKey == "s")
            return std::to_string(reader.getLogItemIntValue("flow")) + ":" +
                   std::to_string(reader.getLogItemIntValue("seqno"));
    return "0:0";
}

}  // namespace

// Child: the journey of the packet FLOW:SEQNO in the events log LOG, MODE "whole" (a pass over the whole log) or
// "index" (through its index when it is the log's); prints "wall events".
int benchJourneyOpen(const std::vector<std::string>& args) {
    FILE* out = keepTableOutput();
    const PacketParse_t parsed = parsePacket(args.at(1));
    if (!parsed.valid) return 1;
    const PacketId_t& packet = parsed.packet;
    const double wall0 = wallSeconds();
    Journey_t journey;
    if (args.at(2) == "index") {
        journey = loadJourney(args.at(0), packet).value_or(Journey_t());
    } else {
        LogOutput reader;
        reader.open(args.at(0));
        readPacketJourney(reader, packet, journey);
    }
    const double wall = wallSeconds() - wall0;
    fprintf(out, "%.6f %zu\n", wall, journey.events.size());
    return 0;
}

// Child: the load of node NODE's chronogram data, MODE "whole" (the whole log) or "index" (through its index, which
// must be the log's); prints "wall events".
int benchChronoOpen(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    buildViewerParameters({"-D", runDir, "--chrono", args.at(1)});
    const std::string log = runDir + "/events.log";
    LogOutput reader;
    reader.open(log);
    const double wall0 = wallSeconds();
    BackgroundSummary_t indexing;
    const ChronoData_t data = args.at(2) == "index" ? loadChronogramData(reader, log, viewOptions(), &indexing)
                                                    : loadNodeEvents(reader, viewOptions());
    const double wall = wallSeconds() - wall0;
    fprintf(out, "%.6f %zu\n", wall, data.vectEventInfo.size());
    return 0;
}

int benchFigure13(const std::vector<std::string>& args) {
    const std::string& run = args.at(0);
    const std::string& node = args.at(1);
    const std::string log = run + "/events.log", index = indexPathBeside(log);
    const std::string dir = temporaryDirectory();
    const std::string packet = middlePacket(log);
    std::vector<double> totals, stats, whole, indexed, journeyWhole, journeyIndexed;
    bool journeysDiffer = false;  // the two readings found different lines
    for (int round = 0; round < rounds; round++) {
        remove(index.c_str());
        totals.push_back(runChild({DRAVIK_BINARY, "-D", run, "--totals", dir + "/t.csv"}, false).wall);
        // --stats with the index in place: its pass alone, the summary that it would make meanwhile being there.
        stats.push_back(runChild({DRAVIK_BINARY, "-D", run, "--stats", dir + "/s.csv"}, false).wall);
        whole.push_back(loadWall(run, node, "whole"));
        indexed.push_back(loadWall(run, node, "index"));
        const std::pair<double, size_t> wholeJourney = journeyWall(log, packet, "whole");
        const std::pair<double, size_t> indexedJourney = journeyWall(log, packet, "index");
        journeyWhole.push_back(wholeJourney.first);
        journeyIndexed.push_back(indexedJourney.first);
        if (indexedJourney.second != wholeJourney.second) journeysDiffer = true;
    }
    const double totalsWall = median(totals), statsWall = median(stats);
    const double wholeWall = median(whole), indexedWall = median(indexed);
    const double indexShare = static_cast<double>(fileBytes(index)) / fileBytes(log);
    printRow(stdout, Row_t{"13a", "--totals (summary pass, index saved), 10 M-line log, wall", formatSeconds(totalsWall),
                           "--stats " + formatSeconds(statsWall), formatFixed(totalsWall / statsWall, 2) + "x",
                           "<= 1.1x", totalsWall <= 1.1 * statsWall ? "yes" : "no"});
    printRow(stdout, Row_t{"13b", "index size", formatFixed(fileBytes(index) / 1048576.0, 1) + " MiB",
                           "log " + formatFixed(fileBytes(log) / 1048576.0, 0) + " MiB",
                           formatFixed(100 * indexShare, 2) + " %", "<= 3 %", indexShare <= 0.03 ? "yes" : "no"});
    printRow(stdout, Row_t{"13c", "node " + node + "'s chronogram load through the index, wall",
                           formatSeconds(indexedWall), "whole log " + formatSeconds(wholeWall),
                           formatFixed(indexedWall / wholeWall, 3) + "x", "<= 0.25x",
                           indexedWall <= 0.25 * wholeWall ? "yes" : "no"});
    const double journeyIndexedWall = median(journeyIndexed), journeyWholeWall = median(journeyWhole);
    printRow(stdout, Row_t{"13d", "journey of packet " + packet + " through the index, wall",
                           formatSeconds(journeyIndexedWall), "whole log " + formatSeconds(journeyWholeWall),
                           formatFixed(journeyIndexedWall / journeyWholeWall, 3) + "x",
                           journeysDiffer ? "the same lines" : "", journeysDiffer ? "no" : ""});
    remove(index.c_str());
    runChild({"rm", "-rf", dir}, false);
    return 0;
}
