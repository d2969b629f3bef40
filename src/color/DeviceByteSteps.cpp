#include "color/DeviceByteSteps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "color/Formulas.h"

namespace huecast {
namespace {

constexpr double kMargin = 1e-9;
constexpr int kMantissaBits = 52;

}  // namespace

DeviceByteSteps::DeviceByteSteps(double gamma)
    : gamma_(gamma),
      rising_(gamma > 0 && LinearToDevice(std::nextafter(kDeviceCurveThreshold, 1.0), gamma) >=
                               LinearToDevice(kDeviceCurveThreshold, gamma)) {
    if (!rising_)
        return;
    auto byteOf = [this](uint64_t bits) {
        return DeviceValueOf(std::bit_cast<double>(bits), gamma_) >> 8;
    };
    for (int k = 1; k < 256; ++k) {
        // Where the curve's inverse puts the step: device value 256 k - 0.5, rounding up to
        // 256 k, the high byte k. It only narrows the search; the byte of the formula decides.
        const double device = (256.0 * k - 0.5) / 65535;
        const double guess = device <= 12.92 * kDeviceCurveThreshold
                                 ? device / 12.92
                                 : std::pow((device + 0.055) / 1.055, gamma);
        // Positive doubles order as their bit patterns do. Widen a bracket around the guess until
        // the byte is below k at one end and k or more at the other (at worst 0 and 1, the ends
        // of the clamp), then halve it down to adjacent doubles.
        uint64_t below = std::bit_cast<uint64_t>(0.0), atOrAbove = std::bit_cast<uint64_t>(1.0);
        for (double spread = 1e-12; spread < 1; spread *= 1000) {
            const uint64_t low = std::bit_cast<uint64_t>(guess * (1 - spread));
            const uint64_t high = std::bit_cast<uint64_t>(std::min(1.0, guess * (1 + spread)));
            if (byteOf(low) < k && byteOf(high) >= k) {
                below = low;
                atOrAbove = high;
                break;
            }
        }
        while (atOrAbove - below > 1) {
            const uint64_t middle = below + (atOrAbove - below) / 2;
            (byteOf(middle) >= k ? atOrAbove : below) = middle;
        }
        steps_[k] = std::bit_cast<double>(atOrAbove);
    }
    steps_[256] = std::numeric_limits<double>::infinity();
    // Steps out of order would mean the formula falls somewhere after all: trust it alone. So
    // also if a step lay outside the buckets, below kLowest or at 1 and above.
    rising_ = std::is_sorted(steps_.begin() + 1, steps_.end()) &&
              steps_[1] > kLowest * (1 + kMargin) && steps_[255] < 1 - kMargin;
    const uint64_t first = std::bit_cast<uint64_t>(kLowest) >> (kMantissaBits - kBucketBits);
    int k = 0;
    for (int b = 0; b < kBuckets; ++b) {
        const double start = std::bit_cast<double>((first + b) << (kMantissaBits - kBucketBits));
        while (steps_[k + 1] <= start)
            ++k;
        firstByte_[b] = static_cast<uint8_t>(k);
    }
}

uint8_t DeviceByteSteps::operator()(double linear) const {
    const int byte = ByteWithin(linear, 0);
    return static_cast<uint8_t>(byte >= 0 ? byte : DeviceValueOf(linear, gamma_) >> 8);
}

int DeviceByteSteps::ByteWithin(double linear, double slack) const {
    if (!rising_ || std::isnan(linear))
        return -1;
    // No step lies below kLowest or at 1 and above, so the buckets of the clamped value count
    // the steps at or below the value itself.
    const double bucketed = std::clamp(linear, kLowest, kBelowOne);
    const uint64_t first = std::bit_cast<uint64_t>(kLowest) >> (kMantissaBits - kBucketBits);
    const uint64_t bucket =
        (std::bit_cast<uint64_t>(bucketed) >> (kMantissaBits - kBucketBits)) - first;
    int k = firstByte_[bucket];
    k += bucketed >= steps_[k + 1];
    while (bucketed >= steps_[k + 1])
        ++k;
    if (k >= 1 && (linear - slack) - steps_[k] <= kMargin * steps_[k])
        return -1;
    if (k <= 254 && steps_[k + 1] - (linear + slack) <= kMargin * steps_[k + 1])
        return -1;
    return k;
}

DeviceByteSteps::Range DeviceByteSteps::SureRange(int byte, double slack) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (!rising_ || byte < 0 || byte > 255)
        return {kInfinity, -kInfinity};
    const size_t k = static_cast<size_t>(byte);
    return {k >= 1 ? steps_[k] + kMargin * steps_[k] + slack : -kInfinity,
            k <= 254 ? steps_[k + 1] - kMargin * steps_[k + 1] - slack : kInfinity};
}

}  // namespace huecast
