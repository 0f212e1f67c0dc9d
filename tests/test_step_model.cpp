// The step model on small event logs: windows and the skipping of empty time, the boundary between two
// steps, going back, the step table's limit, node marks and histogram bins, and the console lines.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "dravik/step_model.h"
#include "test_support.h"

namespace {

// A new step model over `events` with `nodeCount` nodes.
std::unique_ptr<StepModel> openSteps(const std::vector<LogEvent_t>& events, simulationTime_t stepLength,
                                     simulationTime_t initialSkip = 0, int nodeCount = 4) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", eventLog(events));
    NodeVect nodes;
    for (int i = 0; i < nodeCount; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    return std::make_unique<StepModel>(dir + "/events.log", nodes, initialSkip, stepLength);
}

struct Window_t {
    simulationTime_t start, length;
    int events;
};

void expectWindow(const StepData& s, const Window_t& expected) {
    EXPECT_EQ(s.startTime, expected.start);
    EXPECT_EQ(s.stepDuration, expected.length);
    EXPECT_EQ(s.nbEvents, expected.events);
}

}  // namespace

TEST(StepModel, WindowsSkipEmptyTimeAndSplitAtTheBoundary) {
    struct Case_t {
        std::string name;
        std::vector<LogEvent_t> events;
        simulationTime_t length, skip;
        std::vector<Window_t> windows;  // the steps entered by advancing from the first one
    };
    const std::vector<Case_t> cases = {
        {"initial skip then the normal length",
         {{"r", 3500, 0}, {"r", 3900, 1}, {"r", 4100, 2}},
         300,
         1000,
         {{3000, 1000, 2}, {4000, 300, 1}}},
        {"first event at ten and a half steps",
         {{"s", 10500, 0}, {"s", 10999, 0}, {"s", 11000, 0}},
         1000,
         0,
         {{10000, 1000, 2}, {11000, 1000, 1}}},
        {"boundary pair", {{"c", 999, 0}, {"c", 1000, 1}}, 1000, 0, {{0, 1000, 1}, {1000, 1000, 1}}},
        {"a gap inside the run", {{"i", 100, 0}, {"i", 5500, 0}}, 1000, 0, {{0, 1000, 1}, {5000, 1000, 1}}},
        {"other formats are skipped", {{"rs", 10, 0}, {"r", 20, 0}, {"rs", 30, 0}}, 1000, 0, {{0, 1000, 1}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StepModel> model = openSteps(c.events, c.length, c.skip);
        const StepData& step = model->step();
        testing::internal::CaptureStdout();
        bool hasEvents = model->advanceStep(0);
        for (size_t i = 0; i < c.windows.size(); i++) {
            EXPECT_TRUE(hasEvents) << "step " << i;
            expectWindow(step, c.windows[i]);
            hasEvents = model->advanceStep(step.startTime + step.stepDuration);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(hasEvents) << "the log should be over";
    }
}

TEST(StepModel, PrintsTheWindowAndTheEventCountOfEachStep) {
    std::unique_ptr<StepModel> model = openSteps({{"r", 3500, 0}, {"r", 3900, 1}, {"r", 4100, 2}}, 300, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    model->advanceStep(step.startTime + step.stepDuration);
    model->advanceStep(step.startTime + step.stepDuration);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 1000]\n2 events loaded.\nloadStep [4000, 300]\n1 events loaded.\n"
              "loadStep [4300, 300]\n0 events loaded.\n");
}

TEST(StepModel, GoingBackReloadsTheEarlierStep) {
    std::unique_ptr<StepModel> model = openSteps({{"r", 100, 0}, {"s", 1100, 1, 3, 4}, {"c", 2100, 2}}, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    // Back from the first step reloads the first step; the table keeps its only entry.
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {0, 1000, 1});
    EXPECT_EQ(model->table().size(), 1u);
    EXPECT_TRUE(step.vectGraphicNode[0].hasReceived);

    model->advanceStep(1000);
    model->advanceStep(2000);
    EXPECT_TRUE(step.vectGraphicNode[2].hadCollision);
    EXPECT_FALSE(step.vectGraphicNode[1].hasTransmitted);
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {1000, 1000, 1});
    // Flags are recomputed from the log for the reloaded step only.
    EXPECT_TRUE(step.vectGraphicNode[1].hasTransmitted);
    EXPECT_FALSE(step.vectGraphicNode[2].hadCollision);
    EXPECT_FALSE(step.vectGraphicNode[0].hasReceived);
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {0, 1000, 1});
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, EmptyStepsAfterTheEndArePoppedFirstWhenGoingBack) {
    std::unique_ptr<StepModel> model = openSteps({{"r", 100, 0}, {"r", 1100, 0}}, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    EXPECT_TRUE(model->advanceStep(1000));
    EXPECT_FALSE(model->advanceStep(2000));
    EXPECT_FALSE(model->advanceStep(3000));
    expectWindow(step, {3000, 1000, 0});
    EXPECT_FALSE(model->backStep());  // reloads the empty step at 2000
    expectWindow(step, {2000, 1000, 0});
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {1000, 1000, 1});
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, GoingBackHasNoLimitAndEachStepKeepsItsEvents) {
    std::vector<LogEvent_t> events;
    for (int k = 0; k < 2500; k++) events.push_back({k % 3 == 0 ? "s" : "r", k * 100 + 50, k % 4});
    std::unique_ptr<StepModel> model = openSteps(events, 100);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->first();
    while (model->next()) {
    }
    EXPECT_EQ(model->stepNumber(), 2499u);
    expectWindow(step, {250000, 100, 0});  // the empty step after the last event
    // Back through all 2,500 steps: each with its one event, of its node and kind. The number shown on the
    // way back is one lower, as after the empty step past the end it has always been.
    for (int shown = 2499; shown >= 0; shown--) {
        SCOPED_TRACE("back to step " + std::to_string(shown));
        ASSERT_TRUE(model->previous());
        expectWindow(step, {shown * 100, 100, 1});
        EXPECT_EQ(model->stepNumber(), static_cast<unsigned long>(shown > 0 ? shown - 1 : 0));
        EXPECT_EQ(step.nbTransmissions, shown % 3 == 0 ? 1 : 0);
        EXPECT_TRUE(step.vectGraphicNode[shown % 4].wasActive);
    }
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines.find("WARNING"), std::string::npos);
}

