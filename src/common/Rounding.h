// Rounding of reals to integers: to the nearest, halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

namespace huecast {

// The nearest whole number as a double, halves to even; any magnitude (values beyond 2^52 are
// already whole). Independent of the floating-point environment's rounding mode.
inline double RoundHalfEvenReal(double x) {
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// The nearest integer, halves to even, for values well inside the int64_t range.
inline int64_t RoundHalfEven(double x) {
    double lower = std::floor(x);
    double diff = x - lower;
    if (diff > 0.5)
        return static_cast<int64_t>(lower) + 1;
    if (diff < 0.5)
        return static_cast<int64_t>(lower);
    int64_t even = static_cast<int64_t>(lower);
    return (even % 2 == 0) ? even : even + 1;
}

}  // namespace huecast
