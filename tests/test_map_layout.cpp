// Layout of the 2D map window: the maximum window size from the desktop, the window and map area sizes, the
// map centre and the scale for worlds of different proportions and for any window size, and the window that
// initialiseSDL opens.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>

#include "dravik/map_window.h"
#include "test_support.h"

namespace {

const DesktopSize_t fullHd{true, 1920, 1080};
const DesktopSize_t unknownDesktop{false, 0, 0};

// Every number of a layout equals the expected one.
void expectLayout(const WindowLayout_t& l, const WindowLayout_t& expected) {
    EXPECT_EQ(l.windowWidth, expected.windowWidth);
    EXPECT_EQ(l.windowHeight, expected.windowHeight);
    EXPECT_EQ(l.renderWidth, expected.renderWidth);
    EXPECT_EQ(l.renderHeight, expected.renderHeight);
    EXPECT_EQ(l.offsetXCenter, expected.offsetXCenter);
    EXPECT_EQ(l.offsetYCenter, expected.offsetYCenter);
    EXPECT_EQ(l.offsetXCenterMap, expected.offsetXCenterMap);
    EXPECT_EQ(l.offsetYCenterMap, expected.offsetYCenterMap);
    EXPECT_EQ(l.zoom, expected.zoom);
}

}  // namespace

