// The filter on one flow (--flow and the w prompt): which lines name a flow, the search of a log for a flow, the
// steps of a filtered step model against those of a log holding only the flow's lines, the chronogram's packets of
// one flow, the status panel's line, the real program's --stats rows against counts made by hand, the warning of a
// flow absent from the log, the exported images against those of the flow's own log, and the prompt in real
// windows of the three views.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dravik/chrono_events.h"
#include "dravik/chronogram.h"
#include "dravik/export_views.h"
#include "dravik/flow_filter.h"
#include "dravik/map_overlays.h"
#include "dravik/map_window.h"
#include "dravik/step_model.h"
#include "dravik/step_stats.h"
#include "dravik/step_status.h"
#include "gui_support.h"

namespace {

// The fixture: six nodes; flows 1, 2 and 3 in the four packet formats; routing lines of flow 7, which are no
// packet events, one right after each header block (so that the block stays followed by a data line in a log
// filtered on a flow); a send of a format without a flow item (id 11) at 1400 fs.
std::string flowsRun() { return fixturePath("flows"); }
std::string flowsLog() { return fixturePath("flows/events.log"); }

NodeVect flowsNodes() {
    NodeVect nodes;
    for (int i = 0; i < 6; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    return nodes;
}

// The flow item's field of a data line of the fixture's formats (0 the format id), or -1 for a format without one
// or that is no packet event.
int flowField(int formatId) {
    switch (formatId) {
        case 0: return 7;  // s
        case 1: return 6;  // r
        case 2:            // c
        case 3: return 7;  // i
        default: return -1;
    }
}

// The fixture's log as a log holding only the packet lines of `flow`: its header lines and its other lines kept.
std::string logOfFlowOnly(int flow) {
    std::string kept;
    for (const std::string& line : splitLines(readFile(flowsLog()))) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        const bool header = !line.empty() && line[0] == '#';
        const int formatId = header ? -1 : std::stoi(f[0]);
        const bool packet = formatId == 0 || formatId == 1 || formatId == 2 || formatId == 3 || formatId == 11;
        if (header || !packet || (flowField(formatId) >= 0 && std::stoi(f[flowField(formatId)]) == flow))
            kept += line + "\n";
    }
    return kept;
}

// A run directory of the fixture's scenario and nodes with the events log `events`.
std::string runWithLog(const std::string& events) {
    const std::string dir = makeTempDir();
    for (const char* name : {"scenario.xml", "positions.log"})
        writeFile(dir + "/" + name, readFile(fixturePath(std::string("flows/") + name)));
    writeFile(dir + "/events.log", events);
    return dir;
}

}  // namespace

// ============================================================================================================
// Lines and logs
// ============================================================================================================

TEST(FlowLines, APacketLineNamesTheFlowOfItsFlowItemAndALineWithoutOneNamesNone) {
    LogOutput reader;
    reader.open(flowsLog());
    LogColumn_t column;
    std::vector<std::string> named;  // "time:key" of each data line naming flow 2
    int dataLines = 0;
    for (LogOutput::LineType line = reader.readNextLine(); line != LogOutput::END_OF_FILE;
         line = reader.readNextLine()) {
        if (line != LogOutput::DATA) continue;
        dataLines++;
        if (lineOfFlow(reader, column, 2))
            named.push_back(std::to_string(reader.getLogItemLongValue("time")) + ":" + reader.currentLineFormatKey());
    }
    reader.takeMessages();
    EXPECT_EQ(dataLines, 23);
    EXPECT_EQ(named, (std::vector<std::string>{"500:s", "700:r", "800:c", "3100:s", "3200:r", "3300:r", "3400:i"}));
}

TEST(FlowLines, ALogHoldsAFlowWhenOneOfItsPacketEventsNamesIt) {
    struct Case_t {
        int32_t flow;
        bool held;
    };
    // Flow 7 is only named by a routing line; no line names flow 0 or -1.
    for (const Case_t& c : std::vector<Case_t>{{1, true}, {2, true}, {3, true}, {7, false}, {0, false}, {-1, false}}) {
        SCOPED_TRACE(c.flow);
        EXPECT_EQ(logHasFlow(flowsLog(), c.flow), c.held);
    }
    EXPECT_FALSE(logHasFlow(makeTempDir() + "/missing.log", 1));
    EXPECT_EQ(absentFlowWarning(7),
              "*** WARNING *** no packet event of flow 7 in the events log: every flow is counted");
}

