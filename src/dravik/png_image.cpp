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

bool writePng(FILE* file, const RgbImage_t& image, std::string& error) {
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    const size_t rowBytes = static_cast<size_t>(image.width) * pixelBytes(image.layout);
    for (size_t y = 0; y < rows.size(); y++) rows[y] = const_cast<png_bytep>(image.pixels.data() + y * rowBytes);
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
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The views are mostly flat colour: runs of equal bytes compress well at deflate's fastest level, with the
    // "sub" filter turning a flat row into zeros.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // The renderer's layout is turned into RGB by libpng while it writes the rows.
    if (image.layout == PixelLayout_t::BGRX) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, rows.data());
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
