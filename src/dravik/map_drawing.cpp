// One frame of the 2D map: the nodes coloured by their activity in the step, the SLR zone and complementary
// circles behind them, the toggle labels, and the four per-kind and the stacked channel-usage histograms.
// The geometry and colours are computed first as draw records, then drawn; the view's overlays (map_overlays.h)
// go over the frame before it is presented. Reads the step and the view record; draws to the view's renderer,
// keeps the pixel runs of each circle radius drawn so far and the storage of the frame's circles in the view,
// clears its stale-frame mark and prints the step line. The circles are built by two threads, each for half of
// the nodes, then painted from the last to the first into the uncovered pixels only, by two threads, each on its
// own half of the image's rows; the view's painter threads record says from how many nodes and circles on, and
// whether at all.
//
// Sections:
//   - Frame context
//   - Projection
//   - Node colours
//   - Node circles
//   - Toggle labels
//   - Histogram geometry
//   - Circle drawing
//   - Drawing
//   - Frame
#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "dravik/map_drawing.h"
#include "dravik/map_overlays.h"

using namespace std;

// ============================================================================================================
// Frame context
// ============================================================================================================

MapView_t openMapView(const Window2d_t& window, int32_t nodeZoom, const DisplayFilters_t& filters) {
    MapView_t view;
    view.window = window;
    view.zoom = window.layout.zoom;
    view.nodeZoom = nodeZoom;
    view.filters = filters;
    return view;
}

MapFrame_t mapFrame(const MapView_t& view) {
    const WindowLayout_t& layout = view.window.layout;
    return MapFrame_t{view.zoom,
                      view.offsetX,
                      view.offsetY,
                      layout.offsetXCenterMap,
                      layout.offsetYCenterMap,
                      layout.offsetXCenter,
                      layout.offsetYCenter,
                      view.nodeZoom,
                      view.filters,
                      layout.windowWidth,
                      histoWidth,
                      histoHeight};
}

// ============================================================================================================
// Projection
// ============================================================================================================

namespace {

// One axis of the projection: nm to pixels.
double projectCoordinate(int64_t coordinate, float offset, int64_t centreMap, double zoom, int64_t centre) {
    const float sum = static_cast<float>(coordinate) + offset + static_cast<float>(centreMap);
    return trunc(static_cast<double>(sum) / zoom + static_cast<double>(centre));
}

}  // namespace

MapPoint_t projectNode(const GraphicNode& node, const MapFrame_t& frame) {
    return MapPoint_t{
        projectCoordinate(node.x, frame.offsetX, frame.offsetXCenterMap, frame.zoom, frame.offsetXCenter),
        projectCoordinate(node.z, frame.offsetY, frame.offsetYCenterMap, frame.zoom, frame.offsetYCenter)};
}

bool circleFitsCoordinates(const MapPoint_t& centre, int64_t radius) {
    const double low = INT16_MIN, high = INT16_MAX;
    const double r = static_cast<double>(radius);
    return radius >= 0 && radius <= INT16_MAX && centre.x - r >= low && centre.x + r <= high && centre.y - r >= low &&
           centre.y + r <= high;
}

// ============================================================================================================
// Node colours
// ============================================================================================================

const SDL_Color flowColors[2] = {kindColour(EventKind_t::SEND), {98, 124, 237, 255}};

namespace {

const SDL_Color inactiveGrey{200, 200, 200, 255};

}  // namespace

uint8_t zoneShade(int32_t coordinate) {
    // The remainder keeps the sign of the coordinate: 0, 1 or -1.
    return static_cast<uint8_t>(coordinate % 2 * 100 + 100);
}

SDL_Color zoneColour(const GraphicNode& node) {
    return SDL_Color{zoneShade(node.corX), zoneShade(node.corY), zoneShade(node.corZ), 255};
}

bool showsEnabledActivity(const GraphicNode& node, const DisplayFilters_t& filters) {
    return (node.hasReceived && filters.drawReceptions) || (node.hadCollision && filters.drawCollisions) ||
           (node.hasTransmitted && filters.drawTransmissions) || (node.hadIgnored && filters.drawIgnored);
}

