// Images that the export writes: the record of an 8-bit RGB image and its writing as a PNG file through libpng,
// under a temporary name renamed once complete. The caller owns the image; only the file system is touched.
#ifndef DRAVIK_PNG_IMAGE_H
#define DRAVIK_PNG_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// An image of width x height pixels, rows from the top, 3 bytes a pixel: red, green, blue.
struct RgbImage_t {
    int width = 0, height = 0;  // pixels
    std::vector<uint8_t> pixels;
};

// Writes the image as an 8-bit RGB PNG to an open file; false, with libpng's reason in `error`, when it fails.
bool writePng(FILE* file, const RgbImage_t& image, std::string& error);
// Writes the image as a PNG file at `path`, through a temporary file in its directory; false, with the reason in
// `error` and nothing left behind, when it cannot be written.
bool savePng(const std::string& path, const RgbImage_t& image, std::string& error);

#endif
