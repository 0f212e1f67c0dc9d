// The run overview's arithmetic and the whole-run colouring: the strip's place in each view, the summary's buckets
// binned into pixel columns, the stacked bars, the mark of a span, the time under a pixel, the colour ramp, the
// legend's layout and texts, the keys overlay's pages, and the nodes' totals over a span counted by a pass over the
// log against the test's own loop over the events it wrote, and the summary read in the background with its end event
// and progress line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dravik/key_table.h"
#include "dravik/node_totals.h"
#include "dravik/overview.h"
#include "dravik/run_overview.h"
#include "dravik/summary_task.h"
#include "test_support.h"

namespace {

std::string rectText(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}
std::string colourText(const SDL_Color& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

KindCounts_t counts(uint64_t s, uint64_t r, uint64_t c, uint64_t i) {
    KindCounts_t k;
    k.sends = s, k.receptions = r, k.collisions = c, k.ignored = i;
    return k;
}

// A summary of 10 fs buckets from 0 whose events lie in [0, 80): eight buckets in the span, two empty ones after.
RunSummary_t eightBuckets() {
    RunSummary_t summary;
    summary.firstTime = 0;
    summary.lastTime = 79;
    summary.bucketsStart = 0;
    summary.bucketWidth = 10;
    summary.packetEvents = 36;
    summary.levels.push_back({counts(1, 0, 0, 0), counts(0, 2, 0, 0), counts(0, 0, 3, 0), counts(0, 0, 0, 4),
                              counts(5, 0, 0, 0), counts(0, 6, 0, 0), counts(0, 0, 7, 0), counts(0, 0, 0, 8),
                              KindCounts_t(), KindCounts_t()});
    return summary;
}

}  // namespace

TEST(OverviewLayout, TheStripStandsOverTheBottomOfEachViewAboveItsPromptBand) {
    // 2D map of the 1344 x 864 window: map area 744 pixels wide, prompt band from y = 832.
    EXPECT_EQ(rectText(mapOverviewStrip(744, 864)), rectText(SDL_Rect{10, 776, 724, 48}));
    // Chronogram: ruler from y = 808, prompt band from 776.
    EXPECT_EQ(rectText(chronoOverviewStrip(1344, 864)), rectText(SDL_Rect{0, 728, 1344, 48}));
    // 3D map at 96 dpi (0.16 text units per glyph pixel): bottom trunc(352 x 0.16) = 56 pixels above the edge.
    EXPECT_EQ(rectText(glOverviewStrip(1536, 864, 0.16f)), rectText(SDL_Rect{10, 760, 1516, 48}));
    // A map narrower than its margins keeps a strip of 1 pixel.
    EXPECT_EQ(mapOverviewStrip(12, 480).w, 1);
}

TEST(OverviewColumns, ColumnsSplitTheSpanAndTimesFallIntoTheColumnHoldingThem) {
    const OverviewSpan_t span{1000, 2000};
    EXPECT_EQ(columnStart(span, 10, 0), 1000);
    EXPECT_EQ(columnStart(span, 10, 3), 1300);
    EXPECT_EQ(columnStart(span, 10, 10), 2000);
    EXPECT_EQ(columnStart(span, 3, 1), 1333);
    struct Case_t {
        simulationTime_t time;
        int32_t column;
    };
    for (const Case_t& c : std::vector<Case_t>{
             {1299, 2}, {1300, 3}, {999, 0}, {-5000, 0}, {1999, 9}, {2000, 9}, {INT64_MAX, 9}, {INT64_MIN, 0}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(columnOfTime(span, 10, c.time), c.column);
    }
}

TEST(OverviewColumns, EachBucketGoesToTheColumnHoldingItsStartAndBucketsAfterTheSpanToNone) {
    const RunSummary_t summary = eightBuckets();
    const std::optional<OverviewSpan_t> span = overviewSpan(summary);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->from, 0);
    EXPECT_EQ(span->to, 80);
    // Four columns of two buckets each.
    std::vector<OverviewColumn_t> four = overviewColumns(summary, 4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0].counts, counts(1, 2, 0, 0));
    EXPECT_EQ(four[1].counts, counts(0, 0, 3, 4));
    EXPECT_EQ(four[3].counts, counts(0, 0, 7, 8));
    for (const OverviewColumn_t& c : four) EXPECT_EQ(c.buckets, 2u);
    // Three columns from 0, 26 and 53 fs: buckets starting at 0, 10, 20 | 30, 40, 50 | 60, 70.
    std::vector<OverviewColumn_t> three = overviewColumns(summary, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].counts, counts(1, 2, 3, 0));
    EXPECT_EQ(three[1].counts, counts(5, 6, 0, 4));
    EXPECT_EQ(three[2].counts, counts(0, 0, 7, 8));
    EXPECT_EQ(three[0].buckets, 3u);
    EXPECT_EQ(three[2].buckets, 2u);
    // Wider than the buckets: the columns without a bucket start stay empty.
    std::vector<OverviewColumn_t> wide = overviewColumns(summary, 16);
    ASSERT_EQ(wide.size(), 16u);
    EXPECT_EQ(wide[0].counts, counts(1, 0, 0, 0));
    EXPECT_EQ(wide[1].buckets, 0u);
    EXPECT_EQ(wide[14].counts, counts(0, 0, 0, 8));
    // No events, or no width: no columns.
    EXPECT_TRUE(overviewColumns(RunSummary_t(), 100).empty());
    EXPECT_FALSE(overviewSpan(RunSummary_t()));
    EXPECT_TRUE(overviewColumns(summary, 0).empty());
}

