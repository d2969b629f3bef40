#include "imagefile/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

constexpr int64_t kMaxJpegFileBytes = int64_t{1} << 30;

enum class Outcome {
    kDecoded,
    kLibraryError,
    kShorterThanPicture,
    kUnsupportedColour,
    kTooLarge,
    kOutOfMemory,
    kOverWorkingMemory,
    kTooManyScans
};

// libjpeg's error manager extended with the place to jump back to and the message to report,
// and the progress monitor that counts scans.
struct ErrorManager {
    jpeg_error_mgr pub;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    Outcome failure;
    char message[JMSG_LENGTH_MAX];
    // For kShorterThanPicture: the picture the headers claim, and what it takes at the least.
    uint32_t claimedWidth, claimedHeight;
    uint64_t leastBytes;
};

void OnFatalError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    // Without a backing store, libjpeg says this when a whole-image buffer would pass the
    // working-memory limit: the budget, not a broken file.
    const int code = cinfo->err->msg_code;
    errors->failure = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY
                          ? Outcome::kOverWorkingMemory
                          : Outcome::kLibraryError;
    std::longjmp(errors->jump, 1);
}

// Warnings stay quiet, except that data ending before the image does is an error, with or
// without an end marker after it: libjpeg would fill the rest with grey and call it a success.
void OnMessage(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        OnFatalError(cinfo);
}

void OnOutputMessage(j_common_ptr) {}

// Each scan of a progressive file is a pass over the whole picture; a file of thousands of
// empty scans would keep the decoder busy for minutes.
void OnProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= kMaxJpegScans)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->failure = Outcome::kTooManyScans;
    std::longjmp(errors->jump, 1);
}

// The fewest bytes of entropy-coded data that can hold the picture the headers claim: every
// block of every component carries a Huffman code for its DC difference and one to end it, a bit
// each at the least; a progressive file codes each block's DC at least once. Arithmetic coding
// can take less than a bit a block, so it has no such floor (0).
uint64_t LeastBytesFor(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code)
        return 0;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        blocks += uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    const uint64_t bitsPerBlock = cinfo.progressive_mode ? 1 : 2;
    return blocks * bitsPerBlock / 8;
}

// Plain C-style decoding: no object with a destructor lives in this frame, so longjmp out of
// libjpeg is safe. `pixels` belongs to the caller.
Outcome Decode(const uint8_t* data, size_t size, std::vector<uint8_t>* pixels, int* width,
               int* height, ErrorManager* errors) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = OnFatalError;
    errors->pub.emit_message = OnMessage;
    errors->pub.output_message = OnOutputMessage;
    errors->progress.progress_monitor = OnProgress;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors->failure;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &errors->progress;
    cinfo.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kUnsupportedColour;
    }
    // A claim the file's bytes cannot cover is refused before libjpeg or the picture takes any
    // memory for it.
    errors->leastBytes = LeastBytesFor(cinfo);
    if (errors->leastBytes > size) {
        errors->claimedWidth = cinfo.image_width;
        errors->claimedHeight = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kShorterThanPicture;
    }
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const uint64_t w = cinfo.output_width, h = cinfo.output_height;
    if (w * h > static_cast<uint64_t>(kMaxImagePixels)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kTooLarge;
    }
    try {
        pixels->assign(w * h * 3, 0);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kOutOfMemory;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels->data() + uint64_t{cinfo.output_scanline} * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return Outcome::kDecoded;
}

}  // namespace

Raster DecodeJpegFile(const std::filesystem::path& path) {
    const std::vector<uint8_t> data = ReadFileBytes(path, kMaxJpegFileBytes);
    Raster raster;
    ErrorManager errors{};
    const std::string name = path.string();
    switch (
        Decode(data.data(), data.size(), &raster.bytes, &raster.width, &raster.height, &errors)) {
        case Outcome::kDecoded:
            return raster;
        case Outcome::kLibraryError:
            throw FormatError(name + ": " + errors.message);
        case Outcome::kShorterThanPicture:
            throw FormatError(name + ": the file is too short for its picture: " +
                              std::to_string(errors.claimedWidth) + " x " +
                              std::to_string(errors.claimedHeight) + " pixels take at least " +
                              std::to_string(errors.leastBytes) + " bytes, the file holds " +
                              std::to_string(data.size()));
        case Outcome::kUnsupportedColour:
            throw FormatError(name + ": CMYK and YCCK JPEG images are not supported");
        case Outcome::kTooLarge:
            throw FormatError(name + ": the image has more than " +
                              std::to_string(kMaxImagePixels) + " pixels");
        case Outcome::kOutOfMemory:
            throw FormatError(name + ": not enough memory for the image");
        case Outcome::kOverWorkingMemory:
            throw FormatError(name + ": decoding needs more than the " +
                              std::to_string(kMaxJpegWorkingBytes / (1024 * 1024)) +
                              " MiB of working memory a JPEG may take");
        case Outcome::kTooManyScans:
            throw FormatError(name + ": the file has more than " + std::to_string(kMaxJpegScans) +
                              " progressive scans");
    }
    throw FormatError(name + ": cannot be decoded");
}

}  // namespace huecast
