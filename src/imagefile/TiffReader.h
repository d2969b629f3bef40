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
#include <variant>
#include <vector>

#include "common/FileDescriptor.h"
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
    uint32_t value = 0;        // SHORT: the field's first two bytes; otherwise all four
    uint32_t valueOffset = 0;  // all four bytes: where values that do not fit the field are
    uint8_t valueBytes[4]{};   // the field as stored, for arrays that fit inside it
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

    // Reads the directory at `offset` of the owner's file. Entries that run past the end of the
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

    // The first `atMost` values of an entry: inline when they fit in its four bytes, otherwise
    // at its offset. SHORT (type 3) elements are 16-bit, all others 32-bit. Nothing when the
    // entry's values lie (partly) outside the file.
    std::optional<std::vector<uint32_t>> EntryValues(const TiffEntry& entry, uint32_t atMost) const;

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

// One TIFF file with its chain of directories. Only the header, the directories, the arrays they
// point at and the strips of the picture being read are ever read from the file, each where it
// lies: a file is never held whole, whatever its size.
class TFileTiff {
  public:
    // Opens `name`, reads the header and walks the directory chain (a chain that loops back ends
    // the walk). Reading never writes: a missing file throws IoError "File not found" naming it,
    // as does any file that cannot be opened or read, or that is not a regular file.
    void SetFileName(const std::filesystem::path& name);
    const std::filesystem::path& FileName() const { return fileName_; }

    size_t DirectoryCount() const { return directories_.size(); }
    const TGraphicTiff* GetDirectory(size_t index) const;
    void AddDirectory(uint32_t offset);
    void ClearDirectories() { directories_.clear(); }

    // What a file's directories may take: the walk stops at either limit, and the file is then
    // refused with OverBudget's message.
    static constexpr size_t kMaxDirectories = 65536;
    static constexpr uint64_t kMaxDirectoryItems = uint64_t{1} << 22;  // entries and strips, ~84 MB
    // The message naming the limit the walk stopped at; empty when it went to the chain's end.
    const std::string& OverBudget() const { return overBudget_; }

    bool Valid() const { return valid_; }
    bool LittleEndian() const { return littleEndian_; }
    uint64_t FileSize() const { return fileSize_; }

    // Whether `length` bytes at `offset` lie inside the file.
    bool Inside(uint64_t offset, uint64_t length) const;
    // The `length` bytes at `offset`; nothing when they do not lie inside the file or it has
    // become shorter. Throws IoError when the file cannot be read.
    std::optional<std::vector<uint8_t>> ReadBytes(uint64_t offset, uint64_t length) const;
    // The same into `into`; false instead of nothing.
    bool ReadInto(uint64_t offset, uint64_t length, uint8_t* into) const;
    // Numbers in the file's byte order.
    uint16_t Get16(const uint8_t* p) const;
    uint32_t Get32(const uint8_t* p) const;

    // Hands the open file over (to a reader that goes on reading its strips); the object can no
    // longer read.
    FileDescriptor TakeFile() { return std::move(file_); }

  private:
    std::filesystem::path fileName_;
    uint64_t fileSize_ = 0;
    std::vector<std::unique_ptr<TGraphicTiff>> directories_;
    bool littleEndian_ = true;
    bool valid_ = false;
    std::string overBudget_;
    FileDescriptor file_{-1};
};

// A picture of an RGB directory as far as it can be known without reading it: its size and where
// its rows lie.
struct TiffPicture {
    uint32_t width = 0, height = 0;
    std::vector<TiffPiece> pieces;
};

// Every check ReadRgbDirectory makes before it allocates the picture, in its order, the strips
// holding every row included: the picture, or the message ReadRgbDirectory shows.
std::variant<TiffPicture, std::string> LocateRgbPicture(const TFileTiff& file,
                                                        const TGraphicTiff& directory);

// Decodes one RGB directory into `raster`; on any problem shows its message and leaves the
// raster untouched.
void ReadRgbDirectory(const TFileTiff& file, const TGraphicTiff& directory, Raster& raster,
                      MessageSink& messages);

// Reads every RGB directory of `name` into `raster` in turn, so the last one remains.
void ReadTiffFile(const std::filesystem::path& name, Raster& raster, MessageSink& messages);

}  // namespace huecast
