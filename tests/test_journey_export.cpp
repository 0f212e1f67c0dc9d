// The journey of --packet in the images of --export, without a display: on the 2D map the segments that the test
// computes from the fixture's coordinates, in their outcome's colour and those of the step emphasised, the rings
// and the panel, and every other pixel as the export without --packet has it; in the 3D map the lines between the
// nodes' projections; a packet without lines warns once and changes no pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dravik/map3d.h"
#include "gui_support.h"
#include "renderer.h"

namespace {

const std::string journeyMap = fixturePath("journey-map");

// The fixture's nodes: x, and z (y equals z).
const double nodeXz[7][2] = {{100000, 500000}, {300000, 300000}, {300000, 650000}, {600000, 500000},
                             {900000, 500000}, {600000, 200000}, {900000, 100000}};

// On the export's 1920 x 1080 desktop the square world of 1000000 nm gets a window of 1344 x 864 pixels, its map
// centred at (372, 512) at 1.1 x 1000000 / 704 = 1562.5 nm per pixel.
struct Pixel_t {
    double x, y;
};
Pixel_t mapPixel(int node) {
    return Pixel_t{std::trunc((nodeXz[node][0] - 500000) / 1562.5 + 372),
                   std::trunc((nodeXz[node][1] - 500000) / 1562.5 + 512)};
}

struct Segment_t {
    int transmitter, receiver;
    std::string colour;
    int step;  // the step of its line
};
const std::string green = rgb(0, 255, 0), red = rgb(255, 0, 0), yellow = rgb(255, 255, 0);
// Packet 1:3: its receptions, collision and ignored reception, by step of 1000 fs.
const std::vector<Segment_t> segments = {{0, 1, green, 0}, {0, 2, green, 0}, {1, 2, red, 0},
                                         {1, 3, green, 1}, {3, 4, green, 1}, {3, 5, yellow, 1}};

struct Image_t {
    int width = 0, height = 0;
    std::string rgb;
    std::string at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return "outside";
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return ::rgb(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                     static_cast<unsigned char>(rgb[i + 2]));
    }
    // Whether a pixel of the 3 x 3 square around (x, y) has the colour.
    bool near(int x, int y, const std::string& colour) const {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (at(x + dx, y + dy) == colour) return true;
        return false;
    }
};

Image_t readImage(const std::string& path, int width, int height) {
    const DecodedImage_t decoded = decodeImage(path);
    EXPECT_EQ(decoded.size, std::to_string(width) + "x" + std::to_string(height)) << path;
    return Image_t{width, height, decoded.rgb};
}

