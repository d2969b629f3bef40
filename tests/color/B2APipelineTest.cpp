/*
 * Checks RunB2A, which runs from PCSVal to DevRGB through a LutRecord's matrix, input tables, CLUT
 * and output tables, using the same StageSwitches order. Input tables and the CLUT read the PCS
 * value on the Lab ranges, L over 0 to 100 and a, b over -100 to 100, by rounding to the nearest
 * entry or node. Output tables index DevRGB as A2B's input tables do. With every stage off, PCSVal
 * reaches DevRGB by the formulas alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RecordFixture.h"
#include "color/Pipelines.h"

namespace huecast {
namespace {

using test::MakeRecord;
using test::MarkTables;

constexpr StageSwitches kMatrixOnly{true, false, false, false};
constexpr StageSwitches kInOnly{false, true, false, false};
constexpr StageSwitches kClutOnly{false, false, true, false};
constexpr StageSwitches kOutOnly{false, false, false, true};

// With the matrix MakeRecord gives, the stage only rounds each component to a whole number, so
// 53.4288 becomes 53.
TEST(B2APipeline, MatrixRoundsToWholeNumbers) {
    auto rec = MakeRecord(2, 0, 0, 0);
    ColorRegisters reg;
    reg.PCSVal = {53.4288, 36.1942, 45.2333};
    RunB2A(reg, *rec, kMatrixOnly);
    EXPECT_EQ(reg.PCSVal, (std::array<double, 3>{53, 36, 45}));

    rec->matrix = {{{0.5, 0, 0}, {0, -2, 0}, {0, 0, 1}}};  // [column][row]
    reg.PCSVal = {105, 40, -12.5};
    RunB2A(reg, *rec, kMatrixOnly);
    // 0.5 * 105 = 52.5 rounds half to even to 52, and -12.5 rounds to -12. -2 * 40 is exactly -80.
    EXPECT_EQ(reg.PCSVal, (std::array<double, 3>{52, -80, -12}));  // 52.5 and -12.5 go to even
}

// The index is the nearest of n - 1 steps on the Lab ranges, so with 512 entries an XYZ triple is
// read as if it were Lab. 28.7036 / 100 * 511 = 146.7 gives 147, and (21.441 + 100) / 200 * 511 =
// 310.3 gives 310. b at 105.62 clamps to 511.
TEST(B2APipeline, InputTablesReadTheLabRanges) {
    struct Case {
        int32_t lutType, entries;
        std::array<double, 3> pcs;
        std::array<int, 3> index;
    };
    const Case cases[] = {
        {2, 4096, {0, -100, 100}, {0, 0, 4095}},
        {2, 256, {100, 0, -120}, {255, 128, 0}},
        {1, 256, {50, 100, 40}, {128, 255, 178}},
        {2, 512, {28.7036, 21.4410, 105.6213}, {147, 310, 511}},  // an XYZ triple in XYZ mode
    };
    for (const auto& c : cases) {
        auto rec = MakeRecord(c.lutType, c.entries, 0, 0);
        MarkTables(*rec);
        ColorRegisters reg;
        reg.PCSVal = c.pcs;
        RunB2A(reg, *rec, kInOnly);
        const double full = c.lutType == 2 ? 65536 : 255;
        EXPECT_DOUBLE_EQ(reg.PCSVal[0], rec->inTable[0][c.index[0]] / full * 100);
        EXPECT_DOUBLE_EQ(reg.PCSVal[1], rec->inTable[1][c.index[1]] / full * 200 - 100);
        EXPECT_DOUBLE_EQ(reg.PCSVal[2], rec->inTable[2][c.index[2]] / full * 200 - 100);
    }
}

// On a 33-point grid, iL = round(L / 100 * 32) and ia, ib = round((v + 100) / 200 * 32), rounded
// half to even and clamped to 0..32. 51.5625 gives 16.5 and so 16; 54.6875 gives 17.5 and so 18. A
// NaN lands on node 0.
TEST(B2APipeline, ClutReadsTheNearestNode) {
    struct Case {
        std::array<double, 3> pcs;
        std::array<uint16_t, 3> node;  // iL, ia, ib
    };
    const Case cases[] = {
        {{50, 0, 0}, {16, 16, 16}},
        {{100, -100, 100}, {32, 0, 32}},
        {{51.5625, 0, 0}, {16, 16, 16}},  // 16.5 goes to even
        {{54.6875, 0, 0}, {18, 16, 16}},  // 17.5 goes to even
        {{0, 0, -120}, {0, 16, 0}},       // P2 raised to -100
        {{150, -150, 130}, {32, 0, 32}},  // beyond the grid: the nearest edge node
        {{-40, 1e12, std::nan("")}, {0, 32, 0}},
    };
    auto rec = MakeRecord(2, 0, 0, 33);
    for (int k = 0; k < 33; ++k)
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i) {
                // Each channel's entry is its own axis index, so DevRGB reads back the node as iL,
                // ia, ib, with 16-bit entries unwidened.
                rec->clut[0][k][j][i] = static_cast<uint16_t>(i);
                rec->clut[1][k][j][i] = static_cast<uint16_t>(j);
                rec->clut[2][k][j][i] = static_cast<uint16_t>(k);
            }
    for (const auto& c : cases) {
        ColorRegisters reg;
        reg.PCSVal = c.pcs;
        RunB2A(reg, *rec, kClutOnly);
        EXPECT_EQ(reg.DevRGB, c.node) << c.pcs[0] << " " << c.pcs[1] << " " << c.pcs[2];
    }
    // The stage writes the clamp of P2's low end back into PCSVal, so -120 becomes -100. -120 for
    // L and a and 120 for b stay as given.
    ColorRegisters clamped;
    clamped.PCSVal = {0, 0, -120};
    RunB2A(clamped, *rec, kClutOnly);
    EXPECT_EQ(clamped.PCSVal[2], -100);
    clamped.PCSVal = {-120, -120, 120};
    RunB2A(clamped, *rec, kClutOnly);
    EXPECT_EQ(clamped.PCSVal, (std::array<double, 3>{-120, -120, 120}));  // only P2's lower end
}

// On an 8-bit record the CLUT stage leaves DevRGB as it was. With every stage off, the formulas
// still turn the orange Lab into high byte 200.
TEST(B2APipeline, EightBitClutLeavesDevRGBButFormulasStillRun) {
    auto rec = MakeRecord(1, 256, 256, 2);
    ColorRegisters reg;
    reg.DevRGB = {1, 2, 3};
    reg.PCSVal = {53.4288, 36.1942, 45.2333};
    RunB2A(reg, *rec, kClutOnly);
    EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{1, 2, 3}));
    RunB2A(reg, *rec, StageSwitches{});
    EXPECT_EQ(reg.DevRGB[0] >> 8, 200);
}

// Output tables take the high byte on 8-bit records; otherwise the index is floor(v * n / 65536).
// So 51200 * 4096 / 65536 = 3200, and 65535 * 3000 / 65536 gives 2999.
TEST(B2APipeline, OutputTablesIndexByTypeAndCount) {
    struct Case {
        int32_t lutType, entries;
        uint16_t v;
        int index;
    };
    const Case cases[] = {
        {1, 256, 51200, 200},
        {2, 4096, 51200, 3200},
        {2, 256, 65535, 255},
        {2, 3000, 65535, 2999},
    };
    for (const auto& c : cases) {
        auto rec = MakeRecord(c.lutType, 0, c.entries, 0);
        MarkTables(*rec);
        ColorRegisters reg;
        reg.DevRGB = {c.v, c.v, c.v};
        RunB2A(reg, *rec, StageSwitches{false, false, true, true});  // CLUT on, grid 0: DevRGB kept
        for (int ch = 0; ch < 3; ++ch) {
            const uint16_t entry = rec->outTable[ch][c.index];
            EXPECT_EQ(reg.DevRGB[ch], c.lutType == 1 ? entry << 8 : entry) << c.entries;
        }
    }
    // 8-bit entry 100, read at 51200 >> 8 = 200, widens to 100 << 8 = 25600.
    auto eight = MakeRecord(1, 256, 256, 0);
    eight->outTable[1][200] = 100;
    ColorRegisters reg;
    reg.DevRGB = {0, 51200, 0};
    RunB2A(reg, *eight, StageSwitches{false, false, true, true});
    EXPECT_EQ(reg.DevRGB[1], 25600);
}

// The orange Lab goes through the formulas alone and comes back with high bytes 200, 99, 49.
TEST(B2APipeline, AllStagesOffIsTheFormulaRoundTrip) {
    auto rec = MakeRecord(2, 0, 0, 0);
    ColorRegisters reg;
    reg.PCSVal = {53.4288, 36.1942, 45.2333};
    RunB2A(reg, *rec, StageSwitches{});
    EXPECT_EQ(reg.DevRGB[0] >> 8, 200);
    EXPECT_EQ(reg.DevRGB[1] >> 8, 99);
    EXPECT_EQ(reg.DevRGB[2] >> 8, 49);
}

// The startup stages pass DevRGB and PCSVal through unchanged, even though StagesMissTheirTables
// reports the empty record's tables as missing for them.
TEST(B2APipeline, EmptyRecordPassesTheStartupStagesThrough) {
    auto empty = MakeRecord(0, 0, 0, 0);
    ColorRegisters reg;
    reg.DevRGB = {51200, 25600, 12800};
    reg.PCSVal = {53.4288, 36.1942, 45.2333};
    const ColorRegisters before = reg;
    RunB2A(reg, *empty, kB2AStartupStages);
    EXPECT_EQ(reg.DevRGB, before.DevRGB);
    EXPECT_EQ(reg.PCSVal, before.PCSVal);
    EXPECT_TRUE(StagesMissTheirTables(*empty, kB2AStartupStages));
    EXPECT_TRUE(StagesMissTheirTables(*empty, kOutOnly));
}

}  // namespace
}  // namespace huecast
