#include "imagefile/TiffReader.h"

#include <algorithm>
#include <climits>
#include <set>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

constexpr uint16_t kShort = 3;
constexpr int64_t kMaxTiffBytes = INT32_MAX;  // the file size is a signed 32-bit count

std::string NoRgbImageMessage(const std::filesystem::path& name, uint32_t photometric) {
    std::string kind;
    switch (photometric) {
        case 0:
        case 1: kind = "a greyscale image"; break;
        case 3: kind = "a palette image"; break;
        case 4: kind = "a transparency mask"; break;
        case 5: kind = "a CMYK image"; break;
        case 6: kind = "a YCbCr image"; break;
        case 8: kind = "a CIELab image"; break;
        default: kind = "an image of an unknown kind"; break;
    }
    // Appended piece by piece: GCC 12 warns falsely about "<" + std::string.
    std::string text = "<";
    text += name.string();
    text += "> holds " + kind + " (PhotometricInterpretation " + std::to_string(photometric) +
            "): only RGB images (PhotometricInterpretation 2) can be read";
    return text;
}

std::string NotValidMessage(const std::filesystem::path& name) {
    std::string text = "<";
    text += name.string();
    text += msg::kNotValidTiffSuffix;
    return text;
}

}  // namespace

// ---- TFileTiff ----

bool TFileTiff::Inside(uint64_t offset, uint64_t length) const {
    const uint64_t size = bytes_.size();
    return length <= size && offset <= size - length;
}

uint16_t TFileTiff::Read16(uint64_t offset) const {
    const uint8_t* p = bytes_.data() + offset;
    return littleEndian_ ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}