// The exported images of steps 0 and 1, with the arguments added.
std::vector<Image_t> exportSteps(const std::vector<std::string>& extra, int width, int height, ProcessResult_t& run) {
    const std::string dir = makeTempDir() + "/images";
    std::vector<std::string> args = {"-D", journeyMap, "-s", "1000", "--steps", "0:1", "--export", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    run = runDravikWithoutDisplay(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return {readImage(dir + "/step-000000.png", width, height), readImage(dir + "/step-000001.png", width, height)};
}

// Whether a pixel of the 3 x 3 square around (x, y) differs between the two images.
bool changedNear(const Image_t& a, const Image_t& b, int x, int y) {
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (a.at(x + dx, y + dy) != b.at(x + dx, y + dy)) return true;
    return false;
}

double distanceToSegment(double x, double y, const Pixel_t& a, const Pixel_t& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

}  // namespace

TEST(JourneyExport, TheMapShowsTheSegmentsUpToEachStepAndIsUnchangedElsewhere) {
    ProcessResult_t plainRun, journeyRun;
    const std::vector<Image_t> plain = exportSteps({}, 1344, 864, plainRun);
    const std::vector<Image_t> shown = exportSteps({"--packet", "1:3"}, 1344, 864, journeyRun);
    EXPECT_EQ(countOf(journeyRun.out,
                      "journey flow 1 seqno 3: source 0 at 100 fs, 3 sends, 4 receptions, 1 collisions, 1 ignored, 4 "
                      "nodes reached, max hop 3, destination 4 at 1600 fs\n"),
              1);
    EXPECT_EQ(journeyRun.err, plainRun.err);
    // The panel of 7 lines has no room under the status panel of a window 864 pixels tall: it stands over the map's
    // bottom right corner, which holds no node, above the prompt band: x 744 - 10 - 600, y 864 - 32 - 8 - 184.
    const int panelX = 134, panelY = 640, panelW = 600, panelH = 184;
    // Rings of 2 x 3 + 3 + 3 = 12 pixels around the source (node 0), 15 around the destination (node 4), 2 wide.
    const Pixel_t source = mapPixel(0), destination = mapPixel(4);
    for (int step = 0; step < 2; step++) {
        SCOPED_TRACE("step " + std::to_string(step));
        const Image_t& image = shown[step];
        std::vector<std::pair<Pixel_t, Pixel_t>> drawn;
        for (const Segment_t& s : segments) {
            if (s.step > step) continue;
            const Pixel_t a = mapPixel(s.transmitter), b = mapPixel(s.receiver);
            drawn.push_back({a, b});
            for (const double t : {0.2, 0.35, 0.5, 0.65, 0.8}) {
                const int x = static_cast<int>(std::lround(a.x + t * (b.x - a.x)));
                const int y = static_cast<int>(std::lround(a.y + t * (b.y - a.y)));
                SCOPED_TRACE(std::to_string(s.transmitter) + " -> " + std::to_string(s.receiver) + " at " +
                             std::to_string(t));
                // The step's segments are 3 pixels wide: the pixel on the line has its colour; the older ones are
                // 1 pixel wide, within a pixel of the line.
                if (s.step == step)
                    EXPECT_EQ(image.at(x, y), s.colour);
                else
                    EXPECT_TRUE(image.near(x, y, s.colour)) << image.at(x, y);
            }
        }
        EXPECT_EQ(image.at(static_cast<int>(source.x) + 12, static_cast<int>(source.y)), rgb(0, 0, 255));
        EXPECT_EQ(image.at(static_cast<int>(destination.x) + 15, static_cast<int>(destination.y)), rgb(0, 0, 0));
        EXPECT_EQ(image.at(panelX + 2, panelY + 2), rgb(225, 225, 225));
        // Every other pixel is the export's without the journey.
        int changed = 0, changedElsewhere = 0;
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++) {
                if (image.at(x, y) == plain[step].at(x, y)) continue;
                changed++;
                bool masked = (x >= panelX && x < panelX + panelW && y >= panelY && y < panelY + panelH) ||
                              std::hypot(x - source.x, y - source.y) <= 14 ||
                              std::hypot(x - destination.x, y - destination.y) <= 17;
                for (const auto& [a, b] : drawn) masked = masked || distanceToSegment(x, y, a, b) <= 2;
                if (!masked && changedElsewhere++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed";
            }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(changedElsewhere, 0);
    }
}

TEST(JourneyExport, TheThreeDimensionalMapDrawsTheSegmentsAsLinesBetweenTheNodesProjections) {
    ProcessResult_t plainRun, journeyRun;
    const int width = 1536, height = 864;
    const std::vector<Image_t> plain = exportSteps({"--3d"}, width, height, plainRun);
    const std::vector<Image_t> shown = exportSteps({"--3d", "--packet", "1:3"}, width, height, journeyRun);
    // The camera of the export: aimed at the box of the nodes and the origin, from its distance, unrotated.
    NodeVect nodes;
    for (int i = 0; i < 7; i++)
        nodes.emplace_back(i, static_cast<int64_t>(nodeXz[i][0]), static_cast<int64_t>(nodeXz[i][1]),
                           static_cast<int64_t>(nodeXz[i][1]), 0, 0, 0);
    const GlViewBox_t box = nodeViewBox(nodes);
    const Matrix camera =
        cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff},
                     Vector{0, 0, -viewDistance(box.zoff, box.width, box.height, width, height)},
                     Quaternion{1, 0, 0, 0}, width, height);
    const auto project = [&](int node) {
        const std::array<float, 2> at = *windowPosition(
            camera, Vector{static_cast<float>(nodeXz[node][0]), static_cast<float>(nodeXz[node][1]),
                           static_cast<float>(nodeXz[node][1])},
            width, height);
        return Pixel_t{at[0], at[1]};
    };
    for (int step = 0; step < 2; step++) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<std::pair<Pixel_t, Pixel_t>> drawn;
        for (const Segment_t& s : segments) {
            if (s.step > step) continue;
            const Pixel_t a = project(s.transmitter), b = project(s.receiver);
            drawn.push_back({a, b});
            for (const double t : {0.3, 0.5, 0.7}) {
                const int x = static_cast<int>(a.x + t * (b.x - a.x)), y = static_cast<int>(a.y + t * (b.y - a.y));
                SCOPED_TRACE(std::to_string(s.transmitter) + " -> " + std::to_string(s.receiver) + " at " +
                             std::to_string(t));
                // Opaque for the step shown; half transparent over the grey background before it: changed.
                if (s.step == step)
                    EXPECT_TRUE(shown[step].near(x, y, s.colour)) << shown[step].at(x, y);
                else
                    EXPECT_TRUE(changedNear(shown[step], plain[step], x, y));
            }
        }
        int changedElsewhere = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                if (shown[step].at(x, y) == plain[step].at(x, y)) continue;
                bool onALine = false;
                for (const auto& [a, b] : drawn) onALine = onALine || distanceToSegment(x + 0.5, y + 0.5, a, b) <= 2;
                if (!onALine && changedElsewhere++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed";
            }
        EXPECT_EQ(changedElsewhere, 0);
    }
}

TEST(JourneyExport, APacketWithoutLinesWarnsOnceAndChangesNoPixel) {
    for (const std::vector<std::string>& view : {std::vector<std::string>{}, std::vector<std::string>{"--3d"}}) {
        SCOPED_TRACE(view.empty() ? "2D" : "3D");
        const int width = view.empty() ? 1344 : 1536;
        ProcessResult_t plainRun, absentRun;
        const std::vector<Image_t> plain = exportSteps(view, width, 864, plainRun);
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--packet", "9:9"});
        const std::vector<Image_t> absent = exportSteps(args, width, 864, absentRun);
        EXPECT_EQ(absentRun.err,
                  plainRun.err + "*** WARNING *** packet 9:9 has no line in the events log: no journey shown\n");
        EXPECT_EQ(absentRun.out.find("journey flow"), std::string::npos);
        for (int step = 0; step < 2; step++) EXPECT_TRUE(absent[step].rgb == plain[step].rgb) << "step " << step;
    }
}
