/*
 * Checks that FitIntoBox scales a raster so its longer side becomes 400 pixels, with the shorter
 * side rounded and kept at least 1. Each output pixel is a whole copy of the source pixel at its
 * truncated scaled coordinate, and an empty raster comes back empty.
 */
#include <gtest/gtest.h>

#include "imagefile/LoadImage.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using test::PatternRgb;
using test::RasterFromRgb;

// Rows hold three bytes per pixel, so pixel x starts 3 * x bytes into row(y).
const uint8_t* Pixel(const Raster& r, int x, int y) {
    return r.row(y) + 3 * x;
}

TEST(FitIntoBox, SizesFollowTheLongerSide) {
    struct Case {
        int w, h, fittedW, fittedH;
    };
    // Worked case: 300x301 scales by 400/301, so 300 * 400 / 301 = 398.7 rounds to 399; 1x10000
    // would give 0.04, which is kept at 1.
    const Case cases[] = {
        {100, 50, 400, 200}, {1000, 1000, 400, 400}, {300, 301, 399, 400}, {301, 300, 400, 399},
        {1, 1, 400, 400},    {1, 10000, 1, 400},     {800, 2, 400, 1},
    };
    for (const auto& c : cases) {
        const Raster fitted = FitIntoBox(RasterFromRgb(c.w, c.h, PatternRgb(c.w, c.h)));
        EXPECT_EQ(fitted.width, c.fittedW) << c.w << "x" << c.h;
        EXPECT_EQ(fitted.height, c.fittedH) << c.w << "x" << c.h;
        EXPECT_EQ(fitted.bytes.size(), size_t(c.fittedW) * c.fittedH * 3);
    }
    EXPECT_TRUE(FitIntoBox(Raster{}).empty());
}

TEST(FitIntoBox, NearestNeighbourCopiesWholePixels) {
    const Raster small = RasterFromRgb(100, 50, PatternRgb(100, 50));
    const Raster up = FitIntoBox(small);
    for (int y = 0; y < up.height; ++y)
        for (int x = 0; x < up.width; ++x)
            ASSERT_TRUE(
                std::equal(Pixel(up, x, y), Pixel(up, x, y) + 3, Pixel(small, x / 4, y / 4)))
                << x << "," << y;

    const Raster big = RasterFromRgb(1000, 1000, PatternRgb(1000, 1000));
    const Raster down = FitIntoBox(big);
    for (int x : {0, 1, 2, 3, 398, 399}) {
        // Going from 1000 to 400 pixels is a step of 2.5: x = 3 reads source 7, and output row 7
        // reads source row 17, since 17.5 is truncated.
        const int sx = static_cast<int>(x * 2.5);
        EXPECT_TRUE(std::equal(Pixel(down, x, 7), Pixel(down, x, 7) + 3, Pixel(big, sx, 17))) << x;
    }
}

}  // namespace
}  // namespace huecast
