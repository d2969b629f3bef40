/*
 * Routes a picture to the writer of its file type and passes each writer only the option it reads.
 * WriteImageFile finds the type from the path's extension and hands PNG the raster's rows, BMP to
 * WriteWithQImage, and TIFF and JPEG the raster itself. WriteImageRows takes the type from its
 * caller and gives every format its row writer.
 */
#include "imagefile/ImageWriter.h"

#include <string>

#include "common/Errors.h"
#include "common/Messages.h"
#include "imagefile/BmpWriter.h"
#include "imagefile/ImageExtension.h"
#include "imagefile/PngWriter.h"
#include "imagefile/QtImageDecoder.h"

namespace huecast {

std::optional<ImageFileType> ImageFileTypeFor(const std::filesystem::path& path) {
    if (const ImageFormat* format = FormatForWriting(path))
        return format->type;
    return std::nullopt;
}

void WriteImageFile(const Raster& raster, const std::filesystem::path& path,
                    const ImageWriteOptions& options) {
    const std::optional<ImageFileType> type = ImageFileTypeFor(path);
    if (!type) {
        const std::string extension = ImageExtension(path);
        // An unknown type names the extension, or "(no extension)" for a path such as "photo".
        throw FormatError(msg::kUnsupportedImageType +
                          (extension.empty() ? std::string("(no extension)") : extension));
    }
    switch (*type) {
        case ImageFileType::kPng:
            return WritePngFile(RowsOf(raster), path);
        case ImageFileType::kBmp:
            return WriteWithQImage(raster, path, "bmp");
        case ImageFileType::kTiff:
            return WriteTiffFile(raster, path, options.compression);
        case ImageFileType::kJpeg:
            return WriteJpegFile(raster, path, options.quality);
    }
}

void WriteImageRows(const ImageRows& rows, ImageFileType type, const std::filesystem::path& path,
                    const ImageWriteOptions& options) {
    // No extension is checked here: the type comes from the caller, so rows of any type may be
    // written to any path.
    switch (type) {
        case ImageFileType::kBmp:
            return WriteBmpFile(rows, path);
        case ImageFileType::kTiff:
            return WriteTiffFile(rows, path, options.compression);
        case ImageFileType::kJpeg:
            return WriteJpegFile(rows, path, options.quality);
        case ImageFileType::kPng:
            return WritePngFile(rows, path);
    }
}

}  // namespace huecast
