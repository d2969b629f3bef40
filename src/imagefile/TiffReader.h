// The TIFF reader: baseline, uncompressed, 8-bit chunky RGB images in strips. Problems with the
// file's content are shown as messages, never raised: ReadTiffFile returns normally and the
// raster keeps what it had before the failing directory. A file that cannot be opened or read
// at all throws IoError, as every image reader does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "common/Raster.h"

namespace huecast {

enum TiffTag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometricInterpretation = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
    kTileOffsets = 324,
};

// One directory entry, numbers in host order.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t fieldType = 0;
    uint32_t count = 0;
    uint32_t value = 0;      // SHORT: the field's first two bytes; otherwise all four
    uint32_t valueOffset = 0;  // all four bytes: where values that do not fit the field are
    uint8_t valueBytes[4]{};  // the field as stored, for arrays that fit inside it
};

struct TiffStrip {
    uint32_t offset = 0;
    uint32_t byteCount = 0;
};

// The part of one strip that holds picture rows: where it lies in the file and where its bytes
// go among the picture's (rows of width x 3 bytes, one after the other).
struct TiffPiece {
    uint64_t fileOffset = 0;
    uint64_t length = 0;
    uint64_t pictureOffset = 0;
};

// Where the rows of a `width` x `height` picture lie in `strips` of `rowsPerStrip` rows each (the
// last strip fewer): the first bytes of each strip, whatever it carries past its rows. Nothing
// when a strip lies (partly) outside a file of `fileSize` bytes, when a strip holds fewer bytes
// than its rows, when the strips end before the last row, or when `rowsPerStrip` is 0.
std::optional<std::vector<TiffPiece>> PictureStrips(const std::vector<TiffStrip>& strips,
                                                    uint64_t rowsPerStrip, uint64_t width,
                                                    uint64_t height, uint64_t fileSize);

// The rows each strip holds: the RowsPerStrip entry's value, or the whole height without one.
uint64_t RowsPerStripOf(const TiffEntry* rowsPerStrip, uint64_t height);

class TFileTiff;

// One image file directory.
class TGraphicTiff {
public:
    explicit TGraphicTiff(const TFileTiff& owner) : owner_(owner) {}

    // Reads the directory at `offset` of the owner's bytes. Entries that run past the end of the
    // file are left out and end the chain.
    void ReadDirectory(uint32_t offset);
    const TiffEntry* FindEntry(uint16_t tag) const;  // the last entry with that tag
    const TiffStrip* GetStrip(size_t index) const;
    uint16_t StripCount() const { return stripCount_; }
    const std::vector<TiffStrip>& Strips() const { return strips_; }
    // False when a strip array lies (partly) outside the file: the image data cannot be read.
    bool StripTableComplete() const { return stripTableComplete_; }
    uint32_t NextDirectoryOffset() const { return nextDirectoryOffset_; }
    const std::vector<TiffEntry>& Entries() const { return entries_; }

    // The values of an entry: inline when they fit in its four bytes, otherwise at its offset.
    // SHORT (type 3) elements are 16-bit, all others 32-bit. Nothing when outside the file.
    std::optional<std::vector<uint32_t>> EntryValues(const TiffEntry& entry) const;

private:
    void FillStripTable();

    const TFileTiff& owner_;
    std::vector<TiffEntry> entries_;
    uint32_t endOfTable_ = 0;
    uint32_t nextDirectoryOffset_ = 0;
    std::vector<TiffStrip> strips_;
    uint16_t stripCount_ = 0;
    bool stripTableComplete_ = true;
};

// One TIFF file with its chain of directories.
class TFileTiff {
public:
    // Opens `name`, reads the header and walks the directory chain (a chain that loops back ends
    // the walk). Reading never writes: a missing file throws IoError "File not found" naming it,
    // as does any file that cannot be read.
    void SetFileName(const std::filesystem::path& name);
    const std::filesystem::path& FileName() const { return fileName_; }

    size_t DirectoryCount() const { return directories_.size(); }
    const TGraphicTiff* GetDirectory(size_t index) const;
    void AddDirectory(uint32_t offset);
    void ClearDirectories() { directories_.clear(); }

    bool Valid() const { return valid_; }
    bool LittleEndian() const { return littleEndian_; }
    int64_t FileSize() const { return fileSize_; }

    // Bounded readers over the file's bytes in its byte order; nothing when outside the file.
    bool Inside(uint64_t offset, uint64_t length) const;
    uint16_t Read16(uint64_t offset) const;  // callers check Inside first
    uint32_t Read32(uint64_t offset) const;
    const uint8_t* Bytes(uint64_t offset) const { return bytes_.data() + offset; }

private:
    std::filesystem::path fileName_;
    int64_t fileSize_ = 0;
    std::vector<std::unique_ptr<TGraphicTiff>> directories_;
    bool littleEndian_ = true;
    bool valid_ = false;
    std::vector<uint8_t> bytes_;
};

// The rows of a `width` x `height` picture, strip by strip (see PictureStrips); nothing when the
// strips do not hold them.
std::optional<std::vector<uint8_t>> ReadStrips(const TFileTiff& file, const TGraphicTiff& directory,
                                               uint64_t width, uint64_t height);

// Decodes one RGB directory into `raster`; on any problem shows its message and leaves the
// raster untouched.
void ReadRgbDirectory(const TFileTiff& file, const TGraphicTiff& directory, Raster& raster,
                      MessageSink& messages);

// Reads every RGB directory of `name` into `raster` in turn, so the last one remains.
void ReadTiffFile(const std::filesystem::path& name, Raster& raster, MessageSink& messages);

}  // namespace huecast
