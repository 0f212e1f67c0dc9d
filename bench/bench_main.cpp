// Entry of the benchmark program: runs the command named by its first argument (see bench.h); bench/run calls
// it once per figure. Touches no shared state itself.
#include <cstdio>
#include <cstring>

#include "bench.h"
#include "bench_support.h"

// The exit status is whatever the chosen command returns, or 2 when no command was matched.
int main(int argc, char** argv) {
    struct Command_t {
        const char* name;
        // Plain function pointer: the header entry's lambda converts to it only because it
        // captures nothing.
        int (*run)(const std::vector<std::string>&);
    };
    // Figure functions start this program again with names from this table, as benchFigure3 does
    // with "map-frames", so renaming an entry means changing those runChild calls too.
    const Command_t commands[] = {
        {"header",
         [](const std::vector<std::string>&) {
             printHeader(stdout);
             return 0;
         }},
        {"figure1", benchFigure1},
        {"figure2", benchFigure2},
        {"figure3", benchFigure3},
        {"figure4", benchFigure4},
        {"figure5", benchFigure5},
        {"figure6", benchFigure6},
        {"figure7", benchFigure7},
        {"figure8", benchFigure8},
        {"figure9", benchFigure9},
        {"figure10", benchFigure10},
        {"figure11", benchFigure11},
        {"figure12", benchFigure12},
        {"figure13", benchFigure13},
        {"figure14", benchFigure14},
        {"figure15", benchFigure15},
        {"chrono-open", benchChronoOpen},
        {"journey-open", benchJourneyOpen},
        {"overview-times", benchOverviewTimes},
        {"chrono-pass", benchChronoPass},
        {"reader-pass", benchReaderPass},
        {"stepping", benchStepping},
        {"map-frames", benchMapFrames},
        {"chrono-frames", benchChronoFrames},
        {"gl-frames", benchGlFrames},
        {"jumps", benchJumps},
        {"start-step", benchStartStep},
        {"step-table", benchStepTable},
        {"window-steps", benchWindowSteps},
        {"overlap-run", benchOverlapRun},
        {"overlap-log", benchOverlapLog},
    };
    // Without an argument argv[1] is null, which strcmp must not get. The command sees only what
    // follows its name: "jumps RUN 20" gives {"RUN", "20"}, and a bare name gives an empty vector.
    if (argc >= 2)
        for (const Command_t& c : commands)
            if (strcmp(argv[1], c.name) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    // Goes to stderr because stdout carries the table rows.
    fprintf(stderr, "usage: dravik_bench COMMAND ARGUMENTS (run by bench/run)\n");
    return 2;
}