TEST(StepModel, EventsMarkTheirNodeAndTheirBin) {
    std::unique_ptr<StepModel> model =
        openSteps({{"r", 0, 0}, {"r", 10, 0}, {"c", 10, 1}, {"s", 999, 2, 3, 4}, {"i", 500, 3}, {"i", 501, 0}}, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    testing::internal::GetCapturedStdout();
    const GraphicNode& n0 = step.vectGraphicNode[0];
    EXPECT_TRUE(n0.wasActive && n0.hasReceived && n0.hadIgnored);
    EXPECT_FALSE(n0.hasTransmitted || n0.hadCollision);
    EXPECT_EQ(n0.nbReceptions, 2);
    EXPECT_EQ(n0.nbIgnored, 1);
    EXPECT_EQ(step.vectGraphicNode[2].lastTransmissionFlowIdseqno, 7);
    EXPECT_EQ(step.histoReceptions[0], 1);
    EXPECT_EQ(step.histoReceptions[1], 1);
    EXPECT_EQ(step.histoCollisions[1], 1);
    EXPECT_EQ(step.histoTransmissions[99], 1);
    EXPECT_EQ(step.histoIgnored[50], 2);
    EXPECT_EQ(step.histoTotal[1], 2);
    EXPECT_EQ(step.nbEventsTotal, 6);
    EXPECT_EQ(step.nbReceptions, 2);
    EXPECT_EQ(step.nbIgnored, 2);
    EXPECT_EQ(step.nbActiveNodes, 4);  // node 0 counted once for its three events

    // Clearing keeps the last flow and sequence sum of the sender.
    StepData cleared = step;
    clearStepData(cleared);
    EXPECT_EQ(cleared.vectGraphicNode[2].lastTransmissionFlowIdseqno, 7);
    EXPECT_FALSE(cleared.vectGraphicNode[2].hasTransmitted);
    EXPECT_EQ(cleared.nbEventsTotal, 0);
    EXPECT_EQ(cleared.histoIgnored[50], 0);
    EXPECT_EQ(cleared.nbActiveNodes, 0);
}

TEST(StepModel, ClearingResetsEveryNodeWhateverMarkedIt) {
    // Nodes marked by hand, not by any event of a step.
    StepData step;
    step.vectGraphicNode.emplace_back(0, 0, 0, 0, 0, 0, 0);
    step.vectGraphicNode.emplace_back(1, 0, 0, 0, 0, 0, 0);
    for (GraphicNode& n : step.vectGraphicNode) {
        n.wasActive = n.hasReceived = n.hasTransmitted = n.hadCollision = n.hadIgnored = true;
        n.nbReceptions = n.nbTransmissions = n.nbCollisions = n.nbIgnored = 3;
        n.lastTransmissionFlowIdseqno = 5;
    }
    clearStepData(step);
    for (const GraphicNode& n : step.vectGraphicNode) {
        EXPECT_FALSE(n.wasActive || n.hasReceived || n.hasTransmitted || n.hadCollision || n.hadIgnored);
        EXPECT_EQ(n.nbReceptions + n.nbTransmissions + n.nbCollisions + n.nbIgnored, 0);
        EXPECT_EQ(n.lastTransmissionFlowIdseqno, 5);
    }
}

TEST(StepModel, AModelGivenMarkedNodesShowsOnlyTheEventsOfItsSteps) {
    NodeVect nodes;
    nodes.emplace_back(0, 0, 0, 0, 0, 0, 0);
    nodes.emplace_back(1, 0, 0, 0, 0, 0, 0);
    nodes[0].wasActive = nodes[0].hadCollision = true;
    nodes[0].nbCollisions = 2;
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", eventLog({{"r", 100, 1}, {"s", 1100, 1}}));
    StepModel model(dir + "/events.log", nodes, 0, 1000);
    testing::internal::CaptureStdout();
    model.advanceStep(0);
    EXPECT_FALSE(model.step().vectGraphicNode[0].wasActive || model.step().vectGraphicNode[0].hadCollision);
    EXPECT_EQ(model.step().vectGraphicNode[0].nbCollisions, 0);
    EXPECT_TRUE(model.step().vectGraphicNode[1].hasReceived);
    model.next();
    EXPECT_FALSE(model.step().vectGraphicNode[1].hasReceived);
    EXPECT_TRUE(model.step().vectGraphicNode[1].hasTransmitted);
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, HistogramBinStaysInsideTheHundredBins) {
    struct Case_t {
        simulationTime_t time, start, length;
        int bin;
    };
    const std::vector<Case_t> cases = {
        {0, 0, 1000, 0},
        {999, 0, 1000, 99},
        {1000, 0, 1000, -1},
        {-1, 0, 1000, -1},
        {149, 0, 150, 99},
        {75, 0, 150, 50},
        {49, 0, 50, 98},
        {0, 0, 1, 0},
        {5099, 5000, 100, 99},
        {4999, 5000, 100, -1},
        {INT64_MAX - 1, 0, INT64_MAX, 99},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(histogramBin(c.time, c.start, c.length), c.bin) << c.time << " " << c.length;
}

TEST(StepModel, EventsOutsideTheWindowOrOfUnknownNodesAreCountedWithoutMarks) {
    // A log out of time order and node ids that index no loaded node.
    std::unique_ptr<StepModel> model =
        openSteps({{"r", 5500, 1}, {"r", 4000, 0}, {"s", 5600, -3}, {"c", 5700, 4}, {"i", 5800, 99}}, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    testing::internal::GetCapturedStdout();
    expectWindow(step, {5000, 1000, 5});
    EXPECT_EQ(step.nbEventsTotal, 5);
    EXPECT_EQ(step.nbReceptions, 2);
    EXPECT_TRUE(step.vectGraphicNode[0].hasReceived);  // counted on its node, in no bin
    int binned = 0;
    for (int v : step.histoTotal) binned += v;
    EXPECT_EQ(binned, 4);
    EXPECT_EQ(step.histoReceptions[50], 1);
    EXPECT_EQ(step.nbTransmissions, 1);
    EXPECT_EQ(step.nbCollisions, 1);
    for (const GraphicNode& n : step.vectGraphicNode) EXPECT_FALSE(n.hasTransmitted || n.hadCollision || n.hadIgnored);
}

TEST(StepModel, StartTimeIsAlignedOnTheStepGrid) {
    StepData step;
    step.startTime = 300;
    step.stepDuration = 1000;
    EXPECT_EQ(getStepStartTime(step, 1299), 300);
    EXPECT_EQ(getStepStartTime(step, 1300), 1300);
    EXPECT_EQ(getStepStartTime(step, 10799), 10300);
    EXPECT_EQ(getStepStartTime(step, 50), 300);
}

TEST(StepModel, InjectCountsTotalsAndReportsUnknownTypes) {
    StepData step;
    step.stepDuration = 1000;
    step.vectGraphicNode.emplace_back(0, 0, 0, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    injectStepData(step, "t", 0, 10, 0);
    injectStepData(step, "x", 0, 10, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown event type: x\n");
    EXPECT_EQ(step.nbEventsTotal, 1);
    EXPECT_EQ(step.histoTotal[1], 1);
    EXPECT_FALSE(step.vectGraphicNode[0].wasActive);
}

TEST(StepModel, StepsNearTheLargestTimeEndThereAndEachEventAtItIsAStepOfItsOwn) {
    const simulationTime_t largest = INT64_MAX;
    struct Case_t {
        std::string name;
        simulationTime_t length, skip;
        std::vector<Window_t> windows;  // entered by next from the first step, up to the first empty one
        std::vector<Window_t> back;     // entered by going back from there
    };
    const std::vector<LogEvent_t> events = {
        {"s", 9223372036854775000, 0}, {"r", 9223372036854775806, 1}, {"r", largest, 2}, {"r", largest, 0}};
    const std::vector<Case_t> cases = {
        // The first window, 9223372036854775000 fs long from that date, ends at the largest time.
        {"longest step and first step",
         largest,
         9223372036854775000,
         {{9223372036854775000, 9223372036854775000, 2},
          {largest, largest, 1},
          {largest, largest, 1},
          {largest, largest, 0}},
         {{largest, largest, 1}, {largest, largest, 1}, {9223372036854775000, 9223372036854775000, 2}}},
        // On the grid of 1000 fs steps the first window starts at 9223372036854775000 fs; its end, 807 fs past
        // the largest time, is cut there, so the events at the largest time fall into steps after it.
        {"short steps",
         1000,
         0,
         {{9223372036854775000, 1000, 2}, {largest, 1000, 1}, {largest, 1000, 1}, {largest, 1000, 0}},
         {{largest, 1000, 1}, {largest, 1000, 1}, {9223372036854775000, 1000, 2}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StepModel> model = openSteps(events, c.length, c.skip);
        const StepData& step = model->step();
        testing::internal::CaptureStdout();
        model->advanceStep(0);
        for (size_t i = 0; i < c.windows.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i));
            expectWindow(step, c.windows[i]);
            EXPECT_EQ(nextStepStart(step), largest);
            // Every event lies inside its window, in one of its bins.
            int binned = 0;
            for (int count : step.histoTotal) binned += count;
            EXPECT_EQ(binned, step.nbEvents);
            if (i + 1 < c.windows.size()) {
                EXPECT_EQ(model->advanceStep(nextStepStart(step)), c.windows[i + 1].events != 0);
            }
        }
        // The two events at the largest time, in log order, one per step.
        for (size_t i = 0; i < c.back.size(); i++) {
            SCOPED_TRACE("back " + std::to_string(i));
            EXPECT_TRUE(model->backStep());
            expectWindow(step, c.back[i]);
            if (i < 2) {
                EXPECT_TRUE(step.vectGraphicNode[i == 0 ? 0 : 2].hasReceived);
            }
        }
        testing::internal::GetCapturedStdout();
    }
}

TEST(StepModel, StepLinesNearTheLargestTimeShowTheSaturatedWindow) {
    std::unique_ptr<StepModel> model =
        openSteps({{"r", 9223372036854775806, 1}, {"r", INT64_MAX, 2}}, INT64_MAX, 9223372036854775000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->advanceStep(0);
    model->advanceStep(nextStepStart(step));
    model->advanceStep(nextStepStart(step));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 9223372036854775000]\n1 events loaded.\n"
              "loadStep [9223372036854775807, 9223372036854775807]\n1 events loaded.\n"
              "loadStep [9223372036854775807, 9223372036854775807]\n0 events loaded.\n");
}

TEST(StepModel, RetrieveStepOnAnEmptyTableRecordsTheFirstStepWhereTheReaderStands) {
    std::unique_ptr<StepModel> model = openSteps({{"r", 100, 0}, {"r", 1100, 1}}, 1000);
    // The reader past the header block and the first event, as after a read of its own.
    while (model->reader().readNextLine() != LogOutput::DATA) {
    }
    const int64_t position = model->reader().getFilePos();
    ASSERT_EQ(model->table().size(), 0u);
    EXPECT_EQ(model->retrieveStep(), 0);
    EXPECT_EQ(model->reader().getFilePos(), position);
    EXPECT_EQ(model->table().size(), 1u);
    EXPECT_EQ(model->table()[0].time, 0);
    EXPECT_EQ(model->table()[0].fpos, position);
}

TEST(StepModel, GoingBackBeforeAnyStepEntersTheFirstStep) {
    std::unique_ptr<StepModel> model = openSteps({{"r", 100, 0}, {"r", 1100, 1}}, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {0, 1000, 1});
    EXPECT_TRUE(step.vectGraphicNode[0].hasReceived);
    EXPECT_EQ(model->table().size(), 1u);
    // The table holds the first step as if the view had started with it.
    EXPECT_TRUE(model->advanceStep(nextStepStart(step)));
    expectWindow(step, {1000, 1000, 1});
    EXPECT_TRUE(model->backStep());
    expectWindow(step, {0, 1000, 1});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 1000]\n1 events loaded.\nloadStep [1000, 1000]\n1 events loaded.\n"
              "loadStep [0, 1000]\n1 events loaded.\n");
}

namespace {

// A run with an initial skip of 1000 fs and steps of 300 fs: the first step [0, 1000) holds two events, the grid
// steps after it start at 1000 + 300 k; [1600, 2800) is empty and the last event lies at 3001 fs.
const std::vector<LogEvent_t> gappedRun = {{"r", 100, 0},  {"r", 900, 1},  {"s", 1100, 2, 1, 2}, {"c", 1250, 3},
                                        {"r", 1350, 0}, {"i", 2950, 1}, {"r", 3000, 2},       {"s", 3001, 3, 0, 9}};

struct Jump_t {
    simulationTime_t time;
    Window_t window;
    unsigned long number;
};

}  // namespace

TEST(StepModel, AJumpEntersTheGridStepHoldingTheTime) {
    const std::vector<Jump_t> jumps = {
        {0, {0, 1000, 2}, 0},            // before the first event: the first step
        {999, {0, 1000, 2}, 0},          // the first step's last femtosecond
        {1000, {1000, 300, 2}, 1},       // on a step boundary
        {1299, {1000, 300, 2}, 1},       // inside a step
        {1300, {1300, 300, 1}, 2},       // the next boundary
        {2000, {2800, 300, 3}, 7},       // in the empty stretch: the next step with events, as stepping shows it
        {3050, {2800, 300, 3}, 7},       // the last step with events
        {3100, {3100, 300, 0}, 8},       // past the last event: the empty step after the last step
        {INT64_MAX, {3100, 300, 0}, 8},  // the largest time
    };
    std::unique_ptr<StepModel> model = openSteps(gappedRun, 300, 1000);
    testing::internal::CaptureStdout();
    model->first();
    for (const Jump_t& jump : jumps) {
        SCOPED_TRACE("jump to " + std::to_string(jump.time));
        EXPECT_EQ(model->jumpTo(jump.time), jump.window.events != 0);
        expectWindow(model->step(), jump.window);
        EXPECT_EQ(model->stepNumber(), jump.number);
    }
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, AJumpPrintsTheLoadLinesOfTheStepItEntersOnly) {
    std::unique_ptr<StepModel> model = openSteps(gappedRun, 300, 1000);
    testing::internal::CaptureStdout();
    model->first();
    model->jumpTo(2000);
    model->jumpTo(500);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 1000]\n2 events loaded.\n"
              "loadStep [1900, 300]\n3 events loaded.\n"  // asked on the grid, moved to the events as in stepping
              "loadStep [0, 1000]\n2 events loaded.\n");
}

