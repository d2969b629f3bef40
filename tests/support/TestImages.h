// Image files written byte by byte (TIFF, BMP) or through libjpeg's encoder (JPEG), so each test
// shapes exactly the file it is about.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "common/Raster.h"

namespace huecast {
// Test failures show a raster's size and first bytes, not its memory.
void PrintTo(const Raster& raster, std::ostream* os);
}  // namespace huecast

namespace huecast::test {

using Bytes = std::vector<uint8_t>;

// A raster from red, green, blue bytes in reading order.
Raster RasterFromRgb(int width, int height, const Bytes& rgb);
// w x h pixels whose colours differ from pixel to pixel.
Bytes PatternRgb(int width, int height);

// ---- TIFF ----
struct TiffField {
    uint16_t tag;
    uint16_t type;  // 1 BYTE, 3 SHORT, 4 LONG, 7 UNDEFINED
    std::vector<uint32_t> values;
    bool stripOffsets = false;  // values are filled in with the strips' file offsets
};

struct TiffDirectory {
    std::vector<TiffField> fields;
    std::vector<Bytes> strips;             // written before the directory
    std::optional<uint32_t> nextOverride;  // next-directory offset instead of the chain's own
};

// An 8-bit chunky RGB directory of `rgb` in strips of `rowsPerStrip` rows. `sizeType` is the
// field type of ImageWidth and ImageLength.
TiffDirectory RgbDirectory(int width, int height, const Bytes& rgb, int rowsPerStrip,
                           uint16_t sizeType);

// Header, then each directory's strips, arrays and entry table; the chain links them in order.
Bytes BuildTiff(bool littleEndian, const std::vector<TiffDirectory>& directories);

// Directory offsets of a file built by BuildTiff, in chain order.
std::vector<uint32_t> TiffDirectoryOffsets(const Bytes& tiff);

TiffField* FindField(TiffDirectory& directory, uint16_t tag);
void RemoveField(TiffDirectory& directory, uint16_t tag);

// ---- BMP ----
// A bottom-up BI_RGB bitmap of 1, 8 (palette), 16 (5-5-5), 24 or 32 bits per pixel. For 1 and 8
// bits the colours are mapped to a palette the function builds (1-bit: black and white).
Bytes BuildBmp(int bitsPerPixel, int width, int height, const Bytes& rgb);
// An 8-bit run-length bitmap with the palette black, white and the given encoded pixel data.
Bytes BuildRle8Bmp(int width, int height, const Bytes& encoded);
// 29 bytes: a 24-bit bitmap's header cut short, claiming a picture of width x height.
Bytes TinyBmpClaiming(int width, int height);

// ---- JPEG ----
enum class JpegColour { kRgb, kGrey, kCmyk };
Bytes EncodeJpeg(int width, int height, const Bytes& rgb, JpegColour colour, int quality);
// A progressive colour JPEG (libjpeg's simple progression).
Bytes EncodeProgressiveJpeg(int width, int height, const Bytes& rgb);
// A baseline colour JPEG with a restart marker every `restartRows` rows of blocks.
Bytes EncodeJpegWithRestarts(int width, int height, const Bytes& rgb, int restartRows);
// Where the first (or last) marker FF `marker` starts; jpeg.size() when there is none.
size_t FindMarker(const Bytes& jpeg, uint8_t marker, bool last);
// `jpeg` whose frame header (baseline or progressive) claims size x size pixels.
Bytes JpegClaimingSize(Bytes jpeg, uint16_t size);
// The first half of `jpeg`'s bytes, then an end-of-image marker: data cut short, ended well.
Bytes CutThenEnded(const Bytes& jpeg);

}  // namespace huecast::test
