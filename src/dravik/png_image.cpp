// PNG files of the export through libpng: fast deflate settings, since an exported frame should cost about what
// the window's frame costs, and a temporary file renamed once complete. libpng reports its failures by a long
// jump back to the writing function, which keeps no object that needs destroying past that point.
#include "dravik/png_image.h"

#include <png.h>

#include <csetjmp>
#include <zlib.h>

#include "dravik/output_file.h"

namespace {

// libpng's failure message, kept for the caller before the long jump back.
void keepPngError(png_structp png, png_const_charp message) {
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error != nullptr) *error = message;
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

}  // namespace

bool indexColours(const RgbImage_t& image, std::vector<uint32_t>& colours, std::vector<uint8_t>& indices) {
    const size_t bytes = pixelBytes(image.layout);
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Open addressing over 1024 slots, at most a quarter full; runs of one colour skip the table.
    const size_t slots = 1024;
    std::vector<int16_t> slotIndex(slots, -1);
    colours.clear();
    indices.resize(count);
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = image.pixels.data() + i * bytes;
        const uint32_t colour = image.layout == PixelLayout_t::RGB
                                    ? (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2])
                                    : (uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        if (i > 0 && colour == last) {
            indices[i] = lastIndex;
            continue;
        }
        size_t slot = (colour * 2654435761u) >> 22;  // the top 10 bits of a multiplicative hash
        while (slotIndex[slot] >= 0 && colours[static_cast<size_t>(slotIndex[slot])] != colour)
            slot = (slot + 1) % slots;
        if (slotIndex[slot] < 0) {
            if (colours.size() == 256) return false;
            slotIndex[slot] = static_cast<int16_t>(colours.size());
            colours.push_back(colour);
        }
        last = colour;
        lastIndex = static_cast<uint8_t>(slotIndex[slot]);
        indices[i] = lastIndex;
    }
    return true;
}

namespace {

// The rows of an image whose rows are `rowBytes` apart in `data`.
std::vector<png_bytep> imageRows(const uint8_t* data, int height, size_t rowBytes) {
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); y++) rows[y] = const_cast<png_bytep>(data + y * rowBytes);
    return rows;
}

}  // namespace

bool writePng(FILE* file, const RgbImage_t& image, std::string& error) {
    // An image of at most 256 colours (the 2D views' frames) is written with a palette: one byte a pixel for
    // deflate instead of three. The others are written in RGB.
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    const bool indexed = indexColours(image, colours, indices);
    std::vector<png_color> palette;
    for (uint32_t c : colours)
        palette.push_back(
            png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    const std::vector<png_bytep> rows =
        indexed
            ? imageRows(indices.data(), image.height, static_cast<size_t>(image.width))
            : imageRows(image.pixels.data(), image.height, static_cast<size_t>(image.width) * pixelBytes(image.layout));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepPngError, ignorePngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // The views are mostly flat colour: runs of equal bytes compress well at deflate's fastest level; in RGB the
    // "sub" filter turns a flat row into zeros, while indices compress best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // The renderer's layout is turned into RGB by libpng while it writes the rows.
    if (!indexed && image.layout == PixelLayout_t::BGRX) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool savePng(const std::string& path, const RgbImage_t& image, std::string& error) {
    OutputFile_t out;
    if (!openOutputFile(path, out, error)) return false;
    if (!writePng(out.file, image, error)) {
        discardOutputFile(out);
        return false;
    }
    return commitOutputFile(out, error);
}

bool finishBackgroundPng(BackgroundPng_t& writing, std::string& failedPath, std::string& error) {
    if (writing.thread.joinable()) writing.thread.join();
    if (writing.saved) return true;
    failedPath = writing.path;
    error = writing.error;
    return false;
}

bool startBackgroundPng(BackgroundPng_t& writing, const std::string& path, RgbImage_t& image, std::string& failedPath,
                        std::string& error) {
    if (!finishBackgroundPng(writing, failedPath, error)) return false;
    std::swap(writing.image, image);
    writing.path = path;
    writing.thread = std::thread([&writing] { writing.saved = savePng(writing.path, writing.image, writing.error); });
    return true;
}
