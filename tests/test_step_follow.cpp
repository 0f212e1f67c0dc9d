// The step model and the follow rules of the map views on an events log written in pieces while they read it:
// a step forward that waits for its step's end, End following the newest step, the step still being written read
// again, a log replaced read from its first step, and the follow state's status line. The steps and counts
// expected are computed from the events the test wrote (follow_support.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>

#include "dravik/step_follow.h"
#include "follow_support.h"
#include "test_support.h"

namespace {

const int nodeCount = 16;

NodeVect sixteenNodes() {
    NodeVect nodes;
    for (int i = 0; i < nodeCount; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    return nodes;
}

// The counts of the model's current step.
StepCounts_t countsOf(const StepData& step) {
    return {step.nbEvents,     step.nbTransmissions, step.nbReceptions,
            step.nbCollisions, step.nbIgnored,       step.nbActiveNodes};
}

// A log that the test writes in pieces while a model follows it, as a map view with --follow does: the first step
// read when the view opens, then a look at the log.
class FollowedLog : public testing::Test {
protected:
    // The model's console lines and warnings are kept apart (the test's failures still show).
    void SetUp() override {
        path = makeTempDir() + "/events.log";
        savedOut = std::cout.rdbuf(console.rdbuf());
        savedErr = std::cerr.rdbuf(warnings.rdbuf());
    }
    void TearDown() override {
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
        // The reader says nothing of a log cut anywhere, and nothing warns of a log that only grew.
        EXPECT_EQ(warnings.str(), "");
    }
    // The warnings printed since the last call.
    std::string takeWarnings() {
        const std::string text = warnings.str();
        warnings.str("");
        return text;
    }

    // Writes the first `bytes` bytes of `text` and opens the model on them.
    void open(const std::string& text, size_t bytes, const StepGrid_t& grid = {}) {
        writeFile(path, text.substr(0, bytes));
        written = bytes;
        model = std::make_unique<StepModel>(path, sixteenNodes(), grid.initialSkip, grid.length);
        model->advanceStep(0);
        followLogChange(follow, *model);
    }
    // Appends bytes [written, written + bytes) of `text`.
    void write(const std::string& text, size_t bytes) {
        appendFile(path, text.substr(written, bytes));
        written += bytes;
    }
    // The current step checked against the step of the log written so far that holds it: its window, its counts
    // as the complete lines give them, and whether it is complete.
    void expectStepAsWritten(const GeneratedRun_t& run, const StepGrid_t& grid = {}) const {
        const std::vector<ExpectedStep_t> steps = expectedSteps(run, written, grid);
        const StepData& step = model->step();
        const ExpectedStep_t* expected = expectedStepAt(steps, step.startTime);
        if (expected == nullptr) {
            EXPECT_EQ(step.nbEvents, 0) << "a step without events at " << step.startTime;
            EXPECT_FALSE(model->stepComplete());
            return;
        }
        EXPECT_EQ(step.startTime, expected->start);
        EXPECT_EQ(nextStepStart(step), expected->end);
        EXPECT_EQ(countsOf(step), expected->counts) << "step at " << step.startTime;
        EXPECT_EQ(model->stepComplete(), expected->complete) << "step at " << step.startTime;
    }

    std::ostringstream console, warnings;
    std::streambuf* savedOut = nullptr;
    std::streambuf* savedErr = nullptr;
    std::string path;
    size_t written = 0;
    std::unique_ptr<StepModel> model;
    StepFollow_t follow{true, false, false};
};

}  // namespace

// The playback (or n pressed again and again) over a log written in pieces: each step forward from a step still
// being written waits, and is taken once the step is complete. Every step of the run is entered in turn, each
// left with its final counts; going back then gives each step, most of them recorded while incomplete, with
// its final counts.
TEST_F(FollowedLog, SteppingForwardWaitsForEachStepsEndAndEntersEveryStepInTurn) {
    for (unsigned seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedRun_t run = generatedRun(seed, 25, seed * 7000);
        std::mt19937 random(seed);
        open(run.text, 0);
        // The steps after the first as they are entered (the first one is entered on the empty log, then read
        // again as its lines come).
        std::vector<simulationTime_t> entered;
        const auto noteStep = [&] {
            if (model->stepNumber() > entered.size()) entered.push_back(model->step().startTime);
        };
        // As a playback faster than the writer: steps forward until a step forward waits.
        int waits = 0;
        const auto stepUntilWaiting = [&] {
            while (!follow.waiting) {
                if (followStepCommand(follow, *model, Command_t::NEXT_STEP) == FollowCommand_t::WAITS) {
                    waits++;
                    return;
                }
                ASSERT_TRUE(model->next()) << "a complete step is followed by a step with events";
                noteStep();
            }
        };
        for (size_t piece : randomPieces(random, run.text.size())) {
            write(run.text, piece);
            ASSERT_NO_FATAL_FAILURE(stepUntilWaiting());
            if (followLogChange(follow, *model) == FollowChange_t::STEP_FORWARD) {
                EXPECT_FALSE(follow.waiting);
            }
            noteStep();
            ASSERT_NO_FATAL_FAILURE(expectStepAsWritten(run));
            if (follow.waiting) {
                EXPECT_FALSE(model->stepComplete());
            }
        }
        ASSERT_NO_FATAL_FAILURE(stepUntilWaiting());
        const std::vector<ExpectedStep_t> steps = expectedSteps(run, run.text.size());
        EXPECT_GT(waits, 0);
        ASSERT_EQ(entered.size() + 1, steps.size());
        for (size_t k = 1; k < steps.size(); k++) EXPECT_EQ(entered[k - 1], steps[k].start) << "step " << k;
        EXPECT_EQ(model->stepNumber(), steps.back().counted);
        EXPECT_FALSE(model->stepComplete());
        EXPECT_EQ(followStepCommand(follow, *model, Command_t::NEXT_STEP), FollowCommand_t::WAITS);
        for (size_t k = steps.size() - 1; k-- > 0;) {
            EXPECT_EQ(followStepCommand(follow, *model, Command_t::PREVIOUS_STEP), FollowCommand_t::TAKEN);
            EXPECT_FALSE(follow.waiting);
            ASSERT_TRUE(model->previous());
            EXPECT_EQ(model->step().startTime, steps[k].start);
            EXPECT_EQ(countsOf(model->step()), steps[k].counts) << "back to step " << k;
            EXPECT_EQ(model->stepNumber(), steps[k].counted);
            EXPECT_TRUE(model->stepComplete());
        }
    }
}

// End on a log written in pieces from nothing: the view moves on to each newer step as its lines come, numbered
// as a jump numbers it, with the counts of the complete lines; without and with a first step of another length.
TEST_F(FollowedLog, EndFollowsTheNewestStepAsTheLogGrows) {
    const std::vector<StepGrid_t> grids = {{0, 1000}, {1300, 1000}};
    for (const StepGrid_t& grid : grids) {
        for (unsigned seed = 1; seed <= 6; seed++) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", first step " + std::to_string(grid.initialSkip));
            const GeneratedRun_t run = generatedRun(seed, 20, 2000 + seed * 1000);
            std::mt19937 random(seed);
            open(run.text, 0, grid);
            ASSERT_EQ(followStepCommand(follow, *model, Command_t::LAST_STEP), FollowCommand_t::TAKEN);
            model->last();
            for (size_t piece : randomPieces(random, run.text.size())) {
                write(run.text, piece);
                followLogChange(follow, *model);
                EXPECT_TRUE(follow.following);
                const std::vector<ExpectedStep_t> steps = expectedSteps(run, written, grid);
                ASSERT_NO_FATAL_FAILURE(expectStepAsWritten(run, grid));
                if (steps.empty()) continue;
                EXPECT_EQ(model->step().startTime, steps.back().start) << "the newest step";
                EXPECT_EQ(model->stepNumber(), steps.back().onGrid) << "step at " << steps.back().start;
            }
            // Any other step command stops following: the log's growth then leaves the view on its step.
            followStepCommand(follow, *model, Command_t::PREVIOUS_STEP);
            model->previous();
            EXPECT_FALSE(follow.following);
            const simulationTime_t shown = model->step().startTime;
            appendFile(path, "1 999999999 1 0 0\n");
            EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::NONE);
            EXPECT_EQ(model->step().startTime, shown);
        }
    }
}

