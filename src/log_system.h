// The simulator's standard log formats and outputs (LogSystem): ten line formats with fixed identifiers and
// four outputs directed as the scenario says. Shared state: LogSystem's statics; LogSystem reads the scenario
// through ScenarioParameters::scenarioParameters.
#ifndef DRAVIK_LOG_SYSTEM_H
#define DRAVIK_LOG_SYSTEM_H

#include <cstdio>
#include <fstream>
#include <string>

#include "log.h"

struct logInfo_t;

// The simulator's ten standard line formats (identifiers 0 to 9) and its four log outputs, each with three
// writers of which the scenario gives at most one a destination.
class LogSystem {
public:
    static std::ofstream EventsLog;
    static std::ofstream EstimationLog;
    static std::ofstream SummarizeLog;
    static std::ofstream RoutingInfoLog;
    static FILE* EventsLogC;
    static FILE* EstimationLogC;
    static FILE* SummarizeLogC;
    static FILE* RoutingInfoLogC;
    static LogOutput EventsLogOutput;
    static LogOutput EstimationLogOutput;
    static LogOutput SummarizeLogOutput;
    static LogOutput RoutingInfoOuput;

    static OutputLineFormat sentEventLog;
    static OutputLineFormat receptionEventLog;
    static OutputLineFormat collisionEventLog;
    static OutputLineFormat ignoredEventLog;
    static OutputLineFormat routingRCV;
    static OutputLineFormat routingSND;
    static OutputLineFormat memoryTrace;
    static OutputLineFormat dstReach;
    static OutputLineFormat slrBroadcastReach;
    static OutputLineFormat hcdBroadcastReach;

    // Directs the four outputs as the scenario says and fills the ten formats. Call once, after
    // ScenarioParameters::initialize and before logging.
    static void initLogSystem();
    static void initOutputStream(std::string name, std::ofstream& stream, FILE** fileC, LogOutput& logOutput);
    // The body of initOutputStream once the scenario entry is found: `entry` is null when the scenario has
    // none for `name`; a file is named filePathStart + suffix + ".log" (filePathStart: directory, "/", prefix).
    static void directOutputStream(const std::string& name, const logInfo_t* entry, const std::string& filePathStart,
                                   std::ofstream& stream, FILE** fileC, LogOutput& logOutput);

private:
    static LogSystem myLogSystem;
    static void addStandardItems();
};

#endif
