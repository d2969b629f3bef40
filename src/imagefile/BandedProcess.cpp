#include "imagefile/BandedProcess.h"

#include <algorithm>
#include <future>
#include <utility>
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
    const int width = input.width(), height = input.height();
    const int bandRows = BandRowsFor(width, height);
    const RowOrder order = RowOrderOf(*type);
    RasterConverter converter(reg, setup, width, height);
    // The bands keep the input file's byte order, which the writer is told: nothing is turned
    // round that the output keeps the same way.
    const ChannelOrder channels = input.storedOrder();

    // Two bands: the writer takes its rows from one while the next one in its order is read
    // and converted into the other on a thread of its own.
    struct Band {
        Raster rows;
        int first = 0, count = 0;
        bool Holds(int y) const { return y >= first && y < first + count; }
    };
    Band bands[2];
    for (Band& band : bands)
        band.rows.Reset(width, bandRows, 0);
    Band* current = &bands[0];
    Band* next = &bands[1];
    auto fill = [&](Band& band, int first, int count) {
        band.first = first;
        band.count = count;
        input.ReadRows(first, count, band.rows, channels);
        converter.ConvertBand(band.rows, count, first, channels);
    };
    // The band the writer will ask for after `band`; count 0 when none is left.
    auto following = [&](const Band& band) -> std::pair<int, int> {
        if (order == RowOrder::kTopFirst) {
            const int first = band.first + band.count;
            return {first, std::min(bandRows, height - first)};
        }
        const int first = std::max(0, band.first - bandRows);
        return {first, band.first - first};
    };
    // Declared after what it works on, so that leaving early waits for it first.
    std::future<void> ahead;
    // The writer asks for each row once, in its order: a row outside the band in hand starts
    // the next band, which then runs on in that order.
    const ImageRows rows{width, height, [&](int y) -> const uint8_t* {
                             if (!current->Holds(y)) {
                                 bool ready = false;
                                 if (ahead.valid()) {
                                     ahead.get();
                                     ready = next->Holds(y);
                                 }
                                 if (ready) {
                                     std::swap(current, next);
                                 } else {
                                     const int first = order == RowOrder::kTopFirst
                                                           ? y
                                                           : std::max(0, y + 1 - bandRows);
                                     const int count = order == RowOrder::kTopFirst
                                                           ? std::min(bandRows, height - y)
                                                           : y + 1 - first;
                                     fill(*current, first, count);
                                 }
                                 const auto [first, count] = following(*current);
                                 if (count > 0)
                                     ahead = std::async(std::launch::async, [&fill, band = next,
                                                                             first, count] {
                                         fill(*band, first, count);
                                     });
                             }
                             return current->rows.row(y - current->first);
                         },
                         channels};
    WriteImageRows(rows, *type, output, options);
    if (ahead.valid())
        ahead.get();
    converter.Finish(reg);
}

}  // namespace huecast