bool nodeDotColour(const GraphicNode& node, const DisplayFilters_t& filters, SDL_Color& colour) {
    // The dots of one node share centre and radius: the last state that applies is the one seen.
    if (node.hadIgnored && filters.drawIgnored)
        colour = kindColour(EventKind_t::IGNORED);
    else if (node.hasTransmitted && filters.drawTransmissions)
        colour = flowColors[node.lastTransmissionFlowIdseqno & 1];
    else if (node.hadCollision && filters.drawCollisions)
        colour = kindColour(EventKind_t::COLLISION);
    else if (node.hasReceived && filters.drawReceptions)
        colour = kindColour(EventKind_t::RECEPTION);
    else if (!filters.useSLRZones && filters.drawInactiveNodes)
        colour = inactiveGrey;
    else
        return false;
    return true;
}

// ============================================================================================================
// Node circles
// ============================================================================================================

namespace {

// The circle, if it fits the circle primitive's coordinates, added to `circles` and to their survey.
void addCircle(vector<CircleDraw_t>& circles, CircleSurvey_t& survey, const MapPoint_t& centre, int64_t radius,
               SDL_Color colour) {
    if (!circleFitsCoordinates(centre, radius)) return;
    circles.push_back(CircleDraw_t{static_cast<int16_t>(centre.x), static_cast<int16_t>(centre.y),
                                   static_cast<int16_t>(radius), colour});
    surveyCircle(survey, circles.back());
}

// The complementary colour components are drawn through their low 8 bits.
SDL_Color complementaryColourOf(const GraphicNode& node) {
    return SDL_Color{static_cast<uint8_t>(node.complementaryRed), static_cast<uint8_t>(node.complementaryGreen),
                     static_cast<uint8_t>(node.complementaryBlue), 255};
}

// A half's circles of each pass, and their surveys: zones, complementary circles, dots.
const size_t passCount = tuple_size<PassCircles_t>::value;
using PassSurveys_t = array<CircleSurvey_t, passCount>;

// The circles of the nodes [first, last) into the vector of their pass, whose storage is reused; one projection
// of a node serves its circles of every pass.
void passCircles(const GraphicNode* first, const GraphicNode* last, const MapFrame_t& frame, PassCircles_t& circles,
                 PassSurveys_t& surveys) {
    const int64_t dotRadius = frame.nodeZoom;
    const int64_t circleRadius = 2 * dotRadius;
    const DisplayFilters_t& filters = frame.filters;
    const bool complementary = filters.hasComplementaryFloat && filters.drawComplementaryFloat;
    for (vector<CircleDraw_t>& pass : circles) pass.clear();
    for (const GraphicNode* node = first; node != last; node++) {
        const MapPoint_t centre = projectNode(*node, frame);
        if (filters.useSLRZones && (filters.drawInactiveNodes || showsEnabledActivity(*node, filters)))
            addCircle(circles[0], surveys[0], centre, circleRadius, zoneColour(*node));
        if (complementary) addCircle(circles[1], surveys[1], centre, circleRadius, complementaryColourOf(*node));
        SDL_Color colour;
        if (nodeDotColour(*node, filters, colour)) addCircle(circles[2], surveys[2], centre, dotRadius, colour);
    }
}

// passCircles on vectors and surveys of the thread's own: the two halves' records share cache lines, which every
// circle added would otherwise pass between the cores.
void halfCircles(const GraphicNode* first, const GraphicNode* last, const MapFrame_t& frame, PassCircles_t& circles,
                 CircleSurvey_t& survey) {
    PassCircles_t own;
    own.swap(circles);
    PassSurveys_t surveys;
    passCircles(first, last, frame, own, surveys);
    own.swap(circles);
    survey = mergedSurveys(mergedSurveys(surveys[0], surveys[1]), surveys[2]);
}

}  // namespace

void nodeCircles(const StepData& step, const MapFrame_t& frame, FrameCircles_t& circles,
                 const MapPainterThreads_t& threads) {
    const GraphicNode* const first = step.vectGraphicNode.data();
    const GraphicNode* const last = first + step.vectGraphicNode.size();
    const GraphicNode* const middle = first + step.vectGraphicNode.size() / 2;
    CircleSurvey_t surveys[2];
    // The second half on a second thread when there are enough nodes to pay for it.
    if (threads.twoThreads && step.vectGraphicNode.size() >= threads.nodesForTwoThreads) {
        thread second(halfCircles, middle, last, cref(frame), ref(circles.halves[1]), ref(surveys[1]));
        halfCircles(first, middle, frame, circles.halves[0], surveys[0]);
        second.join();
    } else {
        halfCircles(first, middle, frame, circles.halves[0], surveys[0]);
        halfCircles(middle, last, frame, circles.halves[1], surveys[1]);
    }
    circles.survey = mergedSurveys(surveys[0], surveys[1]);
    circles.order.clear();
    for (size_t pass = 0; pass < passCount; pass++)
        for (const PassCircles_t& half : circles.halves)
            circles.order.push_back(CircleSpan_t{half[pass].data(), half[pass].size()});
}