TEST(StepModel, AJumpBeforeAnyStepFindsTheGridSilentlyFirst) {
    std::unique_ptr<StepModel> model = openSteps(gappedRun, 300, 1000);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(model->jumpTo(1400));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loadStep [1300, 300]\n1 events loaded.\n");
    expectWindow(model->step(), {1300, 300, 1});
    EXPECT_EQ(model->stepNumber(), 2u);
}

TEST(StepModel, GoingBackAfterAJumpReachesEveryStepBeforeItWithItsEvents) {
    std::unique_ptr<StepModel> model = openSteps(gappedRun, 300, 1000);
    const StepData& step = model->step();
    testing::internal::CaptureStdout();
    model->first();
    EXPECT_FALSE(model->jumpTo(5000));  // the empty step past the end
    const std::vector<Jump_t> back = {{0, {2800, 300, 3}, 7},
                                      {0, {1300, 300, 1}, 2},
                                      {0, {1000, 300, 2}, 1},
                                      {0, {0, 1000, 2}, 0},
                                      {0, {0, 1000, 2}, 0}};
    for (const Jump_t& expected : back) {
        SCOPED_TRACE("back to " + std::to_string(expected.window.start));
        EXPECT_TRUE(model->previous());
        expectWindow(step, expected.window);
        EXPECT_EQ(model->stepNumber(), expected.number);
    }
    // The steps seen going back mark the same nodes as going forward: the collision of node 3 in [1000, 1300).
    model->jumpTo(1300);
    model->previous();
    EXPECT_TRUE(step.vectGraphicNode[3].hadCollision);
    EXPECT_TRUE(step.vectGraphicNode[2].hasTransmitted);
    EXPECT_EQ(step.vectGraphicNode[2].lastTransmissionFlowIdseqno, 3);
    EXPECT_FALSE(step.vectGraphicNode[0].wasActive);
    // Forward again from a jump, through the table, and numbered by the grid.
    EXPECT_TRUE(model->next());
    expectWindow(step, {1300, 300, 1});
    EXPECT_TRUE(model->next());
    expectWindow(step, {2800, 300, 3});
    EXPECT_EQ(model->stepNumber(), 7u);
    EXPECT_TRUE(model->previous());
    expectWindow(step, {1300, 300, 1});
    EXPECT_EQ(model->stepNumber(), 2u);
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, FirstAndLastEnterTheEndsOfTheRun) {
    std::unique_ptr<StepModel> model = openSteps(gappedRun, 300, 1000);
    testing::internal::CaptureStdout();
    model->first();
    EXPECT_TRUE(model->last());
    expectWindow(model->step(), {2800, 300, 3});
    EXPECT_EQ(model->stepNumber(), 7u);
    EXPECT_TRUE(model->step().vectGraphicNode[3].hasTransmitted);
    EXPECT_TRUE(model->first());
    expectWindow(model->step(), {0, 1000, 2});
    EXPECT_EQ(model->stepNumber(), 0u);
    // Counted again from the first step.
    EXPECT_TRUE(model->next());
    EXPECT_TRUE(model->next());
    EXPECT_TRUE(model->next());
    expectWindow(model->step(), {2800, 300, 3});
    EXPECT_EQ(model->stepNumber(), 3u);
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, ALogWithoutEventsJumpsToItsOnlyStep) {
    std::unique_ptr<StepModel> model = openSteps({{"rs", 10, 0}}, 300, 0);
    testing::internal::CaptureStdout();
    model->first();
    EXPECT_FALSE(model->jumpTo(5000));
    expectWindow(model->step(), {300, 300, 0});
    EXPECT_FALSE(model->last());
    expectWindow(model->step(), {0, 300, 0});
    testing::internal::GetCapturedStdout();
}

