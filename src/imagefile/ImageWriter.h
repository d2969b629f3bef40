// Every image file HueCast writes, by the destination's extension: PNG (bands compressed with zlib
// on every core), BMP (rows by hand), TIFF (libtiff; Deflate strips compressed with libdeflate on
// every core) and JPEG (libjpeg-turbo).
#pragma once

#include <filesystem>
#include <optional>

#include "common/Raster.h"
#include "imagefile/ImageFormats.h"
#include "imagefile/ImageRows.h"
#include "imagefile/JpegWriter.h"
#include "imagefile/TiffWriter.h"

namespace huecast {

// What a format may be asked besides the picture; each format reads only its own field.
struct ImageWriteOptions {
    TiffCompression compression = TiffCompression::kNone;  // TIFF
    int quality = kDefaultJpegQuality;                     // JPEG, 1 to 100
};

// The type written for `path`'s extension in any letter case: .png, .bmp, .tif or .tiff, .jpg
// or .jpeg. Nothing for any other extension.
std::optional<ImageFileType> ImageFileTypeFor(const std::filesystem::path& path);

// Writes `raster` to `path` in the type its extension names, through a temporary file renamed
// into place. Throws FormatError "Unsupported image type <ext>" for any other extension, and
// what the format's writer throws.
void WriteImageFile(const Raster& raster, const std::filesystem::path& path,
                    const ImageWriteOptions& options);

// WriteImageFile for a picture given row by row, top first, each once (BMP too: its writer puts
// each row at its place from the end of the file, so that a JPEG, which decodes top to bottom
// only, streams into a BMP as into any other format): the same bytes as WriteImageFile on the
// raster the rows form.
void WriteImageRows(const ImageRows& rows, ImageFileType type, const std::filesystem::path& path,
                    const ImageWriteOptions& options);

}  // namespace huecast
