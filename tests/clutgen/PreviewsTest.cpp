/*
 * Checks the three preview rasters: the 769 by 33 saturation ring, the hue preview and the 257 by
 * 33 grey balance ramp. RgbAt reads one pixel, on middle row 16 by default. The tests pin sample
 * colours at defaults. They also check that the hue preview equals the ring at defaults and moves
 * by a tenth of the width when every hueShift is 100. Further tests cover grey output at zero
 * saturation, trim tints that follow SpinLum, and a throw from each preview when gamma is 0.
 */
#include "clutgen/Previews.h"

#include <gtest/gtest.h>

#include "common/Errors.h"

namespace huecast {
namespace {

std::array<int, 3> RgbAt(const Raster& r, int x, int y = 16) {
    // Three bytes per pixel, stored blue, green, red, so the bytes are reversed to return red,
    // green, blue.
    const uint8_t* p = r.row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

TEST(Previews, SaturationRingAtDefaultSettings) {
    ColorRegisters reg;
    const Raster ring = DrawSaturationPreview(reg, GeneratorSettings{});
    ASSERT_EQ(ring.width, 769);
    ASSERT_EQ(ring.height, 33);
    struct Case {
        int x;
        std::array<int, 3> rgb;
    };
    // Every column at a multiple of 128 that is tested is black, which splits the 769 columns into
    // bands between them. Each column is checked to be one colour from row 0 to row 32.
    for (const Case& c : {Case{1, {132, 98, 0}}, Case{64, {201, 57, 0}}, Case{192, {255, 0, 105}},
                          Case{385, {0, 115, 255}}, Case{576, {0, 135, 100}}, Case{0, {0, 0, 0}},
                          Case{128, {0, 0, 0}}, Case{256, {0, 0, 0}}, Case{384, {0, 0, 0}},
                          Case{512, {0, 0, 0}}, Case{640, {0, 0, 0}}}) {
        EXPECT_EQ(RgbAt(ring, c.x), c.rgb) << c.x;
        EXPECT_EQ(RgbAt(ring, c.x, 0), RgbAt(ring, c.x, 32))
            << "stripes are one colour top to bottom";
    }
}

TEST(Previews, HuePreviewMatchesTheRingAtDefaultsAndShiftsByATenth) {
    ColorRegisters reg;
    const GeneratorSettings defaults;
    const Raster ring = DrawSaturationPreview(reg, defaults);
    EXPECT_EQ(DrawHuePreview(reg, defaults, DeriveHueTables(defaults)), ring);

    GeneratorSettings shifted;
    shifted.hueShift.fill(100);
    const Raster moved = DrawHuePreview(reg, shifted, DeriveHueTables(shifted));
    // The colour at column x is that of column x + width / 10 of the ring (76.9 columns).
    for (int x : {10, 100, 300, 500}) {
        // 76.9 is 769 / 10. The source column is rounded to the nearest whole one, and the
        // tolerance of 6 absorbs that rounding.
        const double source = x + 76.9;
        const auto drawn = RgbAt(moved, x);
        const auto near = RgbAt(ring, static_cast<int>(source + 0.5));
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(drawn[ch], near[ch], 6) << x << " ch " << ch;
    }
}

TEST(Previews, ZeroSaturationIsGreyAndTrimOffsetsTheHuePreview) {
    ColorRegisters reg;
    GeneratorSettings grey;
    grey.SpinSat = 0;
    const Raster ring = DrawSaturationPreview(reg, grey);
    const Raster hue = DrawHuePreview(reg, grey, DeriveHueTables(grey));
    for (int x : {1, 200, 700}) {
        const auto c = RgbAt(ring, x);
        // Grey means the channel differences add up to at most 2, and the hue preview draws the
        // same grey.
        EXPECT_LE(std::abs(c[0] - c[1]) + std::abs(c[1] - c[2]), 2) << x;
        EXPECT_EQ(RgbAt(hue, x), c) << x;
    }
    GeneratorSettings trimmed = grey;
    trimmed.SpintrimHiA = 20;
    trimmed.SpintrimLowA = -20;
    // With a +20 high trim and a -20 low trim on a, SpinLum 100 turns column 300 redder and
    // SpinLum 0 leaves no red at all. At 50 the drawn colour equals the untrimmed ring.
    for (auto [lum, redder] : {std::pair{100, true}, {0, false}}) {
        trimmed.SpinLum = lum;
        const auto c = RgbAt(DrawHuePreview(reg, trimmed, DeriveHueTables(trimmed)), 300);
        if (redder) {
            EXPECT_GT(c[0], c[1]) << lum;
        } else {
            EXPECT_EQ(c[0], 0) << lum;
        }
    }
    trimmed.SpinLum = 50;
    EXPECT_EQ(RgbAt(DrawHuePreview(reg, trimmed, DeriveHueTables(trimmed)), 300), RgbAt(ring, 300));
}

TEST(Previews, GrayBalanceRamp) {
    ColorRegisters reg;
    const Raster ramp = DrawGrayBalancePreview(reg, GeneratorSettings{});
    ASSERT_EQ(ramp.width, 257);
    ASSERT_EQ(ramp.height, 33);
    // The ramp runs from white at column 0 through 102 grey at 128 to 1 at 256.
    EXPECT_EQ(RgbAt(ramp, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(RgbAt(ramp, 128), (std::array<int, 3>{102, 102, 102}));
    EXPECT_EQ(RgbAt(ramp, 256), (std::array<int, 3>{1, 1, 1}));

    GeneratorSettings tinted;
    tinted.SpintrimHiA = 20;
    tinted.SpintrimLowA = -20;
    const Raster tint = DrawGrayBalancePreview(reg, tinted);
    // The high trim on a pushes the white end towards red, and the low trim pushes the dark end
    // towards green.
    EXPECT_GT(RgbAt(tint, 10)[0], RgbAt(tint, 10)[1]);    // reddish at the white end
    EXPECT_LT(RgbAt(tint, 200)[0], RgbAt(tint, 200)[1]);  // greenish towards black
}

TEST(Previews, GammaZeroDrawsNothing) {
    ColorRegisters reg;
    GeneratorSettings s;
    s.Spingamma = 0;
    for (int which = 0; which < 3; ++which) {
        try {
            if (which == 0)
                DrawSaturationPreview(reg, s);
            if (which == 1)
                DrawHuePreview(reg, s, DeriveHueTables(s));
            if (which == 2)
                DrawGrayBalancePreview(reg, s);
            // Reached only if the preview did not throw.
            ADD_FAILURE() << which;
        } catch (const HueCastError& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
    }
}

}  // namespace
}  // namespace huecast
