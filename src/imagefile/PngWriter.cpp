#include "imagefile/PngWriter.h"

#include <png.h>

#include <QImage>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "common/Errors.h"

namespace huecast {
namespace {

// What libpng's callbacks share. A failure of the piece writer (an IoError such as "Disk full")
// or of the row source must not unwind through libpng's C frames: it is kept in `failure` and
// libpng is stopped with its own error, which jumps back to Encode.
struct PngSink {
    const WritePiece* write = nullptr;
    std::exception_ptr failure;
    char message[256]{};  // libpng's error message
};

PngSink& SinkOf(png_structp png) {
    return *static_cast<PngSink*>(png_get_error_ptr(png));
}

void OnError(png_structp png, png_const_charp message) {
    std::snprintf(SinkOf(png).message, sizeof SinkOf(png).message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings stay quiet: the core prints nothing.
void OnWarning(png_structp, png_const_charp) {}

// No object with a destructor is alive when png_error jumps out of this frame.
void Deliver(png_structp png, png_bytep data, size_t length) {
    PngSink& sink = SinkOf(png);
    try {
        (*sink.write)(std::span<const uint8_t>(data, length));
    } catch (...) {
        sink.failure = std::current_exception();
    }
    if (sink.failure)
        png_error(png, "write failed");
}

void Flush(png_structp) {}

const uint8_t* FetchRow(const ImageRows* rows, int y, PngSink* sink) {
    try {
        return rows->row(y);
    } catch (...) {
        sink->failure = std::current_exception();
        return nullptr;
    }
}

// Plain C-style encoding: no object with a destructor lives in this frame, so longjmp out of
// libpng is safe. Returns false when libpng stopped with an error or a row could not be had.
bool Encode(const ImageRows* rows, int dotsPerMeter, PngSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, Deliver, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows->width),
                 static_cast<png_uint_32>(rows->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (dotsPerMeter > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(dotsPerMeter),
                     static_cast<png_uint_32>(dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // libpng turns the rows round into its own buffer; the caller's rows stay as they are.
    if (rows->order == ChannelOrder::kBGR)
        png_set_bgr(png);
    for (int y = 0; y < rows->height; ++y) {
        const uint8_t* row = FetchRow(rows, y, sink);
        if (row == nullptr) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// 100 dpi, the resolution QImage gives a picture made from bytes when no screen is known.
// Fixed rather than asked of QImage, which takes the screen's resolution once a window
// exists: the window's Save Image and the command line write the same bytes.
constexpr int kDotsPerMeter = 3937;

// libpng refuses a header beyond its default user limits (which this writer does not change)
// with no more than "Invalid IHDR data"; said here, with the limit, before any byte is written.
void CheckPngSize(const ImageRows& rows, const std::filesystem::path& path) {
    if (rows.width > PNG_USER_WIDTH_MAX)
        throw FormatError(path.string() + ": PNG's writer limits the width to " +
                          std::to_string(PNG_USER_WIDTH_MAX) + " pixels; the image is " +
                          std::to_string(rows.width) + " pixels wide");
    if (rows.height > PNG_USER_HEIGHT_MAX)
        throw FormatError(path.string() + ": PNG's writer limits the height to " +
                          std::to_string(PNG_USER_HEIGHT_MAX) + " pixels; the image is " +
                          std::to_string(rows.height) + " pixels high");
}

}  // namespace

void WritePngTo(const WritePiece& write, const ImageRows& rows, const std::filesystem::path& path) {
    if (rows.empty())
        throw FormatError(path.string() + ": an empty image cannot be written");
    CheckPngSize(rows, path);
    PngSink sink;
    sink.write = &write;
    if (Encode(&rows, kDotsPerMeter, &sink))
        return;
    // libpng is destroyed by now; the piece writer's or the row source's own failure says more
    // than libpng's.
    if (sink.failure)
        std::rethrow_exception(sink.failure);
    throw FormatError(path.string() + ": " +
                      (sink.message[0] != '\0' ? sink.message : "libpng could not start"));
}

void WritePngFile(const ImageRows& rows, const std::filesystem::path& path) {
    if (!rows.empty())
        CheckPngSize(rows, path);
    WriteFileReplacing(path, [&](const WritePiece& write) { WritePngTo(write, rows, path); });
}

}  // namespace huecast
