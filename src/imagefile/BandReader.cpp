#include "imagefile/BandReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <stdexcept>

#include "common/Errors.h"
#include "imagefile/ImageExtension.h"
#include "imagefile/InputFile.h"
#include "imagefile/TiffReader.h"

namespace huecast {
namespace {

constexpr uint16_t kShort = 3;
constexpr int64_t kMaxTiffBytes = INT32_MAX;         // as TFileTiff
constexpr int64_t kMaxBmpFileBytes = int64_t{1} << 30;  // as DecodeWithQImage
constexpr uint64_t kBmpHeadersBytes = 54;            // file header and 40-byte info header
constexpr size_t kMaxStrips = 65535;                 // TGraphicTiff counts strips in 16 bits

// The open file and its size. Throws IoError as the whole-file reader would: a FIFO or device
// is refused at once rather than waited on.
std::pair<FileDescriptor, int64_t> OpenWithSize(const std::filesystem::path& path) {
    FileDescriptor fd = OpenImageInput(path);
    const uint64_t size = SizeOfImageInput(fd, path);
    return {std::move(fd), static_cast<int64_t>(size)};
}

// The header and the one directory of a TIFF, read from the file in its byte order and bounded
// by its size exactly as TFileTiff bounds the bytes it holds.
class TiffProbe {
  public:
    TiffProbe(int fd, int64_t size, const std::string& path) : fd_(fd), size_(size), path_(path) {}

    bool Inside(uint64_t offset, uint64_t length) const {
        const uint64_t size = static_cast<uint64_t>(size_);
        return length <= size && offset <= size - length;
    }
    std::optional<std::vector<uint8_t>> Read(uint64_t offset, uint64_t length) const {
        if (!Inside(offset, length))
            return std::nullopt;
        std::vector<uint8_t> bytes(length);
        if (!ReadExactlyAt(fd_, offset, length, bytes.data(), path_))
            return std::nullopt;
        return bytes;
    }
    void SetLittleEndian(bool little) { little_ = little; }
    bool LittleEndian() const { return little_; }
    uint16_t Get16(const uint8_t* p) const {
        return little_ ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
    }
    uint32_t Get32(const uint8_t* p) const {
        return little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                             uint32_t(p[3]) << 24
                       : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                             uint32_t(p[3]);
    }

    // TGraphicTiff::EntryValues over the file.
    std::optional<std::vector<uint32_t>> EntryValues(const TiffEntry& entry) const {
        const uint64_t width = entry.fieldType == kShort ? 2 : 4;
        const uint64_t total = width * entry.count;
        std::vector<uint32_t> values;
        if (total <= 4) {
            for (uint32_t i = 0; i < entry.count; ++i)
                values.push_back(width == 4 ? entry.value : Get16(entry.valueBytes + width * i));
            return values;
        }
        const auto bytes = Read(entry.valueOffset, total);
        if (!bytes)
            return std::nullopt;
        for (uint32_t i = 0; i < entry.count; ++i) {
            const uint8_t* p = bytes->data() + width * i;
            values.push_back(width == 2 ? Get16(p) : Get32(p));
        }
        return values;
    }

