// Hostile inputs, one table: missing files, directories in place of files, empty files, binary garbage, a
// 100 MB line, a 1 MB header block, numbers beyond 64 bits, negative and huge node ids, times going
// backwards and at the largest time, CRLF line ends, areas nested to the XML library's depth limit, areas of more
// generated nodes than the memory holds (run with a limited address space), a million nodes. Each run is
// written into a temporary directory by its case and run through a test program that stops after loading
// (nodes listed) or goes on to read the whole events log as the map views or the chronogram do; each case
// states the exact message lines or the outcome it must give, and the exit status. A few runs that get past
// loading also go through the real program in map mode, in an X server of their own, until Ctrl+q.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "xml_attributes.h"

namespace {

// ============================================================================================================
// Building a run
// ============================================================================================================

std::string scenarioText(
    const std::string& world = "<world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\"/>",
    const std::string& lineEnd = "\n") {
    return "<?xml version=\"1.0\"?>" + lineEnd + "<scenario>" + lineEnd + "  <name>hostile</name>" + lineEnd + "  " +
           world + lineEnd + "  <routing backoffRNGSeed=\"1\" defaultBackoffWindow=\"1000\"><flooding/></routing>" +
           lineEnd + "  <log prefix=\"\"/>" + lineEnd +
           "  <modulation><ts-ook defaultBeta=\"10\" pulseDuration_fs=\"100\" defaultCommRange_nm=\"50000\" "
           "maxConcurrentReceptions=\"4\" minIntervalBetweenSends=\"1000\" minIntervalBetweenReceiveAndSend=\"1000\" "
           "payloadRNGSeed=\"1\"/></modulation>" +
           lineEnd + "</scenario>" + lineEnd;
}

const char* const threeNodes = "0 10 20 30\n1 40 50 60\n2 70 80 90\n";

// The header block of the "s" (id 0) or "r" (id 1) format, each line ended by `lineEnd`. A block is declared
// by the first data line after it, so each block goes right before the first line of its format.
std::string formatBlock(const std::string& key, const std::string& lineEnd = "\n") {
    std::string text = "#<lineFormat id=\"" + std::string(key == "s" ? "0" : "1") + "\" key=\"" + key +
                       "\" description=\"event\">" + lineEnd;
    text += "#    <item type=\"Integer 64\" key=\"time\">simulation time in fs</item>" + lineEnd;
    for (const char* item : {"nodeID", "transmitterID", "beta", "size", "flow", "seqno"})
        text += std::string("#    <item type=\"Integer 32\" key=\"") + item + "\">" + item + "</item>" + lineEnd;
    return text + "#</lineFormat>" + lineEnd;
}

// Three events, at 1000 fs (sent by node 0), 5000 fs and 2.5 ns (received by nodes 1 and 2).
std::string standardEvents(const std::string& lineEnd = "\n") {
    return formatBlock("s", lineEnd) + "0 1000 0 0 10 4 1 1" + lineEnd + formatBlock("r", lineEnd) +
           "1 5000 1 0 10 4 1 1" + lineEnd + "1 2500000 2 0 10 4 1 1" + lineEnd;
}

// Bytes of every value, the same on every run (a linear congruential sequence).
std::string garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The first line of a text through its line feed, as the loaders print it: up to its first zero byte.
std::string printedFirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n') + 1);
    return line.substr(0, line.find('\0'));
}

// The files of a standard run: scenario, three nodes, an events log of three events.
struct Run_t {
    std::string dir;
    void file(const std::string& name, const std::string& content) const { writeFile(dir + "/" + name, content); }
    void directory(const std::string& name) const { ASSERT_EQ(mkdir((dir + "/" + name).c_str(), 0755), 0); }
    void standard(const char* except = "") const {
        if (std::string(except) != "scenario.xml") file("scenario.xml", scenarioText());
        if (std::string(except) != "positions.log") file("positions.log", threeNodes);
        if (std::string(except) != "events.log") file("events.log", standardEvents());
    }
};

// ============================================================================================================
// The table
// ============================================================================================================

enum Program_t { LOADING, REPLAY };

