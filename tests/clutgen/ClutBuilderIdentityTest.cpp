// BuildB2AClut against a plain walk over the grid, node by node on one thread.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "clutgen/ClutBuilder.h"

namespace huecast {
namespace {

// Reference build: calls ComputeClutNode for each (i, j, k) of an n-point cube in order, with i
// outermost, so the registers end holding the state left by node (n-1, n-1, n-1). Gamma is
// Spingamma / 100, so 180 gives 1.8. Channel ch of node (i, j, k) goes to clut[ch][k][j][i], which
// makes i the innermost array index.
void BuildNodeByNode(ColorRegisters& reg, LutRecord& b2a, const GeneratorSettings& s,
                     const HueTables& tables) {
    const int n = b2a.gridPoints;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const auto rgb = ComputeClutNode(reg, s, tables, s.Spingamma / 100.0, n, i, j, k);
                for (int ch = 0; ch < 3; ++ch)
                    b2a.clut[ch][k][j][i] = rgb[ch];
            }
}

// Compares bit patterns rather than using ==, so 0.0 against -0.0, or two NaNs with different
// bits, counts as a mismatch.
bool SameBits(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (int i = 0; i < 3; ++i)
        if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i]))
            return false;
    return true;
}

struct SettingsCase {
    const char* name;
    GeneratorSettings settings;
};

GeneratorSettings Wild() {
    GeneratorSettings s;
    s.SpinSat = 140;
    s.Spingamma = 180;
    s.SpintrimHiA = 7;
    s.SpintrimHiB = -3;
    s.SpintrimLowA = -5;
    s.SpintrimLowB = 9;
    s.hueSat = {0, 1000, 50, 300, 120, 80};
    s.hueShift = {100, -250, 30, 0, -7, 500};
    s.hueLum = {20, 400, 100, 60, 1000, 0};
    return s;
}

TEST(ClutBuilder, EqualsTheNodeByNodeBuildForEveryGridSize) {
    const SettingsCase cases[] = {{"defaults", GeneratorSettings{}}, {"wild", Wild()}};
    for (const SettingsCase& c : cases) {
        const HueTables tables = DeriveHueTables(c.settings);
        // 2 is one above the 1-point grid that throws in ClutBuilderTest, and 35 goes past the
        // usual 33.
        for (const int n : {2, 3, 9, 33, 35}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " grid points");
            auto expected = std::make_unique<LutRecord>();
            expected->lutType = LutKind::kLut16;
            expected->gridPoints = n;
            expected->clut[1][0][0][0] = 77;  // whatever the record held before is overwritten
            // Copied from expected before either build, so both start from the same bytes, the 77
            // included.
            auto built = std::make_unique<LutRecord>(*expected);

            ColorRegisters expectedReg;
            expectedReg.PCSVal = {1, 2, 3};
            // Both register sets start equal with PCSVal set, so the checks below show that both
            // builds leave the same final register state, PCSVal included.
            ColorRegisters reg = expectedReg;
            BuildNodeByNode(expectedReg, *expected, c.settings, tables);
            MessageList messages;
            ASSERT_TRUE(BuildB2AClut(reg, *built, c.settings, tables, messages));

            EXPECT_TRUE(built->clut == expected->clut);
            EXPECT_EQ(reg.DevRGB, expectedReg.DevRGB);
            EXPECT_TRUE(SameBits(reg.LabVal, expectedReg.LabVal));
            EXPECT_TRUE(SameBits(reg.XYZVal, expectedReg.XYZVal));
            EXPECT_TRUE(SameBits(reg.PCSVal, expectedReg.PCSVal));
        }
    }
}

}  // namespace
}  // namespace huecast
