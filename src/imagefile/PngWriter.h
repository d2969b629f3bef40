// PNG files written band by band: rows filtered and compressed on every core, the chunks
// written in order as the bands are done.
#pragma once

#include <filesystem>

#include "common/Raster.h"
#include "common/SafeFile.h"
#include "imagefile/ImageRows.h"

namespace huecast {

// The widest and tallest picture written: libpng's default limits, beyond which libpng's
// readers (and so most programs) refuse a PNG file.
inline constexpr int kMaxPngSide = 1000000;

// An 8-bit RGB PNG of `rows`, asked for top first: no interlacing, a pHYs chunk of 100 dpi (in
// the window as on the command line), each row filtered as libpng chooses (the filter whose
// bytes have the least sum of magnitudes), and the zlib stream made of bands of about 1 MB
// compressed on separate cores (Huffman codes alone for a band of noise, zlib for the others). The
// pieces go to the writer as the bands are done, so the compressed file is never held whole; the
// bytes do not depend on the number of cores. Throws what the piece writer throws, what a row
// source throws, and FormatError naming `path` for an empty picture or one beyond kMaxPngSide.
void WritePngTo(const WritePiece& write, const ImageRows& rows, const std::filesystem::path& path);

// WritePngTo through a temporary file renamed into place; a picture beyond the size limit is
// refused before the temporary file is made.
void WritePngFile(const ImageRows& rows, const std::filesystem::path& path);

}  // namespace huecast
