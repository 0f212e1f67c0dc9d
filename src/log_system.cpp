// The simulator's standard log formats and outputs (LogSystem): the ten formats, built at start-up before any
// other so that they get identifiers 0 to 9, and the direction of the four outputs. Writes LogSystem's statics;
// reads ScenarioParameters::scenarioParameters.
#include "log_system.h"

#include <cstring>
#include <iostream>
#include <map>

#include "scenario_parameters.h"

// Built in this order at start-up, before any other format, so that the ten formats get identifiers 0 to 9.
std::ofstream LogSystem::EventsLog;
std::ofstream LogSystem::EstimationLog;
std::ofstream LogSystem::SummarizeLog;
std::ofstream LogSystem::RoutingInfoLog;
// Each handle stays null here unless the scenario gives that output the "fprintf" system, because
// only that branch of directOutputStream assigns it.
FILE* LogSystem::EventsLogC = nullptr;
FILE* LogSystem::EstimationLogC = nullptr;
FILE* LogSystem::SummarizeLogC = nullptr;
FILE* LogSystem::RoutingInfoLogC = nullptr;
// These have no file until the "smartLog" branch of directOutputStream calls create. A line
// written before that is dropped by LogOutput::writeLine, which reports only the first one.
LogOutput LogSystem::EventsLogOutput;
LogOutput LogSystem::EstimationLogOutput;
LogOutput LogSystem::SummarizeLogOutput;
LogOutput LogSystem::RoutingInfoOuput;
// Statics of one source file are constructed from top to bottom, so moving or inserting a line
// here renumbers the formats: sentEventLog is 0, receptionEventLog 1, hcdBroadcastReach 9.
OutputLineFormat LogSystem::sentEventLog("s", "packet sent");
OutputLineFormat LogSystem::receptionEventLog("r", "packet received");
OutputLineFormat LogSystem::collisionEventLog(
    "c", "packet collisionned (dropped at MAC level because of too many altered bits)");
OutputLineFormat LogSystem::ignoredEventLog("i", "packet ignored (because of maxConcurrentReception)");
OutputLineFormat LogSystem::routingRCV("rr", "routing receive");
OutputLineFormat LogSystem::routingSND("rs", "routing send");
OutputLineFormat LogSystem::memoryTrace("mt", "memory trace");
OutputLineFormat LogSystem::dstReach("dr", "destination reach");
OutputLineFormat LogSystem::slrBroadcastReach("br", "slr broadcast destination reach");
OutputLineFormat LogSystem::hcdBroadcastReach("hr", "hcd broadcast destination reach");
LogSystem LogSystem::myLogSystem;

namespace {

// Type and description of each standard item key ("pktType" has a second description, see addColumns).
struct standardItem_t {
    const char* key;
    LogItem::ItemType type;
    const char* description;
};

// The type decides both the check and the text of a value in LogOutput. INT32 values are cast to
// 32 bits when written, so "time" needs INT64: counted in fs, it would pass the 32-bit range after
// about 2.1 microseconds.
const standardItem_t standardItems[] = {
    {"time", LogItem::INT64, "simulation time in fs"},
    {"nodeID", LogItem::INT32, "node ID handling the event"},
    {"transmitterID", LogItem::INT32, "node ID of the MAC-level transmitter"},
    {"beta", LogItem::INT32, "beta"},
    {"size", LogItem::INT32, "packet size in bits"},
    {"pktType", LogItem::INT32, "packet type"},
    {"flow", LogItem::INT32, "flow id"},
    {"seqno", LogItem::INT32, "packet sequence number"},
    {"hopCount", LogItem::INT32, "hop count"},
    {"SLRX", LogItem::INT32, "SLRX"},
    {"SLRY", LogItem::INT32, "SLRY"},
    {"SLRZ", LogItem::INT32, "SLRZ"},
    {"coll", LogItem::INT32, "number of collided bits"},
    {"memEv", LogItem::STRING, "memory event"},
};

// Adds the standard items named by `keys`, in that order; the reach formats describe "pktType" with a
// capital T, which `pktTypeDescription` carries.
void addColumns(OutputLineFormat& format, std::initializer_list<const char*> keys,
                const char* pktTypeDescription = "packet type") {
    // The outer loop runs over the keys, so columns follow the caller's order and not the table's.
    // A key that is missing from the table adds no column and gives no message.
    for (const char* key : keys) {
        for (const standardItem_t& item : standardItems) {
            if (std::strcmp(item.key, key) != 0) continue;
            const bool isPktType = std::strcmp(key, "pktType") == 0;
            format.addItem(item.type, item.key, isPktType ? pktTypeDescription : item.description);
        }
    }
}

}  // namespace

