/*
 * Checks ProcessRaster, which runs each pixel of an input Raster through an A2B record and stage
 * set, then a B2A record and stage set, and writes an output Raster. The input is left unchanged.
 * ColorRegisters is shared by every pixel and keeps the last pixel's values afterwards.
 */
#include "color/ProcessImage.h"

#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using test::MakeRecord;
using test::RasterFromRgb;

// Two empty records, one per direction, each of type 0 with every size 0.
struct Records {
    std::unique_ptr<LutRecord> a2b = MakeRecord(0, 0, 0, 0);
    std::unique_ptr<LutRecord> b2a = MakeRecord(0, 0, 0, 0);
};

TEST(ProcessRaster, AllStagesOffIsTheFormulaRoundTripForEveryPixel) {
    // The orange pixel sits in the last row and the last column.
    const Raster input = RasterFromRgb(3, 2,
                                       {255, 255, 255, 0, 0, 0, 10, 20, 30,  //
                                        0, 0, 0, 255, 255, 255, 200, 100, 50});
    const Raster before = input;
    Records records;
    ColorRegisters reg;
    Raster output;
    // All stages are off in both directions, so each pixel takes the formula round trip, and white
    // comes back as 255, 255, 254.
    ProcessRaster(reg, {*records.a2b, {}, *records.b2a, {}}, input, output);
    EXPECT_EQ(input, before);
    ASSERT_EQ(output.width, 3);
    ASSERT_EQ(output.height, 2);
    auto rgbAt = [&](int x, int y) {
        // Output rows hold three bytes per pixel in blue, green, red order, so p[2] is red.
        const uint8_t* p = output.row(y) + 3 * x;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(rgbAt(0, 0), (std::array<int, 3>{255, 255, 254}));
    EXPECT_EQ(rgbAt(1, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgbAt(2, 1), (std::array<int, 3>{200, 99, 49}));
    // The registers are left as the last pixel left them.
    EXPECT_EQ(reg.DevRGB[0] >> 8, 200);
}

// An empty input raster leaves the output exactly as it was, in size and bytes.
TEST(ProcessRaster, BeforeAnyImageDoesNothing) {
    Records records;
    ColorRegisters reg;
    Raster output = RasterFromRgb(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Raster before = output;
    ProcessRaster(reg, {*records.a2b, kA2BStartupStages, *records.b2a, kB2AStartupStages}, Raster{},
                  output);
    EXPECT_EQ(output, before);
}

// With the startup stage sets and empty records, every byte passes through unchanged.
TEST(ProcessRaster, BeforeAnyProfileTheStartupStagesPassColoursThrough) {
    const Raster input = RasterFromRgb(2, 1, {200, 100, 50, 7, 8, 9});
    Records records;
    ColorRegisters reg;
    Raster output;
    ProcessRaster(reg, {*records.a2b, kA2BStartupStages, *records.b2a, kB2AStartupStages}, input,
                  output);
    EXPECT_EQ(output, input);
}

}  // namespace
}  // namespace huecast
