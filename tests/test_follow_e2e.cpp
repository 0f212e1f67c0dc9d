// The real dravik with --follow on the 2D map of the grid fixture while the test writes the events log: a run
// generated from a seed, appended in pieces cut anywhere with pauses between them; the same with the log emptied
// mid-way, and with another run's log moved over it mid-way. The console's step lines are compared with the
// steps counted here from the lines written; keys are sent with xdotool, each awaited through its console line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "follow_support.h"
#include "gui_support.h"

namespace {

// One console line "rendering step N [ a , b ], (k events)".
struct StepLine_t {
    unsigned long number;
    simulationTime_t start, end;
    int events;
};

std::vector<StepLine_t> stepLines(const std::string& console) {
    static const std::regex line(R"(rendering step (\d+) \[ (-?\d+) , (-?\d+) \], \((\d+) events\))");
    std::vector<StepLine_t> lines;
    for (std::sregex_iterator at(console.begin(), console.end(), line), end; at != end; ++at)
        lines.push_back({std::stoul((*at)[1]), std::stoll((*at)[2]), std::stoll((*at)[3]), std::stoi((*at)[4])});
    return lines;
}

std::string stepLineText(unsigned long number, const ExpectedStep_t& step) {
    return "rendering step " + std::to_string(number) + " [ " + std::to_string(step.start) + " , " +
           std::to_string(step.end) + " ], (" + std::to_string(step.counts.events) + " events)\n";
}

const std::string replacedWarning =
    "*** WARNING *** the events log was replaced (it shrank, its name names another file, or its first bytes "
    "changed): it is read again from its start\n";

// What a test writes: a run and how much of it reached the log.
struct WrittenLog_t {
    GeneratedRun_t run;
    size_t written = 0;
};

class FollowEndToEnd : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        dir = makeTempDir();
        for (const char* name : {"scenario.xml", "grid-positions.log", "grid-SLRPositions.log", "grid-values.log"})
            writeFile(dir + "/" + name, readFile(fixturePath(std::string("map/grid/") + name)));
        eventsPath = dir + "/grid-events.log";
    }

    // Starts the viewer on the log as it stands and waits for its first step in its focused window.
    void startFollowing(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"-D", dir, "-s", "1000", "--nodeZoom", "6", "--follow"};
        args.insert(args.end(), extra.begin(), extra.end());
        startDravik(args);
        ASSERT_TRUE(waitUntil([&] { return countOf(output(), "rendering step 0 [") >= 1; }, 30))
            << output() << errors();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << "); output:\n" << output();
    }

    // Appends the run's bytes up to `upTo` to the file at `path`, in random pieces with pauses of up to 30 ms.
    void writeUpTo(WrittenLog_t& log, size_t upTo, const std::string& path) {
        const std::string part = log.run.text.substr(log.written, upTo - log.written);
        size_t at = 0;
        for (size_t piece : randomPieces(random, part.size())) {
            appendFile(path, part.substr(at, piece));
            at += piece;
            sleepMs(static_cast<int>(random() % 31));
        }
        log.written = upTo;
    }

    // Presses a key and waits for the console line `line`, which must come once more.
    void pressFor(const std::string& key, const std::string& line) {
        const int before = countOf(output(), line);
        EXPECT_TRUE(pressKeyUntil(
            key, [&] { return countOf(output(), line) > before; }, 20))
            << key << ": no " << line << output();
    }

    // Waits until the console shows the run's newest step with all its events, numbered as End numbers it.
    void expectNewestStepShown(const GeneratedRun_t& run) {
        const std::vector<ExpectedStep_t> steps = expectedSteps(run, run.text.size());
        const std::string line = stepLineText(steps.back().onGrid, steps.back());
        EXPECT_TRUE(waitUntil([&] { return output().find(line) != std::string::npos; }, 20)) << line << output();
    }

    // Home, then n to each later step: every step of the whole run, with all its events.
    void expectEveryStepFromHome(const GeneratedRun_t& run) {
        const std::vector<ExpectedStep_t> steps = expectedSteps(run, run.text.size());
        pressFor("Home", stepLineText(0, steps[0]));
        for (size_t k = 1; k < steps.size(); k++) pressFor("n", stepLineText(k, steps[k]));
    }

    // Every step line of the console holds no more events than the log written holds in its window; a window
    // where the log held no packet event shows none. `logs` are the logs in the order they were written, their
    // windows apart; the lines of one come before the lines of the next.
    void expectNoStepBeyondTheLog(const std::vector<const WrittenLog_t*>& logs) {
        const std::vector<StepLine_t> lines = stepLines(output());
        ASSERT_FALSE(lines.empty());
        std::vector<std::vector<ExpectedStep_t>> written;
        for (const WrittenLog_t* log : logs) written.push_back(expectedSteps(log->run, log->written));
        size_t lastLog = 0;
        for (const StepLine_t& line : lines) {
            SCOPED_TRACE("step line " + std::to_string(line.number) + " [ " + std::to_string(line.start) + " , " +
                         std::to_string(line.end) + " ], (" + std::to_string(line.events) + " events)");
            const ExpectedStep_t* step = nullptr;
            for (size_t k = 0; k < logs.size() && step == nullptr; k++) {
                step = expectedStepAt(written[k], line.start);
                if (step == nullptr) continue;
                EXPECT_GE(k, lastLog) << "a step of a log replaced since";
                lastLog = k;
            }
            if (step == nullptr) {
                EXPECT_EQ(line.events, 0);
                continue;
            }
            EXPECT_EQ(line.start, step->start);
            EXPECT_EQ(line.end, step->end);
            EXPECT_LE(line.events, step->counts.events);
        }
    }

    void expectEndToFollowTheLog(const std::vector<std::string>& extra);

    void quit() {
        pressKey("ctrl+q");
        EXPECT_EQ(exitStatus(10000), 0) << output() << errors();
    }

    std::string dir, eventsPath;
    std::mt19937 random{20250101};
};

}  // namespace