// The step still being written is read again at each look, its nodes' marks and counts those of its complete
// lines; once complete it stays as read, and without a step forward waiting the view stays on it.
TEST_F(FollowedLog, TheStepStillBeingWrittenIsReadAgainUntilItIsComplete) {
    const std::vector<LogEvent_t> events = {{"r", 100, 1},  {"s", 200, 2, 1, 4}, {"c", 300, 3},
                                            {"rs", 400, 5}, {"i", 999, 4},       {"r", 1000, 6}};
    const GeneratedRun_t run = runOf(events);
    const std::string& text = run.text;
    open(text, run.lineEnds[0]);
    const StepData& step = model->step();
    EXPECT_TRUE(step.vectGraphicNode[1].hasReceived);
    ASSERT_NO_FATAL_FAILURE(expectStepAsWritten(run));
    struct Piece_t {
        size_t upTo;  // bytes of the text written
        FollowChange_t change;
    };
    // A line cut before its line feed is nothing new; header lines and the "rs" line are new lines, read with the
    // step again.
    const std::vector<Piece_t> pieces = {
        {run.lineEnds[0] + 5, FollowChange_t::NONE},  {run.lineEnds[1] - 1, FollowChange_t::STEP_READ},
        {run.lineEnds[1], FollowChange_t::STEP_READ}, {run.lineEnds[2] + 3, FollowChange_t::STEP_READ},
        {run.lineEnds[3], FollowChange_t::STEP_READ}, {run.lineEnds[4], FollowChange_t::STEP_READ},
        {run.lineEnds[5], FollowChange_t::STEP_READ}, {run.lineEnds[5], FollowChange_t::NONE},
    };
    for (const Piece_t& p : pieces) {
        SCOPED_TRACE("up to byte " + std::to_string(p.upTo));
        write(text, p.upTo - written);
        EXPECT_EQ(followLogChange(follow, *model), p.change);
        EXPECT_EQ(step.startTime, 0);
        ASSERT_NO_FATAL_FAILURE(expectStepAsWritten(run));
    }
    EXPECT_TRUE(step.vectGraphicNode[2].hasTransmitted);
    EXPECT_EQ(step.vectGraphicNode[2].lastTransmissionFlowIdseqno, 5);
    EXPECT_TRUE(step.vectGraphicNode[3].hadCollision);
    EXPECT_TRUE(step.vectGraphicNode[4].hadIgnored);
    EXPECT_FALSE(step.vectGraphicNode[5].wasActive);
    EXPECT_FALSE(step.vectGraphicNode[6].wasActive);
    // Complete: later lines lie after its end.
    appendFile(path, "1 1500 7 0 0\n");
    EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::NONE);
    EXPECT_EQ(countsOf(step).events, 4);
    EXPECT_EQ(followStepCommand(follow, *model, Command_t::NEXT_STEP), FollowCommand_t::TAKEN);
}

