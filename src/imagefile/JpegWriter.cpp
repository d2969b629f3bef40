#include "imagefile/JpegWriter.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

bool OptimizesHuffmanTables(int width, int height) {
    return int64_t{width} * height <= kOptimizedHuffmanPixels;
}

// libjpeg's error manager extended with the place to jump back to and libjpeg's message.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A destination manager that hands each full buffer to the safe write's piece writer. A failure
// of that writer (an IoError such as "Disk full") must not unwind through libjpeg's C frames: it
// is kept in `failure` and libjpeg is stopped with its own error, which jumps back to Encode.
struct JpegSink {
    jpeg_destination_mgr pub;
    const WritePiece* write;
    uint8_t* buffer;             // kChunkBytes long
    std::exception_ptr failure;  // the piece writer's or the row source's
};

// The row source may throw (a read error); that must not unwind through this C-style frame
// either, so it is caught here and ends the encoding. Nothing when it failed.
JSAMPROW FetchRow(const ImageRows* rows, int y, JpegSink* sink) {
    try {
        // libjpeg reads input rows without changing them; its API just does not say const.
        return const_cast<JSAMPLE*>(rows->row(y));
    } catch (...) {
        sink->failure = std::current_exception();
        return nullptr;
    }
}

void OnFatalError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings stay quiet: the core prints nothing.
void OnOutputMessage(j_common_ptr) {}

JpegSink& SinkOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<JpegSink*>(cinfo->dest);
}

void StartBuffer(j_compress_ptr cinfo) {
    JpegSink& sink = SinkOf(cinfo);
    sink.pub.next_output_byte = sink.buffer;
    sink.pub.free_in_buffer = kChunkBytes;
}

// No object with a destructor is alive when ERREXIT jumps out of this frame.
void Deliver(j_compress_ptr cinfo, size_t count) {
    JpegSink& sink = SinkOf(cinfo);
    if (count > 0) {
        try {
            (*sink.write)(std::span<const uint8_t>(sink.buffer, count));
        } catch (...) {
            sink.failure = std::current_exception();
        }
    }
    if (sink.failure)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// libjpeg calls this when the whole buffer is full, whatever free_in_buffer says.
boolean EmptyBuffer(j_compress_ptr cinfo) {
    Deliver(cinfo, kChunkBytes);
    StartBuffer(cinfo);
    return TRUE;
}

void FinishBuffer(j_compress_ptr cinfo) {
    Deliver(cinfo, kChunkBytes - SinkOf(cinfo).pub.free_in_buffer);
}

// Plain C-style encoding: no object with a destructor lives in this frame, so longjmp out of
// libjpeg is safe. Returns false when libjpeg stopped with an error (in `errors->message`).
bool Encode(const ImageRows* raster, int quality, JpegSink* sink, JpegErrors* errors) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = OnFatalError;
    errors->pub.output_message = OnOutputMessage;
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    sink->pub.init_destination = StartBuffer;
    sink->pub.empty_output_buffer = EmptyBuffer;
    sink->pub.term_destination = FinishBuffer;
    cinfo.dest = &sink->pub;
    cinfo.image_width = static_cast<JDIMENSION>(raster->width);
    cinfo.image_height = static_cast<JDIMENSION>(raster->height);
    cinfo.input_components = 3;
    // The rows' own byte order: no converted copy.
    cinfo.in_color_space = raster->order == ChannelOrder::kRGB ? JCS_EXT_RGB : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = OptimizesHuffmanTables(raster->width, raster->height) ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = FetchRow(raster, static_cast<int>(cinfo.next_scanline), sink);
        if (row == nullptr) {
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void WriteJpegTo(const WritePiece& write, const ImageRows& raster, int quality,
                 const std::string& name) {
    std::vector<uint8_t> buffer(kChunkBytes);
    JpegSink sink{};
    sink.write = &write;
    sink.buffer = buffer.data();
    JpegErrors errors{};
    if (Encode(&raster, quality, &sink, &errors))
        return;
    // libjpeg is destroyed by now; the piece writer's own failure says more than libjpeg's
    // "Output file write error".
    if (sink.failure)
        std::rethrow_exception(sink.failure);
    throw FormatError(name + ": " + errors.message);
}

}  // namespace

void WriteJpegFile(const Raster& raster, const std::filesystem::path& path, int quality) {
    WriteJpegFile(RowsOf(raster), path, quality);
}

void WriteJpegFile(const ImageRows& raster, const std::filesystem::path& path, int quality) {
    const std::string name = path.string();
    if (quality < 1 || quality > 100)
        throw HueCastError(name + ": the JPEG quality must be from 1 to 100, not " +
                           std::to_string(quality));
    if (raster.empty())
        throw FormatError(name + ": an empty image cannot be written");
    WriteFileReplacing(path,
                       [&](const WritePiece& write) { WriteJpegTo(write, raster, quality, name); });
}

}  // namespace huecast
