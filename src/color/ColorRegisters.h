// The colour engine's working values. Every conversion reads one register and writes another;
// they keep their values between commands (the pixel test in XYZ mode shows a LabVal an earlier
// command left), so they are state owned by the workspace, not scratch values.
#pragma once

#include <array>
#include <cstdint>

namespace huecast {

struct ColorRegisters {
    std::array<uint16_t, 3> DevRGB{};  // device R, G, B; an 8-bit value v enters as v << 8
    std::array<double, 3> XYZVal{};    // X, Y, Z with the reference white's Y = 100
    std::array<double, 3> LabVal{};    // L, a, b
    std::array<double, 3> PCSVal{};    // what the A2B pipeline hands to the B2A pipeline
    bool LabMode = true;               // formulas in L*a*b* (true) or XYZ (false)
};

// Which of a pipeline's four stages run.
struct StageSwitches {
    bool matrix = false;
    bool inTable = false;
    bool clut = false;
    bool outTable = false;

    bool operator==(const StageSwitches&) const = default;
};

// The main window's check boxes at start-up.
inline constexpr StageSwitches kA2BStartupStages{false, false, false, false};
inline constexpr StageSwitches kB2AStartupStages{false, true, true, true};

}  // namespace huecast
