// The real program without a display (DISPLAY unset, SDL's driver left to SDL or set to one without windows):
// each view reads its inputs and, for the maps, its first step as usual, then stops where its window would open
// with the one no-display message and status 1, instead of running unseen; the test of driver names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravik/display_check.h"
#include "test_support.h"

TEST(NoDisplay, DriversWithoutWindowsAreOffscreenAndDummy) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"offscreen", true}, {"dummy", true}, {"x11", false}, {"wayland", false}, {"KMSDRM", false}, {"", false},
    };
    for (const auto& [driver, windowless] : cases) EXPECT_EQ(isWindowlessVideoDriver(driver), windowless) << driver;
}

TEST(NoDisplay, EachViewStopsWhereItsWindowWouldOpenWithTheNoDisplayMessageAndStatusOne) {
    const std::string message =
        "*** ERROR *** no display found: the viewer's windows need one; without a display, --export DIR writes the "
        "views as images and --stats FILE the step counts\n";
    // The wayland client library complains on standard error when it has no runtime directory to look in.
    const std::string runtime = "XDG_RUNTIME_DIR=" + makeTempDir();
    const std::vector<std::string> grid = {"-D", fixturePath("map/grid"), "-s", "1000"};
    std::vector<std::string> grid3d = grid;
    grid3d.push_back("--3d");
    const std::vector<std::string> chrono = {"-D", fixturePath("chrono"), "--chrono", "2"};
    const std::string firstStep = "loadStep [0, 1000]\n11 events loaded.\n";
    const std::string eventsOpened = "Opening events file " + fixturePath("chrono") + "/events.log...\n";
    struct Case_t {
        std::string name;
        std::vector<std::string> args;
        std::string driver;     // "" leaves the choice to SDL
        std::string outputEnd;  // the last lines of standard output
    };
    const std::vector<Case_t> cases = {
        {"2D map, driver left to SDL", grid, "", firstStep},
        {"2D map, offscreen driver", grid, "offscreen", firstStep},
        {"2D map, dummy driver", grid, "dummy", firstStep},
        {"2D map, a driver that does not exist", grid, "nonexistent",
         firstStep + "SDL_Init Error: nonexistent not available\n"},
        {"3D map, driver left to SDL", grid3d, "", firstStep},
        {"3D map, offscreen driver", grid3d, "offscreen", firstStep},
        {"chronogram, driver left to SDL", chrono, "", eventsOpened},
        {"chronogram, offscreen driver", chrono, "offscreen", eventsOpened},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> environment{runtime};
        if (!c.driver.empty()) environment.push_back("SDL_VIDEODRIVER=" + c.driver);
        const ProcessResult_t r = runDravikWithoutDisplay(c.args, environment);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
        ASSERT_GE(r.out.size(), c.outputEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.outputEnd.size()), c.outputEnd) << r.out;
        EXPECT_EQ(r.out.rfind("Dravik 0.9.5+\n", 0), 0u);
        EXPECT_EQ(r.out.find("rendering step"), std::string::npos);
    }
}