TEST(OverviewBars, KindsStackFromSendsUpScaledByTheLargestRatePerBucket) {
    OverviewColumn_t one{counts(4, 0, 0, 0), 1};
    OverviewColumn_t two{counts(2, 2, 0, 0), 2};  // one send and one reception per bucket
    OverviewColumn_t empty{KindCounts_t(), 0};
    OverviewColumn_t all{counts(1, 1, 1, 1), 1};
    // Inner height 20 pixels from y = 22 upwards; 4 events per bucket fill it: 5 pixels an event.
    const std::vector<OverviewBar_t> bars = overviewBars({one, two, empty, all}, SDL_Rect{100, 0, 4, 24});
    struct Expected_t {
        SDL_Rect rect;
        SDL_Color colour;
    };
    const SDL_Color blue{0, 0, 255, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255}, yellow{255, 255, 0, 255};
    const std::vector<Expected_t> expected = {
        {{100, 2, 1, 20}, blue},  {{101, 17, 1, 5}, blue}, {{101, 12, 1, 5}, green}, {{103, 17, 1, 5}, blue},
        {{103, 12, 1, 5}, green}, {{103, 7, 1, 5}, red},   {{103, 2, 1, 5}, yellow},
    };
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t k = 0; k < bars.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rectText(bars[k].rect), rectText(expected[k].rect));
        EXPECT_EQ(colourText(bars[k].colour), colourText(expected[k].colour));
    }
    // Nothing counted: no bars.
    EXPECT_TRUE(overviewBars({empty, empty}, SDL_Rect{0, 0, 2, 24}).empty());
    // More columns than the strip is wide: those beyond it are left out.
    EXPECT_EQ(overviewBars({one, one, one}, SDL_Rect{0, 0, 2, 24}).size(), 2u);
}

TEST(OverviewMark, TheMarkCoversTheColumnsOfTheSpanAndIsAtLeastTwoPixelsWide) {
    const OverviewSpan_t span{0, 1000};
    const SDL_Rect strip{10, 700, 100, 48};
    struct Case_t {
        simulationTime_t from, to;
        SDL_Rect mark;
    };
    const std::vector<Case_t> cases = {
        {200, 300, {30, 700, 10, 48}},   // columns 20 to 29
        {500, 501, {60, 700, 2, 48}},    // one column, widened to the right
        {999, 1000, {108, 700, 2, 48}},  // the last column, widened to the left
        {-500, -100, {10, 700, 2, 48}},  // before the span: at its start
        {0, 5000, {10, 700, 100, 48}},   // over and past the whole span
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(rectText(overviewMark(span, strip, c.from, c.to)), rectText(c.mark));
    }
}

