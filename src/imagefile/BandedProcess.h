// "PROCESS" at full size from one image file into another, a band of rows at a time, so that a
// picture larger than memory allows twice (or at all) is never held whole.
#pragma once

#include <filesystem>
#include <functional>

#include "color/ProcessImage.h"
#include "common/Errors.h"
#include "imagefile/BandReader.h"
#include "imagefile/ImageWriter.h"

namespace huecast {

// Rows to convert, a band at a time: from a file read in bands, or from a picture held whole.
struct BandSource {
    int width = 0;
    int height = 0;
    ChannelOrder order = ChannelOrder::kBGR;  // the byte order the bands come in
    // Rows [imageRow, imageRow + rows) into the first `rows` rows of `band` (width x 3 bytes
    // each, in `order`). May throw.
    std::function<void(int imageRow, int rows, Raster& band)> read;
};
BandSource BandsOf(const BandReader& reader);
BandSource BandsOf(const Raster& picture);  // `picture` must outlive the result

// Converts the first `rows` rows of a band, image rows from `imageRow`, in place; the pixels'
// byte order is `order`. Bands come in the writer's order, one at a time.
using BandConvert = std::function<void(Raster& band, int rows, int imageRow, ChannelOrder order)>;

// Told, on the writer's thread, how many rows the writer has been given, every few rows and
// each time it starts on a new band; false stops the run.
using BandProgress = std::function<bool(int rowsDone, int height)>;

// The user stopped a run: nothing was written, the destination is as it was.
class RunCancelled : public HueCastError {
  public:
    RunCancelled() : HueCastError("Cancelled") {}
};

// `input` converted band by band and written to `output` in the type its extension names, a
// band read and converted ahead on a thread of its own while the writer takes the rows of the
// last. Throws what the source, the converter and the writer throw, RunCancelled when
// `progress` says stop (the destination untouched), and std::invalid_argument for an output
// that names no image type.
void ConvertInBands(const BandSource& input, const BandConvert& convert,
                    const std::filesystem::path& output, const ImageWriteOptions& options,
                    const BandProgress& progress = {});

// Reads `input` band by band, converts each band on every core (RasterConverter) and hands its
// rows to the writer of `output`'s type, which asks for them in its own order. The file written
// is byte for byte the one WriteImageFile writes for ProcessRaster's result on the whole picture
// LoadRasterFromFile reads, and `reg` ends as ProcessRaster leaves it. Throws what the reader
// and the writer throw, and std::invalid_argument for an output that names no image type.
void ProcessInBands(ColorRegisters& reg, const PipelineSetup& setup, const BandReader& input,
                    const std::filesystem::path& output, const ImageWriteOptions& options);

}  // namespace huecast