uint32_t TFileTiff::Read32(uint64_t offset) const {
    const uint8_t* p = bytes_.data() + offset;
    return littleEndian_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                         : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

const TGraphicTiff* TFileTiff::GetDirectory(size_t index) const {
    return index < directories_.size() ? directories_[index].get() : nullptr;
}

void TFileTiff::AddDirectory(uint32_t offset) {
    auto directory = std::make_unique<TGraphicTiff>(*this);
    directory->ReadDirectory(offset);
    directories_.push_back(std::move(directory));
}

void TFileTiff::SetFileName(const std::filesystem::path& name) {
    if (name.empty()) {
        ClearDirectories();
        fileName_.clear();
        fileSize_ = 0;
        valid_ = false;
        bytes_.clear();
        return;
    }
    if (name == fileName_) return;

    ClearDirectories();
    valid_ = false;
    fileSize_ = FileSizeOf(name);
    if (fileSize_ < 8 || fileSize_ > kMaxTiffBytes) return;

    bytes_ = ReadFileBytes(name, kMaxTiffBytes);
    valid_ = bytes_.size() >= 8;
    if (valid_ && bytes_[0] == 'I' && bytes_[1] == 'I') littleEndian_ = true;
    else if (valid_ && bytes_[0] == 'M' && bytes_[1] == 'M') littleEndian_ = false;
    else valid_ = false;
    if (valid_ && Read16(2) != 42) valid_ = false;
    fileName_ = name;
    if (!valid_) return;

    std::set<uint32_t> visited;  // a chain that leads back to a directory already read ends here
    for (uint32_t offset = Read32(4); offset >= 8 && visited.insert(offset).second;) {
        AddDirectory(offset);
        offset = directories_.back()->NextDirectoryOffset();
    }
}

// ---- TGraphicTiff ----

void TGraphicTiff::ReadDirectory(uint32_t offset) {
    entries_.clear();
    nextDirectoryOffset_ = 0;
    if (!owner_.Inside(offset, 2)) return;
    const uint16_t declared = owner_.Read16(offset);
    const uint64_t tableStart = uint64_t{offset} + 2;
    for (uint16_t i = 0; i < declared && owner_.Inside(tableStart + 12u * i, 12); ++i) {
        const uint64_t at = tableStart + 12u * i;
        TiffEntry entry;
        entry.tag = owner_.Read16(at);
        entry.fieldType = owner_.Read16(at + 2);
        entry.count = owner_.Read32(at + 4);
        entry.valueOffset = owner_.Read32(at + 8);
        entry.value = entry.fieldType == kShort ? owner_.Read16(at + 8) : entry.valueOffset;
        std::copy_n(owner_.Bytes(at + 8), 4, entry.valueBytes);
        entries_.push_back(entry);
    }
    endOfTable_ = static_cast<uint32_t>(tableStart + 12u * entries_.size());
    // A table cut short by the end of the file has no next-directory offset.
    if (entries_.size() == declared && owner_.Inside(endOfTable_, 4))
        nextDirectoryOffset_ = owner_.Read32(endOfTable_);
    FillStripTable();
}

const TiffEntry* TGraphicTiff::FindEntry(uint16_t tag) const {
    const TiffEntry* found = nullptr;
    for (const auto& entry : entries_)
        if (entry.tag == tag) found = &entry;
    return found;
}

const TiffStrip* TGraphicTiff::GetStrip(size_t index) const {
    return index < stripCount_ ? &strips_[index] : nullptr;
}

std::optional<std::vector<uint32_t>> TGraphicTiff::EntryValues(const TiffEntry& entry) const {
    const uint64_t width = entry.fieldType == kShort ? 2 : 4;
    const uint64_t total = width * entry.count;
    std::vector<uint32_t> values;
    values.reserve(entry.count <= 65536 ? entry.count : 0);
    if (total <= 4) {
        for (uint32_t i = 0; i < entry.count; ++i) {
            const uint8_t* p = entry.valueBytes + width * i;
            if (width == 4) values.push_back(entry.value);
            else values.push_back(owner_.LittleEndian() ? uint32_t(p[0] | (p[1] << 8)) : uint32_t((p[0] << 8) | p[1]));
        }
        return values;
    }
    if (!owner_.Inside(entry.valueOffset, total)) return std::nullopt;
    for (uint32_t i = 0; i < entry.count; ++i) {
        const uint64_t at = uint64_t{entry.valueOffset} + width * i;
        values.push_back(width == 2 ? owner_.Read16(at) : owner_.Read32(at));
    }
    return values;
}

void TGraphicTiff::FillStripTable() {
    const TiffEntry* counts = FindEntry(kStripByteCounts);
    const TiffEntry* offsets = FindEntry(kStripOffsets);
    const uint32_t countsCount = counts ? counts->count : 0;
    const uint32_t offsetsCount = offsets ? offsets->count : 0;
    strips_.clear();
    stripCount_ = 0;
    stripTableComplete_ = true;
    if (countsCount != offsetsCount) return;
    stripCount_ = static_cast<uint16_t>(countsCount);
    strips_.resize(stripCount_);
    for (const auto& entry : entries_) {
        if (entry.tag != kStripByteCounts && entry.tag != kStripOffsets) continue;
        const bool isCounts = entry.tag == kStripByteCounts;
        if (entry.count == 1) {
            if (stripCount_ > 0) (isCounts ? strips_[0].byteCount : strips_[0].offset) = entry.value;
            continue;
        }
        const auto values = EntryValues(entry);
        if (!values) {
            stripTableComplete_ = false;
            continue;
        }
        for (size_t i = 0; i < stripCount_ && i < values->size(); ++i)
            (isCounts ? strips_[i].byteCount : strips_[i].offset) = (*values)[i];
    }
}

// ---- reading images ----

std::optional<std::vector<TiffPiece>> PictureStrips(const std::vector<TiffStrip>& strips,
                                                    uint64_t rowsPerStrip, uint64_t width,
                                                    uint64_t height, uint64_t fileSize) {
    for (const TiffStrip& strip : strips)
        if (strip.byteCount > fileSize || strip.offset > fileSize - strip.byteCount)
            return std::nullopt;
    if (rowsPerStrip == 0)
        return std::nullopt;
    std::vector<TiffPiece> pieces;
    if (width == 0 || height == 0)
        return pieces;
    const uint64_t rowBytes = width * 3;
    size_t index = 0;
    for (uint64_t row = 0; row < height; row += rowsPerStrip, ++index) {
        if (index == strips.size())
            return std::nullopt;
        const uint64_t length = std::min(rowsPerStrip, height - row) * rowBytes;
        if (strips[index].byteCount < length)
            return std::nullopt;
        pieces.push_back({strips[index].offset, length, row * rowBytes});
    }
    return pieces;
}

uint64_t RowsPerStripOf(const TiffEntry* rowsPerStrip, uint64_t height) {
    return rowsPerStrip ? rowsPerStrip->value : height;
}

std::optional<std::vector<uint8_t>> ReadStrips(const TFileTiff& file, const TGraphicTiff& directory,
                                               uint64_t width, uint64_t height) {
    if (!directory.StripTableComplete()) return std::nullopt;
    const auto pieces =
        PictureStrips(directory.Strips(), RowsPerStripOf(directory.FindEntry(kRowsPerStrip), height),
                      width, height, static_cast<uint64_t>(file.FileSize()));
    if (!pieces) return std::nullopt;
    std::vector<uint8_t> data;
    data.reserve(width * height * 3);
    for (const TiffPiece& piece : *pieces) {
        if (!file.Inside(piece.fileOffset, piece.length)) return std::nullopt;
        data.insert(data.end(), file.Bytes(piece.fileOffset), file.Bytes(piece.fileOffset) + piece.length);
    }
    return data;
}

namespace {

// Checks what this reader cannot show: samples other than 8 bits, other than three samples per
// pixel, separate planes. Returns the message, or nothing when the layout is chunky 8-bit RGB.
std::optional<std::string> UnsupportedLayout(const TGraphicTiff& directory, const TiffEntry& bits) {
    const auto values = directory.EntryValues(bits);
    if (!values || values->empty()) return std::string(msg::kTiffNoBitsPerSample);
    for (uint32_t b : *values)
        if (b != 8)
            return "Cant read RGB image with " + std::to_string(b) +
                   " bits per sample: only 8 bits per sample are supported";
    if (const TiffEntry* samples = directory.FindEntry(kSamplesPerPixel); samples && samples->value != 3)
        return "Cant read RGB image with " + std::to_string(samples->value) +
               " samples per pixel: only 3 (red, green, blue) are supported";
    if (const TiffEntry* planar = directory.FindEntry(kPlanarConfiguration); planar && planar->value == 2)
        return std::string("Cant read RGB image stored in separate planes (PlanarConfiguration 2)");
    return std::nullopt;
}

}  // namespace

void ReadRgbDirectory(const TFileTiff& file, const TGraphicTiff& directory, Raster& raster,
                      MessageSink& messages) {
    const TiffEntry* width = directory.FindEntry(kImageWidth);
    if (!width) return messages.ShowMessage(msg::kTiffNoWidth);
    const TiffEntry* height = directory.FindEntry(kImageLength);
    if (!height) return messages.ShowMessage(msg::kTiffNoHeight);
    const TiffEntry* compression = directory.FindEntry(kCompression);
    if (!compression) return messages.ShowMessage(msg::kTiffNoCompression);
    if (compression->value != 1) return messages.ShowMessage(msg::kTiffCompressed);
    const TiffEntry* bits = directory.FindEntry(kBitsPerSample);
    if (!bits) return messages.ShowMessage(msg::kTiffNoBitsPerSample);
    if (auto problem = UnsupportedLayout(directory, *bits)) return messages.ShowMessage(*problem);
    if (directory.FindEntry(kTileOffsets) && !directory.FindEntry(kStripOffsets))
        return messages.ShowMessage("Cant read an RGB image stored in tiles: only images in strips are supported");

    const uint64_t w = width->value, h = height->value;
    if (w * h > static_cast<uint64_t>(kMaxImagePixels)) {
        return messages.ShowMessage("Cant read an image of " + std::to_string(w) + " x " + std::to_string(h) +
                                    " pixels: at most " + std::to_string(kMaxImagePixels) +
                                    " pixels are supported");
    }
    const auto data = ReadStrips(file, directory, w, h);
    if (!data) return messages.ShowMessage(msg::kTiffImageData);

    if (w == 0 || h == 0) {
        raster.Reset(0, 0, 0);
        return;
    }
    raster.Reset(static_cast<int>(w), static_cast<int>(h), 0);
    const uint8_t* rgb = data->data();
    for (int y = 0; y < raster.height; ++y) {
        uint8_t* out = raster.row(y);
        for (int x = 0; x < raster.width; ++x, rgb += 3, out += 3) {
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
}

void ReadTiffFile(const std::filesystem::path& name, Raster& raster, MessageSink& messages) {
    TFileTiff tiff;
    tiff.SetFileName(name);
    if (!tiff.Valid()) return messages.ShowMessage(NotValidMessage(name));
    bool sawRgb = false;
    std::optional<uint32_t> firstOther;
    for (size_t k = 0; k < tiff.DirectoryCount(); ++k) {
        const TGraphicTiff* directory = tiff.GetDirectory(k);
        const TiffEntry* photometric = directory->FindEntry(kPhotometricInterpretation);
        if (!photometric) return messages.ShowMessage(msg::kTiffNoPhotometric);
        if (photometric->value == 2) {
            sawRgb = true;
            ReadRgbDirectory(tiff, *directory, raster, messages);
        } else if (!firstOther) {
            firstOther = photometric->value;
        }
    }
    // Other directories beside an RGB one are skipped quietly; a file with none to read says why
    // instead of leaving the user with no picture and no word.
    if (!sawRgb && firstOther) messages.ShowMessage(NoRgbImageMessage(name, *firstOther));
}

}  // namespace huecast
