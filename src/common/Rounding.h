// Rounding of reals to integers: to the nearest, halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

namespace huecast {

// Independent of the floating-point environment's rounding mode.
inline int64_t RoundHalfEven(double x) {
    double lower = std::floor(x);
    double diff = x - lower;
    if (diff > 0.5) return static_cast<int64_t>(lower) + 1;
    if (diff < 0.5) return static_cast<int64_t>(lower);
    int64_t even = static_cast<int64_t>(lower);
    return (even % 2 == 0) ? even : even + 1;
}

}  // namespace huecast
