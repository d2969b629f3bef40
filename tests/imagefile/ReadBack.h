// Image files read back by the libraries themselves (libtiff, libjpeg, libpng, QImage), not by
// HueCast's readers, so a writer is checked against what other programs will see.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/Raster.h"

namespace huecast::test {

// The directory fields a TIFF writer chose; predictor is 0 for an uncompressed file.
struct TiffFacts {
    uint16_t compression = 0, predictor = 0, photometric = 0, planar = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, orientation = 0;
    uint32_t rowsPerStrip = 0, strips = 0, directories = 0;
};

// Scanline by scanline through libtiff. A failure is a test failure and gives an empty raster.
Raster ReadTiffWithLibtiff(const std::filesystem::path& path, TiffFacts* facts = nullptr);

struct JpegFacts {
    int components = 0;
    int hSampling[3]{}, vSampling[3]{};
    int luminanceDcCodes = 0;  // codes in the first DC Huffman table: 12 in libjpeg's standard one
};

// Through libjpeg's decoder with its defaults. A failure is a test failure and gives an empty
// raster.
Raster ReadJpegWithLibjpeg(const std::filesystem::path& path, JpegFacts* facts = nullptr);

struct PngFacts {
    int bitDepth = 0, colorType = 0, interlace = 0;
    uint32_t dotsPerMeterX = 0, dotsPerMeterY = 0;
    int physUnit = -1;  // -1 without a pHYs chunk
};

// Through libpng's reader, which checks every chunk's CRC and the zlib stream's checksum. A
// failure (libpng's message) is a test failure and gives an empty raster.
Raster ReadPngWithLibpng(const std::filesystem::path& path, PngFacts* facts = nullptr);

// PNG or BMP through QImage.
Raster ReadWithQImage(const std::filesystem::path& path);

// By the extension in any letter case: .tif/.tiff, .jpg/.jpeg, .png through their libraries,
// anything else through QImage.
Raster ReadBack(const std::filesystem::path& path);

// The largest difference of one channel of one pixel; 256 when the sizes differ.
int MaxChannelDifference(const Raster& a, const Raster& b);

}  // namespace huecast::test
