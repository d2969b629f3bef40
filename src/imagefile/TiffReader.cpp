/*
 * Reads uncompressed, chunky, 8-bit RGB pictures out of TIFF files into a Raster, and reports a
 * bad or unsupported file through a MessageSink rather than by throwing. TFileTiff::SetFileName
 * opens the file, checks the byte-order header and follows the chain of directories, each parsed
 * into a TGraphicTiff. A TGraphicTiff reads its entries and strip table through its owner's
 * bounded reads and byte-order getters. ReadTiffFile walks the directories, and for each RGB one
 * LocateRgbPicture checks the tags and maps row ranges onto strips before ReadRgbDirectory
 * allocates and fills the picture. Limits on directories, entries, strips and pixels are checked
 * before the memory they govern is taken.
 */
#include "imagefile/TiffReader.h"

#include <algorithm>
#include <new>
#include <set>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/SafeFile.h"
#include "imagefile/InputFile.h"

namespace huecast {
namespace {

// The TIFF field type SHORT: such an entry holds its value in the first two bytes of the 4-byte
// value field, in the file's byte order.
constexpr uint16_t kShort = 3;
// BitsPerSample values looked at: one a sample, and SamplesPerPixel is a 16-bit number.
constexpr uint32_t kMaxSampleValues = 65535;

// Names the PhotometricInterpretation found instead of RGB; for example, 5 gives "<name> holds a
// CMYK image (PhotometricInterpretation 5): only RGB images (PhotometricInterpretation 2) can be
// read".
std::string NoRgbImageMessage(const std::filesystem::path& name, uint32_t photometric) {
    std::string kind;
    switch (photometric) {
        case 0:
        case 1:
            kind = "a greyscale image";
            break;
        case 3:
            kind = "a palette image";
            break;
        case 4:
            kind = "a transparency mask";
            break;
        case 5:
            kind = "a CMYK image";
            break;
        case 6:
            kind = "a YCbCr image";
            break;
        case 8:
            kind = "a CIELab image";
            break;
        default:
            kind = "an image of an unknown kind";
            break;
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
    // Written as two comparisons so that offset + length is never formed and cannot wrap. For
    // example, with a 100-byte file, offset 90 and length 20 pass the first test, fail the second
    // (90 > 80), and the range is refused.
    return length <= fileSize_ && offset <= fileSize_ - length;
}

// The bounds test comes first, so ReadExactlyAt only sees ranges inside the file.
bool TFileTiff::ReadInto(uint64_t offset, uint64_t length, uint8_t* into) const {
    return Inside(offset, length) &&
           ReadExactlyAt(file_.get(), offset, length, into, fileName_.string());
}

// Inside is checked before the vector is made, so a huge length taken from a corrupt entry is
// refused without allocating it.
std::optional<std::vector<uint8_t>> TFileTiff::ReadBytes(uint64_t offset, uint64_t length) const {
    if (!Inside(offset, length))
        return std::nullopt;
    std::vector<uint8_t> bytes(length);
    if (!ReadInto(offset, length, bytes.data()))
        return std::nullopt;
    return bytes;
}

// The byte order comes from the header: bytes 2A 00 read as 42 when little-endian, and 00 2A read
// as 42 when big-endian.
uint16_t TFileTiff::Get16(const uint8_t* p) const {
    return littleEndian_ ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}

uint32_t TFileTiff::Get32(const uint8_t* p) const {
    return littleEndian_
               ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
               : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// An index past the end gives nullptr rather than throwing.
const TGraphicTiff* TFileTiff::GetDirectory(size_t index) const {
    return index < directories_.size() ? directories_[index].get() : nullptr;
}

// The directory keeps a reference to this file for its reads and is parsed before it is stored.
void TFileTiff::AddDirectory(uint32_t offset) {
    auto directory = std::make_unique<TGraphicTiff>(*this);
    directory->ReadDirectory(offset);
    directories_.push_back(std::move(directory));
}

// An empty name closes the file and forgets everything. The same name again keeps the state it
// already has, and any other name clears the directories and rereads.
void TFileTiff::SetFileName(const std::filesystem::path& name) {
    if (name.empty()) {
        ClearDirectories();
        fileName_.clear();
        fileSize_ = 0;
        valid_ = false;
        file_ = FileDescriptor(-1);
        return;
    }
    if (name == fileName_)
        return;

    ClearDirectories();
    valid_ = false;
    overBudget_.clear();
    FileDescriptor file = OpenForReading(name);
    const auto size = static_cast<uint64_t>(SizeOfOpen(file, name));
    // Eight bytes hold the byte-order mark, the 42 and the first directory's offset; anything
    // shorter stays invalid.
    if (size < 8)
        return;

    file_ = std::move(file);
    fileSize_ = size;
    fileName_ = name;
    uint8_t header[8];
    valid_ = ReadInto(0, sizeof header, header);
    if (valid_ && header[0] == 'I' && header[1] == 'I')
        littleEndian_ = true;
    else if (valid_ && header[0] == 'M' && header[1] == 'M')
        littleEndian_ = false;
    else
        valid_ = false;
    if (valid_ && Get16(header + 2) != 42)
        valid_ = false;
    if (!valid_)
        return;

    // An offset below 8 would point into the header, and 0 ends the chain. An offset seen before
    // makes insert fail and also ends the loop.
    std::set<uint32_t> visited;  // a chain that leads back to a directory already read ends here
    uint64_t held = 0;
    for (uint32_t offset = Get32(header + 4); offset >= 8 && visited.insert(offset).second;) {
        // Checked before a directory is added, so at most kMaxDirectories are read. The ones
        // already read stay, but ReadTiffFile then shows overBudget_ and reads none of them.
        if (directories_.size() == kMaxDirectories) {
            overBudget_ = name.string() + ": the file has more than " +
                          std::to_string(kMaxDirectories) +
                          " directories, more than this reader takes";
            return;
        }
        AddDirectory(offset);
        // The sum is taken across every directory read so far, so many small directories together
        // still meet the limit.
        held += directories_.back()->Entries().size() + directories_.back()->StripCount();
        if (held > kMaxDirectoryItems) {
            overBudget_ = name.string() + ": the directories hold more than " +
                          std::to_string(kMaxDirectoryItems) +
                          " entries and strips, more than this reader takes";
            return;
        }
        offset = directories_.back()->NextDirectoryOffset();
    }
}

// ---- TGraphicTiff ----

void TGraphicTiff::ReadDirectory(uint32_t offset) {
    // A directory is a 2-byte entry count, 12 bytes per entry, then a 4-byte offset to the next
    // directory. For example, 10 declared entries want 124 bytes after the count.
    entries_.clear();
    nextDirectoryOffset_ = 0;
    const auto count = owner_.ReadBytes(offset, 2);
    if (!count)
        return;
    const uint16_t declared = owner_.Get16(count->data());
    const uint64_t tableStart = uint64_t{offset} + 2;
    // The table and the next-directory offset after it, or as much of them as the file holds.
    const uint64_t wanted = 12u * uint64_t{declared} + 4;
    // The bytes left from the table's start to the end of the file, or 0 when the table starts
    // past the end.
    const uint64_t held = owner_.FileSize() - std::min(owner_.FileSize(), tableStart);
    const auto table = owner_.ReadBytes(tableStart, std::min(wanted, held));
    // Only complete 12-byte entries are taken, so a partial entry cut off by the end of the file
    // is dropped.
    const size_t whole = table ? table->size() / 12 : 0;
    for (size_t i = 0; i < declared && i < whole; ++i) {
        const uint8_t* at = table->data() + 12 * i;
        TiffEntry entry;
        entry.tag = owner_.Get16(at);
        entry.fieldType = owner_.Get16(at + 2);
        entry.count = owner_.Get32(at + 4);
        entry.valueOffset = owner_.Get32(at + 8);
        // For SHORT the first two bytes are the value; any other type is taken as the full 32-bit
        // field.
        entry.value = entry.fieldType == kShort ? owner_.Get16(at + 8) : entry.valueOffset;
        std::copy_n(at + 8, 4, entry.valueBytes);
        entries_.push_back(entry);
    }
    endOfTable_ = static_cast<uint32_t>(tableStart + 12u * entries_.size());
    // A table cut short by the end of the file has no next-directory offset.
    if (entries_.size() == declared && table && table->size() == wanted)
        nextDirectoryOffset_ = owner_.Get32(table->data() + 12u * declared);
    FillStripTable();
}

// When a tag appears more than once, the last entry with it is the one returned.
const TiffEntry* TGraphicTiff::FindEntry(uint16_t tag) const {
    const TiffEntry* found = nullptr;
    for (const auto& entry : entries_)
        if (entry.tag == tag)
            found = &entry;
    return found;
}

const TiffStrip* TGraphicTiff::GetStrip(size_t index) const {
    return index < stripCount_ ? &strips_[index] : nullptr;
}

// A value array that fits in 4 bytes lies in the entry itself; otherwise it lies at valueOffset.
// For example, two SHORTs (4 bytes) are inline, while three (6 bytes) are read from the file.
// Types other than SHORT are read 4 bytes wide, and at most `atMost` values are returned.
std::optional<std::vector<uint32_t>> TGraphicTiff::EntryValues(const TiffEntry& entry,
                                                               uint32_t atMost) const {
    const uint64_t width = entry.fieldType == kShort ? 2 : 4;
    const uint64_t total = width * entry.count;
    const uint32_t wanted = std::min(entry.count, atMost);
    std::vector<uint32_t> values;
    values.reserve(wanted);
    if (total <= 4) {
        for (uint32_t i = 0; i < wanted; ++i) {
            const uint8_t* p = entry.valueBytes + width * i;
            // An inline array 4 bytes wide has at most one value, which is already in entry.value.
            values.push_back(width == 4 ? entry.value : owner_.Get16(p));
        }
        return values;
    }
    // The whole array must lie in the file; only the values asked for are read.
    if (!owner_.Inside(entry.valueOffset, total))
        return std::nullopt;
    const auto bytes = owner_.ReadBytes(entry.valueOffset, width * wanted);
    if (!bytes)
        return std::nullopt;
    for (uint32_t i = 0; i < wanted; ++i) {
        const uint8_t* p = bytes->data() + width * i;
        values.push_back(width == 2 ? owner_.Get16(p) : owner_.Get32(p));
    }
    return values;
}

// When the two counts differ the table stays empty, and PictureStrips then refuses any picture
// that has rows.
void TGraphicTiff::FillStripTable() {
    const TiffEntry* counts = FindEntry(kStripByteCounts);
    const TiffEntry* offsets = FindEntry(kStripOffsets);
    const uint32_t countsCount = counts ? counts->count : 0;
    const uint32_t offsetsCount = offsets ? offsets->count : 0;
    strips_.clear();
    stripCount_ = 0;
    stripTableComplete_ = true;
    if (countsCount != offsetsCount)
        return;
    stripCount_ = static_cast<uint16_t>(countsCount);
    strips_.resize(stripCount_);
    for (const auto& entry : entries_) {
        if (entry.tag != kStripByteCounts && entry.tag != kStripOffsets)
            continue;
        const bool isCounts = entry.tag == kStripByteCounts;
        // A single offset or byte count is held inline, so only strip 0 is set from entry.value.
        if (entry.count == 1) {
            if (stripCount_ > 0)
                (isCounts ? strips_[0].byteCount : strips_[0].offset) = entry.value;
            continue;
        }
        const auto values = EntryValues(entry, stripCount_);
        // An array that does not lie in the file marks the table incomplete, and LocateRgbPicture
        // then refuses the picture.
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
    // Every strip must lie in the file, including strips the picture never uses. A RowsPerStrip of
    // 0 is refused, since the row loop would never advance.
    for (const TiffStrip& strip : strips)
        if (strip.byteCount > fileSize || strip.offset > fileSize - strip.byteCount)
            return std::nullopt;
    if (rowsPerStrip == 0)
        return std::nullopt;
    std::vector<TiffPiece> pieces;
    if (width == 0 || height == 0)
        return pieces;
    // For example, 100 x 250 pixels with 100 rows per strip give 300-byte rows and three pieces of
    // 30000, 30000 and 15000 bytes at picture offsets 0, 30000 and 60000. Each strip must hold at
    // least its piece, and any strips left over are ignored.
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

// Without a RowsPerStrip entry, one strip is taken to hold the whole picture.
uint64_t RowsPerStripOf(const TiffEntry* rowsPerStrip, uint64_t height) {
    return rowsPerStrip ? rowsPerStrip->value : height;
}

namespace {

// Checks what this reader cannot show: samples other than 8 bits, other than three samples per
// pixel, separate planes. Returns the message, or nothing when the layout is chunky 8-bit RGB.
std::optional<std::string> UnsupportedLayout(const TGraphicTiff& directory, const TiffEntry& bits) {
    // Every BitsPerSample value present must be 8; a missing SamplesPerPixel or
    // PlanarConfiguration entry is accepted.
    const auto values = directory.EntryValues(bits, kMaxSampleValues);
    if (!values || values->empty())
        return std::string(msg::kTiffNoBitsPerSample);
    for (uint32_t b : *values)
        if (b != 8)
            return "Cant read RGB image with " + std::to_string(b) +
                   " bits per sample: only 8 bits per sample are supported";
    if (const TiffEntry* samples = directory.FindEntry(kSamplesPerPixel);
        samples && samples->value != 3)
        return "Cant read RGB image with " + std::to_string(samples->value) +
               " samples per pixel: only 3 (red, green, blue) are supported";
    if (const TiffEntry* planar = directory.FindEntry(kPlanarConfiguration);
        planar && planar->value == 2)
        return std::string("Cant read RGB image stored in separate planes (PlanarConfiguration 2)");
    return std::nullopt;
}

}  // namespace

// The checks run in order and the first failure's message is returned; a Compression value of 1
// means uncompressed.
std::variant<TiffPicture, std::string> LocateRgbPicture(const TFileTiff& file,
                                                        const TGraphicTiff& directory) {
    const TiffEntry* width = directory.FindEntry(kImageWidth);
    if (!width)
        return msg::kTiffNoWidth;
    const TiffEntry* height = directory.FindEntry(kImageLength);
    if (!height)
        return msg::kTiffNoHeight;
    const TiffEntry* compression = directory.FindEntry(kCompression);
    if (!compression)
        return msg::kTiffNoCompression;
    if (compression->value != 1)
        return msg::kTiffCompressed;
    const TiffEntry* bits = directory.FindEntry(kBitsPerSample);
    if (!bits)
        return msg::kTiffNoBitsPerSample;
    if (auto problem = UnsupportedLayout(directory, *bits))
        return *problem;
    if (directory.FindEntry(kTileOffsets) && !directory.FindEntry(kStripOffsets))
        return "Cant read an RGB image stored in tiles: only images in strips are supported";

    const uint64_t w = width->value, h = height->value;
    // Width and height are 32-bit values held in 64 bits, so their product cannot overflow.
    if (w * h > static_cast<uint64_t>(kMaxImagePixels)) {
        return "Cant read an image of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels: at most " + std::to_string(kMaxImagePixels) + " pixels are supported";
    }
    // Before any picture memory is taken, the strips must lie in the file and hold every row.
    std::optional<std::vector<TiffPiece>> pieces;
    // When the strip table is incomplete, pieces stays empty and the image-data message is
    // returned.
    if (directory.StripTableComplete())
        pieces =
            PictureStrips(directory.Strips(), RowsPerStripOf(directory.FindEntry(kRowsPerStrip), h),
                          w, h, file.FileSize());
    if (!pieces)
        return msg::kTiffImageData;
    return TiffPicture{width->value, height->value, std::move(*pieces)};
}

void ReadRgbDirectory(const TFileTiff& file, const TGraphicTiff& directory, Raster& raster,
                      MessageSink& messages) {
    auto located = LocateRgbPicture(file, directory);
    if (const auto* problem = std::get_if<std::string>(&located))
        return messages.ShowMessage(*problem);
    const TiffPicture& picture = std::get<TiffPicture>(located);
    // A picture with no rows or columns gives an empty raster and reads nothing.
    if (picture.width == 0 || picture.height == 0) {
        raster.Reset(0, 0, 0);
        return;
    }
    // The picture is built apart from `raster`, so a failed allocation or a short read leaves the
    // caller's raster unchanged.
    Raster read;
    try {
        read.Reset(static_cast<int>(picture.width), static_cast<int>(picture.height), 0);
    } catch (const std::bad_alloc&) {
        const uint64_t bytes = uint64_t{picture.width} * picture.height * 3;
        return messages.ShowMessage(
            file.FileName().string() +
            ": not enough memory for the image: " + std::to_string(picture.width) + " x " +
            std::to_string(picture.height) + " pixels take " + std::to_string(bytes) + " bytes");
    }
    // The rows go straight from the strips into the picture, then each pixel's red and blue
    // change places: no copy of the image data is ever made.
    for (const TiffPiece& piece : picture.pieces)
        if (!file.ReadInto(piece.fileOffset, piece.length, read.bytes.data() + piece.pictureOffset))
            return messages.ShowMessage(msg::kTiffImageData);
    // TIFF stores red, green, blue; swapping bytes 0 and 2 of each pixel gives the blue-first
    // order the raster holds, as QImage's BGR888 does.
    for (size_t i = 0; i < read.bytes.size(); i += 3)
        std::swap(read.bytes[i], read.bytes[i + 2]);
    raster = std::move(read);
}

// Each RGB directory is read in turn into the same raster, so the last one read successfully is
// what remains. A directory without PhotometricInterpretation stops the walk with a message, even
// after an RGB picture has been read.
void ReadTiffFile(const std::filesystem::path& name, Raster& raster, MessageSink& messages) {
    TFileTiff tiff;
    tiff.SetFileName(name);
    if (!tiff.Valid())
        return messages.ShowMessage(NotValidMessage(name));
    if (!tiff.OverBudget().empty())
        return messages.ShowMessage(tiff.OverBudget());
    bool sawRgb = false;
    std::optional<uint32_t> firstOther;
    for (size_t k = 0; k < tiff.DirectoryCount(); ++k) {
        const TGraphicTiff* directory = tiff.GetDirectory(k);
        const TiffEntry* photometric = directory->FindEntry(kPhotometricInterpretation);
        if (!photometric)
            return messages.ShowMessage(msg::kTiffNoPhotometric);
        if (photometric->value == 2) {
            sawRgb = true;
            ReadRgbDirectory(tiff, *directory, raster, messages);
        } else if (!firstOther) {
            firstOther = photometric->value;
        }
    }
    // Other directories beside an RGB one are skipped quietly; a file with none to read says why
    // instead of leaving the user with no picture and no word.
    if (!sawRgb && firstOther)
        messages.ShowMessage(NoRgbImageMessage(name, *firstOther));
}

}  // namespace huecast
