#include "imagefile/JpegDecoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "common/SafeFile.h"

namespace huecast {

namespace {

constexpr int64_t kMaxJpegFileBytes = int64_t{1} << 30;
constexpr size_t kReadBytes = 64 * 1024;

enum class Outcome {
    kDecoded,
    kLibraryError,
    kShorterThanPicture,
    kUnsupportedColour,
    kTooLarge,
    kOverWorkingMemory,
    kTooManyScans,
    kReadFailed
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
    int readErrno;  // for kReadFailed
};

// The file read a piece at a time, up to the size it had when it was opened.
struct FileSource {
    jpeg_source_mgr pub;
    int fd;
    uint64_t size;
    uint64_t offset;
    JOCTET buffer[kReadBytes];
};

}  // namespace

// Everything libjpeg points into lives here, on the heap, so that the reader can move.
struct JpegState {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    FileSource source;
    bool live = false;  // `cinfo` is created and not yet destroyed
    int nextRow = -1;
    int width = 0, height = 0;
    ChannelOrder order = ChannelOrder::kBGR;
    FileDescriptor file{-1};
    std::string name;
};

namespace {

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

// ---- The source: the file in pieces, ending as libjpeg's memory source ends ----

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    const uint64_t left = source->size - std::min(source->offset, source->size);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kReadBytes));
    ssize_t got = 0;
    while (want > 0) {
        got = ::pread(source->fd, source->buffer, want, static_cast<off_t>(source->offset));
        if (got >= 0 || errno != EINTR)
            break;
    }
    if (got < 0) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        errors->readErrno = errno;
        errors->failure = Outcome::kReadFailed;
        std::longjmp(errors->jump, 1);
    }
    if (got == 0) {
        // As jpeg_mem_src at the end of its buffer: the warning (an error here), then a fake
        // end marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    } else {
        source->offset += static_cast<uint64_t>(got);
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInput(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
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

// ---- Plain C-style steps: no object with a destructor lives in their frames, so longjmp out
// of libjpeg is safe. Each arms the jump for its own calls; a failure destroys the decoder. ----

Outcome Fail(JpegState* s, Outcome outcome) {
    if (s->live)
        jpeg_destroy_decompress(&s->cinfo);
    s->live = false;
    s->nextRow = -1;
    return outcome;
}

// From the top of the file to the first row.
Outcome Start(JpegState* s) {
    ErrorManager* errors = &s->errors;
    s->cinfo.err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = OnFatalError;
    errors->pub.emit_message = OnMessage;
    errors->pub.output_message = OnOutputMessage;
    errors->progress.progress_monitor = OnProgress;
    if (setjmp(errors->jump))
        return Fail(s, errors->failure);
    jpeg_create_decompress(&s->cinfo);
    s->live = true;
    s->cinfo.progress = &errors->progress;
    s->cinfo.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    FileSource* source = &s->source;
    source->offset = 0;
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInput;
    source->pub.skip_input_data = SkipInput;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    s->cinfo.src = &source->pub;
    if (source->size == 0)  // as jpeg_mem_src refuses an empty buffer
        ERREXIT(&s->cinfo, JERR_INPUT_EMPTY);
    jpeg_read_header(&s->cinfo, TRUE);
    if (s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK)
        return Fail(s, Outcome::kUnsupportedColour);
    // A claim the file's bytes cannot cover is refused before libjpeg or the picture takes any
    // memory for it.
    errors->leastBytes = LeastBytesFor(s->cinfo);
    if (errors->leastBytes > source->size) {
        errors->claimedWidth = s->cinfo.image_width;
        errors->claimedHeight = s->cinfo.image_height;
        return Fail(s, Outcome::kShorterThanPicture);
    }
    s->cinfo.out_color_space = s->order == ChannelOrder::kBGR ? JCS_EXT_BGR : JCS_EXT_RGB;
    jpeg_start_decompress(&s->cinfo);
    const uint64_t w = s->cinfo.output_width, h = s->cinfo.output_height;
    if (w * h > static_cast<uint64_t>(kMaxImagePixels))
        return Fail(s, Outcome::kTooLarge);
    s->width = static_cast<int>(w);
    s->height = static_cast<int>(h);
    s->nextRow = 0;
    return Outcome::kDecoded;
}

Outcome ReadScanlines(JpegState* s, int rows, uint8_t* into, size_t stride) {
    if (setjmp(s->errors.jump))
        return Fail(s, s->errors.failure);
    for (int r = 0; r < rows; ++r) {
        JSAMPROW row = into + stride * static_cast<size_t>(r);
        jpeg_read_scanlines(&s->cinfo, &row, 1);
    }
    s->nextRow = static_cast<int>(s->cinfo.output_scanline);
    if (s->cinfo.output_scanline == s->cinfo.output_height) {
        jpeg_finish_decompress(&s->cinfo);
        jpeg_destroy_decompress(&s->cinfo);
        s->live = false;
    }
    return Outcome::kDecoded;
}

[[noreturn]] void ThrowFor(const JpegState& s, Outcome outcome) {
    const std::string& name = s.name;
    const ErrorManager& errors = s.errors;
    switch (outcome) {
        case Outcome::kDecoded:
            break;
        case Outcome::kLibraryError:
            throw FormatError(name + ": " + errors.message);
        case Outcome::kShorterThanPicture:
            throw FormatError(name + ": the file is too short for its picture: " +
                              std::to_string(errors.claimedWidth) + " x " +
                              std::to_string(errors.claimedHeight) + " pixels take at least " +
                              std::to_string(errors.leastBytes) + " bytes, the file holds " +
                              std::to_string(s.source.size));
        case Outcome::kUnsupportedColour:
            throw FormatError(name + ": CMYK and YCCK JPEG images are not supported");
        case Outcome::kTooLarge:
            throw FormatError(name + ": the image has more than " +
                              std::to_string(kMaxImagePixels) + " pixels");
        case Outcome::kOverWorkingMemory:
            throw FormatError(name + ": decoding needs more than the " +
                              std::to_string(kMaxJpegWorkingBytes / (1024 * 1024)) +
                              " MiB of working memory a JPEG may take");
        case Outcome::kTooManyScans:
            throw FormatError(name + ": the file has more than " + std::to_string(kMaxJpegScans) +
                              " progressive scans");
        case Outcome::kReadFailed:
            throw IoErrorFromErrno(errors.readErrno, name);
    }
    throw FormatError(name + ": cannot be decoded");
}

}  // namespace

JpegRowReader::JpegRowReader(const std::filesystem::path& path, ChannelOrder order)
    : state_(std::make_unique<JpegState>()) {
    JpegState& s = *state_;
    s.name = path.string();
    s.order = order;
    s.file = OpenForReading(path);
    const int64_t size = SizeOfOpen(s.file, path);
    if (size > kMaxJpegFileBytes)
        throw FormatError(s.name + ": the file holds " + std::to_string(size) +
                          " bytes, more than the " + std::to_string(kMaxJpegFileBytes) +
                          " this reader accepts");
    s.source.fd = s.file.get();
    s.source.size = static_cast<uint64_t>(size);
    Rewind();
}

JpegRowReader::~JpegRowReader() {
    if (state_ && state_->live)
        jpeg_destroy_decompress(&state_->cinfo);
}

JpegRowReader::JpegRowReader(JpegRowReader&&) noexcept = default;
JpegRowReader& JpegRowReader::operator=(JpegRowReader&& other) noexcept {
    if (this != &other) {
        if (state_ && state_->live)
            jpeg_destroy_decompress(&state_->cinfo);
        state_ = std::move(other.state_);
    }
    return *this;
}

int JpegRowReader::width() const {
    return state_->width;
}

int JpegRowReader::height() const {
    return state_->height;
}

int JpegRowReader::nextRow() const {
    return state_->nextRow;
}

void JpegRowReader::Rewind() {
    JpegState& s = *state_;
    if (s.live)
        jpeg_destroy_decompress(&s.cinfo);
    s.live = false;
    s.nextRow = -1;
    if (const Outcome outcome = Start(&s); outcome != Outcome::kDecoded)
        ThrowFor(s, outcome);
}

void JpegRowReader::ReadRows(int rows, uint8_t* into, size_t stride) {
    JpegState& s = *state_;
    if (rows < 0 || s.nextRow < 0 || rows > s.height - s.nextRow)
        throw std::invalid_argument("JpegRowReader: no such rows left");
    if (const Outcome outcome = ReadScanlines(&s, rows, into, stride); outcome != Outcome::kDecoded)
        ThrowFor(s, outcome);
}

Raster DecodeJpegFile(const std::filesystem::path& path) {
    JpegRowReader reader(path, ChannelOrder::kBGR);
    Raster raster;
    try {
        raster.Reset(reader.width(), reader.height(), 0);
    } catch (const std::bad_alloc&) {
        throw FormatError(path.string() + ": not enough memory for the image");
    }
    reader.ReadRows(reader.height(), raster.bytes.data(), raster.stride());
    return raster;
}

}  // namespace huecast
