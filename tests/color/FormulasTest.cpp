/*
 * Checks the colour formulas RGBtoXYZ, XYZtoLab, LabtoXYZ and XYZtoRGB, which chain through the
 * fields of ColorRegisters, together with Power, PCStoRGB and FormatReal. Worked colours are
 * traced there and back. The returned device value is compared by high byte and must lie within 16
 * of the input.
 */
#include "color/Formulas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/FormatReal.h"

namespace huecast {
namespace {

// This is the tolerance for worked values given to four decimals.
constexpr double kTol = 1e-4;

void ExpectNear3(const std::array<double, 3>& got, std::array<double, 3> want, double tol) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

// Gives the 8-bit value of each 16-bit channel.
std::array<int, 3> HighBytes(const std::array<uint16_t, 3>& v) {
    return {v[0] >> 8, v[1] >> 8, v[2] >> 8};
}

struct RoundTripCase {
    const char* name;
    std::array<uint16_t, 3> dev;
    std::array<double, 3> xyz;  // NaN: not checked
    std::array<double, 3> lab;
    // These are the high bytes of DevRGB after the full round trip with gamma 2.4.
    std::array<int, 3> backHighBytes;
};

TEST(Formulas, WorkedValuesThereAndBack) {
    const double skip = std::nan("");
    const RoundTripCase cases[] = {
        {"orange",
         {51200, 25600, 12800},
         {28.7036, 21.4410, 5.6213},
         {53.4288, 36.1942, 45.2333},
         {200, 99, 49}},
        {"white",
         {65280, 65280, 65280},
         {94.2108, 99.1171, 107.9385},
         {99.6576, 0.0052, -0.0104},
         {255, 255, 254}},
        {"red", {65280, 0, 0}, {skip, skip, skip}, {53.0285, 79.8729, 67.0217}, {255, 0, 0}},
        {"black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorRegisters reg;
        reg.DevRGB = c.dev;
        RGBtoXYZ(reg);
        if (!std::isnan(c.xyz[0]))
            ExpectNear3(reg.XYZVal, c.xyz, kTol);
        XYZtoLab(reg);
        ExpectNear3(reg.LabVal, c.lab, kTol);
        LabtoXYZ(reg);
        XYZtoRGB(reg, 2.4);
        EXPECT_EQ(HighBytes(reg.DevRGB), c.backHighBytes);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LE(std::abs(reg.DevRGB[ch] - c.dev[ch]), 16) << ch;
    }
}

// Red 65280 overshoots by 3 to 65283 on the way back, and its high byte stays 255.
TEST(Formulas, RedComesBackAs65283) {
    ColorRegisters reg;
    reg.DevRGB = {65280, 0, 0};
    RGBtoXYZ(reg);
    XYZtoLab(reg);
    LabtoXYZ(reg);
    XYZtoRGB(reg, 2.4);
    EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{65283, 0, 0}));
}

TEST(Formulas, BlackIsExactlyZeroBothWays) {
    ColorRegisters reg;
    reg.LabVal = {0, 0, 0};
    LabtoXYZ(reg);
    EXPECT_EQ(reg.XYZVal, (std::array<double, 3>{0, 0, 0}));
    XYZtoRGB(reg, 2.4);
    EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{0, 0, 0}));
}

// At or below L -16, (L + 16) / 116 would be 0 or less, and the result shows it held at 0.0001. So
// Y = (0.0001 - 16 / 116) / 7.787 * 100 ≈ -1.77 for every such L, and XYZtoRGB maps that to black.
TEST(Formulas, GuardKeepsPowerAwayFromZeroBelowLMinus16) {
    for (double L : {-16.0, -20.0, -1000.0}) {
        ColorRegisters reg;
        reg.LabVal = {L, 0, 0};
        LabtoXYZ(reg);
        EXPECT_NEAR(reg.XYZVal[1], (0.0001 - 16.0 / 116) / 7.787 * 100, 1e-12) << L;
        EXPECT_NEAR(reg.XYZVal[1], -1.7700, kTol);
        XYZtoRGB(reg, 2.4);
        EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{0, 0, 0}));
    }
}

// Linear values are clamped to 0..65535 only after the device curve, so 4.94 goes to 65535 and
// negatives go to 0. A channel at -1e300 also gives 0.
TEST(Formulas, XYZtoRGBClampsAfterTheCurve) {
    ColorRegisters reg;
    reg.XYZVal = {200, 100, 0};  // linear r = 4.94, g and b below 0
    XYZtoRGB(reg, 2.4);
    EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{65535, 0, 0}));
    reg.XYZVal = {1e300, -1e300, std::nan("")};
    XYZtoRGB(reg, 2.4);
    EXPECT_EQ(reg.DevRGB[1], 0);
}

TEST(Formulas, PowerIsExpOfLog) {
    EXPECT_NEAR(Power(2, 10), 1024, 1e-9);
    EXPECT_EQ(Power(0.5, 2.4), std::exp(2.4 * std::log(0.5)));
}

// In Lab mode PCStoRGB copies PCSVal into LabVal and starts from Lab. In XYZ mode it copies PCSVal
// into XYZVal and leaves LabVal alone. Both reach the orange's bytes.
TEST(Formulas, PCStoRGBFollowsLabMode) {
    ColorRegisters lab;
    lab.PCSVal = {53.4288, 36.1942, 45.2333};
    PCStoRGB(lab);
    EXPECT_EQ(lab.LabVal, lab.PCSVal);
    EXPECT_EQ(HighBytes(lab.DevRGB), (std::array<int, 3>{200, 99, 49}));

    ColorRegisters xyz;
    xyz.LabMode = false;
    xyz.LabVal = {1, 2, 3};
    xyz.PCSVal = {28.7036, 21.4410, 5.6213};
    PCStoRGB(xyz);
    EXPECT_EQ(xyz.XYZVal, xyz.PCSVal);
    EXPECT_EQ(xyz.LabVal, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(HighBytes(xyz.DevRGB), (std::array<int, 3>{200, 99, 49}));
}

// FormatReal writes up to 15 significant digits with trailing zeros dropped. Values from 1e-4 up
// to 999999999999999 are written plainly; others use a capital E exponent with no plus sign.
// Negative zero prints as 0.
TEST(FormatReal, GeneralFormWithFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5e-5, "1.5E-5"},
        {-1.5e-5, "-1.5E-5"},
        {0.0001, "0.0001"},
        {0.00009999, "9.999E-5"},
        {53.42881234567891, "53.4288123456789"},
        {53.4288, "53.4288"},
        {-2.5, "-2.5"},
        {100, "100"},
        {-100, "-100"},
        {1.0 / 3, "0.333333333333333"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {-1e15, "-1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1e-300, "1E-300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace huecast
