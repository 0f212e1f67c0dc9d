// The --export mode without a display (DISPLAY and SDL_VIDEODRIVER unset): the image names and the steps
// exported, the PNG writer checked by ImageMagick's reading of its files, and the real program's images of the
// 2D map, the 3D map and the chronogram with their console lines, the --steps ranges and the note of a range past
// the run, and the errors of a directory that cannot be created or written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dravik/export_views.h"
#include "dravik/png_image.h"
#include "gui_support.h"

TEST(ExportNames, StepImagesHaveSixDigitsAtLeastAndTheChronogramItsNode) {
    // Six digits is a minimum width, not a cut: 42 is padded to 000042, while 1000000 keeps its
    // seven digits. The last row spells out ULONG_MAX for an unsigned long of 64 bits.
    const std::vector<std::pair<unsigned long, std::string>> steps = {
        {0, "step-000000.png"},
        {42, "step-000042.png"},
        {999999, "step-999999.png"},
        {1000000, "step-1000000.png"},
        {ULONG_MAX, "step-18446744073709551615.png"},
    };
    for (const auto& [number, name] : steps) EXPECT_EQ(stepImageName(number), name);
    // Node numbers get no padding, unlike step numbers.
    const std::vector<std::pair<int32_t, std::string>> nodes = {
        {0, "chrono-0.png"}, {7, "chrono-7.png"}, {123456, "chrono-123456.png"}};
    for (const auto& [node, name] : nodes) EXPECT_EQ(chronoImageName(node), name);
}