TEST(OverviewHitTest, APixelOfTheStripGivesTheMiddleOfItsColumnAndOthersNothing) {
    const OverviewSpan_t span{0, 1000};
    const SDL_Rect strip{10, 700, 100, 48};
    EXPECT_EQ(overviewTimeAt(span, strip, 30, 720), std::optional<simulationTime_t>(205));  // column 20: [200, 210)
    EXPECT_EQ(overviewTimeAt(span, strip, 10, 700), std::optional<simulationTime_t>(5));
    EXPECT_EQ(overviewTimeAt(span, strip, 109, 747), std::optional<simulationTime_t>(995));
    for (const SDL_Point& outside : std::vector<SDL_Point>{{9, 720}, {110, 720}, {50, 699}, {50, 748}})
        EXPECT_FALSE(overviewTimeAt(span, strip, outside.x, outside.y)) << outside.x << "," << outside.y;
    // A drag beyond the strip scrubs to its ends.
    EXPECT_EQ(overviewTimeAtColumn(span, strip, -40), 5);
    EXPECT_EQ(overviewTimeAtColumn(span, strip, 500), 995);
    // Columns of 1 fs: the middle is the column's own time.
    EXPECT_EQ(overviewTimeAtColumn(OverviewSpan_t{50, 150}, strip, 15), 55);
}

TEST(OverviewPaint, TheStripIsPaintedBackgroundThenBarsThenTheMarksFrameClippedToIt) {
    // A strip of 6 x 4 pixels at (100, 50), painted into rows 8 pixels apart.
    const SDL_Rect strip{100, 50, 6, 4};
    std::vector<uint32_t> pixels(8 * 4, 0);
    const std::vector<OverviewBar_t> bars = {{{101, 52, 1, 2}, SDL_Color{0, 0, 255, 255}},
                                             {{104, 48, 5, 3}, SDL_Color{255, 255, 0, 255}}};  // over the edges
    paintOverviewStrip(pixels.data(), 8, strip, bars, SDL_Rect{102, 50, 2, 4});
    const uint32_t g = 0xff282828, b = 0xff0000ff, y = 0xffffff00, w = 0xffffffff;
    const std::vector<uint32_t> expected = {
        g, g, w, w, y, y, 0, 0,  //
        g, g, w, w, g, g, 0, 0,  //
        g, b, w, w, g, g, 0, 0,  //
        g, b, w, w, g, g, 0, 0,  //
    };
    EXPECT_EQ(pixels, expected);
    // Without a mark: the background and the bars only.
    paintOverviewStrip(pixels.data(), 8, strip, {}, std::nullopt);
    for (int row = 0; row < 4; row++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(pixels[row * 8 + x], g) << x << "," << row;
}

TEST(TotalsColours, TheRampRunsThroughItsFourStopsAndNoCountIsGrey) {
    struct Case_t {
        double t;
        const char* colour;
    };
    // At 1/6, half way between the first two stops: 254.5, 207.5 and 118 rounded; outside [0, 1], the ends.
    const std::vector<Case_t> cases = {
        {0.0, "255,237,160"}, {1.0 / 3, "254,178,76"},  {2.0 / 3, "240,59,32"}, {1.0, "128,0,38"},
        {1.0 / 6, "255,208,118"}, {-1.0, "255,237,160"}, {7.0, "128,0,38"},
    };
    for (const Case_t& c : cases) EXPECT_EQ(colourText(totalsRamp(c.t)), c.colour) << c.t;
    EXPECT_EQ(colourText(totalsColour(0, 10)), "200,200,200");
    EXPECT_EQ(colourText(totalsColour(5, 0)), "200,200,200");
    EXPECT_EQ(colourText(totalsColour(10, 10)), "128,0,38");
    EXPECT_EQ(colourText(totalsColour(5, 15)), "254,178,76");
    EXPECT_EQ(colourText(totalsLegendColour(totalsBarWidth - 1)), "128,0,38");
}

TEST(TotalsColours, NodesAreColouredOnTheScaleOfTheLargestCountOfTheChosenKind) {
    const NodeVect nodes = {GraphicNode(0, 0, 0, 0, 0, 0, 0), GraphicNode(2, 0, 0, 0, 0, 0, 0),
                            GraphicNode(7, 0, 0, 0, 0, 0, 0)};
    const std::vector<KindCounts_t> totals = {counts(3, 1, 0, 0), counts(9, 9, 9, 9), counts(6, 0, 0, 2)};
    std::vector<SDL_Color> colours;
    uint64_t largest = 0;
    // Node 1 is not on the map: its counts do not set the scale. Node 7 has no totals: none counted.
    nodeTotalsColours(&totals, TotalsKind_t::SENDS, nodes, colours, largest);
    EXPECT_EQ(largest, 6u);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colourText(colours[0]), colourText(totalsRamp(0.5)));
    EXPECT_EQ(colourText(colours[1]), "128,0,38");
    EXPECT_EQ(colourText(colours[2]), "200,200,200");
    nodeTotalsColours(&totals, TotalsKind_t::IGNORED, nodes, colours, largest);
    EXPECT_EQ(largest, 2u);
    EXPECT_EQ(colourText(colours[0]), "200,200,200");
    nodeTotalsColours(nullptr, TotalsKind_t::SENDS, nodes, colours, largest);
    EXPECT_EQ(largest, 0u);
    EXPECT_EQ(colourText(colours[1]), "200,200,200");
}

