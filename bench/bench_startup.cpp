// Figure 12: the whole process of `--chrono N --export DIR`, start-up and all, as a user times it: on a
// 10-million-line log of 10^4 nodes against `wc -l` and `mawk '{n[$1]++}'` on the same log, and on a 2,000-line
// log of the same nodes, which is what the start-up costs. The programs run alternately, the median of several
// runs each, so that the load of the machine falls on all of them alike. Holds nothing between the runs.
#include <algorithm>

#include "bench.h"
#include "bench_support.h"

namespace {

const int rounds = 7;

// The median wall time of the runs, s.
double medianWall(std::vector<ChildRun_t> runs) {
    std::sort(runs.begin(), runs.end(), [](const ChildRun_t& a, const ChildRun_t& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2].wall;
}

std::vector<std::string> chronoExport(const std::string& program, const std::string& runDir, const std::string& node,
                                      const std::string& dir) {
    return {program, "-D", runDir, "--chrono", node, "--export", dir};
}

}  // namespace

int benchFigure12(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string& smallRun = args.at(1);
    const std::string& node = args.at(2);
    // Another build of the viewer may be named, to compare two builds by the same figure.
    const std::string program = args.size() > 3 ? args[3] : DRAVIK_BINARY;
    const std::string dir = temporaryDirectory();
    const std::string events = bigRun + "/events.log";
    std::vector<ChildRun_t> big, small, wc, mawk;
    for (int round = 0; round < rounds; round++) {
        big.push_back(runChild(chronoExport(program, bigRun, node, dir), false));
        wc.push_back(runChild({"wc", "-l", events}, false));
        small.push_back(runChild(chronoExport(program, smallRun, node, dir), false));
        mawk.push_back(runChild({"mawk", "{n[$1]++}", events}, false));
    }
    const double bigWall = medianWall(big), smallWall = medianWall(small);
    const double wcWall = medianWall(wc), mawkWall = medianWall(mawk);
    printRow(stdout, Row_t{"12a", "--chrono " + node + " --export, 10 M-line log, 10^4 nodes", formatSeconds(bigWall),
                           "wc -l " + formatSeconds(wcWall), formatFixed(bigWall / wcWall, 2) + "x", "<= 6x",
                           bigWall <= 6 * wcWall ? "yes" : "no"});
    printRow(stdout, Row_t{"12b", "  the same against mawk (mawk / it)", formatSeconds(bigWall),
                           "mawk '{n[$1]++}' " + formatSeconds(mawkWall), formatFixed(mawkWall / bigWall, 2) + "x",
                           ">= 5x", mawkWall >= 5 * bigWall ? "yes" : "no"});
    printRow(stdout, Row_t{"12c", "  2,000-line log of the same nodes (start-up)", formatSeconds(smallWall),
                           "the 10 M-line log " + formatSeconds(bigWall), formatFixed(smallWall / bigWall, 2) + "x",
                           "", ""});
    runChild({"rm", "-rf", dir}, false);
    return 0;
}
