// The chronogram drawn in a real window (run under an X server): frames are drawn into a render target of
// 1000 x 300 pixels and read back: outline and pulse boxes at the computed x, overlap ticks and pulse
// collision lines, colours per type, labels, the row of a transmitter without one, far-away events, rows scrolled
// with their labels, the time ruler over the rows at the bottom, and the rings of an outlined packet over its
// events and under the ruler.
#include <gtest/gtest.h>

#include "dravik/chronogram.h"
#include "test_support.h"

namespace {

const int canvasWidth = 1000, canvasHeight = 300;  // pixels

struct Pixel_t {
    int r, g, b;
    bool operator==(const Pixel_t& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Pixel_t& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Pixel_t& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
const Pixel_t black = {0, 0, 0};

class ChronoDrawing : public testing::Test {
protected:
    void SetUp() override {
        // The chronogram of node 2 with pulses of 100 fs, in the shared window of the fixture runs' world.
        testing::internal::CaptureStdout();
        view = openChronogramView(testWindow(fixtureWorldSide, fixtureWorldSide), chronogramOptions(2));
        testing::internal::GetCapturedStdout();
        ASSERT_NE(view.window.renderer, nullptr);
        target = SDL_CreateTexture(view.window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   canvasWidth, canvasHeight);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(view.window.renderer, target);
        view.window.layout.windowWidth = canvasWidth;
        data.verticalPositionByNodeIdMap = {{2, 0}, {0, 1}, {1, 2}, {4, 3}};
        data.othersNodesToDisplayVector = {0, 1, 4};
    }

    void TearDown() override {
        SDL_SetRenderTarget(view.window.renderer, nullptr);
        SDL_DestroyTexture(target);
    }

    // Draws the events in the window [start, start + duration] fs and reads the frame back; returns what
    // the frame printed.
    std::string drawFrame(const std::vector<EventInfo_t>& events, simulationTime_t start, simulationTime_t duration) {
        data.vectEventInfo = events;
        buildEventIndex(data.vectEventInfo, data.eventIndex);
        view.view = ChronoView_t{start, duration};
        testing::internal::CaptureStdout();
        drawChronogram(view, data);
        const std::string printed = testing::internal::GetCapturedStdout();
        pixels.assign(canvasWidth * canvasHeight, 0);
        SDL_RenderReadPixels(view.window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), canvasWidth * 4);
        return printed;
    }

    Pixel_t at(int x, int y) const {
        const uint32_t p = pixels[static_cast<size_t>(y) * canvasWidth + x];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }

    // Whether the rectangle holds a pixel of this colour.
    bool holds(int x0, int y0, int x1, int y1, const Pixel_t& colour) const {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (at(x, y) == colour) return true;
        return false;
    }

    ChronogramView_t view;
    ChronoData_t data;
    SDL_Texture* target = nullptr;
    std::vector<uint32_t> pixels;
};

EventInfo_t packet(int32_t id, std::string type, int32_t transmitter, simulationTime_t start, int32_t beta,
                   int32_t size) {
    return {id, eventKindOfKey(type), start, start + packetDuration(100, beta, size), beta, size, transmitter};
}

// The shade k of a drawn colour of this type.
int shadeOf(const std::string& type, const Pixel_t& p) {
    if (type == "s") return p.r == p.g && p.b == 255 ? p.r : -1;
    if (type == "r") return p.r == p.b && p.g == 255 ? p.r : -1;
    if (type == "c") return p.g == p.b && p.r == 255 ? p.g : -1;
    if (type == "i") return p.r == 255 && p.g == 255 ? p.b : -1;
    return -1;
}

}  // namespace

TEST_F(ChronoDrawing, OutlineAndPulseBoxesAtTheComputedX) {
    // 0.1 pixel per fs; a reception from node 0 (row 1, top edge at y = 25): [2000, 5100] fs, pulses every 1000 fs.
    const std::string printed = drawFrame({packet(0, "r", 0, 2000, 10, 4)}, 0, 10000);
    EXPECT_EQ(printed, "Drawing [ 0; 10000 ]  zoom:0.1\n");
    const Pixel_t colour = at(200, 27);
    EXPECT_GE(shadeOf("r", colour), 0) << colour;
    EXPECT_LE(shadeOf("r", colour), 154) << colour;
    // Outline: x 200 to 509, y 27 to 42.
    for (Pixel_t p :
         {at(200, 27), at(509, 27), at(200, 42), at(509, 42), at(350, 27), at(350, 42), at(200, 35), at(509, 35)})
        EXPECT_EQ(p, colour);
    for (Pixel_t p : {at(199, 35), at(510, 35), at(350, 26), at(350, 43), at(350, 35)}) EXPECT_EQ(p, black);
    // Pulse boxes: x 200 + 100 i to 209 + 100 i, y 31 to 40.
    for (int i = 0; i < 4; i++) {
        const int x = 200 + 100 * i;
        EXPECT_EQ(at(x + 1, 31), colour) << i;
        EXPECT_EQ(at(x + 9, 40), colour) << i;
        EXPECT_EQ(at(x + 5, 30), black) << i;
        EXPECT_EQ(at(x + 5, 41), black) << i;
        if (i < 3) {
            EXPECT_EQ(at(x + 10, 35), black) << i;
        }
    }
    // Alone, it overlaps nothing: no tick above the outline, no collision line.
    EXPECT_EQ(at(200, 25), black);
    EXPECT_FALSE(holds(0, 43, canvasWidth, 201, colour));
}

TEST_F(ChronoDrawing, OverlapTicksAndPulseCollisionLine) {
    // Node 2's send (row 0) [2000, 5100] with pulses at 2000, 3000, 4000, 5000; a collision from node 1 (row 2)
    // [4300, 5800] with pulses at 4300, 5000, 5700: the pulses at 5000 meet, so both draw a line at x = 500.
    drawFrame({packet(0, "s", 2, 2000, 10, 4), packet(1, "c", 1, 4300, 7, 3)}, 0, 10000);
    const Pixel_t sent = at(200, 2), collision = at(430, 52);
    EXPECT_GE(shadeOf("s", sent), 0) << sent;
    EXPECT_GE(shadeOf("c", collision), 0) << collision;
    EXPECT_EQ(shadeOf("c", collision), nextShade(shadeOf("s", sent)));
    // Ticks at each event's start, from its row's top edge down 10 pixels: above the outlines here.
    EXPECT_EQ(at(200, 0), sent);
    EXPECT_EQ(at(200, 1), sent);
    EXPECT_EQ(at(430, 50), collision);
    EXPECT_EQ(at(430, 51), collision);
    EXPECT_EQ(at(201, 0), black);
    // The collision line spans y = 20 to 200 whatever the row; the later event's colour is on top.
    for (int y : {20, 21, 45, 80, 150, 199, 200}) EXPECT_EQ(at(500, y), collision) << y;
    EXPECT_EQ(at(500, 19), black);
    EXPECT_EQ(at(500, 201), black);
    EXPECT_EQ(at(501, 100), black);
    EXPECT_EQ(at(499, 100), black);

    // Without overlap marks only the boxes remain.
    view.chronoShowCollisions = false;
    drawFrame({packet(0, "s", 2, 2000, 10, 4), packet(1, "c", 1, 4300, 7, 3)}, 0, 10000);
    EXPECT_EQ(at(200, 0), black);
    EXPECT_EQ(at(430, 50), black);
    EXPECT_EQ(at(500, 100), black);
    EXPECT_NE(at(500, 10), black);  // the send's last pulse box
}

TEST_F(ChronoDrawing, ColoursPerTypeFollowTheShadeSequence) {
    const std::vector<std::string> types = {"s", "r", "c", "i"};
    const std::vector<int32_t> transmitters = {2, 0, 1, 4};  // rows 0 to 3
    std::vector<EventInfo_t> events;
    for (int32_t k = 0; k < 4; k++) events.push_back(packet(k, types[k], transmitters[k], 1000 + 2000 * k, 1, 5));
    drawFrame(events, 0, 10000);
    int shade = -1;
    for (int k = 0; k < 4; k++) {
        const Pixel_t p = at(100 + 200 * k + 2, 25 * k + 8);  // inside the first pulse box
        const int got = shadeOf(types[k], p);
        EXPECT_GE(got, 0) << types[k] << " " << p;
        if (k > 0) {
            EXPECT_EQ(got, nextShade(shade)) << types[k];
        }
        shade = got;
    }
}

TEST_F(ChronoDrawing, LabelsOfEveryRowAndOnlyVisibleEvents) {
    // One event before the window and one after it: only the labels are drawn.
    drawFrame({packet(0, "r", 0, 100, 10, 4), packet(1, "r", 0, 20000, 10, 4)}, 5000, 10000);
    const Pixel_t white = {255, 255, 255};
    for (int row = 0; row < 4; row++) EXPECT_TRUE(holds(20, 25 * row, 120, 25 * row + 25, white)) << row;
    EXPECT_FALSE(holds(0, 100, canvasWidth, canvasHeight, white));
    EXPECT_FALSE(holds(150, 0, canvasWidth, canvasHeight, white));
    for (int y = 0; y < canvasHeight; y++)
        for (int x = 150; x < canvasWidth; x++) ASSERT_EQ(at(x, y), black) << x << " " << y;
}

TEST_F(ChronoDrawing, TransmitterWithoutRowIsDrawnOnRowZero) {
    drawFrame({packet(0, "r", 9, 2000, 10, 4)}, 0, 10000);
    EXPECT_NE(at(200, 2), black);
    EXPECT_NE(at(205, 10), black);
    EXPECT_EQ(at(200, 27), black);
}

TEST_F(ChronoDrawing, EventFarBeyondBothSidesAtHighZoomIsCutNotWrapped) {
    // 1000 pixels per fs; the outline runs from x = -10^18 to 10^18: only its top and bottom edges show.
    const std::string printed =
        drawFrame({{0, EventKind_t::RECEPTION, -1000000000000000LL, 1000000000000000LL, 1, 1, 0}}, 0, 1);
    EXPECT_EQ(printed, "Drawing [ 0; 1 ]  zoom:1000\n");
    const Pixel_t colour = at(0, 27);
    EXPECT_GE(shadeOf("r", colour), 0) << colour;
    EXPECT_EQ(at(999, 27), colour);
    EXPECT_EQ(at(500, 42), colour);
    EXPECT_EQ(at(0, 35), black);
    EXPECT_EQ(at(999, 35), black);
    EXPECT_EQ(at(500, 35), black);
}

TEST_F(ChronoDrawing, ScrolledRowsMoveUpWithTheirLabels) {
    // One row scrolled off: node 0's row (row 1) at the top, three labels left.
    view.firstRow = 1;
    drawFrame({packet(0, "r", 0, 2000, 10, 4)}, 0, 10000);
    const Pixel_t colour = at(200, 2);
    EXPECT_GE(shadeOf("r", colour), 0) << colour;
    EXPECT_EQ(at(200, 27), black);
    const Pixel_t white = {255, 255, 255};
    for (int row = 0; row < 3; row++) EXPECT_TRUE(holds(20, 25 * row, 120, 25 * row + 25, white)) << row;
    EXPECT_FALSE(holds(0, 75, canvasWidth, canvasHeight, white));
}

TEST_F(ChronoDrawing, RulerAlongTheBottomHidesTheRowsUnderIt) {
    // The window as tall as the canvas: the ruler's strip covers y = 244 to 299. Row 9 (y = 225) ends above it,
    // row 10 (y = 250) lies under it.
    view.window.layout.windowHeight = canvasHeight;
    data.verticalPositionByNodeIdMap[6] = 9;
    data.verticalPositionByNodeIdMap[7] = 10;
    // 0.01 pixel per fs: ticks every 20 ps, 200 pixels apart.
    drawFrame({packet(0, "r", 6, 30000, 10, 4), packet(1, "r", 7, 30000, 10, 4)}, 0, 100000);
    const Pixel_t grey = {160, 160, 160}, white = {255, 255, 255};
    EXPECT_GE(shadeOf("r", at(300, 227)), 0) << at(300, 227);  // row 9's outline
    for (int x : {0, 100, 500, 999}) EXPECT_EQ(at(x, 244), grey) << x;
    for (int x : {0, 200, 400, 600, 800}) {
        for (int y = 244; y < 252; y++) EXPECT_EQ(at(x, y), grey) << x << " " << y;
        EXPECT_EQ(at(x + 1, 250), black) << x;
        EXPECT_TRUE(holds(x + 4, 248, x + 60, 272, white)) << x;  // its label
        EXPECT_FALSE(holds(x + 100, 248, x + 195, 272, white)) << x;
    }
    // The start and end times on the strip's last line, in grey: "0 fs" on the left, "100.0 ps" on the right.
    EXPECT_TRUE(holds(4, 273, 60, 300, grey));
    EXPECT_TRUE(holds(900, 273, 996, 300, grey));
    EXPECT_FALSE(holds(100, 273, 850, 300, grey));
    // Nothing of row 10's event shows.
    for (int y = 244; y < canvasHeight; y++)
        for (int x = 0; x < canvasWidth; x++) {
            const Pixel_t p = at(x, y);
            ASSERT_TRUE(p == black || p == grey || p == white) << x << " " << y << " " << p;
        }
}

TEST_F(ChronoDrawing, OutlinedPacketIsRingedOverItsEventsAndUnderTheRuler) {
    // Packet (4, 7) on rows 0, 8 and 10 (under the ruler, from y = 244), packet (4, 8) on row 1, all [30000, 33100]
    // fs: at 0.01 pixel per fs each box spans x = 300 to 330, each ring x = 298 to 332 and y = 25 r to 25 r + 19.
    view.window.layout.windowHeight = canvasHeight;
    data.verticalPositionByNodeIdMap[6] = 8;
    data.verticalPositionByNodeIdMap[7] = 10;
    const std::vector<EventInfo_t> events = {packet(0, "s", 2, 30000, 10, 4), packet(1, "r", 0, 30000, 10, 4),
                                             packet(2, "r", 6, 30000, 10, 4), packet(3, "r", 7, 30000, 10, 4)};
    data.packets = {PacketId_t{4, 7}, PacketId_t{4, 8}, PacketId_t{4, 7}, PacketId_t{4, 7}};
    view.outlinedPacket = PacketId_t{4, 7};
    drawFrame(events, 0, 100000);
    const Pixel_t magenta = {255, 0, 255}, grey = {160, 160, 160};
    for (int top : {0, 200}) {
        for (int x : {298, 299, 331, 332}) EXPECT_EQ(at(x, top + 10), magenta) << x << " " << top;
        for (int y : {top, top + 1, top + 18, top + 19}) EXPECT_EQ(at(315, y), magenta) << y;
        EXPECT_EQ(at(297, top + 10), black) << top;
        EXPECT_EQ(at(333, top + 10), black) << top;
        EXPECT_GE(shadeOf(top == 0 ? "s" : "r", at(300, top + 10)), 0) << at(300, top + 10);  // the outline stays
    }
    EXPECT_EQ(at(315, 244), grey);
    // Two whole rings of 35 x 20 pixels, 2 thick, and nothing else: not row 1's other packet, not row 10's under
    // the ruler.
    int ringPixels = 0;
    for (int y = 0; y < canvasHeight; y++)
        for (int x = 0; x < canvasWidth; x++) ringPixels += at(x, y) == magenta;
    EXPECT_EQ(ringPixels, 2 * (35 * 20 - 31 * 16));
    EXPECT_FALSE(holds(290, 25, 340, 50, magenta));

    view.outlinedPacket.reset();
    drawFrame(events, 0, 100000);
    EXPECT_FALSE(holds(0, 0, canvasWidth, canvasHeight, magenta));
}