struct Case_t {
    const char* name;                         // the behaviour shown
    std::function<void(const Run_t&)> write;  // writes the run's files
    std::vector<std::string> args;            // after "-D DIR"
    Program_t program;
    int status;
    // Texts that stdout and stderr must hold, "DIR" standing for the run's directory; each is searched as
    // written (several lines at once when it holds line feeds).
    std::vector<std::string> out;
    std::vector<std::string> err;
    // Run with its address space limited to memoryLimitKiB, so that a request beyond the memory is refused on any
    // machine, at once.
    bool limitedMemory = false;
};

const char* const memoryLimitKiB = "1048576";  // 1 GiB

// A scenario whose world holds `content`.
std::string worldOf(const std::string& content) {
    return "<world sizeX_nm=\"1000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000\">" + content + "</world>";
}

const std::string replayOfStandard = "--- replayed 2 steps, 3 events, 3 in histograms, 3 node marks";

std::string millionNodes() {
    std::string text;
    text.reserve(30000000);
    for (int i = 0; i < 1000000; i++)
        text += std::to_string(i) + " " + std::to_string(i * 7) + " 5 " + std::to_string(i % 1000) + "\n";
    return text;
}

// Areas nested inside "world" down to the given depth, each inheriting its parent's box and drawing one node.
std::string nestedAreas(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; i++) {
        open += "<area distribution=\"uniform\" nodesCount=\"1\">";
        close += "</area>";
    }
    return "<world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\">" + open + close + "</world>";
}

// The deepest nesting of areas inside "scenario" and "world" that the XML library accepts: its limit of 100
// levels also counts the document and each element's closing.
const int deepestAreas = 96;

std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; i++) all += text;
    return all;
}

