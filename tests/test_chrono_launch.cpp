// The chronogram opened from a map: its command line built from the viewer's (options replaced, dropped or kept
// verbatim), and a process started and reaped without leaving a zombie.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dravik/chrono_launch.h"
#include "gui_support.h"

namespace {

typedef std::vector<std::string> Words_t;

// The words that open node 27's chronogram at 5000 fs, before those kept from the viewer's command line.
Words_t chronogramOf27(const Words_t& kept) {
    Words_t words{"dravik", "--chrono", "27", "--initialTimeSkip", "5000"};
    words.insert(words.end(), kept.begin(), kept.end());
    return words;
}

}  // namespace

TEST(ChronoLaunch, TheChronogramsCommandLineKeepsTheRunAndReplacesTheViewOptions) {
    struct Case_t {
        const char* what;
        Words_t viewer;  // after the program name
        Words_t kept;    // after the chronogram's own options
    };
    const std::vector<Case_t> cases = {
        {"directory, step length and node size kept",
         {"-D", "runs/a", "-s", "1000", "--nodeZoom", "6"},
         {"-D", "runs/a", "-s", "1000", "--nodeZoom", "6"}},
        {"a chronogram node already given", {"--chrono", "4", "-D", "d"}, {"-D", "d"}},
        {"a time skip as two words", {"--initialTimeSkip", "700", "-D", "d"}, {"-D", "d"}},
        {"a time skip after an equals sign", {"-D", "d", "--initialTimeSkip=700"}, {"-D", "d"}},
        {"a time skip after a blank in one word", {"--initialTimeSkip 700", "-D", "d"}, {"-D", "d"}},
        {"a chronogram node after an equals sign", {"--chrono=4", "--cn", "5"}, {"--cn", "5"}},
        {"the 3D map's switch dropped", {"--3d", "-D", "d", "--3d"}, {"-D", "d"}},
        {"writing steps or images dropped with the values",
         {"--stats", "s.csv", "--export", "out", "--steps", "2:5", "-D", "d"},
         {"-D", "d"}},
        {"the journeys file dropped with its value, in either form",
         {"--journeys", "j.csv", "-D", "d", "--journeys=k.csv"},
         {"-D", "d"}},
        {"other nodes kept in order", {"--cn", "9", "--cn", "4", "--cn", "9"}, {"--cn", "9", "--cn", "4", "--cn", "9"}},
        {"the scenario file kept", {"-D", "runs/a", "my.xml"}, {"-D", "runs/a", "my.xml"}},
        {"the scenario file option and the prefix kept",
         {"--scenarioFile", "s.xml", "--prefix", "run1"},
         {"--scenarioFile", "s.xml", "--prefix", "run1"}},
        {"odd characters in a path kept verbatim",
         {"-D", "/tmp/a b;$(touch x)`id`|&'\"\\*?\n", "--complementaryNodeFloatInfoFileName", "v a.log"},
         {"-D", "/tmp/a b;$(touch x)`id`|&'\"\\*?\n", "--complementaryNodeFloatInfoFileName", "v a.log"}},
        {"an option's value that looks like a dropped option kept",
         {"--prefix", "--3d", "-D", "--chrono"},
         {"--prefix", "--3d", "-D", "--chrono"}},
        {"everything after -- kept", {"-D", "d", "--", "--3d"}, {"-D", "d", "--", "--3d"}},
        {"a dropped option without its value at the end", {"-D", "d", "--initialTimeSkip"}, {"-D", "d"}},
        {"no option at all", {}, {}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Words_t viewer{"dravik"};
        viewer.insert(viewer.end(), c.viewer.begin(), c.viewer.end());
        EXPECT_EQ(chronogramArguments(viewer, 27, 5000), chronogramOf27(c.kept));
    }
}

TEST(ChronoLaunch, TheProgramNameIsKeptAndTheNodeAndTimeAreWrittenInFull) {
    EXPECT_EQ(chronogramArguments({"/opt/my viewer/dravik", "-D", "d"}, 4294967295u, 123456789012345),
              (Words_t{"/opt/my viewer/dravik", "--chrono", "4294967295", "--initialTimeSkip", "123456789012345", "-D",
                       "d"}));
    EXPECT_EQ(chronogramArguments({}, 0, 0), (Words_t{"dravik", "--chrono", "0", "--initialTimeSkip", "0"}));
}

TEST(ChronoLaunch, TheProcessCommandLineIsKeptWordForWord) {
    const char* words[] = {"dravik", "-D", "a b", ""};
    char* argv[] = {const_cast<char*>(words[0]), const_cast<char*>(words[1]), const_cast<char*>(words[2]),
                    const_cast<char*>(words[3])};
    EXPECT_EQ(programArguments(4, argv).arguments, (Words_t{"dravik", "-D", "a b", ""}));
    EXPECT_TRUE(programArguments(0, argv).arguments.empty());
}

TEST(ChronoLaunch, AStartedProcessIsReapedOnceItEndsAndLeavesNoZombie) {
    // The process started is this test program: with a filter that matches no test it ends at once. What it
    // prints on the shared standard output is kept out of this program's.
    testing::internal::CaptureStdout();
    ChronoLaunches_t launches;
    launches.program.arguments = {"dravik_tests", "--gtest_filter=NoTestHasThisName"};
    EXPECT_EQ(chronogramReapWaitMs(launches), -1);
    EXPECT_EQ(openChronogram(launches, 3, 1000), "");
    if (launches.running.size() != 1) {
        testing::internal::GetCapturedStdout();
        FAIL() << launches.running.size() << " processes started";
    }
    const int pid = launches.running[0];
    EXPECT_EQ(chronogramReapWaitMs(launches), 250);
    EXPECT_TRUE(waitUntil([&] {
        reapChronograms(launches);
        return launches.running.empty();
    })) << "still running: "
        << pid;
    // Reaped: nothing of the process is left, not even its exit status.
    struct stat entry;
    EXPECT_NE(stat(("/proc/" + std::to_string(pid)).c_str(), &entry), 0);
    EXPECT_EQ(chronogramReapWaitMs(launches), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NoTestHasThisName"), std::string::npos);
}
