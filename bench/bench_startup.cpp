// Figure 12: the whole process of `--chrono N --export DIR`, start-up and all, as a user times it: on a
// 10-million-line log of 10^4 nodes against `wc -l` and `mawk '{n[$1]++}'` on the same log, and on a 2,000-line
// log of the same nodes, which is what the start-up costs. The programs run alternately, the median of several
// runs each, so that the load of the machine falls on all of them alike. Beside them the same command on a log
// of the same lines whose packets all overlap each other, written by the bench from the realistic one: every
// packet longer than the run, so that every event of the node lies across the first frame's window and meets
// all the others. Holds nothing between the runs.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench.h"
#include "bench_support.h"
#include "overlap_run.h"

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

// 100 ps pulses (fs) for the log whose packets all overlap; its beta and sizes are those of the tests' run.
const char* const overlapPulseDuration_fs = "100000";

// The text with the value of attribute `name` set to `value`; false when it has no such attribute.
bool setAttribute(std::string& text, const std::string& name, const std::string& value) {
    const std::string opening = " " + name + "=\"";
    const size_t from = text.find(opening);
    const size_t valueStart = from + opening.size();
    const size_t valueEnd = from == std::string::npos ? from : text.find('"', valueStart);
    if (valueEnd == std::string::npos) return false;
    text.replace(valueStart, valueEnd - valueStart, value);
    return true;
}

bool readWhole(const std::string& path, std::string& text) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char block[65536];
    text.clear();
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    const bool read = ferror(file) == 0;
    return fclose(file) == 0 && read;
}

bool writeWhole(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    return file != nullptr && fclose(file) == 0 && written;
}

// The size (bits) of a packet of `size` bits of the realistic log in the overlapping one: a fixed spread of it
// over overlapRunSmallest to overlapRunLargest, so that a packet keeps one size on all its lines.
long overlappingSize(long size) {
    const unsigned long spread = static_cast<unsigned long>(size) * 2654435761u % 4294967296u;
    return overlapRunSmallest + static_cast<long>(spread % (overlapRunLargest - overlapRunSmallest + 1));
}

// A data line "id time node transmitter beta size rest..." of the realistic log with beta overlapRunBeta and
// the size spread; false when the line has fewer fields.
bool overlappingLine(const char* line, std::string& out) {
    const char* fields[6];
    const char* p = line;
    for (int k = 0; k < 6; k++) {
        fields[k] = p;
        p = strchr(p, k < 5 ? ' ' : '\0');
        if (p == nullptr) return false;
        if (k < 5) p++;
    }
    char* sizeEnd = nullptr;
    const long size = strtol(fields[5], &sizeEnd, 10);
    if (sizeEnd == fields[5]) return false;
    out.assign(line, static_cast<size_t>(fields[4] - line));
    out += std::to_string(overlapRunBeta) + " " + std::to_string(overlappingSize(size));
    out += sizeEnd;
    return true;
}

// Writes DIR/events.log from the realistic log: header lines as they are, data lines through overlappingLine.
bool writeOverlappingEvents(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    bool fine = in != nullptr && out != nullptr;
    char* line = nullptr;
    size_t capacity = 0;
    std::string rewritten;
    for (ssize_t length; fine && (length = getline(&line, &capacity, in)) > 0;) {
        if (line[0] == '#') {
            fine = fwrite(line, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
            continue;
        }
        fine =
            overlappingLine(line, rewritten) && fwrite(rewritten.data(), 1, rewritten.size(), out) == rewritten.size();
    }
    free(line);
    fine = fine && in != nullptr && ferror(in) == 0;
    if (in != nullptr) fclose(in);
    return out != nullptr && fclose(out) == 0 && fine;
}

// Copies every file of the realistic run but its scenario and events log (the node files) into DIR.
bool copyNodeFiles(const std::string& from, const std::string& to) {
    DIR* directory = opendir(from.c_str());
    if (directory == nullptr) return false;
    bool fine = true;
    std::string text;
    for (dirent* entry; fine && (entry = readdir(directory)) != nullptr;) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || name == "scenario.xml" || name == "events.log") continue;
        fine = readWhole(from + "/" + name, text) && writeWhole(to + "/" + name, text);
    }
    closedir(directory);
    return fine;
}

}  // namespace

// Writes into DIR (made when missing) the log of figure 12d: the realistic run's nodes, scenario and lines, with
// pulses of 100 ps, beta 1000 and packets of 100 to 2,000 bits. A packet then lasts 9.9 us or more, longer than
// the realistic run (about 5 us): every packet started before the run and lasts past its end, so at a node every
// event overlaps every other and lies across the first frame's window.
int benchOverlapLog(const std::vector<std::string>& args) {
    const std::string& directory = args.at(0);
    const std::string& realistic = args.at(1);
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return 1;
    std::string scenario;
    if (!readWhole(realistic + "/scenario.xml", scenario) ||
        !setAttribute(scenario, "defaultBeta", std::to_string(overlapRunBeta)) ||
        !setAttribute(scenario, "pulseDuration_fs", overlapPulseDuration_fs) ||
        !writeWhole(directory + "/scenario.xml", scenario) || !copyNodeFiles(realistic, directory))
        return 1;
    return writeOverlappingEvents(realistic + "/events.log", directory + "/events.log") ? 0 : 1;
}

int benchFigure12(const std::vector<std::string>& args) {
    const std::string& bigRun = args.at(0);
    const std::string& smallRun = args.at(1);
    const std::string& overlapRun = args.at(2);
    const std::string& node = args.at(3);
    // Another build of the viewer may be named, to compare two builds by the same figure.
    const std::string program = args.size() > 4 ? args[4] : DRAVIK_BINARY;
    const std::string dir = temporaryDirectory();
    const std::string events = bigRun + "/events.log";
    std::vector<ChildRun_t> big, small, overlap, wc, mawk;
    for (int round = 0; round < rounds; round++) {
        big.push_back(runChild(chronoExport(program, bigRun, node, dir), false));
        wc.push_back(runChild({"wc", "-l", events}, false));
        overlap.push_back(runChild(chronoExport(program, overlapRun, node, dir), false));
        small.push_back(runChild(chronoExport(program, smallRun, node, dir), false));
        mawk.push_back(runChild({"mawk", "{n[$1]++}", events}, false));
    }
    const double bigWall = medianWall(big), smallWall = medianWall(small), overlapWall = medianWall(overlap);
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
    printRow(stdout, Row_t{"12d", "  the same lines, every packet overlapping all", formatSeconds(overlapWall),
                           "the 10 M-line log " + formatSeconds(bigWall), formatFixed(overlapWall / bigWall, 2) + "x",
                           "<= 1.5x", overlapWall <= 1.5 * bigWall ? "yes" : "no"});
    runChild({"rm", "-rf", dir}, false);
    return 0;
}