// ============================================================================================================
// Toggle labels
// ============================================================================================================

vector<TextDraw_t> toggleLabels(const DisplayFilters_t& filters) {
    const SDL_Color off{100, 100, 100, 255};
    const SDL_Color white{255, 255, 255, 255};
    struct Toggle_t {
        int x;  // pixels
        const char* text;
        bool on;
        SDL_Color onColour;
    };
    const Toggle_t toggles[] = {
        {20, "(s)end", filters.drawTransmissions, kindColour(EventKind_t::SEND)},
        {170, "(r)eceive", filters.drawReceptions, kindColour(EventKind_t::RECEPTION)},
        {320, "(c)ollisions", filters.drawCollisions, kindColour(EventKind_t::COLLISION)},
        {470, "(i)gnore", filters.drawIgnored, kindColour(EventKind_t::IGNORED)},
        {620, "inac(t)ive nodes", filters.drawInactiveNodes, white},
        {820, "co(m)plementary float", filters.drawComplementaryFloat, white},
    };
    vector<TextDraw_t> labels;
    for (const Toggle_t& t : toggles) labels.push_back(TextDraw_t{t.x, 0, t.text, t.on ? t.onColour : off});
    return labels;
}

// ============================================================================================================
// Histogram geometry
// ============================================================================================================

namespace {

// The bars of a kind: its colour with the full channels at 180.
const uint8_t barChannel = 180;
const SDL_Color ignoredBars = kindShade(EventKind_t::IGNORED, barChannel, 0);
const SDL_Color collisionBars = kindShade(EventKind_t::COLLISION, barChannel, 0);
const SDL_Color receptionBars = kindShade(EventKind_t::RECEPTION, barChannel, 0);
const SDL_Color transmissionBars = kindShade(EventKind_t::SEND, barChannel, 0);
const SDL_Color outlineWhite{255, 255, 255, 255};

// Scale of a histogram box: pixels per event upwards, pixels per bin across.
struct HistogramScale_t {
    double vertical;
    double horizontal;
};

HistogramScale_t histogramScale(int32_t maximum, int width, int height) {
    return HistogramScale_t{maximum != 0 ? static_cast<double>(height) / maximum : 1.0,
                            width / static_cast<double>(histoElemNumber)};
}

// Adds the bar of `value` events of bin `bin`, standing on `base` (pixels, growing downwards); returns
// its height in pixels. A bar of no height is not added.
int addBar(vector<BarDraw_t>& bars, int bin, int32_t value, int x, int base, const HistogramScale_t& scale,
           SDL_Color colour) {
    const int height = static_cast<int>(value * scale.vertical);
    if (height > 0) {
        const int left = static_cast<int>(x + bin * scale.horizontal);
        bars.push_back(BarDraw_t{SDL_Rect{left, base - height, static_cast<int>(scale.horizontal), height}, colour});
    }
    return height;
}

}  // namespace

HistogramPlacement_t histogramPlacement(int32_t windowWidth, int32_t histoWidth, int32_t histoHeight) {
    const int x = windowWidth - histoWidth;
    return HistogramPlacement_t{SDL_Point{x, 40}, SDL_Point{x, histoHeight + 60}, SDL_Point{x, 2 * histoHeight + 80},
                                SDL_Point{x, 3 * histoHeight + 100}, SDL_Point{0, 40}};
}

int32_t histogramMaximum(const histData& histogram) { return max(0, *max_element(histogram.begin(), histogram.end())); }

vector<BarDraw_t> histogramBars(const histData& histogram, int x, int y, int width, int height, SDL_Color colour) {
    const HistogramScale_t scale = histogramScale(histogramMaximum(histogram), width, height);
    vector<BarDraw_t> bars;
    for (int i = 0; i < histoElemNumber; i++) addBar(bars, i, histogram[i], x, y + height, scale, colour);
    return bars;
}

