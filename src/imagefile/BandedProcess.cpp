#include "imagefile/BandedProcess.h"

#include <algorithm>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>

namespace huecast {
namespace {

// About this many bytes a band: enough rows to keep every core busy between reads, little
// memory next to the picture.
constexpr size_t kBandBytes = size_t{4} << 20;
constexpr int kMinBandRows = 16;
constexpr int kProgressRows = 32;  // the progress is told at least this often, and at each band

int BandRowsFor(int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 3;
    const size_t rows = std::max<size_t>(kBandBytes / stride, kMinBandRows);
    return static_cast<int>(std::min<size_t>(rows, static_cast<size_t>(height)));
}

// The rows a writer asks for, read and converted a band at a time. Two bands: the writer takes
// its rows from one while the next one in its order is read and converted into the other on a
// thread of its own. The bands keep the input file's byte order.
class BandPipeline {
  public:
    BandPipeline(const BandSource& input, const BandConvert& convert, const BandProgress& progress)
        : input_(input),
          convert_(convert),
          progress_(progress),
          channels_(input.order),
          bandRows_(BandRowsFor(input.width, input.height)) {}
    // Waits for the band read ahead, so that nothing runs on after the pipeline.
    ~BandPipeline() {
        if (ahead_.valid())
            ahead_.wait();
    }
    BandPipeline(const BandPipeline&) = delete;
    BandPipeline& operator=(const BandPipeline&) = delete;

    ChannelOrder channels() const { return channels_; }

    // Row `y`, valid until the next call. The writer asks for each row once, top first: a row
    // outside the band in hand is the first of the next band, read ahead unless the writer has
    // just begun.
    const uint8_t* Row(int y) {
        if (progress_ && (given_ % kProgressRows == 0 || !current_->Holds(y)) &&
            !progress_(given_, input_.height))
            throw RunCancelled();
        if (!current_->Holds(y)) {
            bool ready = false;
            if (ahead_.valid()) {
                ahead_.get();  // rethrows the reader's or the converter's failure
                ready = next_->Holds(y);
            }
            if (ready)
                std::swap(current_, next_);
            else
                Fill(*current_, y, std::min(bandRows_, input_.height - y));
            ReadAhead();
        }
        ++given_;
        return current_->rows.row(y - current_->first);
    }

    // Waits for the last band read ahead, if any, and rethrows its failure.
    void Finish() {
        if (ahead_.valid())
            ahead_.get();
    }

  private:
    struct Band {
        Raster rows;
        int first = 0, count = 0;
        bool Holds(int y) const { return y >= first && y < first + count; }
    };

    // A band is made when it is first filled: a picture of one band never needs the second.
    void Fill(Band& band, int first, int count) {
        if (band.rows.empty())
            band.rows.Reset(input_.width, bandRows_, 0);
        band.first = first;
        band.count = count;
        input_.read(first, count, band.rows);
        convert_(band.rows, count, first, channels_);
    }

    // Starts on the band the writer will ask for after the current one, if any is left.
    void ReadAhead() {
        const int first = current_->first + current_->count;
        const int count = std::min(bandRows_, input_.height - first);
        if (count > 0)
            ahead_ = std::async(std::launch::async,
                                [this, band = next_, first, count] { Fill(*band, first, count); });
    }

    const BandSource& input_;
    const BandConvert& convert_;
    const BandProgress& progress_;
    int given_ = 0;  // rows handed to the writer
    const ChannelOrder channels_;
    const int bandRows_;
    Band bands_[2];
    Band* current_ = &bands_[0];
    Band* next_ = &bands_[1];
    std::future<void> ahead_;
};

}  // namespace

BandSource BandsOf(const BandReader& reader) {
    return {reader.width(), reader.height(), reader.storedOrder(),
            [&reader](int imageRow, int rows, Raster& band) {
                reader.ReadRows(imageRow, rows, band, reader.storedOrder());
            }};
}

BandSource BandsOf(const Raster& picture) {
    return {picture.width, picture.height, ChannelOrder::kBGR,
            [&picture](int imageRow, int rows, Raster& band) {
                std::copy_n(picture.row(imageRow), picture.stride() * static_cast<size_t>(rows),
                            band.row(0));
            }};
}

void ConvertInBands(const BandSource& input, const BandConvert& convert,
                    const std::filesystem::path& output, const ImageWriteOptions& options,
                    const BandProgress& progress) {
    const std::optional<ImageFileType> type = ImageFileTypeFor(output);
    if (!type)
        throw std::invalid_argument("ConvertInBands: " + output.string() + " names no image type");
    BandPipeline bands(input, convert, progress);
    // The writer is told the bands' byte order: nothing is turned round that the output keeps
    // the same way.
    const ImageRows rows{input.width, input.height, [&bands](int y) { return bands.Row(y); },
                         bands.channels()};
    WriteImageRows(rows, *type, output, options);
    bands.Finish();
}

void ProcessInBands(ColorRegisters& reg, const PipelineSetup& setup, const BandReader& input,
                    const std::filesystem::path& output, const ImageWriteOptions& options) {
    RasterConverter converter(reg, setup, input.width(), input.height());
    ConvertInBands(
        BandsOf(input),
        [&converter](Raster& band, int rows, int imageRow, ChannelOrder order) {
            converter.ConvertBand(band, rows, imageRow, order);
        },
        output, options);
    converter.Finish(reg);
}

}  // namespace huecast
