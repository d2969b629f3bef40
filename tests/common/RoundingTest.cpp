/*
 * Checks RoundHalfEven on exact halves, on values just below and above them, on negative halves
 * and on large magnitudes.
 */
#include "common/Rounding.h"

#include <gtest/gtest.h>

namespace huecast {
namespace {

TEST(RoundHalfEven, RoundsToNearestAndHalvesToEven) {
    struct Case {
        double in;
        int64_t out;
    };
    // 32775.5 rounds up and 32776.5 rounds down, both to the even 32776. 1e12 + 0.5 is still
    // exactly a half in a double, so it rounds down to the even 1e12.
    const Case cases[] = {
        {0.0, 0},         {0.4999999, 0},   {0.5, 0},
        {1.5, 2},         {2.5, 2},         {2.5000001, 3},
        {3.5, 4},         {-0.5, 0},        {-1.5, -2},
        {-2.5, -2},       {-2.6, -3},       {32775.5, 32776},
        {32776.5, 32776}, {65535.0, 65535}, {1e12 + 0.5, 1000000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace huecast