// End pressed on the first lines: the view moves on to each newer step as the log grows, up to the newest one
// with all its events; Home and n then give every step of the run.
void FollowEndToEnd::expectEndToFollowTheLog(const std::vector<std::string>& extra) {
    WrittenLog_t log{generatedRun(11, 40, 5000)};
    writeFile(eventsPath, "");
    writeUpTo(log, 200, eventsPath);
    ASSERT_NO_FATAL_FAILURE(startFollowing(extra));
    const size_t shown = stepLines(output()).size();
    EXPECT_TRUE(pressKeyUntil("End", [&] { return stepLines(output()).size() > shown; }));
    writeUpTo(log, log.run.text.size(), eventsPath);
    expectNewestStepShown(log.run);
    expectEveryStepFromHome(log.run);
    expectNoStepBeyondTheLog({&log});
    quit();
    EXPECT_EQ(errors(), "");
}

TEST_F(FollowEndToEnd, EndFollowsTheLogAsItIsWrittenAndEveryStepIsThereAfterwards) { expectEndToFollowTheLog({}); }

TEST_F(FollowEndToEnd, InTheThreeDimensionalMapEndFollowsTheLogAndEveryStepIsThereAfterwards) {
    expectEndToFollowTheLog({"--3d"});
}

// The playback started on the empty log, at 100 steps a second: each step forward past the newest complete step
// waits for the log, no step is skipped, and the playback ends up waiting on the newest step, shown with all its
// events.
TEST_F(FollowEndToEnd, ThePlaybackWaitsForTheLogAndEntersEveryStepInTurn) {
    WrittenLog_t log{generatedRun(12, 40, 5000)};
    writeFile(eventsPath, "");
    ASSERT_NO_FATAL_FAILURE(startFollowing());
    for (int k = 0; k < 4; k++) pressKeyAndSettle("KP_Add", 50);
    pressKeyAndSettle("Return", 50);
    writeUpTo(log, log.run.text.size(), eventsPath);
    const std::vector<ExpectedStep_t> steps = expectedSteps(log.run, log.run.text.size());
    const std::string newest = stepLineText(steps.size() - 1, steps.back());
    EXPECT_TRUE(waitUntil([&] { return output().find(newest) != std::string::npos; }, 20)) << newest << output();
    // Each line shows the step of its number, or the step after the one before it: none is skipped.
    const std::vector<StepLine_t> lines = stepLines(output());
    for (size_t k = 1; k < lines.size(); k++) {
        EXPECT_GE(lines[k].number, lines[k - 1].number) << "line " << k;
        EXPECT_LE(lines[k].number, lines[k - 1].number + 1) << "line " << k;
        if (lines[k].events > 0) {
            EXPECT_EQ(lines[k].start, steps[lines[k].number].start) << "line " << k;
        }
    }
    expectNoStepBeyondTheLog({&log});
    pressKeyAndSettle("Return", 50);
    quit();
    EXPECT_EQ(errors(), "");
}