TEST(StepModel, ALogOutOfTimeOrderIsSteppedForwardWithAWarning) {
    // 2500 fs comes before 1500 fs: stepping reads the log in its order, and so does a jump once it knows.
    const std::vector<LogEvent_t> events = {{"r", 100, 0}, {"r", 2500, 1}, {"r", 1500, 2}, {"r", 3500, 3}};
    std::unique_ptr<StepModel> model = openSteps(events, 1000);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    model->first();
    model->next();  // [2000, 3000) holds 2500 and the 1500 read after it
    EXPECT_TRUE(model->timesGoBackwards());
    EXPECT_TRUE(model->jumpTo(3200));
    expectWindow(model->step(), {3000, 1000, 1});
    EXPECT_EQ(model->stepNumber(), 2u);
    EXPECT_TRUE(model->jumpTo(1600));
    expectWindow(model->step(), {2000, 1000, 2});
    EXPECT_TRUE(model->step().vectGraphicNode[2].hasReceived);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** WARNING *** the times of the events log go backwards: jumps step forward from the first step\n");
    // Only the step entered prints its lines.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 1000]\n1 events loaded.\nloadStep [1000, 1000]\n2 events loaded.\n"
              "loadStep [3000, 1000]\n1 events loaded.\nloadStep [1000, 1000]\n2 events loaded.\n");
}