TEST(ExportNames, TheFirstStepAloneWithoutARangeAndTheRangeWithOne) {
    struct Case_t {
        StepRange_t option;
        bool all;
        unsigned long first, last;
    };
    // The fields are given, all, first and last, in that order. An option left at its defaults
    // must come back as the range 0 to 0, which is the first step alone; a range that was given,
    // or "all", must come back unchanged.
    const std::vector<Case_t> cases = {
        {StepRange_t{}, false, 0, 0},
        {StepRange_t{true, false, 3, 9}, false, 3, 9},
        {StepRange_t{true, true, 0, 0}, true, 0, 0},
    };
    for (const Case_t& c : cases) {
        const StepRange_t r = exportedSteps(c.option);
        // Set in each case, even for the option that was not given: the result is an explicit
        // range.
        EXPECT_TRUE(r.given);
        EXPECT_EQ(r.all, c.all);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

TEST(ExportPng, ImagesReadBackAsWrittenWhateverTheirSizeAndContent) {
    const std::string dir = makeTempDir();
    struct Case_t {
        std::string name;
        int width, height;
    };
    const std::vector<Case_t> cases = {
        {"one pixel", 1, 1}, {"a row", 37, 1}, {"a column", 1, 23}, {"a frame", 301, 97}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage_t image{c.width, c.height, {}};
        // Flat runs, steps and noise: every filter and deflate path gets something.
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const uint32_t noise = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
                image.pixels.push_back(static_cast<uint8_t>(x < c.width / 2 ? 255 : noise));
                image.pixels.push_back(static_cast<uint8_t>(y * 7));
                image.pixels.push_back(static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : noise >> 8));
            }
        std::string error;
        const std::string path = dir + "/image.png";
        ASSERT_TRUE(savePng(path, image, error)) << error;
        const DecodedImage_t read = decodeImage(path);
        EXPECT_EQ(read.size, std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_TRUE(read.rgb == std::string(image.pixels.begin(), image.pixels.end()));
        EXPECT_EQ(directoryNames(dir), std::vector<std::string>{"image.png"});
    }
}

TEST(ExportPng, AFileThatCannotBeCreatedIsRefusedWithItsReason) {
    const RgbImage_t image{2, 2, std::vector<uint8_t>(12, 200)};
    std::string error;
    // The parent directory does not exist and savePng must not create it. The error is the
    // system's reason alone, without the path.
    EXPECT_FALSE(savePng(makeTempDir() + "/missing/image.png", image, error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(ExportRun, TheMapsAndTheChronogramWriteOneImageOfTheirWindowsSizeWithTheirConsoleLines) {
    const std::string grid = fixturePath("map/grid"), run3d = fixturePath("map3d/run"), chrono = fixturePath("chrono");
    struct Case_t {
        std::string name;
        std::vector<std::string> args;
        std::vector<std::string> images;
        std::string size;
        std::string consoleEnd;  // the end of standard output
        std::string err;         // the scenario's warnings
    };
    const std::string noPrefix = "*** WARNING *** no \"prefix\" attribute in \"log\" element, using default\n";
    const std::vector<Case_t> cases = {
        {"2D map, the first step alone",
         {"-D", grid, "-s", "1000"},
         {"step-000000.png"},
         "1344x864",
         "loadStep [0, 1000]\n11 events loaded.\nrendering step 0 [ 0 , 1000 ], (11 events)\n",
         ""},
        {"2D map, every step",
         {"-D", grid, "-s", "1000", "--steps", "all"},
         {"step-000000.png", "step-000001.png", "step-000002.png"},
         "1344x864",
         "loadStep [0, 1000]\n11 events loaded.\nrendering step 0 [ 0 , 1000 ], (11 events)\n"
         "loadStep [1000, 1000]\n7 events loaded.\nrendering step 1 [ 1000 , 2000 ], (7 events)\n"
         "loadStep [2000, 1000]\n3 events loaded.\nrendering step 2 [ 5000 , 6000 ], (3 events)\n"
         "loadStep [6000, 1000]\n0 events loaded.\n",
         ""},
        {"2D map, steps 1 and 2",
         {"-D", grid, "-s", "1000", "--steps", "1:2"},
         {"step-000001.png", "step-000002.png"},
         "1344x864",
         "loadStep [0, 1000]\n11 events loaded.\n"
         "loadStep [1000, 1000]\n7 events loaded.\nrendering step 1 [ 1000 , 2000 ], (7 events)\n"
         "loadStep [2000, 1000]\n3 events loaded.\nrendering step 2 [ 5000 , 6000 ], (3 events)\n",
         ""},
        {"3D map, steps 0 to 1",
         {"-D", run3d, "--3d", "--steps", "0:1"},
         {"step-000000.png", "step-000001.png"},
         "1536x864",
         "rendering step 0 [ 0 , 1000000 ], (4 events)\nloadStep [1000000, 1000000]\n2 events loaded.\n"
         "rendering step 1 [ 1000000 , 2000000 ], (2 events)\n",
         noPrefix},
        {"chronogram",
         {"-D", chrono, "--chrono", "2", "-s", "20000", "--steps", "3:4"},
         {"chrono-2.png"},
         "1344x864",
         "Others nodes to display:  0 1\nwidth: 1344\nDrawing [ 0; 20000 ]  zoom:0.0672\n",
         ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir() + "/images";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--export", dir});
        const ProcessResult_t r = runDravikWithoutDisplay(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        ASSERT_GE(r.out.size(), c.consoleEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.consoleEnd.size()), c.consoleEnd) << r.out;
        // The directory is created, and holds the images alone: no temporary file is left.
        EXPECT_EQ(directoryNames(dir), c.images);
        for (const std::string& image : c.images) {
            const DecodedImage_t read = decodeImage(dir + "/" + image);
            EXPECT_EQ(read.size, c.size) << image;
            // Not a blank frame: more than one colour.
            EXPECT_NE(read.rgb.find_first_not_of(read.rgb.substr(0, 3)), std::string::npos) << image;
        }
    }
}

TEST(ExportRun, ARangePastTheLastStepStopsThereWithOneNote) {
    struct Case_t {
        std::string steps;
        std::vector<std::string> images;
        std::string note;
    };
    // The fixture's steps are 0 to 2. "1:9" exports what exists, and "5:9" exports nothing yet
    // still ends with status 0. "2:2" ends exactly on the last step and gives no note. The note
    // repeats the range as it was typed.
    const std::vector<Case_t> cases = {
        {"1:9",
         {"step-000001.png", "step-000002.png"},
         "*** WARNING *** the run's last step is step 2: no step after it (--steps 1:9)\n"},
        {"5:9", {}, "*** WARNING *** the run's last step is step 2: no step after it (--steps 5:9)\n"},
        {"2:2", {"step-000002.png"}, ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string dir = makeTempDir();
        const ProcessResult_t r =
            runDravikWithoutDisplay({"-D", fixturePath("map/grid"), "-s", "1000", "--steps", c.steps, "--export", dir});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.note);
        EXPECT_EQ(directoryNames(dir), c.images);
        // One rendering line for each image, so steps outside the range are loaded without being
        // drawn.
        EXPECT_EQ(countOf(r.out, "rendering step"), static_cast<int>(c.images.size()));
    }
}

TEST(ExportRun, ADirectoryThatCannotBeCreatedOrWrittenStopsTheProgramBeforeAnythingIsDrawn) {
    const std::string place = makeTempDir();
    writeFile(place + "/plain", "a file, not a directory\n");
    // Root writes into a directory without write permission: a directory of sysfs takes no file from anyone.
    std::string locked = place + "/locked";
    std::string lockedReason = "Permission denied";
    if (getuid() == 0) {
        locked = "/sys/kernel";
    } else {
        // Mode 555 lets the directory be listed and entered but not written.
        ASSERT_EQ(runProgram("/usr/bin/mkdir", {"-m", "555", locked}).status, 0);
    }
    struct Case_t {
        std::string directory, reason;
    };
    // The first case shows that a missing parent is not created. The next two meet a plain file,
    // as the directory itself and then as its parent. The last directory already exists, so its
    // failure has to come from trying to write there, not from creating it.
    const std::vector<Case_t> cases = {
        {place + "/missing/images", "No such file or directory"},
        {place + "/plain", "Not a directory"},
        {place + "/plain/images", "Not a directory"},
        {locked, lockedReason},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.directory);
        const ProcessResult_t r =
            runDravikWithoutDisplay({"-D", fixturePath("map/grid"), "-s", "1000", "--export", c.directory});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "*** ERROR *** cannot write the images in " + c.directory + ": " + c.reason + "\n");
        // No step was loaded, so the directory is checked before the events are read.
        EXPECT_EQ(r.out.find("loadStep"), std::string::npos) << r.out;
    }
    const std::vector<std::string> left = directoryNames(place);
    // Nothing may be left behind by the refused "missing/images", not even its parent.
    EXPECT_EQ(std::find(left.begin(), left.end(), "missing"), left.end());
}

TEST(ExportRun, StatsAndExportTogetherAreRefused) {
    const ProcessResult_t r = runDravikWithoutDisplay(
        {"-D", fixturePath("map/grid"), "--stats", makeTempDir() + "/s.csv", "--export", makeTempDir()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "*** ERROR *** --stats and --export cannot be given together: run the program once for each\n");
    // The version line alone: the refusal comes before any loading message. Both destinations are
    // in new temporary directories, so the combination is what is refused.
    EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
}

// Both read the events log once, as it stands: following it makes no sense there, with a window or without.
TEST(ExportRun, FollowWithStatsOrExportIsRefused) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--follow", "--stats", makeTempDir() + "/s.csv"}, "--stats"},
        {{"--export", makeTempDir(), "--follow"}, "--export"},
        {{"--3d", "--follow", "--export", makeTempDir()}, "--export"},
    };
    for (const auto& [extra, option] : cases) {
        std::vector<std::string> args{"-D", fixturePath("map/grid")};
        args.insert(args.end(), extra.begin(), extra.end());
        for (bool display : {false, true}) {
            const ProcessResult_t r = display ? runDravik(args) : runDravikWithoutDisplay(args);
            EXPECT_EQ(r.status, 1) << option;
            EXPECT_EQ(r.err, "*** ERROR *** --follow cannot be given with " + option +
                                 ": they read the events log once, as it stands, and stop\n");
            EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
        }
    }
}

TEST(ExportPng, FilesWrittenByTheirOwnThreadAreCompleteOnceFinishedAndAFailureNamesItsFile) {
    const std::string dir = makeTempDir();
    struct Case_t {
        std::vector<std::string> paths;  // written in turn
        bool saved;
        std::string failedPath;  // when not saved: the file named
    };
    const std::vector<Case_t> cases = {
        {{dir + "/a.png", dir + "/b.png", dir + "/c.png"}, true, ""},
        {{dir + "/d.png", dir + "/missing/e.png"}, false, dir + "/missing/e.png"},
        {{dir + "/missing/f.png", dir + "/g.png"}, false, dir + "/missing/f.png"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.paths.back());
        BackgroundPng_t writing;
        std::string failedPath, error;
        bool saved = true;
        for (size_t i = 0; i < c.paths.size() && saved; i++) {
            // Each image has its own colour, so that a file holding the wrong image shows.
            RgbImage_t image{3, 2, std::vector<uint8_t>(18, static_cast<uint8_t>(40 * i)), PixelLayout_t::RGB};
            saved = startBackgroundPng(writing, c.paths[i], image, failedPath, error);
        }
        if (saved) saved = finishBackgroundPng(writing, failedPath, error);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(failedPath, c.failedPath);
        if (!c.saved) {
            EXPECT_EQ(error, "No such file or directory");
        }
        for (size_t i = 0; c.saved && i < c.paths.size(); i++)
            EXPECT_TRUE(decodeImage(c.paths[i]).rgb == std::string(18, static_cast<char>(40 * i))) << c.paths[i];
    }
}

TEST(ExportPng, TheRenderersByteOrderIsWrittenAsRedGreenBlue) {
    const std::string path = makeTempDir() + "/bgrx.png";
    // Two pixels as the 2D renderer holds them: blue, green, red, unused.
    const RgbImage_t image{2, 1, {10, 20, 30, 255, 200, 100, 50, 0}, PixelLayout_t::BGRX};
    std::string error;
    ASSERT_TRUE(savePng(path, image, error)) << error;
    EXPECT_TRUE(decodeImage(path).rgb == std::string({30, 20, 10, 50, 100, static_cast<char>(200)}));
}

TEST(ExportPng, ImagesOfAtMost256ColoursAreWrittenWithAPaletteAndTheOthersInRgb) {
    struct Case_t {
        std::string name;
        int colours;  // distinct colours, one per pixel of a row, then repeated
        PixelLayout_t layout;
        bool indexed;
    };
    const std::vector<Case_t> cases = {
        {"one colour", 1, PixelLayout_t::RGB, true},
        {"256 colours", 256, PixelLayout_t::RGB, true},
        {"256 colours in the renderer's order", 256, PixelLayout_t::BGRX, true},
        {"257 colours", 257, PixelLayout_t::RGB, false},
        {"257 colours in the renderer's order", 257, PixelLayout_t::BGRX, false},
    };
    const std::string dir = makeTempDir();
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage_t image{c.colours, 3, {}, c.layout};
        std::string expectedRgb;
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++) {
                // Colours that differ in every channel, so that a channel taken for another shows.
                const uint8_t r = static_cast<uint8_t>(x), g = static_cast<uint8_t>(255 - x),
                              b = static_cast<uint8_t>(x / 256 + 7);
                expectedRgb += std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
                if (c.layout == PixelLayout_t::RGB)
                    image.pixels.insert(image.pixels.end(), {r, g, b});
                else
                    image.pixels.insert(image.pixels.end(), {b, g, r, 0});
            }
        std::vector<uint32_t> colours;
        std::vector<uint8_t> indices;
        EXPECT_EQ(indexColours(image, colours, indices), c.indexed);
        if (c.indexed) {
            EXPECT_EQ(colours.size(), static_cast<size_t>(c.colours));
            EXPECT_EQ(colours[0], 0x00ff07u);
        }
        std::string error;
        const std::string path = dir + "/" + std::to_string(c.colours) + ".png";
        ASSERT_TRUE(savePng(path, image, error)) << error;
        // The colour type in the header: 3 for a palette, 2 for RGB (byte 25 of the file).
        EXPECT_EQ(readFile(path).at(25), c.indexed ? 3 : 2);
        EXPECT_TRUE(decodeImage(path).rgb == expectedRgb);
    }
}

