// PNG files through libpng, encoded row by row as they are asked for.
#pragma once

#include <filesystem>

#include "common/Raster.h"
#include "common/SafeFile.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// An 8-bit RGB PNG of `rows`, asked for top first, as QImageWriter writes the same picture
// byte for byte when no screen is known: no interlacing, libpng's own compression and filters,
// and a pHYs chunk of 100 dpi, in the window as on the command line. The pieces go to the writer as
// libpng fills its buffer, so the compressed file is never held whole. Throws what the piece writer
// throws, what a row source throws, and FormatError naming `path` with libpng's message, or with
// libpng's size limit (1,000,000 pixels each way) for a picture beyond it.
void WritePngTo(const WritePiece& write, const ImageRows& rows, const std::filesystem::path& path);

// WritePngTo through a temporary file renamed into place; a picture beyond libpng's size limit
// is refused before the temporary file is made.
void WritePngFile(const ImageRows& rows, const std::filesystem::path& path);

}  // namespace huecast
