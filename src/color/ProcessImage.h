// "PROCESS": every pixel of the displayed image through the A2B and then the B2A pipeline.
#pragma once

#include <memory>

#include "color/ColorRegisters.h"
#include "common/Raster.h"
#include "profile/LutRecord.h"

namespace huecast {

struct PipelineSetup {
    const LutRecord& a2b;
    StageSwitches a2bStages;
    const LutRecord& b2a;
    StageSwitches b2aStages;
};

// Makes `output` the size of `input`, fills it black, then writes each processed pixel: the
// input's red, green and blue enter DevRGB as v x 256, run through RunA2B and RunB2A, and leave
// as the high bytes. An empty input (no image loaded) does nothing at all. The registers end as
// the last pixel leaves them.
//
// Byte for byte what ProcessRasterPixelByPixel writes, but pixels of one colour share a single
// conversion and the rows are spread over every core. `output` may be `input` itself, which
// then holds the result: for images too large to keep twice.
void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                   Raster& output);

// How pixels of equal colour share their conversion. ProcessRaster chooses by the image's size;
// both give the same bytes.
enum class ColorSharing {
    kRecentColors,     // each thread remembers the colours it converted last; nothing to set up
    kWholeImageTable,  // one table over every colour, shared by the threads: each colour once
};
void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                   Raster& output, ColorSharing sharing);

// ProcessRaster over an image that arrives in bands of rows, converted in place, for images too
// large to hold whole. Each band's bytes equal those ProcessRaster writes for the same rows of
// the whole image, in whatever order the bands come; colours met in one band are not converted
// again in the next (the colour table or recent colours live as long as the converter). The
// sharing is chosen by the whole image's size, as ProcessRaster chooses it.
class RasterConverter {
  public:
    // `start`: the registers the run starts from (their LabMode fixes the connection space).
    RasterConverter(const ColorRegisters& start, const PipelineSetup& setup, int imageWidth,
                    int imageHeight);
    RasterConverter(const ColorRegisters& start, const PipelineSetup& setup, int imageWidth,
                    int imageHeight, ColorSharing sharing);
    ~RasterConverter();
    RasterConverter(const RasterConverter&) = delete;
    RasterConverter& operator=(const RasterConverter&) = delete;

    // Converts the first `rows` rows of `band`, which are the image's rows from `imageRow` on,
    // on every core; their pixels are in `order`, and stay in it. Throws std::invalid_argument
    // when they do not lie within the image.
    void ConvertBand(Raster& band, int rows, int imageRow, ChannelOrder order = ChannelOrder::kBGR);
    // Leaves `reg` (the registers the run started from) as ProcessRaster on the whole image
    // leaves them, once the band with the image's last row has been converted.
    void Finish(ColorRegisters& reg) const;

  private:
    struct Run;
    std::unique_ptr<Run> run_;
};

// The definition the fast path is held to: one pixel after the other, top row first, on the
// calling thread. `output` must be another raster than `input`.
void ProcessRasterPixelByPixel(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                               Raster& output);

}  // namespace huecast
