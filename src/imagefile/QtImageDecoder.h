// BMP and PNG files: read through QImage (QtGui) into 24-bit BGR rows; written by HueCast's own
// writers (BMP rows by hand, PNG in bands compressed with zlib).
#pragma once

#include <filesystem>

#include "common/Raster.h"
#include "common/SafeFile.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// `format` is "bmp" or "png". Throws IoError when the file cannot be opened and FormatError
// with the reader's own text when it cannot be decoded.
Raster DecodeWithQImage(const std::filesystem::path& path, const char* format);

// Writes `raster` as PNG or as a 24-bit BMP, by `format`, through a temporary file renamed into
// place.
void WriteWithQImage(const Raster& raster, const std::filesystem::path& path, const char* format);

// The same as one file of a set that is replaced all or none when `writes` is committed.
// `raster` must outlive the commit.
void StageWithQImage(StagedWrites& writes, const Raster& raster, const std::filesystem::path& path,
                     const char* format);

}  // namespace huecast
