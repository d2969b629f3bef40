#include "color/DeviceByteSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "color/Formulas.h"

namespace huecast {
namespace {

// Linear values where a shortcut would go wrong first: around each step of the high byte (from
// the curve's inverse, walked a thousand doubles either way and across the margin), around the
// curve's threshold, at the clamp's ends, a dense sweep and the values that are no numbers.
std::vector<double> TrickyLinearValues(double gamma) {
    std::vector<double> values;
    for (int k = 1; k < 256; ++k) {
        const double device = (256.0 * k - 0.5) / 65535;
        const double step =
            device <= 12.92 * 0.00304 ? device / 12.92 : std::pow((device + 0.055) / 1.055, gamma);
        for (const double centre : {step, step * (1 - 1e-9), step * (1 + 1e-9)}) {
            double up = centre, down = centre;
            for (int n = 0; n < 1000; ++n) {
                values.push_back(up = std::nextafter(up, 2.0));
                values.push_back(down = std::nextafter(down, -1.0));
            }
        }
    }
    double v = 0.00304;
    for (int n = 0; n < 100; ++n)
        values.push_back(v = std::nextafter(v, 1.0));
    for (int n = 0; n < 1 << 20; ++n)
        values.push_back(-0.01 + 1.02 * n / (1 << 20));
    const double inf = std::numeric_limits<double>::infinity();
    values.insert(values.end(), {0.0, -0.0, 1.0, 0.00304, 1e-300, 5e-324, -1e-300, 2.0, 1e300,
                                 -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()});
    return values;
}

TEST(DeviceByteSteps, GivesTheHighByteOfTheFormulaForEveryLinearValue) {
    for (const double gamma : {2.4, 2.2, 1.8, 1.0, 3.0}) {
        const DeviceByteSteps byteOf(gamma);
        int mismatches = 0;
        for (const double v : TrickyLinearValues(gamma)) {
            const int expected = DeviceValueOf(v, gamma) >> 8;
            if (byteOf(v) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "gamma " << gamma << " v " << v << " gives " << int{byteOf(v)}
                              << ", not " << expected;
        }
        EXPECT_EQ(mismatches, 0) << "gamma " << gamma;
    }
}

TEST(DeviceByteSteps, AByteWithinASlackHoldsAcrossTheWholeSlack) {
    const DeviceByteSteps byteOf(2.4);
    const double slack = 1e-10;
    int answered = 0, declined = 0;
    for (const double v : TrickyLinearValues(2.4)) {
        const int byte = byteOf.ByteWithin(v, slack);
        if (byte < 0) {
            ++declined;
            continue;
        }
        ++answered;
        for (const double w : {v - slack, v, v + slack}) {
            ASSERT_EQ(byte, DeviceValueOf(w, 2.4) >> 8) << "v " << v << " w " << w;
        }
    }
    EXPECT_GT(answered, 1000000);
    EXPECT_GT(declined, 0);  // the values next to the steps
}

// Callers that compare many values against one step take the edges of each byte's sure range
// once: every value strictly inside it is one ByteWithin answers with that byte.
TEST(DeviceByteSteps, ValuesInsideAByteSureRangeAreSureOfThatByte) {
    const DeviceByteSteps byteOf(2.4);
    const double slack = 1e-10;
    int inside = 0;
    for (const double v : TrickyLinearValues(2.4)) {
        if (std::isnan(v))
            continue;
        const int byte = byteOf(v);
        const DeviceByteSteps::Range sure = byteOf.SureRange(byte, slack);
        if (!(v > sure.low && v < sure.high))
            continue;
        ++inside;
        ASSERT_EQ(byteOf.ByteWithin(v, slack), byte) << "v " << v;
    }
    EXPECT_GT(inside, 1000000);
    // A curve the steps cannot describe has no sure range at all.
    const DeviceByteSteps falling(2.2);
    const DeviceByteSteps::Range none = falling.SureRange(100, 0);
    EXPECT_FALSE(0.1 > none.low && 0.1 < none.high);
}

}  // namespace
}  // namespace huecast
