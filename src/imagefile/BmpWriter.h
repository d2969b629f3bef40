// BMP files written by hand: a 24-bit bitmap is the picture's own rows, bottom-up and padded.
#pragma once

#include <filesystem>

#include "common/SafeFile.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// What writes a 24-bit BMP of `rows`, asked for bottom first as the file stores them. `rows`
// must outlive it. Throws FormatError naming `path` for a picture too large for the format.
ProduceFile BmpProducer(const ImageRows& rows, const std::filesystem::path& path);

// A 24-bit BMP of `rows` through a temporary file renamed into place.
void WriteBmpFile(const ImageRows& rows, const std::filesystem::path& path);

}  // namespace huecast
