// TIFF files through libtiff: 8-bit RGB, chunky, in strips, uncompressed or compressed.
#pragma once

#include <filesystem>

#include "common/Raster.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// LZW and Deflate (Adobe's code 8) are lossless and use horizontal differencing (predictor 2),
// which makes photographs smaller. Deflate strips are compressed a band of them at a time on
// every core: Huffman codes alone for a strip of noise (a photograph's), libdeflate at zlib's
// default level for any other; LZW goes through libtiff's encoder one strip after another.
enum class TiffCompression { kNone, kLzw, kDeflate };

// Writes `raster` as an 8-bit RGB TIFF (one directory, top-left orientation, 72 dpi, strips of
// about 64 KB) through a temporary file renamed into place; libtiff writes straight into that
// file, so the picture is never held twice. Throws IoError with the standard text ("Disk full",
// ...) when the file cannot be written, and FormatError naming the file with libtiff's own
// message when libtiff refuses the image.
void WriteTiffFile(const Raster& raster, const std::filesystem::path& path,
                   TiffCompression compression);
// The same with the rows asked for top first: byte for byte the file of the raster they form.
void WriteTiffFile(const ImageRows& rows, const std::filesystem::path& path,
                   TiffCompression compression);

}  // namespace huecast