TEST(MapLayout, MaximumWindowIsFourFifthsOfTheDesktopOr1220By800) {
    struct Case_t {
        DesktopSize_t desktop;
        int32_t width, height;  // pixels
    };
    const std::vector<Case_t> cases = {
        {fullHd, 1536, 864},
        {{true, 1366, 768}, 1092, 614},  // 1092.8 and 614.4 truncated
        {{true, 3840, 2160}, 3072, 1728},
        {unknownDesktop, 1220, 800},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        int32_t width = 0, height = 0;
        maximumWindowSize(c.desktop, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(MapLayout, WindowMapAreaCentreAndScaleFollowTheWorldProportions) {
    struct Case_t {
        std::string name;
        DesktopSize_t desktop;
        distance_t worldX, worldZ;  // nm
        WindowLayout_t expected;
    };
    const std::vector<Case_t> cases = {
        // The worked example: the height limits the map.
        {"square world on a 1920x1080 desktop",
         fullHd,
         1000000,
         1000000,
         {1344, 864, 744, 744, 372, 512, -500000, -500000, 1.1 * std::max(1000000.0 / 704, 1000000.0 / 744)}},
        // The integer quotient is 1 for any depth from X up to just below 2X.
        {"world 1.9 times as deep as wide",
         fullHd,
         1000000,
         1900000,
         {1344, 864, 744, 744, 372, 512, -500000, -950000, 1.1 * std::max(1900000.0 / 704, 1000000.0 / 744)}},
        // 744 / 2 = 372, raised to 600 by the minimum width of two histogram boxes.
        {"world twice as deep as wide",
         fullHd,
         1000000,
         2000000,
         {1200, 864, 600, 744, 300, 512, -500000, -1000000, 1.1 * std::max(2000000.0 / 704, 1000000.0 / 600)}},
        // Ratio 0: the width limits with no map height, raised to four histogram boxes; the map is 320 tall.
        {"world less deep than wide",
         fullHd,
         2000000,
         1000000,
         {1536, 480, 936, 360, 468, 320, -1000000, -500000, 1.1 * std::max(1000000.0 / 320, 2000000.0 / 936)}},
        {"square world without a desktop mode",
         unknownDesktop,
         1000000,
         1000000,
         {1220, 740, 620, 620, 310, 450, -500000, -500000, 1.1 * std::max(1000000.0 / 580, 1000000.0 / 620)}},
        // Halves are truncated before the negation.
        {"odd world sizes",
         fullHd,
         1000001,
         1000003,
         {1344, 864, 744, 744, 372, 512, -500000, -500001, 1.1 * std::max(1000003.0 / 704, 1000001.0 / 744)}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowLayout_t l = computeWindowLayout(c.desktop, 600, 120, c.worldX, c.worldZ);
        expectLayout(l, c.expected);
    }
}

TEST(MapLayout, WorldFitsTheMapAreaWithATenPercentMargin) {
    for (const distance_t worldZ : {1000000, 2000000, 400000, 7000000}) {
        SCOPED_TRACE(worldZ);
        const WindowLayout_t l = computeWindowLayout(fullHd, 600, 120, 1000000, worldZ);
        const double mapWidth = l.renderWidth, mapHeight = l.renderHeight - 40;  // pixels
        const double drawnWidth = 1000000 / l.zoom, drawnHeight = worldZ / l.zoom;
        EXPECT_LE(drawnWidth * 1.1, mapWidth + 1e-9);
        EXPECT_LE(drawnHeight * 1.1, mapHeight + 1e-9);
        // The tighter of the two dimensions touches its margin.
        EXPECT_NEAR(std::max(drawnWidth / mapWidth, drawnHeight / mapHeight) * 1.1, 1.0, 1e-12);
    }
}

TEST(MapLayout, AWindowOfAnySizeIsLaidOutByTheRulesOfTheStart) {
    struct Case_t {
        std::string name;
        int32_t width, height;      // pixels
        distance_t worldX, worldZ;  // nm
        WindowLayout_t expected;
    };
    const std::vector<Case_t> cases = {
        // The sizes the start gives on a 1920x1080 desktop (see the cases above).
        {"start size of a square world",
         1344,
         864,
         1000000,
         1000000,
         {1344, 864, 744, 744, 372, 512, -500000, -500000, 1.1 * std::max(1000000.0 / 704, 1000000.0 / 744)}},
        {"start size of a world less deep than wide",
         1536,
         480,
         2000000,
         1000000,
         {1536, 480, 936, 360, 468, 320, -1000000, -500000, 1.1 * std::max(1000000.0 / 320, 2000000.0 / 936)}},
        {"wider",
         1700,
         864,
         1000000,
         1000000,
         {1700, 864, 1100, 744, 550, 512, -500000, -500000, 1.1 * std::max(1000000.0 / 704, 1000000.0 / 1100)}},
        // 120 + 40 + (880 - 40) / 2 = 580.
        {"taller",
         1344,
         1000,
         1000000,
         1000000,
         {1344, 1000, 744, 880, 372, 580, -500000, -500000, 1.1 * std::max(1000000.0 / 840, 1000000.0 / 744)}},
        {"maximised on the whole desktop",
         1920,
         1080,
         1000000,
         1000000,
         {1920, 1080, 1320, 960, 660, 620, -500000, -500000, 1.1 * std::max(1000000.0 / 920, 1000000.0 / 1320)}},
        // Narrower than the histogram column: the map area keeps one pixel across.
        {"narrower than the histogram column",
         500,
         300,
         1000000,
         1000000,
         {500, 300, 1, 180, 0, 230, -500000, -500000, 1.1 * std::max(1000000.0 / 140, 1000000.0 / 1)}},
        {"exactly as wide as the histogram column",
         600,
         864,
         1000000,
         1000000,
         {600, 864, 1, 744, 0, 512, -500000, -500000, 1.1 * std::max(1000000.0 / 704, 1000000.0 / 1)}},
        // Shorter than a histogram box and the top band: one pixel of map below the band.
        {"shorter than the top band needs",
         1344,
         130,
         1000000,
         1000000,
         {1344, 130, 744, 41, 372, 160, -500000, -500000, 1.1 * std::max(1000000.0 / 1, 1000000.0 / 744)}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowLayout_t l = layoutForWindowSize(c.width, c.height, 600, 120, c.worldX, c.worldZ);
        expectLayout(l, c.expected);
    }
}

TEST(MapLayout, InitialiseSDLOpensTheWindowWithTheLayoutOfTheDesktop) {
    const Window2d_t opened = initialiseSDL(fixtureWorldSide, fixtureWorldSide);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    const WindowLayout_t l = computeWindowLayout(DesktopSize_t{true, mode.w, mode.h}, 600, 120, 1000000, 1000000);
    EXPECT_EQ(opened.layout.windowWidth, l.windowWidth);
    EXPECT_EQ(opened.layout.windowHeight, l.windowHeight);
    EXPECT_EQ(opened.layout.offsetXCenter, l.offsetXCenter);
    EXPECT_EQ(opened.layout.offsetYCenter, l.offsetYCenter);
    EXPECT_EQ(opened.layout.offsetXCenterMap, -500000);
    EXPECT_EQ(opened.layout.offsetYCenterMap, -500000);
    EXPECT_EQ(opened.layout.zoom, l.zoom);
    ASSERT_NE(opened.renderer, nullptr);
    ASSERT_NE(opened.font, nullptr);
    SDL_Window* window = SDL_RenderGetWindow(opened.renderer);
    EXPECT_EQ(window, opened.window);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Dravik 0.9.5+");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, l.windowWidth);
    EXPECT_EQ(height, l.windowHeight);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);  // and so maximisable
    // The first font of the list, at point size 20.
    EXPECT_STREQ(TTF_FontFaceFamilyName(opened.font), "Liberation Sans");
    TTF_Font* reference = TTF_OpenFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 20);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(TTF_FontHeight(opened.font), TTF_FontHeight(reference));
    TTF_CloseFont(reference);
    quitSdl();
}

TEST(MapLayout, WithoutAVideoDriverTheMapEndsWithTheSDLInitError) {
    // The driver the process started with comes back for the later tests.
    const char* startDriver = getenv("SDL_VIDEODRIVER");
    const bool hadDriver = startDriver != nullptr;
    const std::string previousDriver = hadDriver ? startDriver : "";
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    const ProcessResult_t r = runDravik({"-D", fixturePath("map/grid"), "-s", "1000"});
    if (hadDriver)
        setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1);
    // The first step is read before the window opens.
    EXPECT_NE(r.out.find("loadStep [0, 1000]\n11 events loaded.\nSDL_Init Error: nonexistent not available\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("rendering step"), std::string::npos);
}

// The filter of SDL's harmless wake-up error hands every other X error to the handler that was in force before the
// first window: a second window (after SDL was shut down) must not take the filter itself for that handler.
TEST(MapWindowDeathTest, AnXErrorAfterASecondWindowEndsTheProcessWithXlibsReport) {
    EXPECT_EXIT(
        {
            initialiseSDL(1000000, 1000000);
            SDL_Quit();
            initialiseSDL(1000000, 1000000);
            Display* display = XOpenDisplay(nullptr);
            XDestroyWindow(display, 0x3fffffff);  // no such window: BadWindow, which the filter does not take
            XSync(display, False);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "BadWindow");
}
