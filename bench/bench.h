// The commands of the benchmark program, one per figure of the table and one per measured child pass; each
// takes the arguments that follow its name and returns the process's exit status.
#ifndef DRAVIK_BENCH_H
#define DRAVIK_BENCH_H

#include <string>
#include <vector>

int benchFigure1(const std::vector<std::string>& args);       // RUN_DIR
int benchFigure2(const std::vector<std::string>& args);       // BIG_RUN_DIR SMALL_RUN_DIR
int benchFigure3(const std::vector<std::string>& args);       // RUN_DIR... (one per node count)
int benchFigure4(const std::vector<std::string>& args);       // RUN_DIR NODE
int benchFigure5(const std::vector<std::string>& args);       // RUN_DIR... (one per point count)
int benchFigure6(const std::vector<std::string>& args);       // BIG_RUN_DIR
int benchChronoPass(const std::vector<std::string>& args);    // RUN_DIR
int benchReaderPass(const std::vector<std::string>& args);    // RUN_DIR
int benchStepping(const std::vector<std::string>& args);      // RUN_DIR STEP_LENGTH_FS BACK_STEPS
int benchMapFrames(const std::vector<std::string>& args);     // RUN_DIR STRAIGHTFORWARD_RUNS
int benchChronoFrames(const std::vector<std::string>& args);  // RUN_DIR NODE
int benchGlFrames(const std::vector<std::string>& args);      // RUN_DIR
int benchJumps(const std::vector<std::string>& args);         // RUN_DIR JUMPS
int benchStartStep(const std::vector<std::string>& args);     // RUN_DIR SKIP_FS
int benchStepTable(const std::vector<std::string>& args);     // STEPS
int benchFigure7(const std::vector<std::string>& args);       // RUN_DIR (10^5 nodes)
int benchFigure8(const std::vector<std::string>& args);       // BIG_RUN_DIR SMALL_RUN_DIR
int benchFigure10(const std::vector<std::string>& args);      // BIG_RUN_DIR SMALL_RUN_DIR
int benchWindowSteps(const std::vector<std::string>& args);   // RUN_DIR STEPS
int benchFigure9(const std::vector<std::string>& args);       // SMALL_RUN_DIR BIG_RUN_DIR (10^5 nodes)
int benchFigure11(const std::vector<std::string>& args);      // RUN_DIR NODE [FIRST_LETTER] (overlapping packets)
int benchFigure12(const std::vector<std::string>& args);      // BIG_RUN SMALL_RUN OVERLAP_RUN NODE [PROGRAM]
int benchOverlapLog(const std::vector<std::string>& args);    // DIR BIG_RUN: writes figure 12's OVERLAP_RUN
int benchFigure13(const std::vector<std::string>& args);      // RUN (10^7 lines, 10^4 nodes) NODE
int benchChronoOpen(const std::vector<std::string>& args);    // RUN_DIR NODE whole|index
int benchJourneyOpen(const std::vector<std::string>& args);   // LOG FLOW:SEQNO whole|index
int benchFigure14(const std::vector<std::string>& args);      // RUN_DIR (the run overview of the 2D map)
int benchFigure15(const std::vector<std::string>& args);      // RUN (10^8 lines) NODE
int benchOverviewTimes(const std::vector<std::string>& args); // RUN_DIR
int benchOverlapRun(const std::vector<std::string>& args);    // DIR PACKETS SEED: writes figure 11's run

#endif
