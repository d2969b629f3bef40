// JPEG files through libjpeg (libjpeg-turbo), at full size, into a BGR raster.
#pragma once

#include <filesystem>

#include "common/Raster.h"

namespace huecast {

// Decodes with the library's defaults (scale 1/1, accurate DCT, fancy upsampling, block
// smoothing). Greyscale gives equal blue, green and red. Throws IoError when the file cannot be
// read and FormatError with libjpeg's own message when it cannot be decoded, when it is CMYK or
// YCCK, or when it ends before its image data does.
Raster DecodeJpegFile(const std::filesystem::path& path);

}  // namespace huecast