const Case_t cases[] = {
    // Scenario file
    {"MissingScenarioFileIsReportedAsUnreadable",
     [](const Run_t&) {},
     {},
     LOADING,
     1,
     {"*** ERROR ***, could not find, open or correctly parse the scenario file: DIR/scenario.xml\n"},
     {}},
    {"DirectoryInPlaceOfTheScenarioFileIsReportedAsUnreadable",
     [](const Run_t& r) {
         r.directory("scenario.xml");
         for (int i = 0; i < 300; i++) r.file("scenario.xml/an-entry-with-a-rather-long-name-" + std::to_string(i), "");
     },
     {},
     LOADING,
     1,
     {"*** ERROR ***, could not find, open or correctly parse the scenario file: DIR/scenario.xml\n"},
     {}},
    {"EmptyScenarioFileIsReportedAsUnreadable",
     [](const Run_t& r) { r.file("scenario.xml", ""); },
     {},
     LOADING,
     1,
     {"*** ERROR ***, could not find, open or correctly parse the scenario file: DIR/scenario.xml\n"},
     {}},
    {"BinaryGarbageScenarioFileIsReportedAsUnreadable",
     [](const Run_t& r) { r.file("scenario.xml", garbage(65536)); },
     {},
     LOADING,
     1,
     {"*** ERROR ***, could not find, open or correctly parse the scenario file: DIR/scenario.xml\n"},
     {}},
    {"ScenarioWithCrlfLineEndsLoads",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml",
                scenarioText("<world sizeX_nm=\"1000000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000000\"/>", "\r\n"));
     },
     {},
     REPLAY,
     0,
     {"  3 nodes loaded\n", replayOfStandard},
     {}},
    {"ScenarioSizeBeyond64BitsIsAMissingSize",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml",
                scenarioText("<world sizeX_nm=\"99999999999999999999\" sizeY_nm=\"1\" sizeZ_nm=\"1\"/>"));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR *** no sizeX_nm nor sizeX_mm attribute in \"world\" element in DIR/scenario.xml\n"}},
    {"AreaNodeCountBeyond32BitsIsAMissingCount",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml",
                scenarioText("<world sizeX_nm=\"1000\" sizeY_nm=\"1000\" sizeZ_nm=\"1000\"><area shape=\"rectangle\" "
                             "distribution=\"uniform\" nodesCount=\"99999999999\" x_nm=\"0\" y_nm=\"0\" z_nm=\"0\" "
                             "sizeX_nm=\"1\" sizeY_nm=\"1\" sizeZ_nm=\"1\"/></world>"));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR: a nodes count must be specified when using uniform distribution\n"}},
    {"AreaOfMoreNodesThanTheMemoryHoldsEndsTheRunWithAMessage",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml", scenarioText(worldOf("<area shape=\"rectangle\" distribution=\"uniform\" "
                                                     "nodesCount=\"2147483647\" x_nm=\"0\" y_nm=\"0\" z_nm=\"0\" "
                                                     "sizeX_nm=\"1\" sizeY_nm=\"1\" sizeZ_nm=\"1\"/>")));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR *** out of memory while placing the 2147483647 nodes of the area RECTANGLE global(0,0,0) "
      "local(0,0,0) size: 1 x 1 x 1\n"},
     true},
    {"GenericNodesBeyondTheMemoryEndTheRunWithAMessage",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml", scenarioText(worldOf("<genericNodes count=\"2147483647\" positionRNGSeed=\"1\"/>")));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR *** out of memory while placing the 2147483647 nodes of the area RECTANGLE global(0,0,0) "
      "local(0,0,0) size: 1000 x 1000 x 1000\n"},
     true},
    {"EllipseOfMoreNodesThanTheMemoryHoldsEndsTheRunWithAMessage",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml", scenarioText(worldOf("<area shape=\"ellipse\" distribution=\"uniform\" "
                                                     "nodesCount=\"2147483647\" x_nm=\"500\" y_nm=\"500\" "
                                                     "z_nm=\"500\" sizeX_nm=\"100\" sizeY_nm=\"100\" "
                                                     "sizeZ_nm=\"100\"/>")));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR *** out of memory while placing the 2147483647 nodes of the area ELLIPSE global(500,500,500) "
      "local(500,500,500) size: 100 x 100 x 100\n"},
     true},
    {"NormalBoxOfMoreNodesThanTheMemoryHoldsEndsTheRunWithAMessage",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml",
                scenarioText(worldOf("<area shape=\"rectangle\" distribution=\"normal\" nodesCount=\"2147483647\" "
                                     "x_nm=\"0\" y_nm=\"0\" z_nm=\"0\" sizeX_nm=\"100\" sizeY_nm=\"100\" "
                                     "sizeZ_nm=\"100\" meanX_nm=\"50\" meanY_nm=\"50\" meanZ_nm=\"50\" "
                                     "deviationX_nm=\"10\" deviationY_nm=\"10\" deviationZ_nm=\"10\"/>")));
     },
     {},
     LOADING,
     1,
     {},
     {"*** ERROR *** out of memory while placing the 2147483647 nodes of the area RECTANGLE global(0,0,0) "
      "local(0,0,0) size: 100 x 100 x 100\n"},
     true},
    {"AreasNestedToTheDepthLimitAreRead",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml", scenarioText(nestedAreas(deepestAreas)));
     },
     {},
     REPLAY,
     0,
     {repeated("  no shape, inheriting from parent.\n", deepestAreas), replayOfStandard},
     {}},
    {"AreasNestedBeyondTheDepthLimitAreReportedAsUnreadable",
     [](const Run_t& r) {
         r.standard();
         r.file("scenario.xml", scenarioText(nestedAreas(deepestAreas + 1)));
     },
     {},
     LOADING,
     1,
     {"*** ERROR ***, could not find, open or correctly parse the scenario file: DIR/scenario.xml\n"},
     {}},

    // Positions file
    {"MissingPositionsFileEndsTheRun",
     [](const Run_t& r) { r.standard("positions.log"); },
     {},
     LOADING,
     1,
     {"Error while opening position file DIR/positions.log\n"},
     {}},
    {"DirectoryInPlaceOfThePositionsFileEndsTheRun",
     [](const Run_t& r) {
         r.standard("positions.log");
         r.directory("positions.log");
     },
     {},
     LOADING,
     1,
     {"Error while opening position file DIR/positions.log\n"},
     {}},
    {"EmptyPositionsFileGivesARunWithoutNodes",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "");
     },
     {},
     REPLAY,
     0,
     {"  0 nodes loaded\n", "--- replayed 2 steps, 3 events, 3 in histograms, 0 node marks"},
     {}},
    {"BinaryGarbagePositionsFileIsAParseError",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", garbage(65536));
     },
     {},
     LOADING,
     1,
     {"*** WARNING *** parse error on line: " + printedFirstLine(garbage(65536)) + "\n"},
     {}},
    {"PositionsLineOf100MBIsReadWhole",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "0 10 20 30" + std::string(100 * 1000 * 1000, ' ') + "\n1 40 50 60\n");
     },
     {},
     LOADING,
     0,
     {"  2 nodes loaded\n", "node 0 10 20 30 zone 0 0 0", "node 1 40 50 60 zone 0 0 0"},
     {}},
    {"PositionsBeyond64BitsSaturate",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "0 99999999999999999999 -99999999999999999999 5\n1 1 99999999999999999999 2 3 4 5\n");
     },
     {},
     LOADING,
     0,
     {"node 0 9223372036854775807 -9223372036854775808 5 zone 0 0 0", "node 1 3 4 5 zone 1 -1 2"},
     {}},
    {"NegativeAndHugeNodeIdsAreKeptButMatchNoIndex",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "-1 0 0 0\n2147483647 1 1 1\n99999999999 2 2 2\n");
         r.file("SLRPositions.log", "-1 1 1 1\n0 1 1 1\n2147483647 1 1 1\n");
     },
     {},
     LOADING,
     0,
     {"node 4294967295 0 0 0 zone 0 0 0", "node 2147483647 1 1 1 zone 0 0 0", "node 1215752191 2 2 2 zone 0 0 0",
      repeated("*** WARNING *** node identifier inconsistent between positions and SLR positions files\n", 3) +
          "  0 SLR positions loaded for 3 nodes\n"},
     {}},
    {"PositionsWithCrlfLineEndsLoad",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "0 10 20 30\r\n1 40 50 60\r\n2 1 0 2 70 80 90\r\n");
     },
     {},
     LOADING,
     0,
     {"  3 nodes loaded\n", "node 1 40 50 60 zone 0 0 0", "node 2 70 80 90 zone 1 0 2"},
     {}},
    {"PositionsOfAMillionNodesLoad",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", millionNodes());
     },
     {},
     REPLAY,
     0,
     {"  1000000 nodes loaded\n", replayOfStandard},
     {}},

    // SLR positions file
    {"DirectoryInPlaceOfTheSlrFileIsNoSlrFile",
     [](const Run_t& r) {
         r.standard();
         r.directory("SLRPositions.log");
     },
     {},
     LOADING,
     0,
     {"Looking for SLR positions file...DIR/SLRPositions.log not found\n", "useSLRZones 0"},
     {}},
    {"BinaryGarbageSlrFileIsAParseError",
     [](const Run_t& r) {
         r.standard();
         r.file("SLRPositions.log", garbage(4096));
     },
     {},
     LOADING,
     1,
     {"*** WARNING *** parse error on line: " + printedFirstLine(garbage(4096)) + "\n"},
     {}},

    // Complementary node float file
    {"MissingComplementaryFileEndsTheRun",
     [](const Run_t& r) { r.standard(); },
     {"--complementaryNodeFloatInfoFileName", "values.txt"},
     LOADING,
     1,
     {"*** ERROR *** Could not open complementary node float info file DIR/values.txt\n"},
     {}},
    {"EmptyComplementaryFileColoursEveryNodeGreen",
     [](const Run_t& r) {
         r.standard();
         r.file("values.txt", "");
     },
     {"--complementaryNodeFloatInfoFileName", "values.txt"},
     LOADING,
     0,
     {"min: 3.40282e+38  max: 1.17549e-38\n0 complementary float informations loaded for 3 nodes\n",
      "node 2 70 80 90 zone 0 0 0 value 0 rgb 0 255 0"},
     {}},
    {"ComplementaryValuesBeyondFloatRangeGiveInfiniteBounds",
     [](const Run_t& r) {
         r.standard();
         r.file("values.txt", "0 1e999\r\n1 -1e999\r\n2 nan\r\n");
     },
     {"--complementaryNodeFloatInfoFileName", "values.txt"},
     LOADING,
     0,
     {"min: -inf  max: inf\n3 complementary float informations loaded for 3 nodes\n",
      "node 0 10 20 30 zone 0 0 0 value inf rgb 0 0 0", "node 1 40 50 60 zone 0 0 0 value -inf rgb 0 0 0",
      "node 2 70 80 90 zone 0 0 0 value nan rgb 0 0 0"},
     {}},

    // Events log
    {"MissingEventsLogEndsTheRun",
     [](const Run_t& r) { r.standard("events.log"); },
     {},
     LOADING,
     1,
     {"Error while opening events file DIR/events.log\n"},
     {}},
    {"DirectoryInPlaceOfTheEventsLogEndsTheRun",
     [](const Run_t& r) {
         r.standard("events.log");
         r.directory("events.log");
     },
     {},
     LOADING,
     1,
     {"Error while opening events file DIR/events.log\n"},
     {}},
    {"EmptyEventsLogGivesOneEmptyStep",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", "");
     },
     {},
     REPLAY,
     0,
     {"loadStep [0, 1000000]\n0 events loaded.\n", "--- replayed 0 steps, 0 events"},
     {}},
    {"BinaryGarbageEventsLogHoldsNoEvent",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", garbage(65536));
     },
     {},
     REPLAY,
     0,
     {"--- replayed 0 steps, 0 events"},
     {"*** ERROR *** Unknown log format ("}},
    {"EventsLineOf100MBIsReadWhole",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", formatBlock("r") + "1 5000 1 0 10 4 1 1" + repeated(" 7", 50 * 1000 * 1000) +
                                  "\n1 6000 2 0 10 4 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"--- replayed 1 steps, 2 events, 2 in histograms, 2 node marks"},
     {}},
    {"HeaderBlockOf1MBDeclaresItsFormat",
     [](const Run_t& r) {
         r.standard();
         const std::string block = formatBlock("r");
         const size_t cut = block.find("#    <item");
         r.file("events.log", block.substr(0, cut) + repeated("#    <!-- " + std::string(100, '-') + " -->\n", 9000) +
                                  block.substr(cut) + "1 5000 1 0 10 4 1 1\n1 6000 2 0 10 4 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"--- replayed 1 steps, 2 events, 2 in histograms, 2 node marks"},
     {}},
    {"EventNumbersBeyond64BitsSaturate",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log",
                formatBlock("r") + "1 5000 1 0 10 4 1 1\n1 99999999999999999999 99999999999 0 10 4 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"loadStep [1000000, 1000000]\n", "--- replayed 2 steps, 2 events, 2 in histograms, 1 node marks"},
     {}},
    {"NegativeAndHugeEventNodeIdsAreCountedWithoutAMark",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log",
                formatBlock("r") + "1 5000 -5 0 10 4 1 1\n1 6000 2147483647 0 10 4 1 1\n1 7000 2 0 1 1 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"--- replayed 1 steps, 3 events, 3 in histograms, 1 node marks"},
     {}},
    {"EventTimesGoingBackwardsStayInTheirStepOutsideItsHistograms",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", formatBlock("r") +
                                  "1 2500000 0 0 10 4 1 1\n1 5000 1 0 10 4 1 1\n1 3600000 2 0 10 4 1 1\n"
                                  "1 -7 0 0 10 4 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"--- replayed 2 steps, 4 events, 2 in histograms, 4 node marks"},
     {}},
    {"EventsAtTheLargestTimeEachGetAStepOfTheirOwn",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", formatBlock("s") + "0 9223372036854775000 0 0 10 4 1 1\n" + formatBlock("r") +
                                  "1 9223372036854775806 1 0 10 4 1 1\n1 9223372036854775807 2 0 10 4 1 1\n"
                                  "1 9223372036854775807 0 0 10 4 1 1\n");
     },
     {"-s", "9223372036854775807", "--initialTimeSkip", "9223372036854775000"},
     REPLAY,
     0,
     {"loadStep [0, 9223372036854775000]\n2 events loaded.\n"
      "loadStep [9223372036854775807, 9223372036854775807]\n1 events loaded.\n"
      "loadStep [9223372036854775807, 9223372036854775807]\n1 events loaded.\n"
      "loadStep [9223372036854775807, 9223372036854775807]\n0 events loaded.\n",
      "--- replayed 3 steps, 4 events, 4 in histograms, 4 node marks; back at [9223372036854775000, "
      "9223372036854775807) with 2 events\n"},
     {}},
    {"EventsLogWithCrlfLineEndsIsRead",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", standardEvents("\r\n"));
     },
     {},
     REPLAY,
     0,
     {replayOfStandard},
     {}},
    {"HeaderBlockIdBeyond32BitsDeclaresNothing",
     [](const Run_t& r) {
         r.standard();
         std::string block = formatBlock("r");
         block.replace(block.find("id=\"1\""), 6, "id=\"99999999999\"");
         r.file("events.log", block + "99999999999 5000 1 0 10 4 1 1\n1215752191 6000 1 0 10 4 1 1\n");
     },
     {},
     REPLAY,
     0,
     {"--- replayed 0 steps, 0 events"},
     {"*** ERROR *** Header block of log file without an integer \"id\" attribute: block ignored\n"
      "*** ERROR *** Unknown log format (99999999999) while reading log file\n",
      "*** ERROR *** Unknown log format (1215752191) while reading log file\n"}},
    {"UnknownItemTypeInAHeaderBlockEndsTheRun",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log",
                "#<lineFormat id=\"1\" key=\"r\" description=\"d\">\n#<item type=\"Float\" key=\"time\">t</item>\n"
                "#</lineFormat>\n1 5000\n");
     },
     {},
     REPLAY,
     1,
     {},
     {"*** ERROR: Unknown data type \"Float\"\n"}},

    // Chronogram extraction
    {"ChronogramOfAHugeNodeIdOverHostileEvents",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log",
                formatBlock("r") +
                    "1 99999999999999999999 2147483647 -3 10 4 1 1\n1 -5 2147483647 4 -1 -2147483648 1 1\n" +
                    "1 7 2 5 2147483647 2147483647 1 1\n");
     },
     {"--chrono", "2147483647"},
     REPLAY,
     0,
     {"2 events for selected node(s)\n3 events in total\nPoint of view: node 2147483647\n",
      "--- replayed 2 events, 1 other rows"},
     {}},
    {"ChronogramOverBinaryGarbageHoldsNoEvent",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", garbage(65536));
     },
     {"--chrono", "1"},
     REPLAY,
     0,
     {"0 events for selected node(s)\n", "--- replayed 0 events, 0 other rows"},
     {}},
};

