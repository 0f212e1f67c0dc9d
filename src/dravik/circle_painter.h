// The circles of the 2D map as draw records (centre, radius, colour, in spans of drawing order), their survey,
// and their painter: the pixels of each radius read back from the circle primitive and painted in memory from the
// last circle to the first into uncovered pixels, with the pixels of one primitive call per circle, on one thread
// or two. Plain records and functions of the renderer and the records given.
#ifndef DRAVIK_CIRCLE_PAINTER_H
#define DRAVIK_CIRCLE_PAINTER_H

#include <SDL2/SDL.h>

#include <climits>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

// The pixels of a filled circle as runs of one row each, relative to its centre (pixels).
struct CircleRun_t {
    int dy;            // row offset, downwards
    int dxFrom, dxTo;  // first and last column offsets of the run, both filled
};
struct CircleShape_t {
    std::vector<CircleRun_t> runs;  // row by row, left to right
    int reach = 0;                  // largest row or column offset of a run, pixels
};

// One filled circle, ready for the circle primitive.
struct CircleDraw_t {
    int16_t x, y;    // centre, pixels
    int16_t radius;  // pixels
    SDL_Color colour;
};

// Circles stored one after the other, drawn in that order.
struct CircleSpan_t {
    const CircleDraw_t* first;
    size_t count;
};

// What composing circles needs to know of them: gathered as they are made, or in one reading.
struct CircleSurvey_t {
    size_t count = 0;
    int largestRadius = -1;  // pixels
    std::vector<int> radii;  // each radius drawn, once
    // Extent of the squares around the circles that their shapes are read back from, pixels.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};
// The survey with one more circle.
void surveyCircle(CircleSurvey_t& survey, const CircleDraw_t& circle);
CircleSurvey_t surveyCircles(const std::vector<CircleSpan_t>& order);
// The survey of the circles of both.
CircleSurvey_t mergedSurveys(const CircleSurvey_t& a, const CircleSurvey_t& b);

// When the painter of the 2D map shares a frame's work between two threads: the circles are built for the two
// halves of the nodes at once from `nodesForTwoThreads` nodes on, and painted into two bands of the image's rows
// at once from `circlesForTwoBands` circles on; neither unless `twoThreads`, which by default says whether the
// machine has two cores or more. One thread or two, a frame has the same pixels.
const size_t mapNodesForTwoThreads = 8192;
const size_t mapCirclesForTwoBands = 4096;
struct MapPainterThreads_t {
    bool twoThreads = std::thread::hardware_concurrency() >= 2;
    size_t nodesForTwoThreads = mapNodesForTwoThreads;  // nodes
    size_t circlesForTwoBands = mapCirclesForTwoBands;  // circles
};

// The runs of the pixels of alpha other than 0 in a side x side ARGB image whose centre pixel is
// (centre, centre).
CircleShape_t circleShapeFromPixels(const std::vector<uint32_t>& argb, int side, int centre);
// An image being painted with circles from the last drawn to the first: its pixels, one bit per pixel, set once a
// circle has painted the pixel (bit c % 8 of byte c / 8 of its row for column c), and one bit per block of 8 x 8
// pixels (block b of a row of blocks holds columns 8b to 8b + 7), set once all its pixels are.
struct CircleCanvas_t {
    uint32_t* pixels;
    int width, height, pitch;  // pixels; rows `pitch` pixels apart
    uint8_t* covered;
    size_t coverBytes;  // per row, room for a 64-bit load from any column
    uint8_t* coveredBlocks;
    size_t blockBytes;  // per row of blocks, room for a 64-bit load from any block
};
// The canvas of an image, its coverage in the vectors given, nothing covered.
CircleCanvas_t circleCanvas(uint32_t* pixels, int width, int height, int pitch, std::vector<uint8_t>& covered,
                            std::vector<uint8_t>& coveredBlocks);
// Paints the pixels of `shape` centred on (x, y) that no circle painted before covers, in `argb`, and marks them
// covered; the parts outside the image are left out. Painted from the last to the first this way, the circles
// leave every pixel in the colour of the last circle over it, and each pixel is written once.
void paintCircleUnder(const CircleCanvas_t& canvas, int x, int y, const CircleShape_t& shape, uint32_t argb);
// An opaque colour as an ARGB8888 pixel.
uint32_t opaqueArgb(SDL_Color colour);
// Draws the circles in order, one filledCircleRGBA call each.
void drawCirclesOneByOne(SDL_Renderer* renderer, CircleSpan_t circles);
// Draws the circles of the spans in order, with the pixels of drawCirclesOneByOne: composed in memory in one
// image, with the shape of each radius read back from the circle primitive into `shapes` the first time it is
// drawn (one by one beyond a radius of 512 pixels); the image is painted in two bands at once as `threads` says.
void drawCircles(SDL_Renderer* renderer, std::map<int, CircleShape_t>& shapes, const std::vector<CircleSpan_t>& order,
                 const MapPainterThreads_t& threads);
// drawCircles with the circles' survey given.
void drawCircles(SDL_Renderer* renderer, std::map<int, CircleShape_t>& shapes, const std::vector<CircleSpan_t>& order,
                 const CircleSurvey_t& survey, const MapPainterThreads_t& threads);

#endif
