#include "imagefile/BandedProcess.h"

#include <algorithm>
#include <optional>
#include <stdexcept>


namespace huecast {
namespace {

// About this many bytes a band: enough rows to keep every core busy between reads, little
// memory next to the picture.
constexpr size_t kBandBytes = size_t{4} << 20;
constexpr int kMinBandRows = 16;

int BandRowsFor(int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 3;
    const size_t rows = std::max<size_t>(kBandBytes / stride, kMinBandRows);
    return static_cast<int>(std::min<size_t>(rows, static_cast<size_t>(height)));
}

}  // namespace

void ProcessInBands(ColorRegisters& reg, const PipelineSetup& setup, const BandReader& input,
                    const std::filesystem::path& output, const ImageWriteOptions& options) {
    const std::optional<ImageFileType> type = ImageFileTypeFor(output);
    if (!type || !WritesRowByRow(*type))
        throw std::invalid_argument("ProcessInBands: " + output.string() +
                                    " is not written row by row");
    const BandReader* reader = &input;
    const int width = reader->width(), height = reader->height();
    const int bandRows = BandRowsFor(width, height);
    const RowOrder order = RowOrderOf(*type);
    RasterConverter converter(reg, setup, width, height);
    Raster band;
    band.Reset(width, bandRows, 0);
    int bandFirst = 0, bandCount = 0;
    // The writer asks for each row once, in its order: a row outside the band in hand starts
    // the next band, which then runs on in that order.
    const ImageRows rows{width, height, [&](int y) -> const uint8_t* {
                             if (y < bandFirst || y >= bandFirst + bandCount) {
                                 bandFirst = order == RowOrder::kTopFirst
                                                 ? y
                                                 : std::max(0, y + 1 - bandRows);
                                 bandCount = order == RowOrder::kTopFirst
                                                 ? std::min(bandRows, height - y)
                                                 : y + 1 - bandFirst;
                                 reader->ReadRows(bandFirst, bandCount, band);
                                 converter.ConvertBand(band, bandCount, bandFirst);
                             }
                             return band.row(y - bandFirst);
                         }};
    WriteImageRows(rows, *type, output, options);
    converter.Finish(reg);
}

}  // namespace huecast