// A step forward waiting when the line that completes its step comes: the view steps at that look.
TEST_F(FollowedLog, AWaitingStepForwardIsTakenAtTheLookThatCompletesTheStep) {
    const std::string text = eventLog({{"r", 100, 1}, {"r", 900, 2}, {"c", 1100, 3}, {"s", 1200, 4}});
    const size_t secondStep = text.find("\n2 1100") + 1;
    open(text, secondStep);
    EXPECT_EQ(followStepCommand(follow, *model, Command_t::NEXT_STEP), FollowCommand_t::WAITS);
    EXPECT_TRUE(follow.waiting);
    write(text, 4);  // "2 11"
    EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::NONE);
    EXPECT_TRUE(follow.waiting);
    write(text, text.size() - written);
    EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::STEP_FORWARD);
    EXPECT_FALSE(follow.waiting);
    EXPECT_EQ(model->step().startTime, 1000);
    EXPECT_EQ(model->step().nbEvents, 2);
    EXPECT_EQ(model->stepNumber(), 1u);
    // Home, or any other step command, drops the waiting step forward.
    EXPECT_EQ(followStepCommand(follow, *model, Command_t::NEXT_STEP), FollowCommand_t::WAITS);
    EXPECT_EQ(followStepCommand(follow, *model, Command_t::FIRST_STEP), FollowCommand_t::TAKEN);
    EXPECT_FALSE(follow.waiting);
}