vector<BarDraw_t> cumulativeHistogramBars(const histData& transmissions, const histData& receptions,
                                          const histData& collisions, const histData& ignored, const histData& total,
                                          int x, int y, int width, int height) {
    const HistogramScale_t scale = histogramScale(histogramMaximum(total), width, height);
    vector<BarDraw_t> bars;
    for (int i = 0; i < histoElemNumber; i++) {
        // Each part is truncated on its own and stands on the one below it.
        int base = y + height;
        base -= addBar(bars, i, transmissions[i], x, base, scale, transmissionBars);
        base -= addBar(bars, i, receptions[i], x, base, scale, receptionBars);
        base -= addBar(bars, i, collisions[i], x, base, scale, collisionBars);
        addBar(bars, i, ignored[i], x, base, scale, ignoredBars);
    }
    return bars;
}

vector<TextDraw_t> histogramLabels(int32_t maximum, int nbEvents, int x, int y, int width, int height) {
    return vector<TextDraw_t>{TextDraw_t{x + 4, y + 4, to_string(maximum), outlineWhite},
                              TextDraw_t{x + 4, y + height - 24, "0", outlineWhite},
                              TextDraw_t{x + width - 120, y + height / 2, to_string(nbEvents), outlineWhite}};
}

// ============================================================================================================
// Circle drawing
// ============================================================================================================
// A frame holds up to three circles per node, most of them hidden under later ones: drawn one primitive call
// each, a frame of 10^5 nodes costs seconds. The circles are instead painted into an image of
// the whole output in memory, and the image is drawn over the background in one copy. The pixels that a circle
// covers are those that the circle primitive itself fills: they are read back from the renderer once per
// radius, so the image holds exactly what the primitive calls would have drawn, and every pixel it does not
// cover is transparent and leaves the background as it was. A pixel shows the last circle over it: the circles
// are painted from the last to the first, each into the pixels that none painted before covers, so that each
// pixel is written once and the circles wholly hidden (most of them) cost a test of coverage bits: those of the
// blocks of 8 x 8 pixels around them, then, when a block is not wholly covered, those of their rows.

namespace {

// Pixels of free border around a circle read back, beyond its radius on every side.
const int shapeMargin = 2;

}  // namespace

void surveyCircle(CircleSurvey_t& survey, const CircleDraw_t& c) {
    survey.count++;
    if (survey.radii.empty() || (c.radius != survey.radii.back() &&
                                 find(survey.radii.begin(), survey.radii.end(), c.radius) == survey.radii.end()))
        survey.radii.push_back(c.radius);
    survey.largestRadius = max<int>(survey.largestRadius, c.radius);
    const int reach = c.radius + shapeMargin;  // a shape lies within its read-back square
    survey.left = min(survey.left, c.x - reach);
    survey.top = min(survey.top, c.y - reach);
    survey.right = max(survey.right, c.x + reach);
    survey.bottom = max(survey.bottom, c.y + reach);
}

CircleSurvey_t surveyCircles(const vector<CircleSpan_t>& order) {
    CircleSurvey_t survey;
    for (const CircleSpan_t& span : order)
        for (size_t i = 0; i < span.count; i++) surveyCircle(survey, span.first[i]);
    return survey;
}

CircleSurvey_t mergedSurveys(const CircleSurvey_t& a, const CircleSurvey_t& b) {
    CircleSurvey_t merged = a;
    merged.count += b.count;
    for (const int radius : b.radii)
        if (find(merged.radii.begin(), merged.radii.end(), radius) == merged.radii.end())
            merged.radii.push_back(radius);
    merged.largestRadius = max(a.largestRadius, b.largestRadius);
    merged.left = min(a.left, b.left);
    merged.top = min(a.top, b.top);
    merged.right = max(a.right, b.right);
    merged.bottom = max(a.bottom, b.bottom);
    return merged;
}

CircleShape_t circleShapeFromPixels(const std::vector<uint32_t>& argb, int side, int centre) {
    CircleShape_t shape;
    for (int y = 0; y < side; y++) {
        const uint32_t* row = &argb[static_cast<size_t>(y) * side];
        for (int x = 0; x < side; x++) {
            if ((row[x] >> 24) == 0) continue;
            const int from = x;
            while (x + 1 < side && (row[x + 1] >> 24) != 0) x++;
            shape.runs.push_back(CircleRun_t{y - centre, from - centre, x - centre});
            shape.reach = max({shape.reach, abs(y - centre), abs(from - centre), abs(x - centre)});
        }
    }
    return shape;
}