  private:
    int fd_;
    int64_t size_;
    const std::string& path_;
    bool little_ = true;
};

// The entries of the file's only directory; nothing when the file holds none, more than one, or
// one whose table the file cuts short.
std::optional<std::vector<TiffEntry>> ReadOnlyDirectory(TiffProbe& probe) {
    const auto header = probe.Read(0, 8);
    if (!header)
        return std::nullopt;
    const uint8_t* h = header->data();
    if (h[0] == 'I' && h[1] == 'I')
        probe.SetLittleEndian(true);
    else if (h[0] == 'M' && h[1] == 'M')
        probe.SetLittleEndian(false);
    else
        return std::nullopt;
    if (probe.Get16(h + 2) != 42)
        return std::nullopt;
    const uint32_t offset = probe.Get32(h + 4);
    if (offset < 8)
        return std::nullopt;
    const auto count = probe.Read(offset, 2);
    if (!count)
        return std::nullopt;
    const uint16_t declared = probe.Get16(count->data());
    const auto table = probe.Read(uint64_t{offset} + 2, 12u * declared + 4u);
    if (!table)
        return std::nullopt;
    const uint32_t next = probe.Get32(table->data() + 12u * declared);
    // A chain that leads back to this directory ends at it, as in TFileTiff.
    if (next >= 8 && next != offset)
        return std::nullopt;
    std::vector<TiffEntry> entries;
    for (uint16_t i = 0; i < declared; ++i) {
        const uint8_t* at = table->data() + 12u * i;
        TiffEntry entry;
        entry.tag = probe.Get16(at);
        entry.fieldType = probe.Get16(at + 2);
        entry.count = probe.Get32(at + 4);
        entry.valueOffset = probe.Get32(at + 8);
        entry.value = entry.fieldType == kShort ? probe.Get16(at + 8) : entry.valueOffset;
        std::copy_n(at + 8, 4, entry.valueBytes);
        entries.push_back(entry);
    }
    return entries;
}

const TiffEntry* FindLast(const std::vector<TiffEntry>& entries, uint16_t tag) {
    const TiffEntry* found = nullptr;
    for (const auto& entry : entries)
        if (entry.tag == tag)
            found = &entry;
    return found;
}

// Whether ReadRgbDirectory would get past every check before the image data.
bool IsPlainRgb(const TiffProbe& probe, const std::vector<TiffEntry>& entries) {
    const TiffEntry* photometric = FindLast(entries, kPhotometricInterpretation);
    const TiffEntry* compression = FindLast(entries, kCompression);
    const TiffEntry* bits = FindLast(entries, kBitsPerSample);
    if (!photometric || photometric->value != 2 || !FindLast(entries, kImageWidth) ||
        !FindLast(entries, kImageLength) || !compression || compression->value != 1 || !bits)
        return false;
    const auto bitValues = probe.EntryValues(*bits);
    if (!bitValues || bitValues->empty() ||
        !std::all_of(bitValues->begin(), bitValues->end(), [](uint32_t b) { return b == 8; }))
        return false;
    if (const TiffEntry* samples = FindLast(entries, kSamplesPerPixel); samples && samples->value != 3)
        return false;
    if (const TiffEntry* planar = FindLast(entries, kPlanarConfiguration); planar && planar->value == 2)
        return false;
    return FindLast(entries, kStripOffsets) != nullptr;
}

// TGraphicTiff's strip table: every StripOffsets and StripByteCounts entry in turn, the later
// overwriting the earlier. Nothing when an array lies outside the file.
std::optional<std::vector<TiffStrip>> StripTable(const TiffProbe& probe,
                                                 const std::vector<TiffEntry>& entries) {
    const TiffEntry* counts = FindLast(entries, kStripByteCounts);
    const TiffEntry* offsets = FindLast(entries, kStripOffsets);
    if (!counts || !offsets || counts->count != offsets->count || counts->count > kMaxStrips)
        return std::nullopt;
    std::vector<TiffStrip> strips(counts->count);
    for (const auto& entry : entries) {
        if (entry.tag != kStripByteCounts && entry.tag != kStripOffsets)
            continue;
        const bool isCounts = entry.tag == kStripByteCounts;
        if (entry.count == 1) {
            if (!strips.empty())
                (isCounts ? strips[0].byteCount : strips[0].offset) = entry.value;
            continue;
        }
        const auto values = probe.EntryValues(entry);
        if (!values)
            return std::nullopt;
        for (size_t i = 0; i < strips.size() && i < values->size(); ++i)
            (isCounts ? strips[i].byteCount : strips[i].offset) = (*values)[i];
    }
    return strips;
}

}  // namespace

std::optional<BandReader> OpenTiffBands(const std::filesystem::path& path) {
    auto opened = OpenWithSize(path);
    if (opened.second < 8 || opened.second > kMaxTiffBytes)
        return std::nullopt;
    const std::string name = path.string();
    TiffProbe probe(opened.first.get(), opened.second, name);
    const auto entries = ReadOnlyDirectory(probe);
    if (!entries || !IsPlainRgb(probe, *entries))
        return std::nullopt;
    const uint64_t w = FindLast(*entries, kImageWidth)->value;
    const uint64_t h = FindLast(*entries, kImageLength)->value;
    if (w == 0 || h == 0 || w * h > static_cast<uint64_t>(kMaxImagePixels))
        return std::nullopt;
    const auto strips = StripTable(probe, *entries);
    if (!strips)
        return std::nullopt;
    // The rows ReadStrips takes from each strip, read where they lie.
    const auto pieces = PictureStrips(*strips, RowsPerStripOf(FindLast(*entries, kRowsPerStrip), h),
                                      w, h, static_cast<uint64_t>(opened.second));
    if (!pieces)
        return std::nullopt;
    BandReader reader(std::move(opened.first), path, static_cast<int>(w), static_cast<int>(h));
    reader.pieces_ = *pieces;
    return reader;
}

std::optional<BandReader> OpenBmpBands(const std::filesystem::path& path) {
    auto opened = OpenWithSize(path);
    if (opened.second < static_cast<int64_t>(kBmpHeadersBytes) ||
        opened.second > kMaxBmpFileBytes)
        return std::nullopt;
    uint8_t d[kBmpHeadersBytes];
    if (!ReadExactlyAt(opened.first.get(), 0, kBmpHeadersBytes, d, path.string()))
        return std::nullopt;
    auto le = [&d](size_t at, int bytes) {
        uint32_t v = 0;
        for (int b = bytes - 1; b >= 0; --b)
            v = (v << 8) | d[at + static_cast<size_t>(b)];
        return v;
    };
    const int64_t width = static_cast<int32_t>(le(18, 4));
    const int64_t height = static_cast<int32_t>(le(22, 4));
    if (d[0] != 'B' || d[1] != 'M' || le(14, 4) != 40 || width <= 0 || height <= 0 ||
        le(26, 2) != 1 || le(28, 2) != 24 || le(30, 4) != 0 || le(46, 4) != 0 ||
        le(10, 4) != kBmpHeadersBytes || width * height > kMaxImagePixels)
        return std::nullopt;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
    if (static_cast<uint64_t>(opened.second) - kBmpHeadersBytes <
        rowBytes * static_cast<uint64_t>(height))
        return std::nullopt;
    BandReader reader(std::move(opened.first), path, static_cast<int>(width),
                      static_cast<int>(height));
    reader.bottomUp_ = true;
    reader.rowStart_ = kBmpHeadersBytes;
    reader.rowBytes_ = rowBytes;
    return reader;
}

std::optional<BandReader> OpenBandReader(const std::filesystem::path& path) {
    const std::string upper = UpperImageExtension(path);
    if (upper == ".TIF" || upper == ".TIFF")
        return OpenTiffBands(path);
    if (upper == ".BMP")
        return OpenBmpBands(path);
    return std::nullopt;
}

void BandReader::ReadAt(uint64_t fileOffset, uint64_t length, uint8_t* into) const {
    if (!ReadExactlyAt(fd_.get(), fileOffset, length, into, path_.string()))
        throw FormatError(path_.string() + ": the file ended before its picture did");
}

void BandReader::ReadStream(uint64_t from, uint64_t length, uint8_t* into) const {
    // The last piece that starts at or before `from`.
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                  [](uint64_t at, const TiffPiece& p) { return at < p.pictureOffset; });
    for (--piece; length > 0; ++piece) {
        const uint64_t within = from - piece->pictureOffset;
        const uint64_t take = std::min(length, piece->length - within);
        ReadAt(piece->fileOffset + within, take, into);
        into += take;
        from += take;
        length -= take;
    }
}

void BandReader::ReadRows(int imageRow, int rows, Raster& band, ChannelOrder order) const {
    if (band.width != width_ || rows < 0 || rows > band.height || imageRow < 0 ||
        rows > height_ - imageRow)
        throw std::invalid_argument("BandReader: the band does not fit the image");
    const size_t stride = band.stride();
    if (bottomUp_) {
        for (int r = 0; r < rows; ++r)
            ReadAt(rowStart_ + rowBytes_ * static_cast<uint64_t>(height_ - 1 - (imageRow + r)),
                   stride, band.row(r));
    } else {
        ReadStream(uint64_t{stride} * static_cast<uint64_t>(imageRow),
                   uint64_t{stride} * static_cast<uint64_t>(rows), band.row(0));
    }
    if (order == storedOrder())
        return;
    uint8_t* p = band.row(0);
    for (size_t i = 0, n = stride * static_cast<size_t>(rows); i < n; i += 3)
        std::swap(p[i], p[i + 2]);
}

}  // namespace huecast
