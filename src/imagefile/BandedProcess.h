// "PROCESS" at full size from one image file into another, a band of rows at a time, so that a
// picture larger than memory allows twice (or at all) is never held whole.
#pragma once

#include <filesystem>

#include "color/ProcessImage.h"
#include "imagefile/BandReader.h"
#include "imagefile/ImageWriter.h"

namespace huecast {

// Reads `input` band by band, converts each band on every core (RasterConverter) and hands its
// rows to the writer of `output`'s type, which asks for them in its own order. The file written
// is byte for byte the one WriteImageFile writes for ProcessRaster's result on the whole picture
// LoadRasterFromFile reads, and `reg` ends as ProcessRaster leaves it. Throws what the reader
// and the writer throw, and std::invalid_argument for an output that names no image type.
void ProcessInBands(ColorRegisters& reg, const PipelineSetup& setup, const BandReader& input,
                    const std::filesystem::path& output, const ImageWriteOptions& options);

}  // namespace huecast
