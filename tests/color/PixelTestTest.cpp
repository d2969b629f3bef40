/*
 * Checks RunPixelTest, which widens one 8-bit colour into DevRGB, runs it through a record's A2B
 * stages and back to device values, and logs four lines to a LineLog: the input RGB, Lab, XYZ and
 * the returned RGB. Each test reads those lines back and compares them with the formula round trip
 * of the same colour.
 */
#include "color/PixelTest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "RecordFixture.h"

namespace huecast {
namespace {

// Checks that the line starts with the label, then reads each number after it; reading stops at
// the first token that is not a number.
std::vector<double> Numbers(const std::string& line, const std::string& label) {
    EXPECT_EQ(line.substr(0, label.size()), label);
    std::istringstream in(line.substr(label.size()));
    std::vector<double> values;
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

TEST(PixelTest, StartupStateGivesTheFormulaRoundTrip) {
    auto a2b = test::MakeRecord(0, 0, 0, 0);
    ColorRegisters reg;
    LineLog log;
    // The earlier line is cleared: after the run the log holds exactly the four new lines and is
    // marked as shown.
    log.lines = {"Memo1"};
    RunPixelTest(reg, *a2b, kA2BStartupStages, {200, 100, 50}, log);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_TRUE(log.shown);
    // 200 << 8 = 51200, so the first line shows the widened input.
    EXPECT_EQ(log.lines[0], "RGB 51200 25600 12800");
    const auto lab = Numbers(log.lines[1], "Lab ");
    const auto xyz = Numbers(log.lines[2], "XYZ ");
    const auto rgb = Numbers(log.lines[3], "RGB ");
    ASSERT_EQ(lab.size(), 3u);
    ASSERT_EQ(xyz.size(), 3u);
    ASSERT_EQ(rgb.size(), 3u);
    EXPECT_NEAR(lab[0], 53.4288, 1e-4);
    EXPECT_NEAR(lab[1], 36.1942, 1e-4);
    EXPECT_NEAR(lab[2], 45.2333, 1e-4);
    EXPECT_NEAR(xyz[0], 28.7036, 1e-4);
    EXPECT_NEAR(xyz[1], 21.4410, 1e-4);
    EXPECT_NEAR(xyz[2], 5.6213, 1e-4);
    EXPECT_EQ(static_cast<int>(rgb[0]) >> 8, 200);
    EXPECT_EQ(static_cast<int>(rgb[1]) >> 8, 99);
    EXPECT_EQ(static_cast<int>(rgb[2]) >> 8, 49);
    // Reals carry up to 15 significant digits.
    EXPECT_GT(log.lines[1].size(), std::string("Lab 53.4288 36.1942 45.2333").size());
}

TEST(PixelTest, WhiteComesBackAs255_255_254) {
    auto a2b = test::MakeRecord(0, 0, 0, 0);
    ColorRegisters reg;
    LineLog log;
    RunPixelTest(reg, *a2b, kA2BStartupStages, {255, 255, 255}, log);
    const auto rgb = Numbers(log.lines[3], "RGB ");
    EXPECT_EQ((std::array<int, 3>{int(rgb[0]) >> 8, int(rgb[1]) >> 8, int(rgb[2]) >> 8}),
              (std::array<int, 3>{255, 255, 254}));
}

// With LabMode false the log shows zeros for Lab, XYZ and the returned RGB, the Lab line coming
// from the never-written LabVal.
TEST(PixelTest, XyzModeRightAfterStartShowsTheUnwrittenLabVal) {
    auto a2b = test::MakeRecord(0, 0, 0, 0);
    ColorRegisters reg;
    reg.LabMode = false;
    LineLog log;
    RunPixelTest(reg, *a2b, kA2BStartupStages, {200, 100, 50}, log);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"RGB 51200 25600 12800", "Lab 0 0 0",
                                                   "XYZ 0 0 0", "RGB 0 0 0"}));
}

TEST(PixelTest, ClutStageShowsTheClutsLab) {
    auto a2b = test::MakeRecord(2, 0, 0, 2);
    // (200, 100, 50) lands on node (1, 0, 0) of a 2-point grid.
    a2b->clut[0][0][0][1] = 32768;
    a2b->clut[1][0][0][1] = 49152;
    a2b->clut[2][0][0][1] = 16384;
    ColorRegisters reg;
    LineLog log;
    RunPixelTest(reg, *a2b, StageSwitches{false, false, true, false}, {200, 100, 50}, log);
    EXPECT_EQ(log.lines[0], "RGB 51200 25600 12800");
    // The entries 32768, 49152 and 16384 decode to 50, 50 and -50, which are printed without a
    // fraction.
    EXPECT_EQ(log.lines[1], "Lab 50 50 -50");
    ColorRegisters expected;
    expected.LabVal = {50, 50, -50};
    // PCSVal receives the CLUT's Lab as well.
    EXPECT_EQ(reg.PCSVal, expected.LabVal);
}

}  // namespace
}  // namespace huecast
