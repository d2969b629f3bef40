// JPEG files through libjpeg-turbo, encoded straight from the raster's rows.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/Raster.h"
#include "imagefile/ImageRows.h"

namespace huecast {

inline constexpr int kDefaultJpegQuality = 95;

// Optimized Huffman tables make a file about a sixth smaller, but libjpeg holds every DCT
// coefficient of the picture (6 bytes a pixel) until it has seen them all. Up to this many
// pixels (100 MB of coefficients) they are worth it; a larger picture gets libjpeg's standard
// tables and is written as its rows come, never held whole. The pixels are the same either way.
inline constexpr int64_t kOptimizedHuffmanPixels = int64_t{1} << 24;

// Writes `raster` as a baseline colour JPEG (YCbCr without chroma subsampling, so colours keep
// their full resolution; optimized Huffman tables up to kOptimizedHuffmanPixels, the standard
// ones above) of `quality` 1 to 100, streamed in pieces
// through a temporary file renamed into place. Throws IoError with the standard text ("Disk
// full", ...) when the file cannot be written, FormatError naming the file with libjpeg's own
// message when libjpeg refuses the image (larger than 65500 pixels a side), and HueCastError
// for a quality outside 1 to 100.
void WriteJpegFile(const Raster& raster, const std::filesystem::path& path, int quality);
// The same with the rows asked for top first: byte for byte the file of the raster they form.
// A row source's exception ends the write and is rethrown.
void WriteJpegFile(const ImageRows& rows, const std::filesystem::path& path, int quality);

}  // namespace huecast
