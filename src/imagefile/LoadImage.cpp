/*
 * Turns an image file into a raster with the decoder its extension selects, and scales a raster to
 * fit kDisplayBox by nearest-neighbour sampling. LoadRasterFromFile replaces `source` whole,
 * except for TIFF, whose reader fills it in place and may report through `messages`.
 */
#include "imagefile/LoadImage.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/Rounding.h"
#include "imagefile/ImageExtension.h"
#include "imagefile/ImageFormats.h"
#include "imagefile/JpegDecoder.h"
#include "imagefile/QtImageDecoder.h"
#include "imagefile/TiffReader.h"

namespace huecast {

void LoadRasterFromFile(const std::filesystem::path& path, Raster& source, MessageSink& messages) {
    const ImageFormat* format = FormatForReading(path);
    if (!format) {
        const std::string extension = ImageExtension(path);
        throw FormatError(msg::kUnsupportedImageType +
                          (extension.empty() ? "(no extension)" : extension));
    }
    switch (format->type) {
        case ImageFileType::kJpeg:
            source = DecodeJpegFile(path);
            break;
        case ImageFileType::kTiff:
            ReadTiffFile(path, source, messages);
            break;
        case ImageFileType::kBmp:
            source = DecodeWithQImage(path, "bmp");
            break;
        case ImageFileType::kPng:
            source = DecodeWithQImage(path, "png");
            break;
    }
}

Raster FitIntoBox(const Raster& source) {
    Raster fitted;
    if (source.empty())
        return fitted;
    const double fw = double(kDisplayBox) / source.width;
    const double fh = double(kDisplayBox) / source.height;
    // The side with the smaller factor becomes kDisplayBox and the other keeps the aspect ratio.
    // For 2000 x 1000, fw is half of fh, so the width becomes kDisplayBox and the height half of
    // it.
    const bool tall = fw >= fh;
    const double s = tall ? fh : fw;
    // Keep at least one pixel of a sliver such as 1 x 10000.
    const int w =
        tall ? std::max<int>(1, static_cast<int>(RoundHalfEven(source.width * fh))) : kDisplayBox;
    const int h =
        tall ? kDisplayBox : std::max<int>(1, static_cast<int>(RoundHalfEven(source.height * fw)));
    fitted.Reset(w, h, 0);
    // Each output column maps to source column x / s once. The clamp keeps a rounded-up width from
    // reaching one past the last column.
    std::vector<int> column(w);
    for (int x = 0; x < w; ++x)
        column[x] = std::min(source.width - 1, static_cast<int>(x / s));
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = source.row(std::min(source.height - 1, static_cast<int>(y / s)));
        uint8_t* out = fitted.row(y);
        for (int x = 0; x < w; ++x)
            std::copy_n(in + 3 * column[x], 3, out + 3 * x);
    }
    return fitted;
}

}  // namespace huecast
