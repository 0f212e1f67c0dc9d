// The exported images against the real windows: each view exported without a display (DISPLAY and
// SDL_VIDEODRIVER unset), then opened in an X server of its own (Xvfb, 1920 x 1080, the export's desktop) and
// its frames read with ImageMagick after the same steps; the pixels must be the same. The 3D window's frame-rate
// label, which the export leaves out, is the one place not compared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "gui_support.h"

namespace {

// The pixels of an image file, 3 bytes each, rows from the top, as ImageMagick reads them.
std::string imagePixels(const std::string& path) {
    return runProgram("/usr/bin/convert", {path, "-depth", "8", "rgb:-"}).out;
}

// Pixels that differ between two frames of width pixels a row, outside the rectangle [0, skipRight) x
// [skipTop, bottom); -1 when their sizes differ.
long differingPixels(const std::string& a, const std::string& b, int width, int skipRight = 0,
                     int skipTop = INT32_MAX) {
    if (a.size() != b.size() || a.empty()) return -1;
    long count = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        const int x = static_cast<int>((i / 3) % width), y = static_cast<int>((i / 3) / width);
        if (x < skipRight && y >= skipTop) continue;
        count += a.compare(i, 3, b, i, 3) != 0;
    }
    return count;
}

// The private X server and the program come from EndToEndTest.
class ExportAgainstWindow : public EndToEndTest {
protected:
    // Exports with `args` into a new directory, without a display; the directory.
    std::string exportImages(const std::vector<std::string>& args) {
        const std::string dir = makeTempDir();
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--export", dir});
        const ProcessResult_t r = runDravikWithoutDisplay(all);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dir;
    }

    // Starts the window with `args` and waits until `lines` holds on its console.
    void openWindow(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& lines) {
        startDravik(args);
        ASSERT_TRUE(waitUntil([&] { return lines(output()); }, 30)) << output() << errors();
        ASSERT_TRUE(findAndFocusWindow()) << "no window (" << windowReport() << ")";
    }

    std::string windowPixels() const {
        return runXClient("/usr/bin/import", {"-window", window, "-depth", "8", "rgb:-"}).out;
    }

    // Waits until the window shows `expected` outside the skipped rectangle, then checks it.
    void expectWindowShows(const std::string& expected, int width, const std::string& what, int skipRight = 0,
                           int skipTop = INT32_MAX) {
        long differing = -1;
        waitUntil(
            [&] { return (differing = differingPixels(windowPixels(), expected, width, skipRight, skipTop)) == 0; },
            15);
        EXPECT_EQ(differing, 0) << what << ": pixels that differ from the exported image";
    }
};

}  // namespace

TEST_F(ExportAgainstWindow, MapImagesHaveThePixelsOfTheWindowAtEachStep) {
    const std::vector<std::string> args = {"-D", fixturePath("map/grid"), "-s", "1000"};
    std::vector<std::string> exportArgs = args;
    exportArgs.insert(exportArgs.end(), {"--steps", "all"});
    const std::string dir = exportImages(exportArgs);
    ASSERT_NO_FATAL_FAILURE(
        openWindow(args, [](const std::string& out) { return out.find("rendering step 0 [") != std::string::npos; }));
    expectWindowShows(imagePixels(dir + "/step-000000.png"), 1344, "step 0");
    for (const auto& [key, step] : std::vector<std::pair<std::string, int>>{{"n", 1}, {"space", 2}}) {
        const std::string line = "rendering step " + std::to_string(step) + " [";
        ASSERT_TRUE(pressKeyUntil(key, [&] { return output().find(line) != std::string::npos; })) << output();
        expectWindowShows(imagePixels(dir + "/step-00000" + std::to_string(step) + ".png"), 1344,
                          "step " + std::to_string(step));
    }
}

TEST_F(ExportAgainstWindow, SampleRunMapWithNodeValuesHasThePixelsOfTheWindow) {
    const std::vector<std::string> args = {"-D",
                                           fixturePath("../../examples/sample-run"),
                                           "--complementaryNodeFloatInfoFileName",
                                           "neighbours.txt",
                                           "-s",
                                           "200000",
                                           "--nodeZoom",
                                           "4"};
    std::vector<std::string> exportArgs = args;
    exportArgs.insert(exportArgs.end(), {"--steps", "3:3"});
    const std::string dir = exportImages(exportArgs);
    ASSERT_NO_FATAL_FAILURE(
        openWindow(args, [](const std::string& out) { return out.find("rendering step 0 [") != std::string::npos; }));
    for (int step = 1; step <= 3; step++) {
        const std::string line = "rendering step " + std::to_string(step) + " [";
        ASSERT_TRUE(pressKeyUntil("n", [&] { return output().find(line) != std::string::npos; })) << output();
    }
    expectWindowShows(imagePixels(dir + "/step-000003.png"), 1344, "step 3");
}

TEST_F(ExportAgainstWindow, Map3dImagesHaveThePixelsOfTheWindowButItsFrameRate) {
    const std::vector<std::string> args = {"-D", fixturePath("map3d/run"), "--3d"};
    std::vector<std::string> exportArgs = args;
    exportArgs.insert(exportArgs.end(), {"--steps", "0:1"});
    const std::string dir = exportImages(exportArgs);
    const std::pair<int, int> size = windowSizeForDesktop(1920, 1080);
    // The frame-rate label: from the left edge to the status line, in the bottom rows.
    const float fontSize = fontSizeForDpi(92.0f);
    const Text status = glStatusItem({"step"}, fontSize, size.first, size.second);
    const int statusLeft = static_cast<int>((status.x + static_cast<float>(size.first)) / 2);
    const int labelTop = size.second - 40;
    ASSERT_NO_FATAL_FAILURE(
        openWindow(args, [](const std::string& out) { return out.find("rendering step 0 [") != std::string::npos; }));
    expectWindowShows(imagePixels(dir + "/step-000000.png"), size.first, "step 0", statusLeft, labelTop);
    ASSERT_TRUE(pressKeyUntil("n", [&] { return output().find("rendering step 1 [") != std::string::npos; }));
    expectWindowShows(imagePixels(dir + "/step-000001.png"), size.first, "step 1", statusLeft, labelTop);
}

TEST_F(ExportAgainstWindow, ChronogramImageHasThePixelsOfTheWindowItOpensOn) {
    const std::vector<std::string> args = {"-D", fixturePath("chrono"), "--chrono", "2", "-s", "20000"};
    const std::string dir = exportImages(args);
    ASSERT_NO_FATAL_FAILURE(
        openWindow(args, [](const std::string& out) { return out.find("Drawing [") != std::string::npos; }));
    expectWindowShows(imagePixels(dir + "/chrono-2.png"), 1344, "chronogram");
}
