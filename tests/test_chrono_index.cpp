// The chronogram's load through the saved index: the same events, rows, line starts and console lines as the load of
// the whole log, for nodes with many events, few, none and one absent from the log, with rows discovered or listed;
// the first opening leaves the index behind; a log whose reading gives messages, or that changed since, is read
// whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dravik/chrono_index.h"
#include "test_support.h"

namespace {

// A log of more than a mebibyte: four packet formats with the chronogram's items, `nodes` nodes whose first few
// nodes are busier, and lines of another format between them.
std::string chronoLog(size_t count, int nodes, unsigned seed) {
    std::mt19937 random(seed);
    std::string log;
    const char* keys = "srci";
    // Each format declared right before its first line, as the writer does.
    bool declared[4] = {};
    auto declare = [&](unsigned id) {
        if (declared[id]) return;
        declared[id] = true;
        log += chronoItemsFormat(id, std::string(1, keys[id]));
    };
    int64_t time = 0;
    for (size_t k = 0; k < count; k++) {
        time += static_cast<int64_t>(random() % 3000);
        const int node = random() % 4 == 0 ? static_cast<int>(random() % 3) : static_cast<int>(random() % nodes);
        if (k == count / 2)
            log += "#<lineFormat id=\"7\" key=\"rs\" description=\"x\">\n"
                   "#    <item type=\"Integer 64\" key=\"time\">t</item>\n#</lineFormat>\n";
        if (k > count / 2 && k % 50 == 0) log += "7 " + std::to_string(time) + "\n";
        const unsigned format = static_cast<unsigned>(random() % 4);
        declare(format);
        log += std::to_string(format) + " " + std::to_string(time) + " " + std::to_string(node) + " " +
               std::to_string(random() % nodes) + " " + std::to_string(1 + random() % 100) + " " +
               std::to_string(1 + random() % 64) + "\n";
    }
    return log;
}

struct Load_t {
    ChronoData_t data;
    std::string out;
};

Load_t loadWhole(const std::string& path, const ViewOptions_t& options) {
    LogOutput events;
    events.open(path);
    testing::internal::CaptureStdout();
    Load_t load{loadNodeEvents(events, options), ""};
    load.out = testing::internal::GetCapturedStdout();
    return load;
}

Load_t loadThroughIndex(const std::string& path, const ViewOptions_t& options) {
    LogOutput events;
    events.open(path);
    BackgroundSummary_t indexing;
    testing::internal::CaptureStdout();
    Load_t load{loadChronogramData(events, path, options, &indexing), ""};
    load.out = testing::internal::GetCapturedStdout();
    finishBackgroundSummary(indexing);
    return load;
}

void expectSameLoad(const Load_t& a, const Load_t& b) {
    EXPECT_EQ(a.out, b.out);
    ASSERT_EQ(a.data.vectEventInfo.size(), b.data.vectEventInfo.size());
    for (size_t i = 0; i < a.data.vectEventInfo.size(); i++) {
        const EventInfo_t &x = a.data.vectEventInfo[i], &y = b.data.vectEventInfo[i];
        EXPECT_TRUE(x.eventId == y.eventId && x.type == y.type && x.startDate == y.startDate &&
                    x.endDate == y.endDate && x.beta == y.beta && x.size == y.size &&
                    x.transmitterId == y.transmitterId)
            << "event " << i;
    }
    EXPECT_EQ(a.data.lineStarts, b.data.lineStarts);
    EXPECT_EQ(a.data.othersNodesToDisplayVector, b.data.othersNodesToDisplayVector);
    EXPECT_EQ(a.data.othersNodesToDisplaySet, b.data.othersNodesToDisplaySet);
    EXPECT_EQ(a.data.verticalPositionByNodeIdMap, b.data.verticalPositionByNodeIdMap);
    EXPECT_EQ(a.data.chronoDisplayAllNodes, b.data.chronoDisplayAllNodes);
    EXPECT_EQ(a.data.eventIndex.eventCount, b.data.eventIndex.eventCount);
}

}  // namespace

TEST(ChronoIndex, TheLoadThroughTheIndexGivesWhatTheLoadOfTheWholeLogGives) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, chronoLog(60000, 400, 1));
    ASSERT_GE(readFile(path).size(), static_cast<size_t>(indexedLogBytes));
    // The first opening reads the whole log and leaves the index.
    expectSameLoad(loadWhole(path, chronogramOptions(1)), loadThroughIndex(path, chronogramOptions(1)));
    RunSummary_t summary;
    ASSERT_EQ(loadRunIndex(path, summary), IndexState_t::SAME);
    ASSERT_TRUE(summary.nodeLines.usable);
    struct Case_t {
        const char* what;
        int node;
        std::vector<int> listed;
    };
    const std::vector<Case_t> cases = {
        {"a busy node, rows discovered", 0, {}},
        {"a node of few events, rows discovered", 377, {}},
        {"a node absent from the log", 5000, {}},
        {"listed rows, the node among them", 2, {7, 2, 7, 399}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        ViewOptions_t options = chronogramOptions(c.node);
        options.othersNodesToDisplay = c.listed;
        const Load_t whole = loadWhole(path, options);
        const Load_t indexed = loadThroughIndex(path, options);
        expectSameLoad(whole, indexed);
        if (c.node == 377) {
            EXPECT_FALSE(indexed.data.vectEventInfo.empty());
        }
    }
}

TEST(ChronoIndex, ALogWhoseReadingGivesMessagesOrThatChangedIsReadWhole) {
    const std::string path = makeTempDir() + "/events.log";
    // A line of a format that was never declared: the reader reports it.
    writeFile(path, chronoLog(60000, 300, 2) + "9 1 2 3\n");
    expectSameLoad(loadWhole(path, chronogramOptions(3)), loadThroughIndex(path, chronogramOptions(3)));
    RunSummary_t summary;
    ASSERT_EQ(loadRunIndex(path, summary), IndexState_t::SAME);
    EXPECT_TRUE(summary.messagesMet);
    expectSameLoad(loadWhole(path, chronogramOptions(3)), loadThroughIndex(path, chronogramOptions(3)));
    // Lines appended since the index: read whole again, and the index extended meanwhile.
    appendFile(path, "0 999999999 3 4 10 10\n");
    expectSameLoad(loadWhole(path, chronogramOptions(3)), loadThroughIndex(path, chronogramOptions(3)));
}
