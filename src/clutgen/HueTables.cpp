/*
 * Turns the settings' six per-hue controls for saturation, shift and luminance into tables of
 * fractions and cyclic differences, then reads them by linear interpolation around the hue circle.
 * diff[5] runs from Green back to Yellow, so the curve closes.
 */
#include "clutgen/HueTables.h"

#include <cmath>

namespace huecast {
namespace {

HueTable Derive(const std::array<int, kHueCount>& values) {
    HueTable table;
    for (int m = 0; m < kHueCount; ++m)
        table.entry[m] = values[m] / 100.0;
    for (int m = 0; m < kHueCount; ++m)
        table.diff[m] = table.entry[(m + 1) % kHueCount] - table.entry[m];
    return table;
}

// h is wrapped into [0, 1), and a non-finite h counts as 0. For h = 0.25: x = 1.5, t = 1 and f =
// 0.5, giving entry[1] + 0.5 * diff[1], halfway from Red to Magenta.
double Interpolate(const HueTable& table, double h) {
    if (!(h >= 0 && h < 1))
        h = std::isfinite(h) ? h - std::floor(h) : 0;
    if (h >= 1)
        h = 0;  // h - floor(h) can round up to 1 for tiny negative h
    const double x = 6 * h;
    const int t = static_cast<int>(x);
    const double f = x - t;
    return table.entry[t] + f * table.diff[t];
}

}  // namespace

HueTables DeriveHueTables(const GeneratorSettings& settings) {
    return {Derive(settings.hueSat), Derive(settings.hueShift), Derive(settings.hueLum)};
}

double HueSat(const HueTables& tables, double h) {
    return Interpolate(tables.sat, h);
}
double HueShift(const HueTables& tables, double h) {
    return Interpolate(tables.shift, h);
}
double HueLum(const HueTables& tables, double h) {
    return Interpolate(tables.lum, h);
}

}  // namespace huecast
