/*
 * Draws the generator's preview strips as BGR rasters, one formula colour per column. The
 * saturation strip walks a ring of radius SpinSat at L SpinLum. The hue strip applies the per-hue
 * tables and the neutral trim to that ring. The gray strip runs L down from 100 with the trim
 * blended between its high and low values. A gamma of 0 throws before any raster is made. The
 * caller's registers are reused for every column and end as the last column leaves them.
 */
#include "clutgen/Previews.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "color/Formulas.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double PreviewGamma(const GeneratorSettings& settings) {
    if (settings.Spingamma == 0)
        throw HueCastError(msg::kDivisionByZero);
    return settings.Spingamma / 100.0;
}

// Fills column x with the colour of (L, a, b): the high bytes of the formula RGB.
void DrawColumn(ColorRegisters& reg, Raster& raster, int x, double L, double a, double b,
                double gamma) {
    reg.LabVal = {L, a, b};
    LabtoXYZ(reg);
    XYZtoRGB(reg, gamma);
    // The bytes are written blue, green, red, each the high byte of its 16-bit channel: 0xABCD
    // becomes 0xAB.
    const uint8_t bgr[3] = {uint8_t(reg.DevRGB[2] >> 8), uint8_t(reg.DevRGB[1] >> 8),
                            uint8_t(reg.DevRGB[0] >> 8)};
    for (int y = 0; y < raster.height; ++y)
        std::copy_n(bgr, 3, raster.row(y) + 3 * x);
}

void DrawSeparators(Raster& raster) {
    for (int m = 0; m < kHueCount; ++m) {
        // Column x stands for hue x / w, so width * m / 6 is where sector m starts. m = 0 blackens
        // column 0.
        const int x = raster.width * m / kHueCount;
        for (int y = 0; y < raster.height; ++y)
            std::fill_n(raster.row(y) + 3 * x, 3, 0);
    }
}

double Trim(int high, int low, double L) {
    // With high 10, low -10 and L 50, this gives (500 - 500) / 100 = 0; at L 100 it gives 10.
    return RoundHalfEvenReal((high * L + low * (100 - L)) / 100);
}

}  // namespace

Raster DrawSaturationPreview(ColorRegisters& reg, const GeneratorSettings& s) {
    const double gamma = PreviewGamma(s);
    Raster raster;
    raster.Reset(kHuePreviewWidth, kPreviewHeight, 0);
    const int w = raster.width;
    for (int x = 0; x < w; ++x) {
        // With a = sin and b = cos, column 0 points along +b, which is hue fraction 0 in the
        // tables' order.
        const double angle = kTwoPi * x / w;
        DrawColumn(reg, raster, x, s.SpinLum, std::sin(angle) * s.SpinSat,
                   std::cos(angle) * s.SpinSat, gamma);
    }
    DrawSeparators(raster);
    return raster;
}

Raster DrawHuePreview(ColorRegisters& reg, const GeneratorSettings& s, const HueTables& tables) {
    const double gamma = PreviewGamma(s);
    Raster raster;
    raster.Reset(kHuePreviewWidth, kPreviewHeight, 0);
    const int w = raster.width;
    const double L = s.SpinLum;
    const double tA = Trim(s.SpintrimHiA, s.SpintrimLowA, L);
    const double tB = Trim(s.SpintrimHiB, s.SpintrimLowB, L);
    for (int x = 0; x < w; ++x) {
        const double u = static_cast<double>(x) / w;
        // The chroma here is SpinSat scaled by both the per-hue saturation and luminance
        // fractions, while L stays at SpinLum.
        const double r = s.SpinSat * HueSat(tables, u) * HueLum(tables, u);
        // The shift fraction is divided by 10 again, so a shift control of 10 moves the hue by
        // 0.01 of a turn.
        const double u2 = u + HueShift(tables, u) / 10;
        DrawColumn(reg, raster, x, L, std::sin(kTwoPi * u2) * r + tA,
                   std::cos(kTwoPi * u2) * r + tB, gamma);
    }
    DrawSeparators(raster);
    return raster;
}

Raster DrawGrayBalancePreview(ColorRegisters& reg, const GeneratorSettings& s) {
    const double gamma = PreviewGamma(s);
    Raster raster;
    raster.Reset(kGrayPreviewWidth, kPreviewHeight, 0);
    const int w = raster.width;
    for (int x = 0; x < w; ++x) {
        // L falls from 100 at column 0 to 100 - 100 / w at the last column, never reaching 0.
        const double L = 100 - (static_cast<double>(x) / w) * 100;
        // The weights add up to w - 1 and are divided by w.
        const double a = static_cast<double>(int64_t{s.SpintrimHiA} * (w - 1 - x) +
                                             int64_t{s.SpintrimLowA} * x) /
                         w;
        // The products are taken in 64 bits so that large trim values times the width cannot
        // overflow int. With w = 100 and x = 0, b is SpintrimHiB * 99 / 100.
        const double b = static_cast<double>(int64_t{s.SpintrimHiB} * (w - 1 - x) +
                                             int64_t{s.SpintrimLowB} * x) /
                         w;
        DrawColumn(reg, raster, x, L, a, b, gamma);
    }
    return raster;
}

}  // namespace huecast
