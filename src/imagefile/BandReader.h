// Image files whose rows can be read a band at a time, without the file ever being held whole:
// uncompressed 8-bit RGB TIFF in strips, and uncompressed 24-bit bottom-up BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/FileDescriptor.h"
#include "common/Raster.h"
#include "imagefile/TiffReader.h"

namespace huecast {

class BandReader {
  public:
    int width() const { return width_; }
    int height() const { return height_; }

    // The order the file keeps a pixel's bytes in: bands read in it need no reordering.
    ChannelOrder storedOrder() const { return bottomUp_ ? ChannelOrder::kBGR : ChannelOrder::kRGB; }

    // Reads the image's rows [imageRow, imageRow + rows) into the first `rows` rows of `band`
    // (width x 3 bytes each in `order`; in BGR, as LoadRasterFromFile gives them). Throws
    // IoError when the file cannot be read, and FormatError when it has become shorter than it
    // was when opened.
    void ReadRows(int imageRow, int rows, Raster& band,
                  ChannelOrder order = ChannelOrder::kBGR) const;

  private:
    friend std::optional<BandReader> OpenTiffBands(const std::filesystem::path&);
    friend std::optional<BandReader> OpenBmpBands(const std::filesystem::path&);

    BandReader(FileDescriptor fd, std::filesystem::path path, int width, int height)
        : fd_(std::move(fd)), path_(std::move(path)), width_(width), height_(height) {}
    void ReadStream(uint64_t from, uint64_t length, uint8_t* into) const;
    void ReadAt(uint64_t fileOffset, uint64_t length, uint8_t* into) const;

    FileDescriptor fd_;
    std::filesystem::path path_;
    int width_ = 0, height_ = 0;
    bool bottomUp_ = false;          // BMP: the last row first, rows in blue, green, red order
    uint64_t rowStart_ = 0;          // BMP: where the pixel rows start
    uint64_t rowBytes_ = 0;          // BMP: a row with its padding
    std::vector<TiffPiece> pieces_;  // TIFF: the strips' rows, red, green, blue order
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

// By the extension as LoadRasterFromFile reads it: .tif and .tiff, .bmp; nothing for others.
// Throws IoError as OpenTiffBands does.
std::optional<BandReader> OpenBandReader(const std::filesystem::path& path);

}  // namespace huecast
