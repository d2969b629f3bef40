// Image files whose rows can be read a band at a time, without the file ever being held whole:
// uncompressed 8-bit RGB TIFF in strips, uncompressed 24-bit bottom-up BMP, and JPEG decoded
// row by row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FileDescriptor.h"
#include "common/Raster.h"
#include "imagefile/JpegDecoder.h"
#include "imagefile/TiffReader.h"

namespace huecast {

class BandReader {
  public:
    int width() const { return width_; }
    int height() const { return height_; }

    // The order the file keeps a pixel's bytes in (a JPEG's decoder gives red, green, blue):
    // bands read in it need no reordering.
    ChannelOrder storedOrder() const { return bottomUp_ ? ChannelOrder::kBGR : ChannelOrder::kRGB; }

    // Reads the image's rows [imageRow, imageRow + rows) into the first `rows` rows of `band`
    // (width x 3 bytes each in `order`; in BGR, as LoadRasterFromFile gives them). Throws
    // IoError when the file cannot be read, and FormatError when it has become shorter than it
    // was when opened. A JPEG decodes top to bottom: bands asked for in that order cost one
    // decode, and one before the last read starts the decoding again from the top. A JPEG that
    // turns out broken on the way is refused as DecodeJpegFile refuses it. One thread at a time.
    void ReadRows(int imageRow, int rows, Raster& band,
                  ChannelOrder order = ChannelOrder::kBGR) const;

  private:
    friend std::optional<BandReader> OpenTiffBands(const std::filesystem::path&);
    friend std::optional<BandReader> OpenBmpBands(const std::filesystem::path&);
    friend std::optional<BandReader> OpenJpegBands(const std::filesystem::path&);

    BandReader(FileDescriptor fd, std::filesystem::path path, int width, int height)
        : fd_(std::move(fd)), path_(std::move(path)), width_(width), height_(height) {}
    void ReadStream(uint64_t from, uint64_t length, uint8_t* into) const;
    void ReadAt(uint64_t fileOffset, uint64_t length, uint8_t* into) const;
    void DecodeRows(int imageRow, int rows, Raster& band) const;

    FileDescriptor fd_;
    std::filesystem::path path_;
    int width_ = 0, height_ = 0;
    bool bottomUp_ = false;          // BMP: the last row first, rows in blue, green, red order
    uint64_t rowStart_ = 0;          // BMP: where the pixel rows start
    uint64_t rowBytes_ = 0;          // BMP: a row with its padding
    std::vector<TiffPiece> pieces_;  // TIFF: the strips' rows, red, green, blue order
    // JPEG: the decoder, moved on by every read (the reader's state, not its value).
    std::unique_ptr<JpegRowReader> jpeg_;
};

// A band reader for `path` when it is an uncompressed RGB TIFF with one directory that
// ReadTiffFile reads without any message; nothing for every other file, which the caller then
// reads whole (and ReadTiffFile says what is wrong with it). A file that cannot be opened, or is
// not a regular file, throws the IoError the whole-file reader throws.
std::optional<BandReader> OpenTiffBands(const std::filesystem::path& path);

// A band reader for `path` when it is a bitmap with the 40-byte header, 24 bits per pixel, no
// compression, no colour table, rows bottom-up right after the headers and every row's padding
// present; nothing for every other file, which the caller then decodes whole. Throws IoError as
// OpenTiffBands does.
std::optional<BandReader> OpenBmpBands(const std::filesystem::path& path);

// A band reader for any JPEG, decoding in red, green, blue order. Throws what DecodeJpegFile
// throws for a file it refuses before the first row.
std::optional<BandReader> OpenJpegBands(const std::filesystem::path& path);

// By the extension as LoadRasterFromFile reads it: .tif and .tiff, .bmp, .jpg and .jpeg; nothing
// for others. Throws IoError as OpenTiffBands does, and a JPEG's refusals as OpenJpegBands.
std::optional<BandReader> OpenBandReader(const std::filesystem::path& path);

}  // namespace huecast