std::string withDir(std::string text, const std::string& dir) {
    for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
        text.replace(at, 3, dir);
    return text;
}

// The start of a text, for failure messages about texts of many megabytes.
std::string head(const std::string& text) { return text.size() > 3000 ? text.substr(0, 3000) + "..." : text; }

// Test names and failure messages show a case by its name.
void PrintTo(const Case_t& c, std::ostream* os) { *os << c.name; }

class HostileInputs : public testing::TestWithParam<Case_t> {};

TEST_P(HostileInputs, AnswersWithItsMessageOrOutcomeAndStatus) {
    const Case_t& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator ends the process with its own report when the system refuses a request, without
    // calling the program's handler; it also needs far more address space than the limit leaves.
    if (c.limitedMemory) GTEST_SKIP() << "the sanitizer build handles a refused allocation itself";
#endif
    const Run_t run{makeTempDir()};
    c.write(run);
    std::vector<std::string> args{"-D", run.dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string program = c.program == REPLAY ? REPLAY_ENTRY_BINARY : VIEWER_ENTRY_BINARY;
    if (c.limitedMemory) {
        args.insert(args.begin(),
                    {"-c", std::string("ulimit -v ") + memoryLimitKiB + " && exec \"$0\" \"$@\"", program});
    }
    const ProcessResult_t result = runProgram(c.limitedMemory ? "/bin/sh" : program, args);
    EXPECT_EQ(result.status, c.status) << head(result.out) << head(result.err);
    for (const std::string& text : c.out)
        EXPECT_NE(result.out.find(withDir(text, run.dir)), std::string::npos) << withDir(text, run.dir) << "\nin\n"
                                                                              << head(result.out);
    for (const std::string& text : c.err)
        EXPECT_NE(result.err.find(withDir(text, run.dir)), std::string::npos) << withDir(text, run.dir) << "\nin\n"
                                                                              << head(result.err);
    // The program ended by itself: no signal, no sanitizer report.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << head(result.err);
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << head(result.err);
    if (c.status == 0) {
        const std::string marker = c.program == REPLAY ? "--- replayed" : "--- loaded";
        EXPECT_NE(result.out.find(marker), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInputs, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case_t>& info) { return std::string(info.param.name); });

// ============================================================================================================
// The real program in map mode
// ============================================================================================================
// Runs that get past loading open the map window: the real program runs them in an X server of the test's
// own, shows its first step, and quits on Ctrl+q with status 0.

struct MapCase_t {
    const char* name;
    std::function<void(const Run_t&)> write;
    std::vector<std::string> out;  // texts of standard output, as in the table above
};

void PrintTo(const MapCase_t& c, std::ostream* os) { *os << c.name; }

const MapCase_t mapCases[] = {
    {"BinaryGarbageEventsLogShowsAnEmptyFirstStep",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", garbage(65536));
     },
     // A garbage line starting with "#" is header text that declares nothing.
     {"loadStep [0, 1000000]\n", "*** Error while reading XMLRootNode ***\n",
      "0 events loaded.\nrendering step 0 [ 0 , 1000000 ], (0 events)\n"}},
    {"EventTimesGoingBackwardsShowTheirFirstStep",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", formatBlock("r") +
                                  "1 2500000 0 0 10 4 1 1\n1 5000 1 0 10 4 1 1\n1 3600000 2 0 10 4 1 1\n"
                                  "1 -7 0 0 10 4 1 1\n");
     },
     {"loadStep [0, 1000000]\n2 events loaded.\n"}},
    {"EventsAtTheLargestTimeShowTheirFirstStepEndingThere",
     [](const Run_t& r) {
         r.standard();
         r.file("events.log", formatBlock("s") + "0 9223372036854775000 0 0 10 4 1 1\n" + formatBlock("r") +
                                  "1 9223372036854775806 1 0 10 4 1 1\n1 9223372036854775807 2 0 10 4 1 1\n");
     },
     {"loadStep [0, 1000000]\n2 events loaded.\n",
      "rendering step 0 [ 9223372036854000000 , 9223372036854775807 ], (2 events)\n"}},
    {"EmptyPositionsFileShowsAMapWithoutNodes",
     [](const Run_t& r) {
         r.standard();
         r.file("positions.log", "");
     },
     {"  0 nodes loaded\n", "loadStep [0, 1000000]\n2 events loaded.\n"}},
};

