// BMP and PNG files through QImage (QtGui), converted to 24-bit BGR rows.
#pragma once

#include <filesystem>

#include "common/Raster.h"

namespace huecast {

// `format` is "bmp" or "png". Throws IoError when the file cannot be opened and FormatError
// with the reader's own text when it cannot be decoded.
Raster DecodeWithQImage(const std::filesystem::path& path, const char* format);

// Writes `raster` as PNG (through QImage) or as a 24-bit BMP (row by row), by `format`,
// through a temporary file renamed into place.
void WriteWithQImage(const Raster& raster, const std::filesystem::path& path, const char* format);

}  // namespace huecast
