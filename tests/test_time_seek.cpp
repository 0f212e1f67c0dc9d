// Places in a log found from times: the bisection over byte offsets and the backward search on logs large
// enough to be bisected, with header blocks in the middle, formats declared late and lines of other kinds;
// the reader's declaring of skipped header blocks; jumps of the step model checked against counts made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "dravik/step_model.h"
#include "dravik/time_seek.h"
#include "test_support.h"

namespace {

struct Line_t {
    const char* key;  // "s", "r", "c", "i": packet events; "rs": another kind
    int64_t time;     // fs
    int node;
    long pos = 0;  // byte offset of the line in the log, filled by writeLog
};

// The log of `lines`, each format declared by a header block just before its first line; fills in the offsets.
std::string writeLog(std::vector<Line_t>& lines) {
    const std::vector<std::string> keys = {"s", "r", "c", "i", "rs"};
    std::vector<bool> declared(keys.size(), false);
    std::ostringstream log;
    for (Line_t& line : lines) {
        const size_t id = std::find(keys.begin(), keys.end(), line.key) - keys.begin();
        if (!declared[id]) {
            log << "#<lineFormat id=\"" << id << "\" key=\"" << line.key << "\" description=\"event\">\n"
                << "#    <item type=\"Integer 64\" key=\"time\">simulation time in fs</item>\n"
                << "#    <item type=\"Integer 32\" key=\"nodeID\">node</item>\n"
                << "#    <item type=\"Integer 32\" key=\"flow\">flow id</item>\n"
                << "#    <item type=\"Integer 32\" key=\"seqno\">sequence number</item>\n"
                << "#</lineFormat>\n";
            declared[id] = true;
        }
        line.pos = static_cast<long>(log.tellp());
        log << id << " " << line.time << " " << line.node << " 1 " << line.node << "\n";
    }
    return log.str();
}

bool isPacket(const Line_t& line) { return std::string(line.key) != "rs"; }

// About 40,000 lines (some 600 KB): events every 100 fs with gaps of 10^6 fs after every 5,000th, lines of
// another kind between them, and the collision format first used, and so declared, past the middle.
std::vector<Line_t> largeRun() {
    std::vector<Line_t> lines;
    std::mt19937 random(7);
    int64_t time = 50;
    for (int k = 0; k < 36000; k++) {
        const char* key = k > 20000 && k % 7 == 0 ? "c" : k % 3 == 0 ? "s" : k % 11 == 0 ? "i" : "r";
        lines.push_back({key, time, static_cast<int>(random() % 16)});
        if (k % 9 == 0) lines.push_back({"rs", time, 0});
        time += k % 5000 == 4999 ? 1000000 : static_cast<int64_t>(random() % 3) * 100;
    }
    return lines;
}

std::string writeTempLog(std::vector<Line_t>& lines) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, writeLog(lines));
    return path;
}

// The first packet line at or after `time`, by reading the whole list.
const Line_t* firstAtOrAfter(const std::vector<Line_t>& lines, int64_t time) {
    for (const Line_t& line : lines)
        if (isPacket(line) && line.time >= time) return &line;
    return nullptr;
}

}  // namespace

TEST(TimeSeek, BisectionFindsTheFirstEventAtOrAfterATime) {
    std::vector<Line_t> lines = largeRun();
    LogOutput reader;
    reader.open(writeTempLog(lines));
    const int64_t lastTime = lines.back().time;
    std::vector<int64_t> targets = {INT64_MIN, 0, 50, 51, lastTime, lastTime + 1, INT64_MAX};
    for (int k = 0; k < 300; k++) targets.push_back(lastTime * k / 299 + k % 3);
    testing::internal::CaptureStderr();
    for (int64_t target : targets) {
        SCOPED_TRACE("time " + std::to_string(target));
        const EventSearch_t search = firstEventAtOrAfter(reader, target);
        const Line_t* expected = firstAtOrAfter(lines, target);
        EXPECT_TRUE(search.ordered);
        ASSERT_EQ(search.line.found, expected != nullptr);
        if (expected == nullptr) continue;
        EXPECT_EQ(search.line.pos, expected->pos);
        EXPECT_EQ(search.line.time, expected->time);
    }
    // No line was read without its format: the late collision format was declared when first met.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TimeSeek, TheLastEventBeforeAPlaceIsFoundBackwards) {
    std::vector<Line_t> lines = largeRun();
    LogOutput reader;
    reader.open(writeTempLog(lines));
    testing::internal::CaptureStderr();
    for (size_t k = 0; k < lines.size(); k += 997) {
        // The line at k starts at lines[k].pos: the last packet line before it.
        const Line_t* expected = nullptr;
        for (size_t j = 0; j < k; j++)
            if (isPacket(lines[j])) expected = &lines[j];
        const EventLine_t found = lastEventBefore(reader, lines[k].pos);
        ASSERT_EQ(found.found, expected != nullptr) << k;
        if (expected != nullptr) {
            EXPECT_EQ(found.pos, expected->pos) << k;
            EXPECT_EQ(found.time, expected->time) << k;
        }
    }
    const EventLine_t last = lastEventBefore(reader, static_cast<long>(reader.completeSize()));
    EXPECT_EQ(last.pos, lines.back().key == std::string("rs") ? lines[lines.size() - 2].pos : lines.back().pos);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TimeSeek, TimesGoingBackwardsAreFoundByTheProbes) {
    std::vector<Line_t> lines;
    for (int k = 0; k < 30000; k++) lines.push_back({"r", 10000000 - k * 100, k % 4});
    LogOutput reader;
    reader.open(writeTempLog(lines));
    EXPECT_FALSE(firstEventAtOrAfter(reader, 5000000).ordered);
    EXPECT_FALSE(firstEventAtOrAfter(reader, 9999999).ordered);
}

