#include "color/FormulaBytes.h"

#include <algorithm>
#include <limits>

#include "color/DeviceByteSteps.h"

namespace huecast {
namespace {

// How far the sum of the tabled contributions may lie from the linear value XYZtoRGB computes,
// and the comparisons with the tabled edges from ByteWithin's own: the same products are summed
// in another order and round differently, by well under 1e-13 for values that never exceed a
// few units.
constexpr double kReorderSlack = 1e-12;

}  // namespace

FormulaBytes::FormulaBytes(bool labMode) : labMode_(labMode) {
    const DeviceCurveTable curve = MakeDeviceCurveTable();
    for (size_t j = 0; j < 3; ++j) {
        for (size_t v = 0; v < 256; ++v) {
            ColorRegisters reg;
            reg.DevRGB = {0, 0, 0};
            reg.DevRGB[j] = static_cast<uint16_t>(v << 8);
            RGBtoXYZ(reg, curve);
            const std::array<double, 3> t = LabCurveArguments(reg.XYZVal);
            bool above = true;
            for (size_t c = 0; c < 3; ++c) {
                tOf_[j][v][c] = static_cast<float>(t[c]);
                above = above && t[c] > kLabBandHigh;
            }
            aboveBand_[j][v] = above;
            const std::array<double, 3> linear = LinearRGBOf(reg.XYZVal);
            for (size_t k = 0; k < 3; ++k)
                contribution_[k][j][v] = linear[k];
        }
    }

    const DeviceByteSteps steps(kPCSGamma);
    const double slack = kReorderSlack + (labMode ? kLabRoundTripSlack : 0);
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < 3; ++k) {
        // What the two other channels can add, at least and at most.
        double least = 0, most = 0;
        for (size_t j = 0; j < 3; ++j) {
            if (j == k)
                continue;
            const auto [low, high] =
                std::minmax_element(contribution_[k][j].begin(), contribution_[k][j].end());
            least += *low;
            most += *high;
        }
        for (size_t v = 0; v < 256; ++v) {
            const double lowest = contribution_[k][k][v] + least - kReorderSlack;
            const double highest = contribution_[k][k][v] + most + kReorderSlack;
            const int byte = steps(lowest);
            const DeviceByteSteps::Range sure = steps.SureRange(byte, slack);
            Entry& entry = entries_[k][v];
            entry = {kInfinity, kInfinity, -1};
            if (!(lowest > sure.low))
                continue;  // next to the step below: no sure byte for the lowest values
            if (highest < sure.high) {
                entry = {kInfinity, kInfinity, byte};
                continue;
            }
            const DeviceByteSteps::Range next = steps.SureRange(byte + 1, slack);
            if (byte < 255 && highest < next.high)
                entry = {sure.high, next.low, byte};
        }
    }
}

}  // namespace huecast
