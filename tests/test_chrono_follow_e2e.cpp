// The real program's chronogram with --follow on a log that the test writes while the program runs: the note of the
// follow state on the ruler, End following the newest events as their lines come (new rows with their labels, the
// window centred again with its frame line), a line written in two parts taken in once whole, Left stopping the
// following while new events are still drawn, f fitting the node's activity with them, and a replaced log read again
// with its warning. Each test gets an X server of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui_support.h"

namespace {

class ChronoFollowEndToEnd : public ChronogramEndToEndTest {};

void appendToFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

const std::string white = rgb(255, 255, 255), grey = rgb(160, 160, 160);

// The window's pixels of `colour` in a label's place on `row` (rows 25 pixels apart, labels from x = 20).
int labelPixels(const Screen_t& s, int row, const std::string& colour = rgb(255, 255, 255)) {
    return s.count(colour, 20, 25 * row, 120, 25 * row + 25);
}
// The grey pixels of the middle of the ruler's line of bounds (the ruler's top at 56 pixels from the bottom):
// the follow note.
int notePixels(const Screen_t& s) { return s.count(grey, 300, s.height - 56 + 29, s.width - 300, s.height); }

}  // namespace

// The fixture's log is written in four parts. The first ends inside the second header block: node 1's reception
// from node 0 alone (node 0's row, no event of node 2). The rest of the fixture gives node 2's four events, the last
// [11900, 15000] fs from node 1 (row 2). Then node 5 hears node 9 (row 3) and node 2 receives [36900, 40000] from it,
// that line written in two parts. With a window of 20000 fs, End's window centres on 13450 fs, then on 38450 fs,
// where the packet starts at x = 567 on both rows; after Left ([23450, 43450]) a reception [39900, 43000] from node
// 0 shows at x = 1105 on row 1 without a frame line, and f fits [2900, 43000] with 802 fs on each side.
TEST_F(ChronoFollowEndToEnd, EndFollowsTheNewEventsAsTheyAreWrittenAndLeftStopsFollowing) {
    const std::string dir = makeTempDir(), log = dir + "/events.log";
    for (const char* name : {"scenario.xml", "positions.log"})
        writeFile(dir + "/" + name, readFile(fixturePath(std::string("chrono/") + name)));
    const std::string fixture = readFile(fixturePath("chrono/events.log"));
    const size_t cut = fixture.find("simulation time in fs", fixture.find("key=\"s\""));
    ASSERT_NE(cut, std::string::npos);
    writeFile(log, fixture.substr(0, cut));
    ASSERT_NO_FATAL_FAILURE(startChronogram({"-D", dir, "--chrono", "2", "-s", "20000", "--follow"}));
    Screen_t s = screenWhen([](const Screen_t& screen) { return notePixels(screen) > 0; });
    const int watching = notePixels(s);
    EXPECT_GT(watching, 0) << "no follow note";
    EXPECT_GT(labelPixels(s, 1), 0);  // node 0
    EXPECT_EQ(labelPixels(s, 2), 0);
    const int w = s.width;

    pressForFrame("End", 2);  // no event yet: the window stays, and follows from now on
    s = screenWhen([&](const Screen_t& screen) { return notePixels(screen) != watching; });
    EXPECT_GT(notePixels(s), watching) << "the note does not say that the view follows";

    appendToFile(log, fixture.substr(cut));
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 3; })) << output();
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(569, 60)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(569, 60)), 0) << s.at(569, 60);
    EXPECT_GT(labelPixels(s, 2), 0);  // node 1

    const std::string heard = "1 39000 5 9 10 4 1 1 0 0 0 0\n", received = "1 40000 2 9 10 4 1 1 0 0 0 0\n";
    appendToFile(log, heard + received.substr(0, 9));
    s = screenWhen([](const Screen_t& screen) { return labelPixels(screen, 3) > 0; });
    EXPECT_GT(labelPixels(s, 3), 0) << "no row for node 9";
    EXPECT_EQ(countOf(output(), "Drawing ["), 3) << "the window moved without a new event of node 2";
    appendToFile(log, received.substr(9));
    EXPECT_TRUE(waitUntil([&] { return countOf(output(), "Drawing [") == 4; })) << output();
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(569, 85)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(569, 85)), 0) << s.at(569, 85);

    pressForFrame("Left", 5);
    s = screenWhen([&](const Screen_t& screen) { return notePixels(screen) == watching; });
    EXPECT_EQ(notePixels(s), watching);
    EXPECT_EQ(s.at(1108, 35), rgb(0, 0, 0));
    appendToFile(log, "1 43000 2 0 10 4 1 1 0 0 0 0\n");
    s = screenWhen([](const Screen_t& screen) { return shadeOf("r", screen.at(1108, 35)) >= 0; });
    EXPECT_GE(shadeOf("r", s.at(1108, 35)), 0) << s.at(1108, 35);
    pressForFrame("f", 6);

    // Another run's log moved over the name: node 1 hears node 0 (row 1) and node 2 hears node 8 (no row), its
    // packet [3900, 7000] fs drawn on row 0 from x = 58 in the window that f fitted.
    writeFile(log + ".new", fixture.substr(0, fixture.find("#<lineFormat", 1)) + "1 7000 2 8 10 4 1 1 0 0 0 0\n");
    ASSERT_EQ(std::rename((log + ".new").c_str(), log.c_str()), 0);
    const std::string warning =
        "*** WARNING *** the events log was replaced (it shrank, its name names another file, or its first bytes "
        "changed): it is read again from its start\n";
    EXPECT_TRUE(waitUntil([&] { return errors() == warning; })) << errors();
    s = screenWhen([](const Screen_t& screen) { return labelPixels(screen, 2) == 0; });
    EXPECT_EQ(labelPixels(s, 2) + labelPixels(s, 3), 0);
    EXPECT_GT(labelPixels(s, 1), 0);
    EXPECT_GE(shadeOf("r", s.at(59, 10)), 0) << s.at(59, 10);

    const std::string out = output();
    const size_t counts = out.find("0 events for selected node(s)");
    ASSERT_NE(counts, std::string::npos) << out;
    const std::string start = "0 events for selected node(s)\n1 events in total\nPoint of view: node 2\n";
    EXPECT_EQ(out.substr(counts, out.find("Drawing [") - counts),
              start + "Others nodes to display:  0\nwidth: " + std::to_string(w) + "\n");
    EXPECT_EQ(quitAndFrames(), drawing(0, 20000, w) + drawing(0, 20000, w) + drawing(3450, 23450, w) +
                                   drawing(28450, 48450, w) + drawing(23450, 43450, w) + drawing(2098, 43802, w));
    EXPECT_EQ(errors(), warning);
}