TEST(TotalsLegend, TheLegendLinesUpItsTitleZeroBarAndLargestCount) {
    const TotalsLegend_t legend = totalsLegendLayout(776, 150, 30);
    EXPECT_EQ(legend.textY, 744);
    EXPECT_EQ(legend.titleX, 18);
    EXPECT_EQ(legend.zeroX, 180);
    EXPECT_EQ(rectText(legend.bar), rectText(SDL_Rect{210, 748, 200, 16}));
    EXPECT_EQ(legend.maximumX, 420);
    EXPECT_EQ(rectText(legend.box), rectText(SDL_Rect{10, 742, 448, 28}));
}

TEST(TotalsTexts, TitlesAndLinesNameTheCountAndTheSpan) {
    TotalsKind_t kind = TotalsKind_t::SENDS;
    std::vector<std::string> names;
    for (int k = 0; k < 5; k++, kind = nextTotalsKind(kind)) names.push_back(totalsKindName(kind));
    EXPECT_EQ(names, (std::vector<std::string>{"sends", "receptions", "collisions", "ignored", "sends"}));
    const KindCounts_t c = counts(4, 2, 0, 1);
    EXPECT_EQ(countOfKind(c, TotalsKind_t::SENDS), 4u);
    EXPECT_EQ(countOfKind(c, TotalsKind_t::RECEPTIONS), 2u);
    EXPECT_EQ(countOfKind(c, TotalsKind_t::COLLISIONS), 0u);
    EXPECT_EQ(countOfKind(c, TotalsKind_t::IGNORED), 1u);
    EXPECT_EQ(totalsTitle(TotalsKind_t::COLLISIONS, false, 0, 0), "collisions over the run");
    EXPECT_EQ(totalsTitle(TotalsKind_t::SENDS, true, 3, 7), "sends, steps 3 to 7");
    EXPECT_EQ(totalsLine(c, false, 0, 0), "run: sends 4, receptions 2, collisions 0, ignored 1");
    EXPECT_EQ(totalsLine(c, true, 3, 7), "steps 3 to 7: sends 4, receptions 2, collisions 0, ignored 1");
}

