/*
 * Measures reference compressed sizes of a raster whose rows hold blue, green, red bytes per
 * pixel. The PNG path keeps no file: libpng writes into a callback that only adds up lengths. The
 * TIFF path writes a real file in the given folder, takes its size and removes it. Both hand the
 * encoders RGB: libpng swaps the bytes itself, while the TIFF path swaps each pixel into a strip
 * buffer. Failures from either path surface as std::runtime_error.
 */
#include "ZlibReference.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>
#include <vector>

namespace huecast::bench {
namespace {

// The io pointer is the caller's int64_t counter; each chunk libpng emits only adds its length,
// and the bytes themselves are dropped.
void CountBytes(png_structp png, png_bytep, size_t length) {
    *static_cast<int64_t*>(png_get_io_ptr(png)) += static_cast<int64_t>(length);
}

void NoFlush(png_structp) {}

// C-style: nothing with a destructor lives in this frame, which libpng may longjmp out of.
bool CountPng(const Raster* image, int64_t* bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, which then returns nonzero; the
    // structs are destroyed and false is returned.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, CountBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Set after the header is written: the rows passed below are BGR, and libpng swaps them to RGB
    // as it encodes.
    png_set_bgr(png);
    for (int y = 0; y < image->height; ++y)
        png_write_row(png, image->row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int64_t LibpngDefaultBytes(const Raster& image) {
    int64_t bytes = 0;
    if (!CountPng(&image, &bytes))
        throw std::runtime_error("libpng could not encode the reference PNG");
    return bytes;
}

int64_t ZlibTiffBytes(const Raster& image, const std::filesystem::path& folder) {
    const auto path = folder / "zlib-reference.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("libtiff could not open " + path.string());
    const size_t stride = static_cast<size_t>(image.width) * 3;
    // Rows that fit in 64 KB, at least one and at most the height; e.g. width 1000 gives a stride
    // of 3000 and 65536 / 3000 = 21 rows per strip.
    const auto rowsPerStrip = static_cast<uint32_t>(
        std::clamp<size_t>(64 * 1024 / stride, 1, static_cast<size_t>(image.height)));
    // The && chain stops at the first refused field, and a false ok skips the strip loop entirely.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
              TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
              TIFFSetField(tiff, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    std::vector<uint8_t> strip(stride * rowsPerStrip);
    for (uint32_t first = 0, index = 0; ok && first < static_cast<uint32_t>(image.height);
         first += rowsPerStrip, ++index) {
        // The last strip can be short: a height of 50 with 21 rows per strip gives strips of 21,
        // 21 and 8 rows.
        const uint32_t rows = std::min(rowsPerStrip, static_cast<uint32_t>(image.height) - first);
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* in = image.row(static_cast<int>(first + r));
            uint8_t* out = strip.data() + stride * r;
            // Swaps bytes 0 and 2 of each pixel, turning the raster's BGR into the RGB the
            // photometric tag declares.
            for (size_t i = 0; i < stride; i += 3) {
                out[i] = in[i + 2];
                out[i + 1] = in[i + 1];
                out[i + 2] = in[i];
            }
        }
        ok = TIFFWriteEncodedStrip(tiff, index, strip.data(),
                                   static_cast<tmsize_t>(stride * rows)) >= 0;
    }
    // Closing flushes the buffered strips, so file_size below sees the finished file.
    TIFFClose(tiff);
    if (!ok)
        throw std::runtime_error("libtiff could not write " + path.string());
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace huecast::bench
