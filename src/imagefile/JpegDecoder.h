// JPEG files through libjpeg (libjpeg-turbo), at full size, into a BGR raster.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/Raster.h"

namespace huecast {

// The decoding budget besides the picture itself (at most kMaxImagePixels): the memory libjpeg
// may take for its own buffers, the whole-image coefficient buffer of a progressive file
// included, and the number of progressive scans. A file over either is refused before the big
// allocation or the long decode.
inline constexpr int64_t kMaxJpegWorkingBytes = int64_t{512} * 1024 * 1024;
inline constexpr int kMaxJpegScans = 300;

// Decodes with the library's defaults (scale 1/1, accurate DCT, fancy upsampling, block
// smoothing). Greyscale gives equal blue, green and red. Throws IoError when the file cannot be
// read and FormatError with libjpeg's own message when it cannot be decoded, when it is CMYK or
// YCCK, when it ends before its image data does (with or without an end marker after the cut),
// when it is too short for the picture its header claims (Huffman coding takes two bits a block
// and component at the least, a progressive file one; checked before anything is allocated), or
// when it is over the budget above.
Raster DecodeJpegFile(const std::filesystem::path& path);

}  // namespace huecast
