// "PROCESS": every pixel of the displayed image through the A2B and then the B2A pipeline.
#pragma once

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
void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input, Raster& output);

}  // namespace huecast