namespace {

// Longest piece of a run whose coverage bits one 64-bit load at the byte of its first column holds (pixels).
const int pieceColumns = 56;

// The coverage bits of the row from `column` on, in the low bits (at least pieceColumns of them).
uint64_t coverageFrom(const uint8_t* row, int column) {
    uint64_t bits;
    memcpy(&bits, row + (column >> 3), sizeof bits);
    return bits >> (column & 7);
}

void markCovered(uint8_t* row, int column, uint64_t mask) {
    uint64_t bits;
    memcpy(&bits, row + (column >> 3), sizeof bits);
    bits |= mask << (column & 7);
    memcpy(row + (column >> 3), &bits, sizeof bits);
}

// Bytes of a row of coverage bits for `width` pixels or blocks, with room for a 64-bit load from any of them.
size_t coverBytesPerRow(int width) { return static_cast<size_t>(width + 7) / 8 + sizeof(uint64_t); }

// Ones in the low `count` bits, 1 to 64.
uint64_t lowBits(int count) { return ~uint64_t{0} >> (64 - count); }

// Marks the pixels [from, to] of a row covered and paints those that were not (columns, within the image).
void paintRunUncovered(const CircleCanvas_t& canvas, int row, int from, int to, uint32_t argb) {
    uint8_t* const covered = canvas.covered + static_cast<ptrdiff_t>(row) * canvas.coverBytes;
    uint32_t* const line = canvas.pixels + static_cast<ptrdiff_t>(row) * canvas.pitch;
    for (int start = from; start <= to; start += pieceColumns) {
        const uint64_t piece = lowBits(min(to - start + 1, pieceColumns));
        uint64_t open = piece & ~coverageFrom(covered, start);
        markCovered(covered, start, piece);
        for (; open != 0; open &= open - 1) line[start + __builtin_ctzll(open)] = argb;
    }
}

// Whether every block that the square of `reach` pixels around (x, y) touches is covered.
bool blocksCovered(const CircleCanvas_t& canvas, int x, int y, int reach) {
    const int firstBlock = (x - reach) >> 3, blocks = ((x + reach) >> 3) - firstBlock + 1;
    uint64_t open = 0;  // the uncovered blocks of every row of blocks, gathered without a branch
    for (int blockRow = (y - reach) >> 3; blockRow <= (y + reach) >> 3; blockRow++) {
        const uint8_t* const row = canvas.coveredBlocks + static_cast<ptrdiff_t>(blockRow) * canvas.blockBytes;
        open |= lowBits(blocks) & ~coverageFrom(row, firstBlock);
    }
    return open == 0;
}

// Marks covered the blocks that the square of `reach` pixels around (x, y) touches and whose 64 pixels all are.
void markCoveredBlocks(const CircleCanvas_t& canvas, int x, int y, int reach) {
    const int lastBlockRow = min(y + reach, canvas.height - 1) >> 3, lastBlock = min(x + reach, canvas.width - 1) >> 3;
    for (int blockRow = max(0, y - reach) >> 3; blockRow <= lastBlockRow && 8 * blockRow + 8 <= canvas.height;
         blockRow++) {
        const uint8_t* const rows = canvas.covered + static_cast<ptrdiff_t>(8 * blockRow) * canvas.coverBytes;
        for (int block = max(0, x - reach) >> 3; block <= lastBlock; block++) {
            uint8_t all = 0xFF;  // the block's 8 pixels in each of its 8 rows
            for (int row = 0; row < 8; row++) all &= rows[static_cast<ptrdiff_t>(row) * canvas.coverBytes + block];
            if (all == 0xFF) markCovered(canvas.coveredBlocks + blockRow * canvas.blockBytes, block, 1);
        }
    }
}

// Whether every pixel of a shape centred on (x, y) is covered already, for a shape wholly inside the image whose
// runs fit one load each; false otherwise. The blocks around it answer first, in a load per row of blocks.
bool shapeCovered(const CircleCanvas_t& canvas, int x, int y, const CircleShape_t& shape) {
    if (x - shape.reach < 0 || x + shape.reach >= canvas.width || y - shape.reach < 0 ||
        y + shape.reach >= canvas.height || 2 * shape.reach + 1 > pieceColumns)
        return false;
    if (blocksCovered(canvas, x, y, shape.reach)) return true;
    const uint8_t* const centre = canvas.covered + static_cast<ptrdiff_t>(y) * canvas.coverBytes;
    uint64_t open = 0;  // the uncovered pixels of every run, gathered without a branch
    for (const CircleRun_t& run : shape.runs) {
        const uint8_t* const row = centre + static_cast<ptrdiff_t>(run.dy) * canvas.coverBytes;
        open |= lowBits(run.dxTo - run.dxFrom + 1) & ~coverageFrom(row, x + run.dxFrom);
    }
    return open == 0;
}

}  // namespace