TEST(TotalsMark, TheMarkSpansFromTheEarlierToTheLaterOfItsStepAndTheCurrentOne) {
    NodeTotals_t totals;
    StepData step;
    step.startTime = 3000;
    step.stepDuration = 1000;
    toggleMark(totals, step, 3);
    ASSERT_TRUE(totals.mark);
    EXPECT_EQ(totals.mark->number, 3u);
    step.startTime = 1000;  // back to step 1
    simulationTime_t from = 0, to = 0;
    markSpan(*totals.mark, step, from, to);
    EXPECT_EQ(from, 1000);
    EXPECT_EQ(to, 4000);
    unsigned long first = 0, last = 0;
    markSteps(*totals.mark, 1, first, last);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(nodeTotalsLine(totals, nullptr, 0, 1), "run: summary being read");
    toggleMark(totals, step, 1);
    EXPECT_FALSE(totals.mark);
}

TEST(TotalsSpan, ASpanPassCountsEachNodesEventsInTheSpanAsTheTestsOwnLoopDoes) {
    std::mt19937 random(24);
    std::vector<LogEvent_t> events;
    const char* keys[] = {"s", "r", "c", "i", "rs"};
    int64_t time = 0;
    for (int k = 0; k < 4000; k++) {
        time += static_cast<int64_t>(random() % 50);
        events.push_back({keys[random() % 5], time, static_cast<int>(random() % 12)});
    }
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", eventLog(events));
    LogOutput reader;
    reader.open(dir + "/events.log");
    struct Span_t {
        simulationTime_t from, to;
    };
    for (const Span_t& span : std::vector<Span_t>{
             {0, time + 1}, {time / 3, time / 2}, {time / 2, time / 2}, {time + 1, time + 100}, {-100, 10}}) {
        SCOPED_TRACE(std::to_string(span.from) + " to " + std::to_string(span.to));
        std::vector<KindCounts_t> expected;
        for (const LogEvent_t& e : events) {
            if (e.key == "rs" || e.time < span.from || e.time >= span.to) continue;
            if (expected.size() <= static_cast<size_t>(e.node)) expected.resize(e.node + 1);
            KindCounts_t& c = expected[e.node];
            (e.key == "s" ? c.sends : e.key == "r" ? c.receptions : e.key == "c" ? c.collisions : c.ignored)++;
        }
        const std::vector<KindCounts_t> counted = countSpanTotals(reader, span.from, span.to);
        ASSERT_EQ(counted.size(), expected.size());
        for (size_t n = 0; n < counted.size(); n++) EXPECT_EQ(counted[n], expected[n]) << "node " << n;
    }
}

