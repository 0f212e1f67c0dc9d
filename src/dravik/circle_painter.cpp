// The circles of the 2D map painted in memory: the survey of a frame's circles, the pixels of each radius read
// back from the circle primitive, and their painting from the last to the first into the pixels that no circle
// painted before covers, in one image drawn over the output in one copy, on one thread or two as the painter's
// threads record says. Writes the shapes record and the renderer given.
#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

#include "dravik/circle_painter.h"
#include "dravik/map_window.h"

using namespace std;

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