// A log jumped past its end, then written further: the empty step entered there is read again as the step that
// its new events fall in, numbered on the grid as a jump numbers it.
TEST_F(FollowedLog, AStepEnteredPastTheEndOfTheLogTakesTheEventsWrittenLater) {
    const std::string first = eventLog({{"r", 100, 1}, {"r", 1100, 2}});
    open(first, first.size());
    model->jumpTo(5500);
    EXPECT_EQ(model->step().nbEvents, 0);
    appendFile(path, "1 8200 3 0 0\n1 8300 4 0 0\n");
    EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::STEP_READ);
    EXPECT_EQ(model->step().startTime, 8000);
    EXPECT_EQ(model->step().nbEvents, 2);
    EXPECT_EQ(model->stepNumber(), 8u);
}

// The log replaced while the view was on a later step, following, waiting or neither: one warning, the new log's first
// step entered with its own counts, the table, the grid and the formats of the old log gone.
TEST_F(FollowedLog, AReplacedLogIsReadFromItsFirstStep) {
    const GeneratedRun_t old = generatedRun(3, 12, 0);
    // The new log declares "r" with its items in another order: formats kept from the old log would misread it.
    std::string next =
        "#<lineFormat id=\"1\" key=\"r\" description=\"received\">\n"
        "#    <item type=\"Integer 32\" key=\"nodeID\">node</item>\n"
        "#    <item type=\"Integer 64\" key=\"time\">fs</item>\n"
        "#</lineFormat>\n";
    for (int k = 0; k < 9; k++) next += "1 " + std::to_string(k % 5) + " " + std::to_string(43000 + k * 450) + "\n";
    struct Case_t {
        std::string name;
        std::function<void(const std::string&)> replace;
    };
    const std::vector<Case_t> cases = {
        {"renamed over",
         [&](const std::string& p) {
             writeFile(p + ".new", next.substr(0, next.size() - 10));
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
             appendFile(p, next.substr(next.size() - 10));
         }},
        {"emptied, then written",
         [&](const std::string& p) {
             ASSERT_EQ(truncate(p.c_str(), 0), 0);
             appendFile(p, next);
         }},
        // A look while the name names nothing keeps the old log, emptied as it is, until the new one comes.
        {"emptied and removed, then created anew",
         [&](const std::string& p) {
             ASSERT_EQ(truncate(p.c_str(), 0), 0);
             ASSERT_EQ(unlink(p.c_str()), 0);
             EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::NONE);
             writeFile(p, next);
         }},
    };
    for (const Case_t& c : cases) {
        // The view following the newest step, waiting on it, or back on the step before.
        for (Command_t command : {Command_t::LAST_STEP, Command_t::NEXT_STEP, Command_t::PREVIOUS_STEP}) {
            SCOPED_TRACE(c.name + ", after command " + std::to_string(static_cast<int>(command)));
            open(old.text, old.text.size());
            model->last();
            followStepCommand(follow, *model, command);
            if (command == Command_t::PREVIOUS_STEP) model->previous();
            c.replace(path);
            EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::STEP_READ);
            EXPECT_EQ(takeWarnings(),
                      "*** WARNING *** the events log was replaced (it shrank, its name names another file, or its "
                      "first bytes changed): it is read again from its start\n");
            EXPECT_FALSE(follow.following || follow.waiting);
            const StepData& step = model->step();
            EXPECT_EQ(model->stepNumber(), 0u);
            EXPECT_EQ(step.startTime, 43000);
            EXPECT_EQ(step.nbReceptions, 3);  // 43000, 43450, 43900
            EXPECT_TRUE(step.vectGraphicNode[0].hasReceived && step.vectGraphicNode[2].hasReceived);
            EXPECT_FALSE(step.vectGraphicNode[3].wasActive);
            // The old log's table is gone: back from the first step stays there.
            model->previous();
            EXPECT_EQ(step.startTime, 43000);
            // The new grid: the newest step is the fourth of the new log.
            model->last();
            EXPECT_EQ(step.startTime, 46000);
            EXPECT_EQ(model->stepNumber(), 3u);
            EXPECT_EQ(step.nbReceptions, 2);  // 46150, 46600
            EXPECT_EQ(followLogChange(follow, *model), FollowChange_t::NONE);
        }
    }
}

