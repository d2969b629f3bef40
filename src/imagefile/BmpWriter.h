// BMP files written by hand: a 24-bit bitmap is the picture's own rows, bottom-up and padded.
#pragma once

#include <filesystem>

#include "common/SafeFile.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// What writes a 24-bit BMP of `rows`, asked for bottom first as the file stores them, in one
// stream of pieces (for a picture held whole). `rows` must outlive it. Throws FormatError naming
// `path` for a picture too large for the format.
ProduceFile BmpProducer(const ImageRows& rows, const std::filesystem::path& path);

// The same file through a temporary file renamed into place, with the rows asked for top first:
// each goes to its place counted from the end, so that a source that can only go top to bottom
// (a JPEG being decoded) is never held whole.
void WriteBmpFile(const ImageRows& rows, const std::filesystem::path& path);

}  // namespace huecast