// ============================================================================================================
// Step model, chronogram, status
// ============================================================================================================

namespace {

// What a step shows, as one text: its window, counters, histograms' non-empty bins and nodes' marks.
std::string stepSummary(const StepData& step) {
    std::string s = std::to_string(step.startTime) + "+" + std::to_string(step.stepDuration) + " events " +
                    std::to_string(step.nbEvents) + " s" + std::to_string(step.nbTransmissions) + " r" +
                    std::to_string(step.nbReceptions) + " c" + std::to_string(step.nbCollisions) + " i" +
                    std::to_string(step.nbIgnored) + " active " + std::to_string(step.nbActiveNodes) + " bins";
    for (size_t b = 0; b < step.histoTotal.size(); b++)
        if (step.histoTotal[b] != 0) s += " " + std::to_string(b) + ":" + std::to_string(step.histoTotal[b]);
    for (const GraphicNode& n : step.vectGraphicNode)
        s += " n" + std::to_string(n.id) + (n.hasTransmitted ? "s" : "") + (n.hasReceived ? "r" : "") +
             (n.hadCollision ? "c" : "") + (n.hadIgnored ? "i" : "") +
             // A sum kept from an earlier step is drawn only once the node sends again, which sets it.
             (n.hasTransmitted ? std::to_string(n.lastTransmissionFlowIdseqno) : "");
    return s;
}

// Every step of a model from the first, as stepping forward enters them.
std::vector<std::string> allSteps(StepModel& model) {
    std::vector<std::string> steps;
    for (bool more = model.first(); more; more = model.next()) steps.push_back(stepSummary(model.step()));
    return steps;
}

}  // namespace

TEST(FlowStepModel, AFilteredModelEntersTheStepsOfTheLogHoldingOnlyTheFlowsLines) {
    for (int32_t flow : {1, 2, 3}) {
        SCOPED_TRACE(flow);
        const std::string own = runWithLog(logOfFlowOnly(flow)) + "/events.log";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        StepModel filtered(flowsLog(), flowsNodes(), 0, 1000, flow);
        StepModel alone(own, flowsNodes(), 0, 1000);
        const std::vector<std::string> steps = allSteps(filtered), ownSteps = allSteps(alone);
        // End finds the last step with events of the flow, as in the flow's own log.
        filtered.last();
        alone.last();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(steps, ownSteps);
        EXPECT_GE(steps.size(), 1u);
        EXPECT_EQ(filtered.step().flow, std::optional<int32_t>(flow));
        EXPECT_EQ(stepSummary(filtered.step()), stepSummary(alone.step()));
    }
}

TEST(FlowStepModel, SettingTheFlowAndEnteringAStepAgainGivesTheFilteredStepAndClearingItTheWholeOne) {
    // The step model's lines go to standard output.
    testing::internal::CaptureStdout();
    StepModel model(flowsLog(), flowsNodes(), 0, 1000);
    model.first();
    model.next();  // [1000, 2000)
    const std::string unfiltered = stepSummary(model.step());
    model.setFlow(3);
    EXPECT_TRUE(model.jumpTo(model.step().startTime));
    StepModel three(flowsLog(), flowsNodes(), 0, 1000, 3);
    three.first();
    EXPECT_EQ(stepSummary(model.step()), stepSummary(three.step()));
    EXPECT_EQ(model.step().startTime, 1000);
    EXPECT_EQ(model.step().nbEvents, 2);
    // Flow 3 has no event after this step; flow 2 has, in [3000, 4000).
    EXPECT_FALSE(model.next());
    model.setFlow(2);
    EXPECT_TRUE(model.jumpTo(1000));
    EXPECT_EQ(model.step().startTime, 3000);
    EXPECT_EQ(model.step().nbEvents, 4);
    model.setFlow(std::nullopt);
    EXPECT_TRUE(model.jumpTo(1000));
    EXPECT_EQ(stepSummary(model.step()), unfiltered);
    testing::internal::GetCapturedStdout();
}

