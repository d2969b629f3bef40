#include "imagefile/TiffWriter.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <tiffvers.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "common/SafeFile.h"
#include "imagefile/BandEncoder.h"
#include "imagefile/HuffmanDeflate.h"

namespace huecast {
namespace {

constexpr size_t kStripBytes = 64 * 1024;
// Deflate strips are compressed on every core this many at a time (about 1 MB of rows).
constexpr int kStripsPerBand = 16;
// A strip of noise (a photograph's, after prediction) is coded with Huffman codes made for it
// alone (HuffmanDeflate), as small as zlib's default level makes it and several times faster;
// any other strip with libdeflate at libtiff's own level for Deflate (zlib's default), whose
// matching shrinks runs and patterns many times more.
constexpr int kDeflateLevel = 6;
// A zlib stream's header: deflate with a 32 KB window (CMF 0x78), the fastest level (FLG 0x01,
// which makes the pair a multiple of 31 as the format asks).
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

// What libtiff's callbacks report back. They run inside libtiff's C frames, so they never throw:
// they note the failure here and return libtiff's error value, and the caller throws after.
struct TiffTarget {
    int fd = -1;
    int ioErrno = 0;      // the first failed read, write or seek
    char message[512]{};  // libtiff's first error message
    WritebackPacer pacer;
};

TiffTarget& TargetOf(thandle_t handle) {
    return *static_cast<TiffTarget*>(handle);
}

void NoteErrno(TiffTarget& target) {
    if (target.ioErrno == 0)
        target.ioErrno = errno;
}

tmsize_t ReadProc(thandle_t handle, void* into, tmsize_t size) {
    TiffTarget& target = TargetOf(handle);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::read(target.fd, static_cast<char*>(into) + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            NoteErrno(target);
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

tmsize_t WriteProc(thandle_t handle, void* from, tmsize_t size) {
    TiffTarget& target = TargetOf(handle);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(target.fd, static_cast<const char*>(from) + done,
                                    static_cast<size_t>(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            NoteErrno(target);
            return -1;
        }
        done += put;
    }
    target.pacer.Wrote(target.fd, static_cast<size_t>(done));
    return done;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffTarget& target = TargetOf(handle);
    const off_t at = ::lseek(target.fd, static_cast<off_t>(offset), whence);
    if (at < 0) {
        NoteErrno(target);
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(at);
}

toff_t SizeProc(thandle_t handle) {
    struct stat info {};
    if (::fstat(TargetOf(handle).fd, &info) != 0) {
        NoteErrno(TargetOf(handle));
        return 0;
    }
    return static_cast<toff_t>(info.st_size);
}

// The descriptor belongs to the safe write, which flushes and closes it.
int CloseProc(thandle_t) {
    return 0;
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

#if defined(TIFFLIB_AT_LEAST) && TIFFLIB_AT_LEAST(4, 5, 0)

// Per-handle handlers: the message stays with this file, and nothing is printed from the core.
int OnTiffError(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    auto* target = static_cast<TiffTarget*>(userData);
    if (target->message[0] != '\0')
        return 1;
    constexpr size_t kSize = sizeof target->message;
    size_t used = 0;
    if (module != nullptr && module[0] != '\0') {
        const int prefix = std::snprintf(target->message, kSize, "%s: ", module);
        used = prefix > 0 ? std::min(static_cast<size_t>(prefix), kSize - 1) : 0;
    }
    std::vsnprintf(target->message + used, kSize - used, format, args);
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* OpenForWriting(const std::string& name, TiffTarget* target) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, target);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, target);
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), "w", target, ReadProc, WriteProc, SeekProc,
                                   CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

#else

// Before libtiff 4.5 the handlers are process-wide. Silent ones are harmless to anyone else in
// the process; the failure still comes back as the return value of the call that failed, and
// the message then says only what HueCast knows.
TIFF* OpenForWriting(const std::string& name, TiffTarget* target) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return TIFFClientOpen(name.c_str(), "w", target, ReadProc, WriteProc, SeekProc, CloseProc,
                          SizeProc, MapProc, UnmapProc);
}

#endif

// TIFFCleanup frees the handle (flushing what it still holds into the temporary file, which a
// failed write removes anyway); CloseProc has nothing to close.
struct TiffCleanup {
    void operator()(TIFF* tiff) const { TIFFCleanup(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCleanup>;

[[noreturn]] void ThrowTiffFailure(const TiffTarget& target, const std::string& name) {
    if (target.ioErrno != 0)
        throw IoErrorFromErrno(target.ioErrno, name);
    if (target.message[0] != '\0')
        throw FormatError(name + ": " + target.message);
    throw FormatError(name + ": libtiff could not write the image");
}

uint16_t CompressionTag(TiffCompression compression) {
    switch (compression) {
        case TiffCompression::kLzw:
            return COMPRESSION_LZW;
        case TiffCompression::kDeflate:
            return COMPRESSION_ADOBE_DEFLATE;
        case TiffCompression::kNone:
            break;
    }
    return COMPRESSION_NONE;
}

bool SetTags(TIFF* tiff, const ImageRows& raster, uint32_t rowsPerStrip,
             TiffCompression compression) {
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(raster.width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(raster.height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
              TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0) &&
              TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0) &&
              TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, CompressionTag(compression));
    if (ok && compression != TiffCompression::kNone)
        ok = TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    return ok;
}

// Rows `first` to `first + rows - 1` of the image in TIFF's red, green, blue order.
void FillStrip(const ImageRows& image, int first, int rows, std::vector<uint8_t>& strip) {
    const size_t stride = static_cast<size_t>(image.width) * 3;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* in = image.row(first + r);
        uint8_t* out = strip.data() + stride * static_cast<size_t>(r);
        if (image.order == ChannelOrder::kRGB) {
            std::memcpy(out, in, stride);
            continue;
        }
        for (size_t i = 0; i < stride; i += 3) {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
        }
    }
}

struct StripLayout {
    size_t stride = 0;
    int rowsPerStrip = 0;
    int strips = 0;
};

// Uncompressed and LZW strips one at a time; the encoders may change the buffer (prediction
// works in place).
void WriteStripsInTurn(TIFF* tiff, const ImageRows& raster, const StripLayout& layout,
                       TiffCompression compression, const TiffTarget& target,
                       const std::string& name) {
    std::vector<uint8_t> strip(layout.stride * static_cast<size_t>(layout.rowsPerStrip));
    for (int index = 0; index < layout.strips; ++index) {
        const int first = index * layout.rowsPerStrip;
        const int rows = std::min(layout.rowsPerStrip, raster.height - first);
        FillStrip(raster, first, rows, strip);
        const tmsize_t bytes = static_cast<tmsize_t>(layout.stride * static_cast<size_t>(rows));
        // Uncompressed, the encoded strip is the strip itself: written as it stands, without
        // libtiff's copy of it.
        const tmsize_t written =
            compression == TiffCompression::kNone
                ? TIFFWriteRawStrip(tiff, static_cast<uint32_t>(index), strip.data(), bytes)
                : TIFFWriteEncodedStrip(tiff, static_cast<uint32_t>(index), strip.data(), bytes);
        if (written < 0)
            ThrowTiffFailure(target, name);
    }
}

// Horizontal differencing (predictor 2) of one row of 8-bit RGB, in place: each byte less the
// same channel of the pixel before it, as libtiff's encoder does before compressing.
void Difference(uint8_t* row, size_t stride) {
    for (size_t i = stride; i-- > 3;)
        row[i] = static_cast<uint8_t>(row[i] - row[i - 3]);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The strips of one band and their compressed bytes, kept from band to band.
struct DeflateBand {
    std::vector<uint8_t> rows;
    std::vector<std::vector<uint8_t>> packed;
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
    int firstStrip = 0, strips = 0, rowCount = 0;
};

void FillDeflateBand(const ImageRows& raster, const StripLayout& layout, int index,
                     DeflateBand& band) {
    band.firstStrip = index * kStripsPerBand;
    band.strips = std::min(kStripsPerBand, layout.strips - band.firstStrip);
    const int firstRow = band.firstStrip * layout.rowsPerStrip;
    band.rowCount = std::min(band.strips * layout.rowsPerStrip, raster.height - firstRow);
    band.rows.resize(layout.stride * static_cast<size_t>(band.rowCount));
    FillStrip(raster, firstRow, band.rowCount, band.rows);
}

void CompressDeflateBand(const StripLayout& layout, DeflateBand& band) {
    if (!band.compressor)
        band.compressor.reset(libdeflate_alloc_compressor(kDeflateLevel));
    if (!band.compressor)
        throw std::bad_alloc();
    band.packed.resize(kStripsPerBand);
    const size_t stripBytes = layout.stride * static_cast<size_t>(layout.rowsPerStrip);
    for (int s = 0; s < band.strips; ++s) {
        uint8_t* strip = band.rows.data() + stripBytes * static_cast<size_t>(s);
        const size_t bytes = std::min(stripBytes, band.rows.size() - stripBytes * s);
        for (size_t row = 0; row < bytes; row += layout.stride)
            Difference(strip + row, layout.stride);
        std::vector<uint8_t>& packed = band.packed[static_cast<size_t>(s)];
        const std::span<const uint8_t> rows(strip, bytes);
        const ByteCounts counts = CountBytes(rows);
        if (HuffmanCodesSuffice(counts, bytes)) {
            packed.assign(std::begin(kZlibHeader), std::end(kZlibHeader));
            AppendHuffmanBlock(rows, counts, true, packed);
            const uLong adler = adler32(1, strip, static_cast<uInt>(bytes));
            for (int shift = 24; shift >= 0; shift -= 8)
                packed.push_back(static_cast<uint8_t>(adler >> shift));
            continue;
        }
        packed.resize(libdeflate_zlib_compress_bound(band.compressor.get(), bytes));
        packed.resize(libdeflate_zlib_compress(band.compressor.get(), strip, bytes, packed.data(),
                                               packed.size()));
    }
}

// Deflate strips compressed a band at a time on every core, and handed to libtiff as they are.
void WriteDeflateStrips(TIFF* tiff, const ImageRows& raster, const StripLayout& layout,
                        const TiffTarget& target, const std::string& name) {
    const int bands = (layout.strips + kStripsPerBand - 1) / kStripsPerBand;
    std::vector<DeflateBand> slots(static_cast<size_t>(BandSlotsFor(bands)));
    EncodeInBands(
        bands,
        {.fill = [&](int index, int slot) { FillDeflateBand(raster, layout, index, slots[slot]); },
         .encode = [&](int, int slot) { CompressDeflateBand(layout, slots[slot]); },
         .deliver =
             [&](int, int slot) {
                 const DeflateBand& band = slots[slot];
                 for (int s = 0; s < band.strips; ++s) {
                     const std::vector<uint8_t>& packed = band.packed[s];
                     if (TIFFWriteRawStrip(tiff, static_cast<uint32_t>(band.firstStrip + s),
                                           const_cast<uint8_t*>(packed.data()),
                                           static_cast<tmsize_t>(packed.size())) < 0)
                         ThrowTiffFailure(target, name);
                 }
             }});
}

void WriteTiffTo(int fd, const ImageRows& raster, const std::string& name,
                 TiffCompression compression) {
    TiffTarget target;  // outlives the handle, whose callbacks point at it
    target.fd = fd;
    TiffHandle tiff(OpenForWriting(name, &target));
    if (!tiff)
        ThrowTiffFailure(target, name);
    StripLayout layout;
    layout.stride = static_cast<size_t>(raster.width) * 3;
    layout.rowsPerStrip = static_cast<int>(
        std::clamp<size_t>(kStripBytes / layout.stride, 1, static_cast<size_t>(raster.height)));
    layout.strips = (raster.height + layout.rowsPerStrip - 1) / layout.rowsPerStrip;
    if (!SetTags(tiff.get(), raster, static_cast<uint32_t>(layout.rowsPerStrip), compression))
        ThrowTiffFailure(target, name);
    if (compression == TiffCompression::kDeflate) {
        WriteDeflateStrips(tiff.get(), raster, layout, target, name);
    } else {
        WriteStripsInTurn(tiff.get(), raster, layout, compression, target, name);
    }
    if (!TIFFWriteDirectory(tiff.get()))
        ThrowTiffFailure(target, name);
}

}  // namespace

void WriteTiffFile(const Raster& raster, const std::filesystem::path& path,
                   TiffCompression compression) {
    WriteTiffFile(RowsOf(raster), path, compression);
}

void WriteTiffFile(const ImageRows& raster, const std::filesystem::path& path,
                   TiffCompression compression) {
    const std::string name = path.string();
    if (raster.empty())
        throw FormatError(name + ": an empty image cannot be written");
    WriteFileReplacingAt(path, [&](int fd) { WriteTiffTo(fd, raster, name, compression); });
}

}  // namespace huecast
