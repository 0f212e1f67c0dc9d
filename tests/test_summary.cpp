// The start-up summary printed by the real binary: every line of it on a fixture scenario, and the
// variants for missing names and an empty prefix. The fixture has no positions file, so the viewer stops
// right after the summary, at the loading of the run.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Wraps the text in the terminal codes for bold cyan and for reset, as the viewer does for its
// headings.
std::string H(const std::string& text) { return "\x1b[36;1m" + text + "\x1b[0m"; }

// Builds the full expected text. The five arguments cover what the tests vary or name; the
// modulation, routing and node values are written out for the basic fixture, so a change to that
// scenario must be repeated here. Spacing counts too, since the result is compared as a whole.
std::string summary(const std::string& name, const std::string& description, const std::string& directory,
                    const std::string& prefix, const std::string& world) {
    return H("================================================") + "\n" + H("Scenario: ") + name + "\n" + description +
           "\n" + H("Scenario parameters:") + "\n" + "  directory:        " + directory + "\n" +
           "  scenario file:    " + directory + "/scenario.xml\n" + "  log files prefix: " + prefix + "\n" +
           "  world size:       " + world + " nm\n" + "\n" + H("Modulation:") + "\n" +
           "  communication range (default):          200000 nm\n" +
           "  communication range standard deviation: 0 nm\n" + "  default beta:                           1000\n" +
           "  pulse duration:                         100000 fs\n" + "  backoff RNG seed:                       5\n" +
           "  default backoff window:                 200000\n" + "  maximum concurrent receptions:          3\n" +
           "  payload RNG seed:                       11\n" + "\n" + H("Routing: ") + "\n" + "  flooding\n" + "\n" +
           H("Random generic nodes:") + "\n" + "   number of auto-generated nodes:   3\n" +
           "   RNG seed used for positions:      7\n" + "\n" + H("D1DensityEstimator:") + "\n" +
           "   grow rate:                        0\n" + "   number of tics per round:         0\n" +
           "   maximum number of rounds:         0\n" + "   minimum packets for termination:  0\n";
}

// What the viewer printed before it turned to the run's files ("worldXSize: " opens that part).
std::string summaryPart(const std::string& out) {
    // When the marker is absent, end is npos and substr returns the whole output. The test has
    // already been marked as failed by then, but goes on and shows the full difference.
    const size_t end = out.find("worldXSize: ");
    EXPECT_NE(end, std::string::npos) << out;
    return out.substr(0, end);
}

}  // namespace

// The exit status is left out of the comparison, as the run ends at the loading of its files and
// not at the summary.
TEST(StartupSummary, FollowsTheBannerLineForLine) {
    const std::string dir = fixturePath("scenarios/basic");
    const ProcessResult_t r = runDravik({"-D", dir});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(summaryPart(r.out),
              "Dravik 0.9.5+\n" + summary("basic", "A flat world with two manual nodes and three generic ones.", dir,
                                          "run", "1000000 x 500000 x 0"));
}

// Works on a copy of the basic scenario with three pieces cut out, so that the other values still
// match the expected summary.
TEST(StartupSummary, ShowsEmptyNameDescriptionAndPrefix) {
    std::string text = readFile(fixturePath("scenarios/basic/scenario.xml"));
    // The first two cuts take a whole line with its indentation and newline; the third takes the
    // attribute alone and leaves its log element in place. The texts must match the fixture
    // character for character.
    for (const std::string cut :
         {"  <name>basic</name>\n",
          "  <description>A flat world with two manual nodes and three generic ones.</description>\n",
          " prefix=\"run\""}) {
        const size_t at = text.find(cut);
        // Has to stop the test here, because erase throws when given npos as its position.
        ASSERT_NE(at, std::string::npos) << cut;
        text.erase(at, cut.size());
    }
    const std::string dir = makeTempDir();
    writeFile(dir + "/scenario.xml", text);
    const ProcessResult_t r = runDravik({"-D", dir});
    // A missing prefix is warned about, whereas a missing name or description adds nothing to the
    // error stream.
    EXPECT_EQ(r.err, "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n");
    EXPECT_EQ(summaryPart(r.out), "Dravik 0.9.5+\n" + summary("", "", dir, "", "1000000 x 500000 x 0"));
    const std::vector<std::string> lines = splitLines(r.out);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[2], H("Scenario: "));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[7], "  log files prefix: ");
}