TEST(FlowChronogram, OnlyTheFlowsPacketsAreKeptAndDiscoverRows) {
    struct Case_t {
        std::optional<int32_t> flow;
        std::vector<std::string> events;  // "kind endDate transmitter"
        std::vector<int32_t> others;
    };
    const std::vector<Case_t> cases = {
        {std::nullopt, {"s 500 2", "r 1300 0", "r 3300 1"}, {0, 3, 5, 1, 4}},
        {2, {"s 500 2", "r 3300 1"}, {1}},
        {1, {"r 1300 0"}, {0, 1, 4}},
        {3, {}, {3}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.flow ? std::to_string(*c.flow) : "every flow");
        ViewOptions_t options;
        options.chronoNodeId = 2;
        options.flow = c.flow;
        LogOutput reader;
        reader.open(flowsLog());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const ChronoData_t data = loadNodeEvents(reader, options);
        testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> events;
        for (const EventInfo_t& e : data.vectEventInfo)
            events.push_back(std::string(e.type == EventKind_t::SEND        ? "s"
                                         : e.type == EventKind_t::RECEPTION ? "r"
                                                                            : "?") +
                             " " + std::to_string(e.endDate) + " " + std::to_string(e.transmitterId));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(data.othersNodesToDisplayVector, c.others);
        EXPECT_NE(out.find(std::to_string(c.events.size()) + " events for selected node(s)\n23 events in total\n"),
                  std::string::npos)
            << out;
    }
}

TEST(FlowStatus, TheChronogramsRulerNamesTheFlowAfterTheFollowState) {
    struct Case_t {
        bool follow, following;
        std::optional<int32_t> flow;
        std::string note;
    };
    const std::vector<Case_t> cases = {
        {false, false, std::nullopt, ""},
        {false, false, 4, "flow 4"},
        {true, false, std::nullopt, "watching the log"},
        {true, true, -2, "following the newest events, flow -2"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.note);
        ChronogramView_t view;
        view.follow.on = c.follow;
        view.follow.following = c.following;
        view.flow = c.flow;
        EXPECT_EQ(chronoRulerNote(view), c.note);
    }
}

TEST(FlowStatus, ThePanelNamesTheFlowAfterTheStepsLinesAndIsUnchangedWithoutOne) {
    StepData step;
    step.stepDuration = 1000;
    const std::vector<std::string> every = stepStatusLines(3, step);
    ASSERT_EQ(every.size(), 5u);
    step.flow = -4;
    std::vector<std::string> expected = every;
    expected.push_back("flow -4");
    EXPECT_EQ(stepStatusLines(3, step), expected);
    EXPECT_EQ(statusLines(3, step, Playback_t{}).size(), 8u);
    EXPECT_EQ(statusLines(3, step, Playback_t{})[5], "flow -4");
}

// ============================================================================================================
// The real program without a window
// ============================================================================================================

TEST(FlowStats, RowsCountTheFlowsPacketEventsOnlyAsCountedByHand) {
    struct Case_t {
        std::string flow;
        std::string rows;
    };
    // By hand from the fixture, steps of 1000 fs: a step without the flow's events is skipped as empty time.
    const std::vector<Case_t> cases = {
        {"1", "0,0,1000,1,1,0,0,2\n1,1000,2000,0,1,0,0,1\n2,3000,4000,0,0,1,0,1\n3,5000,6000,1,1,0,0,2\n"},
        {"2", "0,0,1000,1,1,1,0,3\n1,3000,4000,1,2,0,1,4\n"},
        {"3", "0,1000,2000,1,0,0,1,2\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.flow);
        const std::string out = makeTempDir() + "/steps.csv";
        const ProcessResult_t r =
            runDravikWithoutDisplay({"-D", flowsRun(), "-s", "1000", "--stats", out, "--flow", c.flow});
        EXPECT_EQ(r.status, 0) << r.err;
        // The send without a flow item is not read: its missing items are not reported.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(out), std::string(stepStatsHeader) + "\n" + c.rows);
    }
}

TEST(FlowStats, AFlowWithoutAPacketEventGivesOneWarningAndTheTableOfEveryFlow) {
    const std::string every = makeTempDir() + "/steps.csv", absent = makeTempDir() + "/steps.csv";
    const ProcessResult_t all = runDravikWithoutDisplay({"-D", flowsRun(), "-s", "1000", "--stats", every});
    for (const std::string flow : {"7", "0"}) {
        SCOPED_TRACE(flow);
        const ProcessResult_t r =
            runDravikWithoutDisplay({"-D", flowsRun(), "-s", "1000", "--stats", absent, "--flow", flow});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, absentFlowWarning(std::stoi(flow)) + "\n" + all.err);
        EXPECT_EQ(r.out, all.out);
        EXPECT_EQ(readFile(absent), readFile(every));
    }
    EXPECT_EQ(splitLines(readFile(every)).size(), 5u);
}