TEST(KeysOverlayPages, EachToggleShowsItsPageOrHidesItWhenItIsTheOneShown) {
    bool shown = false;
    uint8_t page = 0;
    toggleKeysOverlay(shown, page, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(page, 0);
    toggleKeysOverlay(shown, page, 1);  // the other page instead
    EXPECT_TRUE(shown);
    EXPECT_EQ(page, 1);
    toggleKeysOverlay(shown, page, 1);
    EXPECT_FALSE(shown);
    toggleKeysOverlay(shown, page, 1);
    EXPECT_TRUE(shown);
    toggleKeysOverlay(shown, page, 0);
    toggleKeysOverlay(shown, page, 0);
    EXPECT_FALSE(shown);
}

TEST(SummaryTask, TheBackgroundPassReadsTheLogAndItsEndComesAsAnEventOfItsOwn) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::vector<LogEvent_t> events;
    for (int k = 0; k < 300; k++) events.push_back({k % 3 == 0 ? "s" : "r", 1000 + 10 * k, k % 7});
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log", eventLog(events));
    SummaryTask_t task;
    EXPECT_EQ(summaryRedrawWaitMs(task), -1);  // not started
    startSummaryTask(task, dir + "/events.log", SDL_RegisterEvents(1));
    EXPECT_EQ(summaryRedrawWaitMs(task), 250);
    SDL_Event event;
    bool ended = false;
    for (int waits = 0; waits < 100 && !ended; waits++)
        if (SDL_WaitEventTimeout(&event, 100) != 0) ended = takeSummaryEvent(task, event);
    ASSERT_TRUE(ended);
    const RunSummary_t* summary = takenSummary(task);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->packetEvents, 300u);
    EXPECT_EQ(summary->firstTime, 1000);
    EXPECT_EQ(summary->lastTime, 1000 + 10 * 299);
    // Node 0 has the events of the 43 multiples k of 7 among 0..299: it sends at the 15 multiples of 21 among them
    // and receives at the 28 others.
    ASSERT_GT(summary->nodeTotals.size(), 0u);
    EXPECT_EQ(summary->nodeTotals[0].sends, 15u);
    EXPECT_EQ(summary->nodeTotals[0].receptions, 28u);
    EXPECT_EQ(summaryRedrawWaitMs(task), -1);
    EXPECT_EQ(summaryProgressLine(task, task.start + std::chrono::seconds(5)), "");
    // Another event type is not the task's, nor an event of its type that names another task.
    SDL_Event other{};
    other.type = task.eventType + 1;
    other.user.data1 = &task;
    EXPECT_FALSE(takeSummaryEvent(task, other));
    other.type = task.eventType;
    other.user.data1 = nullptr;
    EXPECT_FALSE(takeSummaryEvent(task, other));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SummaryTask, TheProgressLineShowsOnlyOnceThePassLastedHalfASecond) {
    SummaryTask_t task;
    task.eventType = SDL_USEREVENT;  // as if started, its thread not needed to read the record
    task.start = std::chrono::steady_clock::now();
    task.progress.bytesTotal = 200;
    task.progress.bytesDone = 90;
    EXPECT_EQ(summaryProgressLine(task, task.start + std::chrono::milliseconds(499)), "");
    EXPECT_EQ(summaryProgressLine(task, task.start + std::chrono::milliseconds(500)), "run summary: 45 %");
    EXPECT_TRUE(summaryLineDue(task, task.start + std::chrono::milliseconds(600)));
    task.progress.bytesTotal = 0;  // an empty log
    EXPECT_EQ(summaryProgressLine(task, task.start + std::chrono::seconds(1)), "run summary: 0 %");
    task.taken = true;
    EXPECT_EQ(summaryProgressLine(task, task.start + std::chrono::seconds(1)), "");
}

TEST(RunOverviewRefresh, AGrownLogOrAnotherFlowIsReadAgainWhileTheSummaryShownStaysUntilTheNewOneComes) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::vector<LogEvent_t> events;
    for (int k = 0; k < 100; k++) events.push_back({"s", 1000 + 10 * k, k % 5});
    const std::string dir = makeTempDir(), path = dir + "/events.log";
    writeFile(path, eventLog(events));
    RunOverview_t overview;
    startRunOverview(overview, path, std::nullopt);
    refreshRunOverview(overview);  // asked while the first pass runs: started when it ends
    EXPECT_TRUE(overview.refreshAsked);
    // Takes the ends of the passes until the summary shown holds `count` events; false after 10 s.
    auto waitForEvents = [&](uint64_t count) {
        SDL_Event event;
        for (int waits = 0; waits < 100; waits++) {
            if (SDL_WaitEventTimeout(&event, 100) != 0) takeOverviewEvent(overview, event);
            if (overviewSummary(overview) != nullptr && overviewSummary(overview)->packetEvents == count) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitForEvents(100));
    // The log grows by 50 sends; the summary of 100 stays shown until a pass over the grown log ends.
    std::string more;
    for (int k = 100; k < 150; k++) more += "0 " + std::to_string(1000 + 10 * k) + " " + std::to_string(k % 5) + " 0 0\n";
    appendFile(path, more);
    refreshRunOverview(overview);
    EXPECT_NE(overviewSummary(overview), nullptr);
    ASSERT_TRUE(waitForEvents(150));
    EXPECT_EQ(overviewSummary(overview)->lastTime, 1000 + 10 * 149);
    EXPECT_FALSE(overview.refreshAsked);
    // A flow filter of the view: the summary of that flow alone (none of the log's sends is of flow 7).
    followOverviewFlow(overview, 7);
    ASSERT_TRUE(waitForEvents(0));
    EXPECT_EQ(overviewSummary(overview)->flow, std::optional<int32_t>(7));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
