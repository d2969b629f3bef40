// The shortcuts whole images take through the formulas: each must give what the formulas give.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "color/FormulaBytes.h"
#include "color/Formulas.h"
#include "color/Pipelines.h"
#include "profile/LutRecord.h"

namespace huecast {
namespace {

TEST(DeviceCurveTable, GivesRGBtoXYZsBitsForEveryDeviceValue) {
    const DeviceCurveTable curve = MakeDeviceCurveTable();
    for (int v = 0; v < 65536; ++v) {
        ColorRegisters plain, tabled;
        plain.DevRGB = tabled.DevRGB = {static_cast<uint16_t>(v), static_cast<uint16_t>(65535 - v),
                                        static_cast<uint16_t>(v * 7)};
        RGBtoXYZ(plain);
        RGBtoXYZ(tabled, curve);
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(std::bit_cast<uint64_t>(tabled.XYZVal[ch]),
                      std::bit_cast<uint64_t>(plain.XYZVal[ch]))
                << "DevRGB " << v << " channel " << ch;
    }
}

// XYZtoLab then LabtoXYZ, as the two pipelines' formula stages run them back to back.
std::array<double, 3> LabRoundTrip(const std::array<double, 3>& xyz) {
    ColorRegisters reg;
    reg.XYZVal = xyz;
    XYZtoLab(reg);
    LabtoXYZ(reg);
    return reg.XYZVal;
}

// Every colour of 8-bit steps of 3, then every colour of the dark corner where the Lab curve's
// threshold and the straight piece of the device curve lie.
template <typename Check>
void ForLatticeAndDarkCorner(Check&& check) {
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3)
                check(r, g, b);
    for (int r = 0; r < 48; ++r)
        for (int g = 0; g < 48; ++g)
            for (int b = 0; b < 48; ++b)
                check(r, g, b);
}

TEST(LabRoundTrip, KeepsTheLinearValuesWellWithinTheSlackWhereItSaysSo) {
    double worst = 0;
    int kept = 0, refused = 0;
    const DeviceCurveTable curve = MakeDeviceCurveTable();
    auto check = [&](int r, int g, int b) {
        ColorRegisters reg;
        reg.DevRGB = {static_cast<uint16_t>(r << 8), static_cast<uint16_t>(g << 8),
                      static_cast<uint16_t>(b << 8)};
        RGBtoXYZ(reg, curve);
        if (!LabRoundTripKeepsXYZ(reg.XYZVal)) {
            ++refused;
            return;
        }
        ++kept;
        const auto before = LinearRGBOf(reg.XYZVal), after = LinearRGBOf(LabRoundTrip(reg.XYZVal));
        for (int ch = 0; ch < 3; ++ch)
            worst = std::max(worst, std::abs(after[ch] - before[ch]));
    };
    ForLatticeAndDarkCorner(check);
    EXPECT_LT(worst, kLabRoundTripSlack / 100);
    EXPECT_GT(kept, 300000);
    EXPECT_GT(refused, 0);
}

TEST(LabRoundTrip, RefusesNegativeComponentsAndTheThresholdBand) {
    EXPECT_TRUE(LabRoundTripKeepsXYZ({0, 0, 0}));
    EXPECT_TRUE(LabRoundTripKeepsXYZ({95.047, 100, 108.883}));
    EXPECT_FALSE(LabRoundTripKeepsXYZ({-0.001, 50, 50}));
    EXPECT_FALSE(LabRoundTripKeepsXYZ({50, 0.8856, 50}));            // Y / 100 = 0.008856
    EXPECT_FALSE(LabRoundTripKeepsXYZ({50, 50, 108.883 * 0.0089}));  // Z just above it
    EXPECT_FALSE(LabRoundTripKeepsXYZ({std::nan(""), 50, 50}));
}

// Where the tables answer, they answer what both pipelines with every stage off give, in
// either connection space.
TEST(FormulaBytes, GiveTheBytesOfBothPipelinesWhereverTheyAnswer) {
    const auto a2b = std::make_unique<LutRecord>(), b2a = std::make_unique<LutRecord>();
    for (const bool labMode : {true, false}) {
        SCOPED_TRACE(labMode ? "Lab" : "XYZ");
        const FormulaBytes bytes(labMode);
        int answered = 0, declined = 0;
        auto check = [&](int r, int g, int b) {
            const int32_t result =
                bytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
            if (result < 0) {
                ++declined;
                return;
            }
            ++answered;
            ColorRegisters reg;
            reg.LabMode = labMode;
            reg.DevRGB = {static_cast<uint16_t>(r << 8), static_cast<uint16_t>(g << 8),
                          static_cast<uint16_t>(b << 8)};
            RunA2B(reg, *a2b, StageSwitches{});
            RunB2A(reg, *b2a, StageSwitches{});
            const int32_t expected =
                (reg.DevRGB[0] >> 8) << 16 | (reg.DevRGB[1] >> 8) << 8 | (reg.DevRGB[2] >> 8);
            ASSERT_EQ(result, expected) << "colour " << r << ", " << g << ", " << b;
        };
        ForLatticeAndDarkCorner(check);
        EXPECT_GT(answered, 740000);
        EXPECT_LT(declined, answered / 100);
    }
}

}  // namespace
}  // namespace huecast