TEST(TimeSeek, ALogWithoutEventsHasNoneToFind) {
    std::vector<Line_t> lines = {{"rs", 5, 0}, {"rs", 6, 0}};
    LogOutput reader;
    reader.open(writeTempLog(lines));
    EXPECT_FALSE(firstEventAtOrAfter(reader, 0).line.found);
    EXPECT_FALSE(lastEventBefore(reader, static_cast<long>(reader.completeSize())).found);
    LogOutput empty;
    std::vector<Line_t> none;
    empty.open(writeTempLog(none));
    EXPECT_FALSE(firstEventAtOrAfter(empty, 0).line.found);
    EXPECT_FALSE(lastEventBefore(empty, 0).found);
}

TEST(LogReaderSeeking, ALineOfAFormatDeclaredInASkippedBlockIsRead) {
    std::vector<Line_t> lines = largeRun();
    LogOutput reader;
    reader.open(writeTempLog(lines));
    const auto collision = std::find_if(lines.begin(), lines.end(), [](const Line_t& l) { return l.key[0] == 'c'; });
    ASSERT_NE(collision, lines.end());
    // Straight to the last collision line, far past the block that declares its format.
    const auto lastCollision =
        std::find_if(lines.rbegin(), lines.rend(), [](const Line_t& l) { return l.key[0] == 'c'; });
    testing::internal::CaptureStderr();
    reader.readNextLine();  // the first block and line, so that the reader knows some formats
    reader.setFilePos(lastCollision->pos);
    EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.currentLineFormatKey(), "c");
    EXPECT_EQ(reader.getLogItemLongValue("time"), lastCollision->time);
    EXPECT_EQ(reader.getLogItemIntValue("nodeID"), lastCollision->node);
    printLogMessages(reader);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LogReaderSeeking, AFormatNeverDeclaredIsStillReported) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path,
              "#<lineFormat id=\"1\" key=\"r\" description=\"d\">\n"
              "#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
              "#</lineFormat>\n1 5\n1 6\n7 8\n");
    LogOutput reader;
    reader.open(path);
    testing::internal::CaptureStderr();
    reader.setFilePos(30);
    reader.skipLine();
    while (reader.peekLine() == LogOutput::COMMENT) reader.skipLine();
    EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getLogItemLongValue("time"), 5);
    reader.readNextLine();
    EXPECT_EQ(reader.readNextLine(), LogOutput::DATA);
    EXPECT_FALSE(reader.hasFormat());
    printLogMessages(reader);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** ERROR *** Unknown log format (7) while reading log file\n");
}

TEST(LogReaderSeeking, PeekLeavesTheLineAndSkipResynchronisesInsideALine) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path,
              "#<lineFormat id=\"1\" key=\"r\" description=\"d\">\n"
              "#    <item type=\"Integer 64\" key=\"time\">t</item>\n"
              "#</lineFormat>\n1 5\n1 66\n");
    LogOutput reader;
    reader.open(path);
    EXPECT_EQ(reader.peekLine(), LogOutput::COMMENT);
    EXPECT_EQ(reader.getFilePos(), 0);
    while (reader.readNextLine() != LogOutput::DATA) {
    }
    EXPECT_EQ(reader.getLogItemLongValue("time"), 5);
    const long second = reader.getFilePos();
    EXPECT_EQ(reader.peekLine(), LogOutput::DATA);
    EXPECT_EQ(reader.getFilePos(), second);
    reader.setFilePos(second + 2);  // inside "1 66"
    EXPECT_TRUE(reader.skipLine());
    EXPECT_EQ(reader.peekLine(), LogOutput::END_OF_FILE);
    EXPECT_FALSE(reader.skipLine());
    EXPECT_EQ(reader.completeSize(), second + 5);
}