TEST(StepFollow, StepCommandsStartAndStopFollowingAndAStepForwardFromAnIncompleteStepWaits) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, eventLog({{"r", 100, 1}, {"r", 1100, 2}}));
    StepModel model(path, sixteenNodes(), 0, 1000);
    testing::internal::CaptureStdout();
    model.first();  // complete: the event at 1100 lies after its end
    StepModel newest(path, sixteenNodes(), 0, 1000);
    newest.last();  // still being written
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(model.stepComplete());
    ASSERT_FALSE(newest.stepComplete());
    struct Case_t {
        Command_t command;
        bool complete;
        FollowCommand_t result;
        bool following, waiting;
    };
    const std::vector<Case_t> cases = {
        {Command_t::NEXT_STEP, true, FollowCommand_t::TAKEN, false, false},
        {Command_t::NEXT_STEP, false, FollowCommand_t::WAITS, false, true},
        {Command_t::LAST_STEP, false, FollowCommand_t::TAKEN, true, false},
        {Command_t::LAST_STEP, true, FollowCommand_t::TAKEN, true, false},
        {Command_t::PREVIOUS_STEP, false, FollowCommand_t::TAKEN, false, false},
        {Command_t::FIRST_STEP, false, FollowCommand_t::TAKEN, false, false},
        {Command_t::GO_TO_TIME, false, FollowCommand_t::TAKEN, false, false},
    };
    for (const Case_t& c : cases) {
        // From each state: following, waiting, neither.
        for (const StepFollow_t before :
             {StepFollow_t{true, true, false}, StepFollow_t{true, false, true}, StepFollow_t{true, false, false}}) {
            StepFollow_t follow = before;
            EXPECT_EQ(followStepCommand(follow, c.complete ? model : newest, c.command), c.result);
            EXPECT_EQ(follow.following, c.following);
            EXPECT_EQ(follow.waiting, c.waiting);
        }
        // Without --follow every command is taken and nothing changes.
        StepFollow_t off;
        EXPECT_EQ(followStepCommand(off, c.complete ? model : newest, c.command), FollowCommand_t::TAKEN);
        EXPECT_FALSE(off.following || off.waiting);
    }
    StepFollow_t off;
    EXPECT_EQ(followLogChange(off, newest), FollowChange_t::NONE);
    // Return: a playback started keeps a step forward waiting, a playback stopped drops it.
    StepFollow_t waiting{true, false, true};
    followPlaybackToggled(waiting, true);
    EXPECT_TRUE(waiting.waiting);
    followPlaybackToggled(waiting, false);
    EXPECT_FALSE(waiting.waiting);
}

TEST(StepFollow, TheStatusLineSaysWhatTheViewFollowsOrWaitsForAndMarksAStepStillBeingWritten) {
    struct Case_t {
        StepFollow_t follow;
        bool complete;
        std::string line;
    };
    const std::vector<Case_t> cases = {
        {{false, false, false}, false, ""},
        {{false, true, true}, true, ""},
        {{true, true, false}, false, "following, still being written"},
        {{true, true, false}, true, "following"},
        {{true, false, true}, false, "waiting for the step's end, still being written"},
        {{true, false, false}, false, "watching the log, still being written"},
        {{true, false, false}, true, "watching the log"},
    };
    for (const Case_t& c : cases) {
        StepData step;
        step.complete = c.complete;
        EXPECT_EQ(followStatusLine(c.follow, step), c.line);
    }
}
