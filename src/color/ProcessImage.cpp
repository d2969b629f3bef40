#include "color/ProcessImage.h"

#include "color/Pipelines.h"

namespace huecast {

void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input, Raster& output) {
    if (input.empty()) return;
    output.Reset(input.width, input.height, 0);
    for (int y = 0; y < input.height; ++y) {
        const uint8_t* in = input.row(y);
        uint8_t* out = output.row(y);
        for (int x = 0; x < input.width; ++x, in += 3, out += 3) {
            reg.DevRGB = {static_cast<uint16_t>(in[2] << 8), static_cast<uint16_t>(in[1] << 8),
                          static_cast<uint16_t>(in[0] << 8)};
            RunA2B(reg, setup.a2b, setup.a2bStages);
            RunB2A(reg, setup.b2a, setup.b2aStages);
            out[0] = static_cast<uint8_t>(reg.DevRGB[2] >> 8);
            out[1] = static_cast<uint8_t>(reg.DevRGB[1] >> 8);
            out[2] = static_cast<uint8_t>(reg.DevRGB[0] >> 8);
        }
    }
}

}  // namespace huecast
