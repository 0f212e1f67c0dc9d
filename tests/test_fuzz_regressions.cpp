// Faults found by fuzzing, each shown by the smallest case that reached it: values of one type read through
// the getter of another, and step windows that reach past the largest time.
#include <gtest/gtest.h>

#include "dravik/step_model.h"
#include "test_support.h"

namespace {

// A reader opened on a log whose one data line gives an Integer 32 item "time" and a Boolean "flag".
void openNumberLine(LogOutput& reader, const std::string& value) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log",
              "#<lineFormat id=\"1\" key=\"r\" description=\"d\">\n"
              "#<item type=\"Integer 32\" key=\"time\">t</item>\n"
              "#</lineFormat>\n1 " +
                  value + "\n");
    reader.open(dir + "/events.log");
    while (reader.readNextLine() == LogOutput::COMMENT) {
    }
}

}  // namespace

// The value slot of a number holds no zero byte when all four bytes of the number are set; read as text it
// stops at the slot's end (19 characters and the zero byte) instead of running past the item.
TEST(FuzzRegressions, TextGetterOnANumberStopsAtTheValueSlot) {
    struct Case_t {
        const char* value;
        std::string text;
    } cases[] = {
        {"16843009", std::string("\x01\x01\x01\x01")},  // 0x01010101: no zero byte among the four
        {"-1", std::string("\xff\xff\xff\xff")},
        {"65", "A"},
        {"0", ""},
    };
    for (const Case_t& c : cases) {
        LogOutput reader;
        openNumberLine(reader, c.value);
        const std::string text = reader.getLogItemStringValue("time");
        EXPECT_LE(text.size(), size_t(LogItem::stringCapacity - 1)) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
        reader.close();
    }
}

// A number read through the Boolean getter gives whether its first byte is set, without loading a byte other
// than 0 or 1 as a bool.
TEST(FuzzRegressions, BooleanGetterOnANumberTellsWhetherItsFirstByteIsSet) {
    struct Case_t {
        const char* value;
        bool flag;
    } cases[] = {{"2", true}, {"255", true}, {"1", true}, {"0", false}, {"256", false}};
    for (const Case_t& c : cases) {
        LogOutput reader;
        openNumberLine(reader, c.value);
        EXPECT_EQ(reader.getLogItemBooleanValue("time"), c.flag) << c.value;
        reader.close();
    }
}

// With a step length of 2^62 fs, the window of an event at 2^62 + 9 fs ends past the largest time: it ends
// at the largest time instead of wrapping to negative times, holds the later event too, and the step after
// it is empty.
TEST(FuzzRegressions, StepWindowReachingPastTheLargestTimeEndsThere) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/events.log",
              "#<lineFormat id=\"0\" key=\"s\" description=\"packet sent\">\n"
              "#<item type=\"Integer 64\" key=\"time\">t</item>\n"
              "#<item type=\"Integer 32\" key=\"nodeID\">n</item>\n"
              "#<item type=\"Integer 32\" key=\"flow\">f</item>\n"
              "#<item type=\"Integer 32\" key=\"seqno\">s</item>\n"
              "#</lineFormat>\n"
              "0 4611686018427387909 1 0 0\n"
              "0 9223372036854775800 2 0 0\n");
    NodeVect nodes;
    for (int i = 0; i < 3; i++) nodes.emplace_back(i, 0, 0, 0, 0, 0, 0);
    StepModel model(dir + "/events.log", nodes, 0, simulationTime_t(1) << 62);
    const StepData& step = model.step();
    ASSERT_TRUE(model.advanceStep(0));
    EXPECT_EQ(step.startTime, simulationTime_t(1) << 62);
    EXPECT_EQ(step.nbEvents, 2);
    EXPECT_EQ(nextStepStart(step), INT64_MAX);
    EXPECT_FALSE(model.advanceStep(nextStepStart(step)));
    EXPECT_EQ(step.nbEvents, 0);
    EXPECT_TRUE(model.backStep());
    EXPECT_EQ(step.startTime, simulationTime_t(1) << 62);
    EXPECT_EQ(step.nbEvents, 2);
}

// Window arithmetic at the ends of time: no sum or difference wraps.
TEST(FuzzRegressions, WindowArithmeticAtTheEndsOfTime) {
    EXPECT_EQ(histogramBin(INT64_MAX, INT64_MIN, 10), -1);
    EXPECT_EQ(histogramBin(INT64_MAX, INT64_MAX - 99, 100), 99);
    EXPECT_EQ(histogramBin(INT64_MIN, INT64_MIN, INT64_MAX), 0);
    StepData data;
    data.startTime = INT64_MAX - 5;
    data.stepDuration = 1000;
    EXPECT_EQ(nextStepStart(data), INT64_MAX);
    data.startTime = INT64_MIN;
    data.stepDuration = 1000;
    EXPECT_EQ(getStepStartTime(data, INT64_MAX), INT64_MAX - ((uint64_t(INT64_MAX) - uint64_t(INT64_MIN)) % 1000));
    EXPECT_EQ(getStepStartTime(data, INT64_MIN + 999), INT64_MIN);
}