CircleCanvas_t circleCanvas(uint32_t* pixels, int width, int height, int pitch, vector<uint8_t>& covered,
                            vector<uint8_t>& coveredBlocks) {
    const size_t coverBytes = coverBytesPerRow(width), blockBytes = coverBytesPerRow((width + 7) / 8);
    covered.assign(coverBytes * static_cast<size_t>(height), 0);
    coveredBlocks.assign(blockBytes * static_cast<size_t>((height + 7) / 8), 0);
    return CircleCanvas_t{pixels, width, height, pitch, covered.data(), coverBytes, coveredBlocks.data(), blockBytes};
}

void paintCircleUnder(const CircleCanvas_t& canvas, int x, int y, const CircleShape_t& shape, uint32_t argb) {
    // Wholly outside the image, or wholly hidden by the circles painted before: nothing to paint.
    if (x + shape.reach < 0 || x - shape.reach >= canvas.width || y + shape.reach < 0 ||
        y - shape.reach >= canvas.height || shapeCovered(canvas, x, y, shape))
        return;
    for (const CircleRun_t& run : shape.runs) {
        const int row = y + run.dy;
        const int from = max(0, x + run.dxFrom), to = min(canvas.width - 1, x + run.dxTo);
        if (row >= 0 && row < canvas.height && from <= to) paintRunUncovered(canvas, row, from, to, argb);
    }
    markCoveredBlocks(canvas, x, y, shape.reach);
}

uint32_t opaqueArgb(SDL_Color colour) {
    return 0xFF000000u | static_cast<uint32_t>(colour.r) << 16 | static_cast<uint32_t>(colour.g) << 8 | colour.b;
}

void drawCirclesOneByOne(SDL_Renderer* renderer, CircleSpan_t circles) {
    // The renderer queues every call until the frame is presented: the lines of a million circles overflow the
    // driver, so the queue is handed over every so many circles.
    const size_t circlesPerFlush = 65536;
    for (size_t i = 0; i < circles.count; i++) {
        const CircleDraw_t& c = circles.first[i];
        filledCircleRGBA(renderer, c.x, c.y, c.radius, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        if ((i + 1) % circlesPerFlush == 0) SDL_RenderFlush(renderer);
    }
}

namespace {

// The pixels that filledCircleRGBA fills for `radius`, drawn once into a texture of the renderer and read back.
CircleShape_t readCircleShape(SDL_Renderer* renderer, int radius) {
    const int centre = radius + shapeMargin, side = 2 * centre + 1;
    SDL_Texture* canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    vector<uint32_t> argb(static_cast<size_t>(side) * side, 0);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, canvas);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    filledCircleRGBA(renderer, static_cast<Sint16>(centre), static_cast<Sint16>(centre), static_cast<Sint16>(radius),
                     255, 255, 255, 255);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), side * 4);
    SDL_SetRenderTarget(renderer, previous);
    SDL_DestroyTexture(canvas);
    return circleShapeFromPixels(argb, side, centre);
}

// The shape of a radius, read back the first time it is drawn.
const CircleShape_t& circleShape(SDL_Renderer* renderer, map<int, CircleShape_t>& shapes, int radius) {
    auto found = shapes.find(radius);
    if (found == shapes.end()) found = shapes.emplace(radius, readCircleShape(renderer, radius)).first;
    return found->second;
}

// The rows [from, to) of an image of the area whose top left corner is (left, top) on the output: cleared, then
// the circles painted from the last to the first, each over the pixels that no later circle covers, which gives
// every pixel the colour of the last circle over it. Every radius is in `shapes`, which is only read.
void paintBand(uint32_t* pixels, int width, int pitch, int from, int to, int left, int top,
               const map<int, CircleShape_t>& shapes, const vector<CircleSpan_t>& order) {
    uint32_t* const band = pixels + static_cast<ptrdiff_t>(from) * pitch;
    for (int y = 0; y < to - from; y++) std::fill_n(band + static_cast<ptrdiff_t>(y) * pitch, width, 0u);
    vector<uint8_t> covered, coveredBlocks;
    const CircleCanvas_t canvas = circleCanvas(band, width, to - from, pitch, covered, coveredBlocks);
    const CircleShape_t* shape = nullptr;
    int shapeRadius = -1;
    for (auto span = order.rbegin(); span != order.rend(); ++span) {
        for (size_t i = span->count; i-- > 0;) {
            const CircleDraw_t& c = span->first[i];
            if (c.radius != shapeRadius) {
                shape = &shapes.at(c.radius);
                shapeRadius = c.radius;
            }
            paintCircleUnder(canvas, c.x - left, c.y - top - from, *shape, opaqueArgb(c.colour));
        }
    }
}

