#include "imagefile/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "imagefile/BandEncoder.h"
#include "imagefile/HuffmanDeflate.h"

namespace huecast {
namespace {

// About this many bytes of rows a band: enough for zlib to find its statistics, and for each
// core to keep busy between bands; a few of them are all the writer holds.
constexpr size_t kBandBytes = size_t{1} << 20;

// 100 dpi, the resolution QImage gives a picture made from bytes when no screen is known.
// Fixed rather than asked of QImage, which takes the screen's resolution once a window
// exists: the window's Save Image and the command line write the same bytes.
constexpr uint32_t kDotsPerMeter = 3937;

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// CMF 0x78 (deflate, 32 KB window) and FLG 0x9C (default level, check bits): the zlib header.
constexpr std::array<uint8_t, 2> kZlibHeader = {0x78, 0x9C};

// A photograph's filtered rows are mostly noise, which matching cannot shorten: Huffman codes
// made for the band's bytes (HuffmanDeflate) code them as small as zlib's default level does,
// many times faster. Other bands go through zlib: its run-length strategy first; a band
// redundant enough that run lengths take less than a quarter of its bytes (a drawing, flat
// colour), and a small picture's band, is also coded with the matching of zlib's default level,
// which can shrink such pictures many times more, and the smaller coding is kept.
constexpr size_t kRedundantRatio = 4;
constexpr size_t kSmallBandBytes = 64 * 1024;

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// A whole chunk: length, type, data and the CRC of type and data.
std::vector<uint8_t> Chunk(const char type[4], std::span<const uint8_t> data) {
    std::vector<uint8_t> chunk(12 + data.size());
    PutBigEndian(chunk.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(chunk.data() + 4, type, 4);
    if (!data.empty())
        std::memcpy(chunk.data() + 8, data.data(), data.size());
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    PutBigEndian(chunk.data() + 8 + data.size(), static_cast<uint32_t>(crc));
    return chunk;
}

// The signature, the header and the resolution, before the first band.
std::vector<uint8_t> Head(const ImageRows& rows) {
    std::vector<uint8_t> head(kSignature.begin(), kSignature.end());
    uint8_t header[13] = {};
    PutBigEndian(header, static_cast<uint32_t>(rows.width));
    PutBigEndian(header + 4, static_cast<uint32_t>(rows.height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB; compression, filter method and interlacing stay 0
    uint8_t physical[9] = {};
    PutBigEndian(physical, kDotsPerMeter);
    PutBigEndian(physical + 4, kDotsPerMeter);
    physical[8] = 1;  // per metre
    for (const std::vector<uint8_t>& chunk : {Chunk("IHDR", header), Chunk("pHYs", physical)})
        head.insert(head.end(), chunk.begin(), chunk.end());
    return head;
}

// ---- Filtering ----

uint32_t Magnitude(uint8_t v) {
    return v < 128 ? v : 256u - v;
}

// The row `cur` (`n` bytes in `order`) under the row `above` as filter type and filtered bytes
// into `out` (n + 1 bytes, red, green, blue): of None, Sub, Up, Average and Paeth the one whose
// bytes, read as signed, have the least sum of magnitudes, the earlier on a tie, as libpng
// chooses. Every filter works on each channel apart, so blue, green, red rows are filtered as
// they are and turned round only as the chosen bytes are copied. `scratch` holds 4 x n bytes.
void FilterRow(const uint8_t* cur, const uint8_t* above, size_t n, ChannelOrder order,
               uint8_t* scratch, uint8_t* out) {
    uint8_t* sub = scratch;
    uint8_t* up = scratch + n;
    uint8_t* average = scratch + 2 * n;
    uint8_t* paeth = scratch + 3 * n;
    // The first pixel has no left neighbour: Sub keeps it, Average halves the one above, and
    // Paeth predicts the one above.
    for (size_t i = 0; i < std::min<size_t>(3, n); ++i) {
        sub[i] = cur[i];
        up[i] = static_cast<uint8_t>(cur[i] - above[i]);
        average[i] = static_cast<uint8_t>(cur[i] - (above[i] >> 1));
        paeth[i] = up[i];
    }
    // One loop a filter: each then has few enough pointers for the compiler to vectorise it.
    for (size_t i = 3; i < n; ++i)
        sub[i] = static_cast<uint8_t>(cur[i] - cur[i - 3]);
    for (size_t i = 3; i < n; ++i)
        up[i] = static_cast<uint8_t>(cur[i] - above[i]);
    for (size_t i = 3; i < n; ++i)
        average[i] = static_cast<uint8_t>(cur[i] - ((cur[i - 3] + above[i]) >> 1));
    // In 16 bits, which hold every difference here: twice the lanes of int.
    for (size_t i = 3; i < n; ++i) {
        const int16_t a = cur[i - 3], b = above[i], c = above[i - 3];
        const int16_t pa = static_cast<int16_t>(std::abs(b - c));
        const int16_t pb = static_cast<int16_t>(std::abs(a - c));
        const int16_t pc = static_cast<int16_t>(std::abs(a + b - 2 * c));
        const int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        paeth[i] = static_cast<uint8_t>(cur[i] - predicted);
    }
    uint32_t sums[5] = {};
    for (size_t i = 0; i < n; ++i) {
        sums[0] += Magnitude(cur[i]);
        sums[1] += Magnitude(sub[i]);
        sums[2] += Magnitude(up[i]);
        sums[3] += Magnitude(average[i]);
        sums[4] += Magnitude(paeth[i]);
    }
    const uint8_t* candidates[5] = {cur, sub, up, average, paeth};
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (sums[f] < sums[best])
            best = f;
    out[0] = static_cast<uint8_t>(best);
    const uint8_t* chosen = candidates[best];
    if (order == ChannelOrder::kRGB) {
        std::memcpy(out + 1, chosen, n);
        return;
    }
    for (size_t i = 0; i < n; i += 3) {
        out[1 + i] = chosen[i + 2];
        out[2 + i] = chosen[i + 1];
        out[3 + i] = chosen[i];
    }
}

// ---- Compression ----

// A raw deflate stream (no zlib header or checksum) kept for the bands of one slot.
class Deflater {
  public:
    Deflater() {
        if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `in` compressed with `strategy` after the first `from` bytes of `out`, ending on a byte
    // boundary with a block that is not the last (a sync flush), or with the final block.
    void Compress(std::span<const uint8_t> in, int strategy, bool last, std::vector<uint8_t>& out,
                  size_t from) {
        deflateReset(&z_);
        deflateParams(&z_, Z_DEFAULT_COMPRESSION, strategy);
        z_.next_in = const_cast<Bytef*>(in.data());
        z_.avail_in = static_cast<uInt>(in.size());
        size_t done = from;
        for (;;) {
            out.resize(std::max(out.size(), done + deflateBound(&z_, z_.avail_in) + 64));
            z_.next_out = out.data() + done;
            z_.avail_out = static_cast<uInt>(out.size() - done);
            const int result = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
            done = out.size() - z_.avail_out;
            if (result == Z_STREAM_ERROR)
                throw std::logic_error("zlib refused the state of its stream");
            if (z_.avail_out > 0 && z_.avail_in == 0)
                break;
        }
        out.resize(done);
    }

  private:
    z_stream z_{};
};

// One band's buffers, kept from band to band.
struct PngBand {
    std::vector<uint8_t> raw;       // the row above the band, then its rows, as the source has them
    std::vector<uint8_t> filtered;  // per row: the filter type, then the filtered bytes
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> idat;     // "IDAT" and the band's stretch of the zlib stream
    std::vector<uint8_t> matched;  // the band coded with matching, when that is tried
    Deflater deflater;
    int rows = 0;
    uLong adler = 0;  // of the filtered bytes
    uLong crc = 0;    // of `idat`
};

struct PngLayout {
    size_t stride = 0;
    int bandRows = 0;
    int bands = 0;
};

PngLayout LayoutOf(const ImageRows& rows) {
    PngLayout layout;
    layout.stride = static_cast<size_t>(rows.width) * 3;
    layout.bandRows = static_cast<int>(
        std::clamp<size_t>(kBandBytes / layout.stride, 1, static_cast<size_t>(rows.height)));
    layout.bands = (rows.height + layout.bandRows - 1) / layout.bandRows;
    return layout;
}

// Takes the band's rows; the last row of the band before stays as the row above.
void FillBand(const ImageRows& rows, const PngLayout& layout, int index, PngBand& band,
              std::vector<uint8_t>& lastRow) {
    const int first = index * layout.bandRows;
    band.rows = std::min(layout.bandRows, rows.height - first);
    band.raw.resize(layout.stride * static_cast<size_t>(band.rows + 1));
    if (index == 0)
        std::fill_n(band.raw.begin(), layout.stride, uint8_t{0});
    else
        std::copy(lastRow.begin(), lastRow.end(), band.raw.begin());
    for (int r = 0; r < band.rows; ++r)
        std::memcpy(band.raw.data() + layout.stride * static_cast<size_t>(r + 1),
                    rows.row(first + r), layout.stride);
    lastRow.assign(band.raw.end() - static_cast<ptrdiff_t>(layout.stride), band.raw.end());
}

// Run lengths, and matching where it may pay, after the first `from` bytes of the IDAT data.
void CompressWithZlib(PngBand& band, bool last, size_t from) {
    band.deflater.Compress(band.filtered, Z_RLE, last, band.idat, from);
    const size_t runLengthBytes = band.idat.size() - from;
    if (runLengthBytes * kRedundantRatio < band.filtered.size() ||
        band.filtered.size() <= kSmallBandBytes) {
        band.deflater.Compress(band.filtered, Z_FILTERED, last, band.matched, 0);
        if (band.matched.size() < runLengthBytes) {
            band.idat.resize(from);
            band.idat.insert(band.idat.end(), band.matched.begin(), band.matched.end());
        }
    }
}

void EncodeBand(const PngLayout& layout, ChannelOrder order, bool first, bool last, PngBand& band) {
    const size_t stride = layout.stride;
    band.filtered.resize((stride + 1) * static_cast<size_t>(band.rows));
    band.scratch.resize(4 * stride);
    for (int r = 0; r < band.rows; ++r)
        FilterRow(band.raw.data() + stride * static_cast<size_t>(r + 1),
                  band.raw.data() + stride * static_cast<size_t>(r), stride, order,
                  band.scratch.data(),
                  band.filtered.data() + (stride + 1) * static_cast<size_t>(r));
    band.adler = adler32(1, band.filtered.data(), static_cast<uInt>(band.filtered.size()));

    band.idat.assign({'I', 'D', 'A', 'T'});
    if (first)
        band.idat.insert(band.idat.end(), kZlibHeader.begin(), kZlibHeader.end());
    const size_t from = band.idat.size();
    const ByteCounts counts = CountBytes(band.filtered);
    if (band.filtered.size() > kSmallBandBytes &&
        HuffmanCodesSuffice(counts, band.filtered.size())) {
        AppendHuffmanBlock(band.filtered, counts, last, band.idat);
    } else {
        CompressWithZlib(band, last, from);
    }
    band.crc = crc32(0, band.idat.data(), static_cast<uInt>(band.idat.size()));
}

// The band's IDAT chunk; the last one carries the zlib stream's checksum as well.
void DeliverBand(const WritePiece& write, const PngBand& band, bool last, uLong streamAdler) {
    uint8_t length[4], adler[4], crc[4];
    PutBigEndian(adler, static_cast<uint32_t>(streamAdler));
    uLong chunkCrc = band.crc;
    size_t dataBytes = band.idat.size() - 4;
    if (last) {
        chunkCrc = crc32_combine(chunkCrc, crc32(0, adler, 4), 4);
        dataBytes += 4;
    }
    PutBigEndian(length, static_cast<uint32_t>(dataBytes));
    PutBigEndian(crc, static_cast<uint32_t>(chunkCrc));
    write(length);
    write(band.idat);
    if (last)
        write(adler);
    write(crc);
}

// libpng refuses a header beyond these limits with no more than "Invalid IHDR data" when it
// reads one; said here, with the limit, before any byte is written.
void CheckPngSize(const ImageRows& rows, const std::filesystem::path& path) {
    if (rows.width > kMaxPngSide)
        throw FormatError(path.string() + ": PNG's writer limits the width to " +
                          std::to_string(kMaxPngSide) + " pixels; the image is " +
                          std::to_string(rows.width) + " pixels wide");
    if (rows.height > kMaxPngSide)
        throw FormatError(path.string() + ": PNG's writer limits the height to " +
                          std::to_string(kMaxPngSide) + " pixels; the image is " +
                          std::to_string(rows.height) + " pixels high");
}

}  // namespace

void WritePngTo(const WritePiece& write, const ImageRows& rows, const std::filesystem::path& path) {
    if (rows.empty())
        throw FormatError(path.string() + ": an empty image cannot be written");
    CheckPngSize(rows, path);
    write(Head(rows));
    const PngLayout layout = LayoutOf(rows);
    std::vector<PngBand> bands(static_cast<size_t>(BandSlotsFor(layout.bands)));
    std::vector<uint8_t> lastRow;
    uLong streamAdler = adler32(0, nullptr, 0);
    EncodeInBands(
        layout.bands,
        {.fill = [&](int index, int slot) { FillBand(rows, layout, index, bands[slot], lastRow); },
         .encode =
             [&](int index, int slot) {
                 EncodeBand(layout, rows.order, index == 0, index == layout.bands - 1, bands[slot]);
             },
         .deliver =
             [&](int index, int slot) {
                 const PngBand& band = bands[slot];
                 streamAdler = adler32_combine(streamAdler, band.adler,
                                               static_cast<z_off_t>(band.filtered.size()));
                 DeliverBand(write, band, index == layout.bands - 1, streamAdler);
             }});
    write(Chunk("IEND", {}));
}

void WritePngFile(const ImageRows& rows, const std::filesystem::path& path) {
    if (!rows.empty())
        CheckPngSize(rows, path);
    WriteFileReplacing(path, [&](const WritePiece& write) { WritePngTo(write, rows, path); });
}

}  // namespace huecast