// The log emptied mid-way, then another run written into it: one warning, the new run read from its first step.
TEST_F(FollowEndToEnd, ALogEmptiedMidWayIsReadAgainFromItsStart) {
    WrittenLog_t before{generatedRun(21, 30, 5000)};
    WrittenLog_t after{generatedRun(22, 30, 60000)};
    writeFile(eventsPath, "");
    writeUpTo(before, 300, eventsPath);
    ASSERT_NO_FATAL_FAILURE(startFollowing());
    pressKeyAndSettle("End", 0);
    writeUpTo(before, before.run.text.size() / 2 + 7, eventsPath);
    ASSERT_EQ(truncate(eventsPath.c_str(), 0), 0);
    writeUpTo(after, after.run.text.size(), eventsPath);
    ASSERT_TRUE(waitUntil([&] { return countOf(errors(), "*** WARNING ***") >= 1; }, 20)) << errors();
    pressFor("End", stepLineText(expectedSteps(after.run, after.written).back().onGrid,
                                 expectedSteps(after.run, after.written).back()));
    expectEveryStepFromHome(after.run);
    expectNoStepBeyondTheLog({&before, &after});
    quit();
    EXPECT_EQ(errors(), replacedWarning);
}

// Another run's log moved over the name mid-way (rename(2)), then written further: one warning, the new run read
// from its first step.
TEST_F(FollowEndToEnd, ALogReplacedByAnotherMidWayIsReadFromItsStart) {
    WrittenLog_t before{generatedRun(31, 30, 5000)};
    WrittenLog_t after{generatedRun(32, 30, 60000)};
    writeFile(eventsPath, "");
    writeUpTo(before, 300, eventsPath);
    ASSERT_NO_FATAL_FAILURE(startFollowing());
    pressKeyAndSettle("End", 0);
    writeUpTo(before, before.run.text.size() / 2 + 3, eventsPath);
    const std::string next = dir + "/next-events.log";
    writeFile(next, "");
    writeUpTo(after, after.run.text.size() / 3, next);
    ASSERT_EQ(std::rename(next.c_str(), eventsPath.c_str()), 0);
    writeUpTo(after, after.run.text.size(), eventsPath);
    ASSERT_TRUE(waitUntil([&] { return countOf(errors(), "*** WARNING ***") >= 1; }, 20)) << errors();
    pressFor("End", stepLineText(expectedSteps(after.run, after.written).back().onGrid,
                                 expectedSteps(after.run, after.written).back()));
    expectEveryStepFromHome(after.run);
    expectNoStepBeyondTheLog({&before, &after});
    quit();
    EXPECT_EQ(errors(), replacedWarning);
}