// Paints the `count` circles into the image in two bands of rows at once, one on a second thread, when there are
// enough of them to pay for the thread and the image has two rows or more. Each pixel receives its circles in the
// same order either way.
void paintCircles(uint32_t* pixels, const SDL_Rect& area, int pitch, const map<int, CircleShape_t>& shapes,
                  const vector<CircleSpan_t>& order, size_t count, const MapPainterThreads_t& threads) {
    if (!threads.twoThreads || count < threads.circlesForTwoBands || area.h < 2) {
        paintBand(pixels, area.w, pitch, 0, area.h, area.x, area.y, shapes, order);
        return;
    }
    const int middle = area.h / 2;  // pixels
    thread lower(paintBand, pixels, area.w, pitch, middle, area.h, area.x, area.y, cref(shapes), cref(order));
    paintBand(pixels, area.w, pitch, 0, middle, area.x, area.y, shapes, order);
    lower.join();
}

// Paints the circles into an image of the part of the output that they cover and copies the image over it.
// False, with nothing drawn, when the renderer gives no image texture.
bool drawCirclesComposed(SDL_Renderer* renderer, map<int, CircleShape_t>& shapes, const vector<CircleSpan_t>& order,
                         const CircleSurvey_t& survey, const MapPainterThreads_t& threads) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    // Every radius is read back before the image is locked (reading switches the render target), and the
    // circles' extent, cut to the output, bounds the image (pixels).
    for (const int radius : survey.radii) circleShape(renderer, shapes, radius);
    const int left = max(0, survey.left), top = max(0, survey.top);
    const int right = min(width - 1, survey.right), bottom = min(height - 1, survey.bottom);
    if (left > right || top > bottom) return true;  // every circle lies outside the output
    const SDL_Rect area{left, top, right - left + 1, bottom - top + 1};
    return drawPaintedImage(renderer, area, [&](uint32_t* pixels, int32_t pitch) {
        paintCircles(pixels, area, pitch, shapes, order, survey.count, threads);
    });
}

}  // namespace

void drawCircles(SDL_Renderer* renderer, map<int, CircleShape_t>& shapes, const vector<CircleSpan_t>& order,
                 const MapPainterThreads_t& threads) {
    drawCircles(renderer, shapes, order, surveyCircles(order), threads);
}

void drawCircles(SDL_Renderer* renderer, map<int, CircleShape_t>& shapes, const vector<CircleSpan_t>& order,
                 const CircleSurvey_t& survey, const MapPainterThreads_t& threads) {
    if (survey.count == 0) return;
    // A radius beyond this needs a large read-back for few circles: such circles are drawn one by one.
    const int largestComposedRadius = 512;
    if (survey.largestRadius <= largestComposedRadius && drawCirclesComposed(renderer, shapes, order, survey, threads))
        return;
    for (const CircleSpan_t& span : order) drawCirclesOneByOne(renderer, span);
}

// ============================================================================================================
// Drawing
// ============================================================================================================

namespace {

void drawTexts(const Window2d_t& window, const vector<TextDraw_t>& texts) {
    for (const TextDraw_t& t : texts) drawText(window, t.x, t.y, t.text, t.colour);
}

// One histogram box: its white outline, its bars, then its labels.
void drawHistogramBox(const Window2d_t& window, const vector<BarDraw_t>& bars, int32_t maximum, int nbEvents, int x,
                      int y) {
    SDL_Renderer* renderer = window.renderer;
    const SDL_Rect outline{x, y, histoWidth, histoHeight};
    SDL_SetRenderDrawColor(renderer, outlineWhite.r, outlineWhite.g, outlineWhite.b, outlineWhite.a);
    SDL_RenderDrawRect(renderer, &outline);
    for (const BarDraw_t& bar : bars) {
        SDL_SetRenderDrawColor(renderer, bar.colour.r, bar.colour.g, bar.colour.b, bar.colour.a);
        SDL_RenderFillRect(renderer, &bar.rect);
    }
    drawTexts(window, histogramLabels(maximum, nbEvents, x, y, histoWidth, histoHeight));
}

}  // namespace

