/*
 * Checks the B2A CLUT builder and the hue tables against worked numbers. Node computes one node of
 * a 33-point grid from fresh registers and the settings' own hue tables. Formula runs the plain
 * Lab to XYZ to RGB conversion as the reference with no corrections. The tests cover cyclic hue
 * interpolation, one node under each kind of correction, stored values, and that BuildB2AClut
 * writes only the grid region of the record. They also check that it refuses bad input without
 * touching the table.
 */
#include "clutgen/ClutBuilder.h"

#include <gtest/gtest.h>

#include <memory>

#include "color/Formulas.h"
#include "common/Errors.h"

namespace huecast {
namespace {

// Can copy the registers out, so a test can read the Lab that the node stands for after the
// corrections.
std::array<uint16_t, 3> Node(const GeneratorSettings& s, int i, int j, int k,
                             ColorRegisters* out = nullptr) {
    ColorRegisters reg;
    const auto rgb = ComputeClutNode(reg, s, DeriveHueTables(s), s.Spingamma / 100.0, 33, i, j, k);
    if (out)
        *out = reg;
    return rgb;
}

std::array<uint16_t, 3> Formula(double L, double a, double b, double gamma) {
    ColorRegisters reg;
    reg.LabVal = {L, a, b};
    LabtoXYZ(reg);
    XYZtoRGB(reg, gamma);
    return reg.DevRGB;
}

TEST(HueTables, InterpolateCyclicallyBetweenHueCentres) {
    GeneratorSettings s;
    s.hueSat = {0, 100, 200, 300, 400, 500};
    const HueTables t = DeriveHueTables(s);
    EXPECT_DOUBLE_EQ(t.sat.diff[5], -5.0);  // Yellow minus Green
    struct Case {
        double h, value;
    };
    // Centres are a sixth of a turn apart and values are scaled by 1/100. At h 0.125, three
    // quarters of the way from centre 0 (0) to centre 1 (1), the value is 0.75. At 5.5/6, halfway
    // from 5 back to 0, it is 2.5. At 0.999999999 it is 5 + 0.999999994 × (-5) = 3e-8. h 1.0 wraps
    // to 0.
    for (const Case& c : {Case{0, 0}, Case{0.125, 0.75}, Case{1.0 / 6, 1}, Case{5.5 / 6, 2.5},
                          Case{1.0, 0}, Case{0.999999999, 0.000000030000000}}) {
        EXPECT_NEAR(HueSat(t, c.h), c.value, 1e-6) << c.h;
    }
}

TEST(ClutBuilder, WorkedGridPoint) {
    const GeneratorSettings defaults;
    ColorRegisters reg;
    // i = 16, j = 24, k = 24 of a 33-point grid is L 50, a 50, b 50.
    const auto plain = Node(defaults, 16, 24, 24, &reg);
    EXPECT_NEAR(reg.LabVal[1], 50, 1e-9);
    EXPECT_NEAR(reg.LabVal[2], 50, 1e-9);
    const auto expected = Formula(50, 50, 50, 2.0);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(plain[ch], expected[ch], 1) << ch;

    GeneratorSettings halfLum;
    halfLum.hueLum.fill(50);
    Node(halfLum, 16, 24, 24, &reg);
    EXPECT_NEAR(reg.LabVal[0], 32.3223, 1e-4);

    GeneratorSettings shifted;
    shifted.hueShift.fill(100);
    Node(shifted, 16, 24, 24, &reg);
    // Shift 100 on every hue turns (50, 50), at 45° with chroma 70.71, to (69.84, 11.06), at 9°
    // with the same chroma: a turn of 36°, a tenth of the circle.
    EXPECT_NEAR(reg.LabVal[1], 69.8401, 1e-4);
    EXPECT_NEAR(reg.LabVal[2], 11.0616, 1e-4);

    GeneratorSettings halfSat;
    halfSat.SpinSat = 50;
    Node(halfSat, 16, 24, 24, &reg);
    // SpinSat 50 halves both a and b and leaves the hue alone.
    EXPECT_NEAR(reg.LabVal[1], 25, 1e-9);
    EXPECT_NEAR(reg.LabVal[2], 25, 1e-9);
}

TEST(ClutBuilder, StoredValuesOfTheDefaultGrid) {
    const GeneratorSettings defaults;
    // The middle node (L 50, a 0, b 0) comes out with near-equal channels. The L 100 node reaches
    // 65535 in two channels.
    EXPECT_EQ(Node(defaults, 16, 16, 16), (std::array<uint16_t, 3>{26071, 26070, 26064}));
    EXPECT_EQ(Node(defaults, 32, 16, 16), (std::array<uint16_t, 3>{65535, 65535, 65526}));
}

TEST(ClutBuilder, NeutralPointsStayNeutralWhateverTheHueSettings) {
    GeneratorSettings wild;
    wild.hueSat = {0, 1000, 0, 1000, 0, 1000};
    wild.hueLum = {0, 1000, 0, 1000, 0, 1000};
    wild.hueShift = {500, -500, 300, 0, 7, 9};
    ColorRegisters reg;
    const auto rgb = Node(wild, 16, 16, 16, &reg);
    // At j = k = 16 both a and b are 0, so no hue weight applies: L stays 50 despite the extreme
    // hueLum, and the channels stay within 16 of each other.
    EXPECT_NEAR(reg.LabVal[0], 50, 1e-4);
    EXPECT_LT(std::abs(rgb[0] - rgb[1]), 16);
    EXPECT_LT(std::abs(rgb[1] - rgb[2]), 16);
}

TEST(ClutBuilder, HighlightTrimMovesWithLuminance) {
    GeneratorSettings trim;
    trim.SpintrimHiA = 10;
    // The highlight trim scales with L: i 32 (L 100) gets the full 10, i 16 (L 50) gets 5, and i 0
    // gets none. b is untouched.
    for (auto [i, shift] : {std::pair{32, 10.0}, {16, 5.0}, {0, 0.0}}) {
        ColorRegisters reg;
        Node(trim, i, 20, 28, &reg);  // a 25, b 75 before the trim
        EXPECT_NEAR(reg.LabVal[1], 25 + shift, 1e-9) << i;
        EXPECT_NEAR(reg.LabVal[2], 75, 1e-9) << i;
    }
}

// Fills the CLUT with 7 and plants markers in inTable and matrix, so a test can see any write
// outside the grid. lutType is cast from a plain int so that kinds 0 and 1 can be built.
std::unique_ptr<LutRecord> Record(int32_t lutType, int32_t grid) {
    auto r = std::make_unique<LutRecord>();
    r->lutType = static_cast<LutKind>(lutType);
    r->gridPoints = grid;
    r->inEntries = 2;
    r->inTable[0][1] = 4321;
    r->matrix[1][2] = 0.5;
    for (auto& plane : r->clut)
        for (auto& rows : plane)
            for (auto& row : rows)
                row.fill(7);
    return r;
}

TEST(ClutBuilder, BuildsEveryNodeAndNothingElse) {
    auto r = Record(2, 33);
    ColorRegisters reg;
    MessageList messages;
    const GeneratorSettings s;
    EXPECT_TRUE(BuildB2AClut(reg, *r, s, DeriveHueTables(s), messages));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(r->clut[0][16][16][16], 26071);
    EXPECT_EQ(r->clut[2][16][16][32], 65526);
    EXPECT_EQ(r->clut[0][33][0][0], 7);  // outside the 33-point grid
    EXPECT_EQ(r->inTable[0][1], 4321);
    EXPECT_EQ(r->matrix[1][2], 0.5);
    // Nodes are built in index order, so the registers end holding node (32, 32, 32).
    EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{r->clut[0][32][32][32], r->clut[1][32][32][32],
                                                   r->clut[2][32][32][32]}));
}