// The order of the keys is the order in which callers must pass their values:
// LogOutput::checkValues compares only the count and the kind, so two swapped integers go
// unnoticed.
void LogSystem::addStandardItems() {
    addColumns(sentEventLog, {"time", "nodeID", "transmitterID", "beta", "size", "pktType", "flow", "seqno", "hopCount",
                              "SLRX", "SLRY", "SLRZ"});
    addColumns(receptionEventLog, {"time", "nodeID", "transmitterID", "beta", "size", "flow", "seqno", "hopCount",
                                   "SLRX", "SLRY", "SLRZ"});
    addColumns(collisionEventLog, {"time", "nodeID", "transmitterID", "beta", "size", "pktType", "flow", "seqno"});
    addColumns(ignoredEventLog, {"time", "nodeID", "transmitterID", "beta", "size", "pktType", "flow", "seqno"});
    addColumns(routingRCV, {"time", "nodeID", "pktType", "flow", "seqno", "coll"});
    addColumns(routingSND, {"time", "nodeID", "pktType", "flow", "seqno"});
    // As memoryTrace has identifier 6, the values 5000, 12, "add", 3 and 7 give the line "6 5000
    // 12 add 3 7".
    addColumns(memoryTrace, {"time", "nodeID", "memEv", "flow", "seqno"});
    // The named list keeps its array alive until the function ends, so the three calls can share
    // it.
    const std::initializer_list<const char*> reachColumns = {"time",  "nodeID", "pktType", "flow",
                                                             "seqno", "SLRX",   "SLRY",    "SLRZ"};
    addColumns(dstReach, reachColumns, "packet Type");
    addColumns(slrBroadcastReach, reachColumns, "packet Type");
    addColumns(hcdBroadcastReach, reachColumns, "packet Type");
}

void LogSystem::initLogSystem() {
    std::cout << "\n\033[36;1mLog system:\033[0m\n";
    initOutputStream("EventsLog", EventsLog, &EventsLogC, EventsLogOutput);
    initOutputStream("EstimationLog", EstimationLog, &EstimationLogC, EstimationLogOutput);
    initOutputStream("SummarizeLog", SummarizeLog, &SummarizeLogC, SummarizeLogOutput);
    initOutputStream("RoutingInfoLog", RoutingInfoLog, &RoutingInfoLogC, RoutingInfoOuput);
    std::cout << "\033[36;1m" << std::string(48, '=') << "\033[0m\n\n";
    addStandardItems();
}

void LogSystem::initOutputStream(std::string name, std::ofstream& stream, FILE** fileC, LogOutput& logOutput) {
    const ScenarioParameters* parameters = ScenarioParameters::scenarioParameters;
    if (parameters == nullptr) {
        std::cerr << "*** ERROR *** The log system needs the scenario parameters, which are not built yet\n";
        endProcess(1);
    }
    // Held in a local because the entry handed on below is a pointer into this map, valid only
    // until this function returns.
    const std::map<std::string, logInfo_t> outputs = parameters->getMapOutPutFiles();
    const auto found = outputs.find(name);
    // With directory "out" and prefix "run1" this passes "out/run1"; a suffix "_events" then leads
    // to "out/run1_events.log".
    directOutputStream(name, found != outputs.end() ? &found->second : nullptr,
                       parameters->getScenarioDirectory() + "/" + parameters->getPrefix(), stream, fileC, logOutput);
}

// The special values of `output` are tested first; any other value means a file, whose name comes
// from the suffix and not from `output`. Then `io` picks which one of the three writers gets it.
void LogSystem::directOutputStream(const std::string& name, const logInfo_t* entry, const std::string& filePathStart,
                                   std::ofstream& stream, FILE** fileC, LogOutput& logOutput) {
    if (entry == nullptr || entry->output == "cout") {
        // The one-argument rdbuf belongs to the base class and is hidden by ofstream's own, hence
        // the qualified call. Only the stream writer reaches the console; `fileC` and `logOutput`
        // are left as they were.
        stream.std::ios::rdbuf(std::cout.rdbuf());
        std::cout << "  redirecting " << name << " to cout\n";
        return;
    }
    if (entry->output == "cerr") {
        stream.std::ios::rdbuf(std::cerr.rdbuf());
        std::cout << "  redirecting " << name << " to cerr\n";
        return;
    }
    // No device is opened: the stream simply has no file, so what is sent to it is discarded.
    if (entry->output.empty()) {
        std::cout << "  redirecting " << name << "  to /dev/null\n";
        return;
    }
    // Directory and prefix are common to the four outputs, so the suffix is what keeps their files
    // apart; two outputs without one would share a path.
    if (entry->suffix.empty()) {
        std::cerr << "*** ERROR *** A suffix attribute is required for " << name << "\n";
        endProcess(1);
    }
    const std::string path = filePathStart + entry->suffix + ScenarioParameters::getDefaultExtension();
    // The comparison is exact, including case: "Stream" would end in the error branch below.
    if (entry->io == "fprintf") {
        *fileC = std::fopen(path.c_str(), "w");
        std::cout << "  [fprintf] redirecting " << name << " to " << path << "\n";
    } else if (entry->io == "stream") {
        std::cout << "  [iostream] redirecting " << name << " to " << path << "\n";
        stream.open(path, std::ios::out | std::ios::trunc);
    } else if (entry->io == "smartLog") {
        std::cout << "  [smartLog] redirecting " << name << " to " << path << "\n";
        // create also forgets which formats were declared, so the new file gets each header block
        // again before the first line of its format.
        logOutput.create(path);
    } else {
        std::cerr << "*** ERROR *** Invalid output system " << entry->io << "\n";
        endProcess(1);
    }
}