void drawNodes(MapView_t& view, const StepData& step, const MapFrame_t& frame) {
    nodeCircles(step, frame, view.frameCircles, view.painterThreads);
    drawCircles(view.window.renderer, view.circleShapes, view.frameCircles.order, view.frameCircles.survey,
                view.painterThreads);
}

int32_t selectionRingRadius(int32_t nodeZoom) { return 2 * nodeZoom + 3; }

void drawSelection(const MapView_t& view, const StepData& step, const MapFrame_t& frame) {
    const optional<size_t>& selected = view.navigation.pointer.selected;
    if (!selected || *selected >= step.vectGraphicNode.size()) return;
    const MapPoint_t centre = projectNode(step.vectGraphicNode[*selected], frame);
    const int32_t radius = selectionRingRadius(frame.nodeZoom);
    if (!circleFitsCoordinates(centre, radius + 1)) return;
    const SDL_Color c = selectionRingColour;
    for (int32_t r = radius; r <= radius + 1; r++)
        circleRGBA(view.window.renderer, static_cast<Sint16>(centre.x), static_cast<Sint16>(centre.y),
                   static_cast<Sint16>(r), c.r, c.g, c.b, c.a);
}

void drawDrawingModesStates(const Window2d_t& window, const MapFrame_t& frame) {
    drawTexts(window, toggleLabels(frame.filters));
}

void drawHisto(const Window2d_t& window, const histData& _vect, int _xRect, int _yRect, SDL_Color _color,
               int _nbEvents) {
    const vector<BarDraw_t> bars = histogramBars(_vect, _xRect, _yRect, histoWidth, histoHeight, _color);
    drawHistogramBox(window, bars, histogramMaximum(_vect), _nbEvents, _xRect, _yRect);
}

void drawCumulativeHisto(const Window2d_t& window, const StepData& data, int _xRect, int _yRect) {
    const vector<BarDraw_t> bars =
        cumulativeHistogramBars(data.histoTransmissions, data.histoReceptions, data.histoCollisions, data.histoIgnored,
                                data.histoTotal, _xRect, _yRect, histoWidth, histoHeight);
    drawHistogramBox(window, bars, histogramMaximum(data.histoTotal), data.nbEventsTotal, _xRect, _yRect);
}

// ============================================================================================================
// Frame
// ============================================================================================================

void renderStep(MapView_t& view, int stepNum, const StepData& data) {
    printStepLine(stepNum, data);
    redrawMap(view, stepNum, data);
}

void redrawMap(MapView_t& view, int stepNum, const StepData& data) {
    composeMap(view, stepNum, data);
    SDL_RenderPresent(view.window.renderer);
    view.navigation.frameStale = false;
}

void composeMap(MapView_t& view, int stepNum, const StepData& data) {
    const MapFrame_t frame = mapFrame(view);
    drawMapFrame(view, data, frame);
    drawValueLegend(view);
    drawNavigation(view.window, view.navigation, frame, static_cast<unsigned long>(stepNum), data);
}

void drawMapFrame(MapView_t& view, const StepData& data, const MapFrame_t& frame) {
    const Window2d_t& window = view.window;
    SDL_SetRenderDrawColor(window.renderer, 255, 255, 255, 255);
    SDL_RenderClear(window.renderer);
    drawNodes(view, data, frame);
    drawSelection(view, data, frame);
    drawDrawingModesStates(window, frame);
    const HistogramPlacement_t place = histogramPlacement(frame.windowWidth, frame.histoWidth, frame.histoHeight);
    drawHisto(window, data.histoIgnored, place.ignored.x, place.ignored.y, ignoredBars, data.nbIgnored);
    drawHisto(window, data.histoCollisions, place.collisions.x, place.collisions.y, collisionBars, data.nbCollisions);
    drawHisto(window, data.histoReceptions, place.receptions.x, place.receptions.y, receptionBars, data.nbReceptions);
    drawHisto(window, data.histoTransmissions, place.transmissions.x, place.transmissions.y, transmissionBars,
              data.nbTransmissions);
    drawCumulativeHisto(window, data, place.cumulative.x, place.cumulative.y);
}
