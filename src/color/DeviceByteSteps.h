// The high byte of XYZtoRGB's device value without a power per channel, for callers that only
// keep the high byte of the result.
#pragma once

#include <array>
#include <cstdint>

namespace huecast {

// DeviceValueOf(v, gamma) >> 8 for any linear value v. Where the curve never falls as v grows,
// the high byte is fixed by where v lies among the 255 values at which it steps up. Those are
// located once, with DeviceValueOf itself, to the last bit. A value within a relative 1e-9 of a
// step goes through DeviceValueOf: exp and log err by a few units in the last place, so outside
// that margin the formula's own result lies on the same side of the step.
//
// The curve rises on both of its pieces for a gamma above 0, and across the threshold when the
// power piece starts at or above the end of the straight one (it does for 2.4, not for 2.2).
// For any other gamma every value goes through DeviceValueOf.
class DeviceByteSteps {
  public:
    explicit DeviceByteSteps(double gamma);

    uint8_t operator()(double linear) const;

    // The byte every linear value within `slack` of `linear` gives, or -1 when a step (with its
    // margin) lies within reach: then only the exact value can tell.
    int ByteWithin(double linear, double slack) const;

    // The linear values for which ByteWithin(linear, slack) answers `byte` (0 to 255): those
    // above `low` and below `high`, to within the rounding of one comparison. Empty (low
    // infinite) where every value goes through DeviceValueOf.
    struct Range {
        double low, high;
    };
    Range SureRange(int byte, double slack) const;

  private:
    // The values from kLowest to 1 cut into 256 buckets per power of two by the top bits of
    // their bit patterns; a bucket is narrower than the distance between two steps.
    static constexpr double kLowest = 0x1p-13;
    static constexpr double kBelowOne = 1 - 0x1p-53;
    static constexpr int kBucketBits = 8;
    static constexpr int kBuckets = 13 << kBucketBits;

    double gamma_;
    bool rising_;
    std::array<double, 257>
        steps_{};  // steps_[k]: the least v whose byte is k; [0] unused, [256] infinite
    std::array<uint8_t, kBuckets> firstByte_{};  // the byte at each bucket's lower end
};

}  // namespace huecast
