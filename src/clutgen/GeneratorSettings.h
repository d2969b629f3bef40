// The colour-correction parameters of the CLUT generator: plain data the window's spin edits
// mirror and the builder and previews read.
#pragma once

#include <array>

namespace huecast {

// Per-hue columns, in the order the window shows them.
enum Hue { kYellow, kRed, kMagenta, kBlue, kCyan, kGreen, kHueCount };

struct GeneratorSettings {
    int SpinSat = 100;    // overall chroma factor, percent
    int Spingamma = 200;  // gamma x 100
    int SpinLum = 50;     // previews only; not stored in the settings file
    int SpintrimHiA = 0;  // a and b offsets at L = 100
    int SpintrimHiB = 0;
    int SpintrimLowA = 0;  // a and b offsets at L = 0
    int SpintrimLowB = 0;
    std::array<int, kHueCount> hueSat{100, 100, 100, 100, 100, 100};  // Spinysat .. Spingsat
    std::array<int, kHueCount> hueShift{};                            // SpinYshift .. SpinGshift
    std::array<int, kHueCount> hueLum{100, 100, 100, 100, 100, 100};  // Spinylum .. Spinglum

    bool operator==(const GeneratorSettings&) const = default;
};

// Range and typing limit of a spin edit; min == max == 0 means unbounded, a typing limit of 0
// means none.
struct SpinSpec {
    int min;
    int max;
    int typingLimit;
};

inline constexpr SpinSpec kOverallSaturationSpin{0, 1000, 4};
inline constexpr SpinSpec kPerHuePercentSpin{0, 1000, 3};  // per-hue saturation and luminance
inline constexpr SpinSpec kShiftSpin{0, 0, 3};
inline constexpr SpinSpec kUnboundedSpin{0, 0, 0};  // gamma, preview luminance, trims

// `value` brought within the spin's range (unbounded ranges keep it).
inline int ClampToSpin(int value, SpinSpec spin) {
    if (spin.min == spin.max)
        return value;
    return value < spin.min ? spin.min : value > spin.max ? spin.max : value;
}

}  // namespace huecast