namespace {

// An image file as ImageMagick reads it: its pixels, 3 bytes each, rows from the top.
std::string decodedPixels(const std::string& path) {
    return runProgram("/usr/bin/convert", {path, "-depth", "8", "rgb:-"}).out;
}

}  // namespace

// Each exported step of flow F is the image of the same step of a log holding only F's lines, but for the status
// panel, which names the flow on a line of its own.
TEST(FlowExport, AFilteredStepsPixelsAreThoseOfTheFlowsOwnLogOutsideTheStatusPanel) {
    const WindowLayout_t layout = computeWindowLayout(exportDesktop, histoWidth, histoHeight, 1000000, 1000000);
    const std::optional<SDL_Rect> panel = statusPanelFreeSpace(layout, 8);
    ASSERT_TRUE(panel.has_value());
    for (int flow : {1, 2}) {
        SCOPED_TRACE(flow);
        const std::string filtered = makeTempDir() + "/images", alone = makeTempDir() + "/images",
                          every = makeTempDir() + "/images";
        const std::vector<std::string> common = {"-s", "1000", "--steps", "all", "--export"};
        auto exportRun = [&](const std::string& dir, const std::string& out, const std::vector<std::string>& more) {
            std::vector<std::string> args = {"-D", dir};
            args.insert(args.end(), common.begin(), common.end());
            args.push_back(out);
            args.insert(args.end(), more.begin(), more.end());
            const ProcessResult_t r = runDravikWithoutDisplay(args);
            EXPECT_EQ(r.status, 0) << r.err;
        };
        exportRun(flowsRun(), filtered, {"--flow", std::to_string(flow)});
        exportRun(runWithLog(logOfFlowOnly(flow)), alone, {});
        exportRun(flowsRun(), every, {});
        const std::vector<std::string> images = directoryNames(filtered);
        EXPECT_EQ(images, directoryNames(alone));
        ASSERT_FALSE(images.empty());
        for (const std::string& image : images) {
            SCOPED_TRACE(image);
            const std::string a = decodedPixels(filtered + "/" + image), b = decodedPixels(alone + "/" + image);
            ASSERT_EQ(a.size(), static_cast<size_t>(layout.windowWidth) * layout.windowHeight * 3);
            ASSERT_EQ(b.size(), a.size());
            int inside = 0, outside = 0;
            for (int y = 0; y < layout.windowHeight; y++)
                for (int x = 0; x < layout.windowWidth; x++) {
                    const size_t at = (static_cast<size_t>(y) * layout.windowWidth + x) * 3;
                    if (a.compare(at, 3, b, at, 3) == 0) continue;
                    const bool inPanel =
                        x >= panel->x && x < panel->x + panel->w && y >= panel->y && y < panel->y + panel->h;
                    (inPanel ? inside : outside)++;
                }
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, 0);  // the flow's line
        }
        // The first step of every flow is another picture.
        EXPECT_NE(decodedPixels(every + "/" + images[0]), decodedPixels(alone + "/" + images[0]));
    }
}

// ============================================================================================================
// The prompt in real windows
// ============================================================================================================

namespace {

class FlowPromptEndToEnd : public EndToEndTest {
protected:
    // Presses a key and waits until `line` has been printed `count` times.
    void press(const std::string& key, const std::string& line, int count) {
        EXPECT_TRUE(pressKeyUntil(key, [&] { return countOf(output(), line) >= count; })) << key << ": " << output();
        EXPECT_EQ(countOf(output(), line), count) << key;
    }
    // Opens the flow prompt and types `text` into it.
    void typeFlow(const std::string& text) {
        pressKey("w");
        sleepMs(300);
        if (!text.empty()) typeText(text);
    }
};

const std::string firstStepOfEveryFlow = "rendering step 0 [ 0 , 1000 ], (5 events)\n";
const std::string firstStepOfFlow2 = "rendering step 0 [ 0 , 1000 ], (3 events)\n";
// Flow 3's first step, which the grid of its steps starts from.
const std::string stepOfFlow3 = "rendering step 0 [ 1000 , 2000 ], (2 events)\n";

}  // namespace