TEST(StepModel, TimesGoingBackwardsMetWhileReadingAJumpsStepMakeItStepForward) {
    // The bisection of a short log meets 100 and 2500 fs in order; reading [2000, 3000) then meets 1500 fs.
    std::unique_ptr<StepModel> model = openSteps({{"r", 100, 0}, {"r", 2500, 1}, {"r", 1500, 2}, {"r", 3500, 3}}, 1000);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    model->first();
    EXPECT_TRUE(model->jumpTo(1600));
    expectWindow(model->step(), {2000, 1000, 2});
    EXPECT_EQ(model->stepNumber(), 1u);  // counted from the first step, as stepping counts it
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** WARNING *** the times of the events log go backwards: jumps step forward from the first step\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadStep [0, 1000]\n1 events loaded.\nloadStep [1000, 1000]\n2 events loaded.\n");
}

namespace {

// The steps of a model over the events log `log` (six nodes, steps of 5000 fs), entered by stepping forward from
// the first step to the first one without events, then back to the first: each step's window, counts, active
// nodes and number, then the console lines.
std::string steppedThrough(const std::string& log) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", log);
    NodeVect nodes;
    for (int i = 0; i < 6; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    StepModel model(dir + "/events.log", nodes, 0, 5000);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::ostringstream steps;
    const auto note = [&](bool hasEvents) {
        const StepData& s = model.step();
        steps << hasEvents << " #" << model.stepNumber() << " [" << s.startTime << ", " << s.stepDuration << "] "
              << s.nbEvents << " events: s " << s.nbTransmissions << " r " << s.nbReceptions << " c " << s.nbCollisions
              << " i " << s.nbIgnored << ", " << s.nbActiveNodes << " active\n";
    };
    bool hasEvents = model.first();
    note(hasEvents);
    while (hasEvents) note(hasEvents = model.next());
    for (size_t entries = model.table().size(); entries > 1; entries--) note(model.previous());
    steps << "out:\n" << testing::internal::GetCapturedStdout();
    steps << "err:\n" << testing::internal::GetCapturedStderr();
    return steps.str();
}

}  // namespace

TEST(StepModelUnfinishedLine, SteppingThroughALogCutInsideItsLastLineShowsTheStepsOfTheLogWithoutIt) {
    const std::string log = readFile(fixturePath("cut-line/events.log"));
    const std::vector<CutLog_t> cuts = logsCutInTheirLastLine(log);
    // Read whole, the last line makes a step of its own.
    ASSERT_NE(steppedThrough(log), steppedThrough(cuts[0].trimmed));
    for (const CutLog_t& c : cuts) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(steppedThrough(c.cut), steppedThrough(c.trimmed));
    }
}