TEST(ClutBuilder, RefusesWithoutWritingAnything) {
    const GeneratorSettings defaults;
    GeneratorSettings gammaZero;
    gammaZero.Spingamma = 0;
    struct Case {
        int32_t lutType, grid;
        const GeneratorSettings* settings;
        std::string message, error;
    };
    // Types 0 and 1 return false with one message. Grid 1 and gamma 0 throw division by zero and
    // leave no message, so EXPECT_FALSE is reached only for the first two.
    const Case cases[] = {
        {1, 33, &defaults, "CLUT type 1 not supported", ""},
        {0, 0, &defaults, "CLUT type 0 not supported", ""},
        {2, 1, &defaults, "", "Floating point division by zero"},
        {2, 9, &gammaZero, "", "Floating point division by zero"},
    };
    for (const auto& c : cases) {
        auto r = Record(c.lutType, c.grid);
        const auto before = r->clut;
        ColorRegisters reg;
        MessageList messages;
        std::string error;
        try {
            EXPECT_FALSE(
                BuildB2AClut(reg, *r, *c.settings, DeriveHueTables(*c.settings), messages));
        } catch (const HueCastError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(messages.messages, c.message.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
        EXPECT_TRUE(r->clut == before) << c.lutType << " " << c.grid;
    }
}

}  // namespace
}  // namespace huecast
