// The three cyclic per-hue tables (saturation, shift, luminance) and their interpolation.
#pragma once

#include <array>

#include "clutgen/GeneratorSettings.h"

namespace huecast {

struct HueTable {
    std::array<double, kHueCount> entry{};  // the control's value / 100
    std::array<double, kHueCount> diff{};   // entry[(m + 1) mod 6] - entry[m]
};

struct HueTables {
    HueTable sat;
    HueTable shift;
    HueTable lum;
};

HueTables DeriveHueTables(const GeneratorSettings& settings);

// Linear interpolation between hue centres at hue fraction h (0 = Yellow, cyclic). A fraction
// of exactly 1.0 is 0, so the sector is always 0 to 5.
double HueSat(const HueTables& tables, double h);
double HueShift(const HueTables& tables, double h);
double HueLum(const HueTables& tables, double h);

}  // namespace huecast
