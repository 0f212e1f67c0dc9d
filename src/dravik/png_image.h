// Images that the export writes: the record of an 8-bit RGB image and its writing as a PNG file through libpng,
// under a temporary name renamed once complete, here or by a thread of its own. The caller owns the image and the
// record of a file written by a thread; only the file system is touched.
#ifndef DRAVIK_PNG_IMAGE_H
#define DRAVIK_PNG_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// The bytes of one pixel: red, green, blue; or blue, green, red and one unused byte, as the 2D renderer's
// output holds them (read back without a conversion).
enum class PixelLayout_t { RGB, BGRX };

// An image of width x height pixels, rows from the top, in `layout`.
struct RgbImage_t {
    int width = 0, height = 0;  // pixels
    std::vector<uint8_t> pixels;
    PixelLayout_t layout = PixelLayout_t::RGB;
};
// Bytes of one pixel of a layout.
inline size_t pixelBytes(PixelLayout_t layout) { return layout == PixelLayout_t::RGB ? 3 : 4; }

// The colours of an image (0xRRGGBB, in the order met) and each pixel's index among them, when it has at most 256
// colours; false otherwise.
bool indexColours(const RgbImage_t& image, std::vector<uint32_t>& colours, std::vector<uint8_t>& indices);
// Writes the image as an 8-bit PNG (with a palette when it has at most 256 colours, in RGB otherwise; no alpha) to
// an open file; false, with libpng's reason in `error`, when it
// fails.
bool writePng(FILE* file, const RgbImage_t& image, std::string& error);
// Writes the image as a PNG file at `path`, through a temporary file in its directory; false, with the reason in
// `error` and nothing left behind, when it cannot be written.
bool savePng(const std::string& path, const RgbImage_t& image, std::string& error);

// A PNG file written by a thread of its own, so that the next frame is drawn meanwhile: the record owns the image
// being written and the outcome, which the thread writes and its caller reads once it has joined it.
struct BackgroundPng_t {
    std::thread thread;
    RgbImage_t image;
    std::string path;
    bool saved = true;
    std::string error;
};
// Starts writing `image` to `path`, after the file started before is finished: the image is swapped into the
// record, `image` receiving the buffer of the image before (to be filled again without a new allocation). False,
// with that file's path and reason, when the file before could not be written; nothing is started then.
bool startBackgroundPng(BackgroundPng_t& writing, const std::string& path, RgbImage_t& image, std::string& failedPath,
                        std::string& error);
// Waits for the file being written, if any; false, with its path and reason, when it could not be written.
bool finishBackgroundPng(BackgroundPng_t& writing, std::string& failedPath, std::string& error);

#endif