TEST(StepModelJumps, EveryJumpOnALargeRunMatchesTheEventsCountedHere) {
    std::vector<Line_t> lines = largeRun();
    const std::string path = writeTempLog(lines);
    NodeVect nodes;
    for (int i = 0; i < 16; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    const simulationTime_t skip = 7000, length = 2000;
    StepModel model(path, nodes, skip, length);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    model.first();
    const int64_t lastTime = lines.back().time;
    for (int k = 0; k < 120; k++) {
        const int64_t target = skip + (lastTime - skip) * k / 119 + 37 * k;
        SCOPED_TRACE("time " + std::to_string(target));
        // The grid step of the target, then the first one from there that holds a packet event.
        int64_t start = skip + (target - skip) / length * length;
        const Line_t* first = firstAtOrAfter(lines, start);
        if (first == nullptr) {
            const Line_t* lastEvent = nullptr;
            for (const Line_t& line : lines)
                if (isPacket(line)) lastEvent = &line;
            start = skip + ((lastEvent->time - skip) / length + 1) * length;
        } else {
            start = skip + (first->time - skip) / length * length;
        }
        int events = 0;
        for (const Line_t& line : lines) events += isPacket(line) && line.time >= start && line.time < start + length;
        EXPECT_EQ(model.jumpTo(target), events > 0);
        EXPECT_EQ(model.step().startTime, start);
        EXPECT_EQ(model.step().nbEvents, events);
        EXPECT_EQ(model.stepNumber(), static_cast<unsigned long>(1 + (start - skip) / length));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace {

// About 60,000 packet lines in runs of equal times, a run every `spacing` fs: runs of 1 to 12,000 lines, so that
// the long ones span several bisection blocks and the probes land inside them.
std::vector<Line_t> runsOfEqualTimes(int64_t spacing) {
    std::vector<Line_t> lines;
    std::mt19937 random(11);
    const char* keys[] = {"s", "r", "c", "i"};
    for (int64_t run = 0; lines.size() < 60000; run++) {
        const int length = run % 5 == 2 ? 6000 + static_cast<int>(random() % 6000) : 1 + static_cast<int>(random() % 300);
        for (int k = 0; k < length; k++) lines.push_back({keys[random() % 4], run * spacing, static_cast<int>(random() % 16)});
    }
    return lines;
}

}  // namespace

TEST(TimeSeek, EachRunOfEqualTimesIsFoundAtItsFirstLine) {
    std::vector<Line_t> lines = runsOfEqualTimes(100);
    LogOutput reader;
    reader.open(writeTempLog(lines));
    ASSERT_GT(reader.completeSize(), 8u << 16);
    testing::internal::CaptureStderr();
    for (size_t k = 0; k < lines.size(); k++) {
        if (k > 0 && lines[k].time == lines[k - 1].time) continue;
        SCOPED_TRACE("time " + std::to_string(lines[k].time));
        const EventSearch_t search = firstEventAtOrAfter(reader, lines[k].time);
        EXPECT_TRUE(search.ordered);
        ASSERT_TRUE(search.line.found);
        EXPECT_EQ(search.line.pos, lines[k].pos);
        // A time inside the gap before the run gives the run's first line as well.
        if (k > 0) {
            EXPECT_EQ(firstEventAtOrAfter(reader, lines[k].time - 1).line.pos, lines[k].pos);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StepModelJumps, AJumpToAStepWhoseEventsAllLieOnItsStartCountsWhatSteppingCounts) {
    // Every event on a step start, as in a run whose times were rounded down to the step length.
    const simulationTime_t length = 10000000;
    std::vector<Line_t> lines = runsOfEqualTimes(length);
    const std::string path = writeTempLog(lines);
    NodeVect nodes;
    for (int i = 0; i < 16; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The count of each step as stepping reaches it, by start time.
    std::map<simulationTime_t, int> stepped;
    {
        StepModel stepping(path, nodes, 0, length);
        for (bool events = stepping.first(); events; events = stepping.next())
            stepped[stepping.step().startTime] = stepping.step().nbEvents;
    }
    // The counts made here agree with stepping, so that the jumps are checked against the log itself.
    std::map<simulationTime_t, int> counted;
    for (const Line_t& line : lines) counted[line.time]++;
    ASSERT_EQ(stepped, counted);
    StepModel model(path, nodes, 0, length);
    model.first();
    for (const auto& [start, events] : counted) {
        for (simulationTime_t target : {start, start + length / 2}) {
            SCOPED_TRACE("time " + std::to_string(target));
            EXPECT_TRUE(model.jumpTo(target));
            EXPECT_EQ(model.step().startTime, start);
            EXPECT_EQ(model.step().nbEvents, events);
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace {

// Events every 100 fs from 1000 fs, one in five of another kind than a packet event (some 370 KB), in formats of
// two-digit identifiers, then a reception much later: the line that the tests cut.
const int longRunEvents = 20000;
const simulationTime_t longRunLastTime = 1000 + 100 * (longRunEvents - 1);
std::string longRunEndingMuchLater() {
    std::vector<LogEvent_t> events;
    const char* keys[] = {"s", "r", "rs", "c", "i"};
    for (int k = 0; k < longRunEvents; k++) events.push_back({keys[k % 5], 1000 + 100 * k, k % 16});
    events.push_back({"r", 9876543210, 3});
    return eventLog(events, 10);
}

std::string described(const EventLine_t& line) {
    return line.found
               ? "[" + std::to_string(line.pos) + ", " + std::to_string(line.end) + ") at " + std::to_string(line.time)
               : "none";
}

std::string describedStep(bool hasEvents, const StepModel& model) {
    const StepData& s = model.step();
    return std::to_string(hasEvents) + " #" + std::to_string(model.stepNumber()) + " [" + std::to_string(s.startTime) +
           ", " + std::to_string(s.stepDuration) + "] " + std::to_string(s.nbEvents);
}

// What the searches and the jumps find in the events log `log`: for each of `times`, the first event at or after
// it, and the last event of the log; the step that a jump to each time enters (steps of 10,000 fs), and the step
// that `last` enters; then the console lines.
std::string seeksAndJumps(const std::string& log, const std::vector<simulationTime_t>& times) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, log);
    std::ostringstream found;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogOutput reader;
    reader.open(path);
    for (simulationTime_t time : times) {
        const EventSearch_t search = firstEventAtOrAfter(reader, time);
        found << "at or after " << time << ": " << described(search.line) << (search.ordered ? "\n" : " disordered\n");
    }
    found << "last event: " << described(lastEventBefore(reader, static_cast<long>(reader.completeSize()))) << "\n";
    NodeVect nodes;
    for (int i = 0; i < 16; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    StepModel model(path, nodes, 0, 10000);
    model.first();
    for (simulationTime_t time : times)
        found << "jump to " << time << ": " << describedStep(model.jumpTo(time), model) << "\n";
    found << "last step: " << describedStep(model.last(), model) << "\n";
    found << "out:\n" << testing::internal::GetCapturedStdout();
    found << "err:\n" << testing::internal::GetCapturedStderr();
    return found.str();
}

}  // namespace

// Over several bisection blocks, the probes and the reading after them near the end of the log would meet the
// unfinished line: times around the last whole event, the time of the cut line read as far as it goes, and times
// beyond.
TEST(TimeSeekUnfinishedLine, SearchesAndJumpsInALogCutInsideItsLastLineFindWhatTheLogWithoutItHolds) {
    const std::string log = longRunEndingMuchLater();
    ASSERT_GT(log.size(), 5u << 16);
    const std::vector<simulationTime_t> times = {0,
                                                 98765,  // the time of the line cut inside its time
                                                 longRunLastTime - 100,
                                                 longRunLastTime - 1,
                                                 longRunLastTime,
                                                 longRunLastTime + 1,
                                                 longRunLastTime + 10000,
                                                 9876543209,
                                                 9876543210,
                                                 9876543211,
                                                 INT64_MAX};
    const std::vector<CutLog_t> cuts = logsCutInTheirLastLine(log);
    // Read whole, the last line is found by the searches and the jumps.
    ASSERT_NE(seeksAndJumps(log, times), seeksAndJumps(cuts[0].trimmed, times));
    for (const CutLog_t& c : cuts) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(seeksAndJumps(c.cut, times), seeksAndJumps(c.trimmed, times));
    }
}