namespace {

// A run of --export: the console and the files written, by name.
struct ExportRun_t {
    ProcessResult_t console;
    std::vector<std::string> names;
    std::map<std::string, std::string> files;  // by name, the bytes
};

// Exports the view that `viewArgs` names for the run in `dir` (the fixture "cut-line" with `events` as its log), into
// the same directory each time, so that the console lines name the same places.
ExportRun_t exportWithEvents(const std::string& dir, const std::string& events,
                             const std::vector<std::string>& viewArgs) {
    writeFixtureRun(dir, "cut-line", events);
    const std::string images = dir + "/images";
    std::filesystem::remove_all(images);
    std::vector<std::string> args = {"-D", dir};
    args.insert(args.end(), viewArgs.begin(), viewArgs.end());
    args.insert(args.end(), {"--export", images});
    ExportRun_t run;
    run.console = runDravikWithoutDisplay(args);
    EXPECT_EQ(run.console.status, 0) << run.console.err;
    run.names = directoryNames(images);
    for (const std::string& name : run.names) run.files[name] = readFile(images + "/" + name);
    return run;
}

}  // namespace

// The events log of the run cut inside its last line: the same image files, byte for byte, and the same console as
// the run without that line, apart from the one warning that gives the byte where the line starts.
TEST(ExportRun, ALogCutInsideItsLastLineGivesTheImagesOfTheLogWithoutItAndOneWarning) {
    const std::string log = readFile(fixturePath("cut-line/events.log"));
    const std::vector<CutLog_t> cuts = logsCutInTheirLastLine(log);
    const std::vector<std::vector<std::string>> views = {
        {"-s", "5000", "--steps", "all"}, {"--3d", "-s", "5000", "--steps", "all"}, {"--chrono", "2", "-s", "20000"}};
    for (const std::vector<std::string>& view : views) {
        SCOPED_TRACE(view[0]);
        const std::string dir = makeTempDir();
        // Each log exported once: the first three cuts leave out the same line.
        std::map<std::string, ExportRun_t> runs;
        const auto exported = [&](const std::string& events) -> const ExportRun_t& {
            auto run = runs.find(events);
            if (run == runs.end()) run = runs.emplace(events, exportWithEvents(dir, events, view)).first;
            return run->second;
        };
        // Read whole, the last line is an event of the images or of the console.
        const ExportRun_t& whole = exported(log);
        const ExportRun_t& before = exported(cuts[0].trimmed);
        EXPECT_TRUE(whole.files != before.files || whole.console.out != before.console.out);
        for (const CutLog_t& c : cuts) {
            SCOPED_TRACE(c.where);
            const ExportRun_t& trimmed = exported(c.trimmed);
            const ExportRun_t& cut = exported(c.cut);
            EXPECT_FALSE(trimmed.files.empty());
            EXPECT_EQ(cut.names, trimmed.names);
            for (const std::string& name : trimmed.names) {
                const auto same = cut.files.find(name);
                EXPECT_TRUE(same != cut.files.end() && same->second == trimmed.files.at(name)) << name;
            }
            EXPECT_EQ(cut.console.out, trimmed.console.out);
            const std::string warning = unfinishedLineWarning(c.trimmed.size());
            EXPECT_EQ(countOf(cut.console.err, warning), 1) << cut.console.err;
            EXPECT_EQ(countOf(cut.console.err, "no line feed"), 1) << cut.console.err;
            EXPECT_EQ(withoutLine(cut.console.err, warning), trimmed.console.err);
        }
    }
}