// An Xvfb server of the test's own; DISPLAY names it while the test runs. Its display number comes from the
// test's process id rather than from the server's scan for the first free one: servers that start together
// and scan from 0 at once can end up reachable through each other's socket names.
class HostileMap : public testing::TestWithParam<MapCase_t> {
protected:
    void SetUp() override {
        saveVariable("DISPLAY", display);
        saveVariable("SDL_VIDEODRIVER", videoDriver);
        for (int attempt = 0; attempt < 20 && server < 0; attempt++) {
            const int number = 300 + (getpid() * 7 + attempt) % 3000;
            if (startServer(number)) setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        }
        ASSERT_GT(server, 0) << "no X server";
        // The server accepts clients once a client's request gets its answer.
        bool answers = false;
        for (int attempt = 0; attempt < 200 && !answers; attempt++) {
            answers = runProgram("/usr/bin/xdotool", {"getdisplaygeometry"}).status == 0;
            if (!answers) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(answers) << "the X server does not answer";
        // Without a display SDL would fall back to drawing off screen, with no window to quit.
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    // Starts Xvfb on display `number` and waits until it accepts clients; false when it could not start there.
    bool startServer(int number) {
        int ready[2];
        if (pipe(ready) != 0) return false;
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string display = ":" + std::to_string(number), fd = std::to_string(ready[1]);
            // -noreset: the server would reset when its last client leaves (the check that it answers), and a
            // program connecting meanwhile would find no server and draw off screen, without a window.
            execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string written;  // the display number, once the server accepts clients; nothing when it failed
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') written += c;
        close(ready[0]);
        if (written.empty()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        server = pid;
        return true;
    }
    void TearDown() override {
        if (viewer > 0) {
            kill(viewer, SIGKILL);
            waitpid(viewer, nullptr, 0);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        // The later tests of the process find the display and the video driver they started with.
        restoreVariable("DISPLAY", display);
        restoreVariable("SDL_VIDEODRIVER", videoDriver);
    }
    // An environment variable's value at the start of the test, and whether it was set.
    struct SavedVariable_t {
        bool set = false;
        std::string value;
    };
    static void saveVariable(const char* name, SavedVariable_t& saved) {
        const char* value = getenv(name);
        saved.set = value != nullptr;
        saved.value = saved.set ? value : "";
    }
    static void restoreVariable(const char* name, const SavedVariable_t& saved) {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    pid_t server = -1, viewer = -1;
    SavedVariable_t display, videoDriver;
};

// The window of the program, found by its title: a visible one, or after 5 s (a loaded machine) any one; ""
// when none shows within 30 s.
std::string findWindow() {
    const auto search = [](bool onlyVisible) {
        std::vector<std::string> args{"search", "--name", "^Dravik 0.9.5\\+$"};
        if (onlyVisible) args.insert(args.begin() + 1, "--onlyvisible");
        const std::vector<std::string> ids = splitLines(runProgram("/usr/bin/xdotool", args).out);
        return ids.empty() ? std::string() : ids.front();
    };
    std::string window;
    const auto start = std::chrono::steady_clock::now();
    for (double waited = 0; waited < 30 && window.empty();) {
        window = search(waited < 5);
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return window;
}

TEST_P(HostileMap, ShowsItsFirstStepAndQuitsOnCtrlQ) {
    const MapCase_t& c = GetParam();
    const Run_t run{makeTempDir()};
    c.write(run);
    // On a loaded machine the program's connection to the X server now and then fails at its start (it then
    // ends with status 1 and its message, or shows no window): a second start tells that from a fault.
    BackgroundProcess_t process;
    std::string window, failedStart;
    for (int start = 0; start < 2 && window.empty(); start++) {
        process = startProgram(DRAVIK_BINARY, {"-D", run.dir});
        viewer = process.pid;
        window = findWindow();
        if (!window.empty()) break;
        int status = -2;
        if (!waitForEnd(process.pid, 0, status)) {
            kill(process.pid, SIGKILL);
            waitpid(process.pid, nullptr, 0);
        }
        viewer = -1;
        failedStart += "start " + std::to_string(start + 1) + ": no window, status " + std::to_string(status) + "\n" +
                       head(readFile(process.outPath)) + head(readFile(process.errPath));
    }
    ASSERT_NE(window, "") << failedStart;
    // Ctrl+q, pressed again while the program runs (a key can be lost while the window takes the focus).
    int status = -2;
    bool ended = false;
    for (int press = 0; press < 5 && !ended; press++) {
        // Bounded: focusing a window that never shows would wait for ever.
        runProgram("/usr/bin/timeout", {"10", "/usr/bin/xdotool", "windowfocus", "--sync", window});
        runProgram("/usr/bin/xdotool", {"key", "ctrl+q"});
        ended = waitForEnd(process.pid, 4000, status);
    }
    ASSERT_TRUE(ended) << "still running after Ctrl+q";
    viewer = -1;
    const std::string out = readFile(process.outPath), err = readFile(process.errPath);
    EXPECT_EQ(status, 0) << head(out) << head(err);
    for (const std::string& text : c.out) EXPECT_NE(out.find(text), std::string::npos) << text << "\nin\n" << head(out);
    EXPECT_NE(out.find("rendering step 0 ["), std::string::npos) << head(out);
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << head(err);
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << head(err);
}

INSTANTIATE_TEST_SUITE_P(RealProgram, HostileMap, testing::ValuesIn(mapCases),
                         [](const testing::TestParamInfo<MapCase_t>& info) { return std::string(info.param.name); });

// The XML library stores a number beyond 32 bits wrapped (as -1, or its low 32 bits); the scenario and header
// readers take such an attribute as unparsable instead.
TEST(HostileAttributes, ThirtyTwoBitAttributesRefuseNumbersTheyWouldWrap) {
    struct Attribute_t {
        const char* text;
        bool read;
        int value;
    } attributes[] = {
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {" +12abc", true, 12},
        {"0xFFFFFFFF", true, -1},
        {"0x7f", true, 127},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},
        {"99999999999999999999", false, 0},
        {"0x100000000", false, 0},
        {"abc", false, 0},
    };
    for (const Attribute_t& a : attributes) {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(("<e n=\"" + std::string(a.text) + "\"/>").c_str()), tinyxml2::XML_SUCCESS);
        int value = 0;
        const bool read = queryInt32Attribute(document.FirstChildElement(), "n", &value) == tinyxml2::XML_SUCCESS;
        EXPECT_EQ(read, a.read) << a.text;
        EXPECT_EQ(value, a.value) << a.text;  // left alone when refused
    }
    tinyxml2::XMLDocument document;
    document.Parse("<e/>");
    int value = 5;
    EXPECT_EQ(queryInt32Attribute(document.FirstChildElement(), "n", &value), tinyxml2::XML_NO_ATTRIBUTE);
    EXPECT_EQ(value, 5);
}

}  // namespace
