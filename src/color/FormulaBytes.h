// The bytes the formula path gives an 8-bit colour, from tables over each channel's 256 values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "color/Formulas.h"

namespace huecast {

// When an 8-bit colour enters DevRGB as v << 8 and meets nothing but the formulas (the A2B's
// RGBtoXYZ, then XYZtoLab and the B2A's LabtoXYZ in Lab mode, then XYZtoRGB(kPCSGamma)), each
// byte of the result is the byte of one linear value, LinearRGBOf(XYZVal)[ch]. That value is
// linear in the channels' own linear values, so it is the sum of three tabled contributions,
// one per channel, to within rounding. The two matrices nearly undo each other: the channel's
// own contribution places the value next to at most one step of the byte, and the sum tells on
// which side of it the value lies with a single comparison. The bytes are DeviceByteSteps'
// (ByteWithin's, with the same margins).
//
// In Lab mode the bytes hold as the shortcut through the Lab round trip holds them: where
// LabRoundTripKeepsXYZ says so, and no step of a byte lies within kLabRoundTripSlack.
class FormulaBytes {
  public:
    explicit FormulaBytes(bool labMode);

    // red << 16 | green << 8 | blue, the high bytes XYZtoRGB leaves in DevRGB; -1 where the
    // tables cannot tell and only the formulas themselves can.
    int32_t operator()(uint8_t red, uint8_t green, uint8_t blue) const {
        if (labMode_ && !(aboveBand_[0][red] | aboveBand_[1][green] | aboveBand_[2][blue]) &&
            NearLabThreshold(red, green, blue))
            return -1;
        const uint8_t values[3] = {red, green, blue};
        int32_t result = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const Entry& entry = entries_[k][values[k]];
            const double linear =
                contribution_[k][0][red] + contribution_[k][1][green] + contribution_[k][2][blue];
            const bool below = linear<entry.belowUpTo, above = linear> entry.aboveFrom;
            if (entry.byteBelow < 0 || !(below || above))
                return -1;
            result = result << 8 | (entry.byteBelow + above);
        }
        return result;
    }

  private:
    // Whether a t of the colour lies in the band LabRoundTripKeepsXYZ refuses. The summed
    // floats lie within a relative 1e-6 of the true t, far closer than the band's edges are to
    // the threshold; and no t is negative, as no contribution is.
    bool NearLabThreshold(uint8_t red, uint8_t green, uint8_t blue) const {
        bool near = false;
        for (std::size_t c = 0; c < 3; ++c) {
            const float t = tOf_[0][red][c] + tOf_[1][green][c] + tOf_[2][blue][c];
            near |= (t >= float{kLabBandLow}) & (t <= float{kLabBandHigh});
        }
        return near;
    }

    // For output channel k at its own value v: the result's byte is byteBelow for a linear
    // value below belowUpTo and the next byte above aboveFrom; in between a step lies too near
    // to tell. byteBelow is -1 where the others' contributions could reach two steps.
    struct Entry {
        double belowUpTo;
        double aboveFrom;
        int byteBelow;
    };

    bool labMode_;
    std::array<std::array<Entry, 256>, 3> entries_{};
    // contribution_[k][j][v]: channel j at value v, the others 0, in channel k's linear value.
    std::array<std::array<std::array<double, 256>, 3>, 3> contribution_{};
    // LabCurveArguments of channel j at value v alone.
    std::array<std::array<std::array<float, 3>, 256>, 3> tOf_{};
    // Whether channel j at value v alone puts every t above the band (the others only add).
    std::array<std::array<bool, 256>, 3> aboveBand_{};
};

}  // namespace huecast