TEST_F(FlowPromptEndToEnd, WOnTheMapSetsTheFlowRefusesABadOneAndAnEmptyAnswerClearsIt) {
    startDravik({"-D", flowsRun(), "-s", "1000"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), firstStepOfEveryFlow) == 1; })) << output();
    ASSERT_TRUE(findAndFocusWindow()) << windowReport();
    const Screen_t before = screenshot();
    typeFlow(" 2 ");
    press("Return", firstStepOfFlow2, 1);
    // The panel names the flow: the frame differs from the first one.
    const Screen_t two = screenWhen([&](const Screen_t& s) { return s.rgbBytes != before.rgbBytes; });
    EXPECT_NE(two.rgbBytes, before.rgbBytes);
    // A value the parser refuses, and a flow the log does not hold, keep the prompt open and the step.
    std::string console = output();
    typeFlow("x");
    pressKeyAndSettle("Return", 500);
    EXPECT_EQ(output(), console);
    pressKeyAndSettle("Escape");
    typeFlow("7");
    pressKeyAndSettle("Return", 500);
    EXPECT_EQ(output(), console);
    pressKeyAndSettle("Escape");
    // The step at the current step's start under flow 3 is its first: [1000, 2000).
    typeFlow("3");
    press("Return", stepOfFlow3, 1);
    typeFlow("");
    press("Return", "rendering step 1 [ 1000 , 2000 ], (4 events)\n", 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(FlowPromptEndToEnd, TheMapStartsOnTheOptionsFlowAndAnEmptyAnswerClearsIt) {
    startDravik({"-D", flowsRun(), "-s", "1000", "--flow", "2"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), firstStepOfFlow2) == 1; })) << output();
    ASSERT_TRUE(findAndFocusWindow()) << windowReport();
    typeFlow("");
    press("Return", firstStepOfEveryFlow, 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(FlowPromptEndToEnd, WOnTheThreeDMapSetsTheFlow) {
    startDravik({"-D", flowsRun(), "-s", "1000", "--3d"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), firstStepOfEveryFlow) == 1; })) << output();
    ASSERT_TRUE(findAndFocusWindow()) << windowReport();
    typeFlow("2");
    press("Return", firstStepOfFlow2, 1);
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST_F(FlowPromptEndToEnd, WInTheChronogramReadsTheEventsAgainUnderTheFlow) {
    startDravik({"-D", flowsRun(), "-s", "5000", "--chrono", "2"});
    ASSERT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 1; })) << output();
    ASSERT_TRUE(findAndFocusWindow()) << windowReport();
    EXPECT_EQ(countOf(output(), "3 events for selected node(s)\n"), 1) << output();
    typeFlow("2");
    press("Return", "2 events for selected node(s)\n", 1);
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 2; })) << output();
    const std::string console = output();
    typeFlow("1:2");
    pressKeyAndSettle("Return", 500);
    EXPECT_EQ(output(), console);
    pressKeyAndSettle("Escape");
    typeFlow("");
    press("Return", "3 events for selected node(s)\n", 2);
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 3; })) << output();
    pressKey("ctrl+q");
    EXPECT_EQ(exitStatus(5000), 0) << output() << errors();
}

TEST(FlowDocumentation, TheManualPageAndTheReadmeListTheFlowKeyAndOption) {
    const std::string page = readFile(fixturePath("../../packaging/dravik.1"));
    const std::string readme = readFile(fixturePath("../../README.md"));
    EXPECT_NE(page.find(".B w\nCount the packet events of a typed flow only"), std::string::npos);
    EXPECT_NE(page.find(".B w\nKeep the packets of a typed flow only"), std::string::npos);
    EXPECT_NE(page.find(".BR g \", \" w \", \" Home"), std::string::npos);
    EXPECT_NE(readme.find("| `w` | count the packet events of a typed flow only"), std::string::npos);
    EXPECT_NE(readme.find("| `w` | keep the packets of a typed flow only"), std::string::npos);
    EXPECT_NE(readme.find("| `--flow` | flow id |"), std::string::npos);
    EXPECT_NE(readme.find(absentFlowWarning(4).replace(absentFlowWarning(4).find(" 4 "), 3, " F ")), std::string::npos);
}
