/*
 * Checks RunA2B, which carries ColorRegisters from the device value in DevRGB to the
 * connection-space value in PCSVal through a LutRecord's matrix, input-table, CLUT and
 * output-table stages, each turned on by one field of StageSwitches. Records come from MakeRecord
 * with a table type, an input-table length, an output-table length and a CLUT grid size.
 * MarkTables fills the tables, and each expectation reads back the entry the stage should have
 * used. Most tests switch on one stage at a time and compare the registers with numbers traced by
 * hand. PcsTableStage and StagesMissTheirTables are also called directly.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "color/Pipelines.h"
#include "color/TableStages.h"

namespace huecast {
namespace {

using test::MakeRecord;
using test::MarkTables;
using test::TableMark;

// The switches are in field order: matrix, input tables, CLUT, output tables. kAll turns every
// stage on.
constexpr StageSwitches kMatrixOnly{true, false, false, false};
constexpr StageSwitches kInOnly{false, true, false, false};
constexpr StageSwitches kClutOnly{false, false, true, false};
constexpr StageSwitches kOutOnly{false, false, false, true};
constexpr StageSwitches kAll{true, true, true, true};

// Only DevRGB is set; every other field keeps the default of ColorRegisters.
ColorRegisters WithDev(uint16_t r, uint16_t g, uint16_t b) {
    ColorRegisters reg;
    reg.DevRGB = {r, g, b};
    return reg;
}

// The index follows from the table type. 8-bit tables take the high byte, so 51400 >> 8 = 200.
// Other tables scale by the entry count and drop the fraction, so 65280 * 4096 / 65536 = 4080, and
// 65535 * 3000 / 65536 = 2999.95 gives 2999, the last entry.
TEST(A2BPipeline, InputTablesIndexByTypeAndCount) {
    struct Case {
        const char* name;
        int32_t lutType, entries;
        uint16_t v;
        int index;  // entry read
    };
    const Case cases[] = {
        {"8-bit top", 1, 256, 65280, 255},
        {"8-bit high byte", 1, 256, 51400, 200},
        {"16-bit 4096 top", 2, 4096, 65280, 4080},
        {"16-bit 4096 low", 2, 4096, 15, 0},
        {"16-bit 4096 max", 2, 4096, 65535, 4095},
        {"16-bit 256", 2, 256, 51200, 200},
        {"16-bit 3000 beyond the table", 2, 3000, 65535, 2999},
        {"type 0 with entries takes the 16-bit path", 0, 256, 51200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = MakeRecord(c.lutType, c.entries, 0, 0);
        MarkTables(*rec);
        ColorRegisters reg = WithDev(c.v, c.v, c.v);
        RunA2B(reg, *rec, kInOnly);
        for (int ch = 0; ch < 3; ++ch) {
            const uint16_t entry = rec->inTable[ch][c.index];
            // An 8-bit entry is widened by an eight-bit left shift; a 16-bit entry is stored as
            // read.
            EXPECT_EQ(reg.DevRGB[ch], c.lutType == 1 ? entry << 8 : entry) << ch;
        }
    }
}

// Entry 200 at index 255 widens to 200 << 8 = 51200. Scaling by 65535 / 255 would give 51400, so
// this pins the shift.
TEST(A2BPipeline, EightBitInputEntryWidensByEightBits) {
    auto rec = MakeRecord(1, 256, 256, 0);
    rec->inTable[0][255] = 200;
    ColorRegisters reg = WithDev(65280, 0, 0);
    RunA2B(reg, *rec, kInOnly);
    EXPECT_EQ(reg.DevRGB[0], 51200);
}

// With a 33-point grid the node index is floor(v * 33 / 65536). 1985 * 33 = 65505 stays on node 0,
// 1986 * 33 = 65538 reaches node 1, and 32768 gives 16.5, floored to 16.
TEST(A2BPipeline, ClutUsesTheFloorMapping) {
    struct Case {
        uint16_t v;
        int index;
    };
    const Case cases[] = {{0, 0}, {1985, 0}, {1986, 1}, {32768, 16}, {65280, 32}, {65535, 32}};
    // Each axis gets its own scale: 1000 along red (the last index), 100 along green and 10 along
    // blue. Channel 0 of the read node then shows which index each channel picked.
    auto rec = MakeRecord(2, 0, 0, 33);
    for (int i = 0; i < 33; ++i)
        rec->clut[0][0][0][i] = static_cast<uint16_t>(1000 * i);
    for (int j = 0; j < 33; ++j)
        rec->clut[0][0][j][0] = static_cast<uint16_t>(100 * j);
    for (int k = 0; k < 33; ++k)
        rec->clut[0][k][0][0] = static_cast<uint16_t>(10 * k);
    for (const auto& c : cases) {
        ColorRegisters red = WithDev(c.v, 0, 0), green = WithDev(0, c.v, 0),
                       blue = WithDev(0, 0, c.v);
        RunA2B(red, *rec, kClutOnly);
        RunA2B(green, *rec, kClutOnly);
        RunA2B(blue, *rec, kClutOnly);
        // A 16-bit L entry decodes as entry / 65536 * 100, so red 32768 on node 16 reads 16000 and
        // gives about 24.41.
        EXPECT_EQ(red.LabVal[0], 1000.0 * c.index / 65536 * 100) << c.v;
        EXPECT_EQ(green.LabVal[0], 100.0 * c.index / 65536 * 100) << c.v;
        EXPECT_EQ(blue.LabVal[0], 10.0 * c.index / 65536 * 100) << c.v;
        // With LabMode left at its default, PCSVal receives a copy of the CLUT's Lab.
        EXPECT_EQ(red.PCSVal, red.LabVal);
    }
}

// Entries decode on the record's own scale. 16-bit entries use e / 65536 * 100 for L and e / 65536
// * 200 - 100 for a and b, so 49152 gives 50. 8-bit entries are taken over 255, so 128 gives 128 /
// 255 * 200 - 100 ≈ 0.3922.
TEST(A2BPipeline, ClutEntriesDecodeOnTheirRecordsScale) {
    struct Case {
        int32_t lutType;
        std::array<uint16_t, 3> entry;
        std::array<double, 3> lab;
    };
    const Case cases[] = {
        {2, {0, 32768, 32768}, {0, 0, 0}},
        {2, {65535, 0, 65535}, {99.9985, -100, 99.9969}},
        {2, {32768, 49152, 16384}, {50, 50, -50}},
        {1, {255, 255, 0}, {100, 100, -100}},         // an 8-bit record on the 8-bit scale
        {1, {255, 128, 128}, {100, 0.3922, 0.3922}},  // a lut8 white node
    };
    for (const auto& c : cases) {
        auto rec = MakeRecord(c.lutType, 0, 0, 2);
        // The node is addressed as clut[channel][blue][green][red].
        for (int ch = 0; ch < 3; ++ch)
            rec->clut[ch][1][0][1] = c.entry[ch];
        // On a 2-point grid, 65280 * 2 / 65536 = 1.99 and 40000 * 2 / 65536 = 1.22 both floor to
        // 1, and 0 floors to 0.
        ColorRegisters reg = WithDev(65280, 0, 40000);  // node (1, 0, 1)
        RunA2B(reg, *rec, kClutOnly);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(reg.LabVal[ch], c.lab[ch], 1e-4) << ch;
        // The CLUT stage writes Lab only, and DevRGB keeps its input.
        EXPECT_EQ(reg.DevRGB, (std::array<uint16_t, 3>{65280, 0, 40000}));
    }
}

// The index is the value's place in its range rounded to the nearest of n - 1 steps, clamped at
// both ends; L spans 0 to 100 and a, b span -100 to 100. With 1024 entries, L 50 gives 511.5 and
// lands on 512. b 10 gives 110 / 200 * 1023 = 562.65 and lands on 563, and 1e9 clamps to 1023.
TEST(A2BPipeline, OutputTablesReadTheLabRanges) {
    struct Case {
        const char* name;
        int32_t lutType, entries;
        std::array<double, 3> pcs;
        std::array<int, 3> index;
    };
    const Case cases[] = {
        {"16-bit ends", 2, 4096, {0, -100, 100}, {0, 0, 4095}},
        {"16-bit top", 2, 4096, {100, 100, -100}, {4095, 4095, 0}},
        {"16-bit middle", 2, 1024, {50, 0, 10}, {512, 512, 563}},
        {"16-bit beyond the ranges", 2, 1024, {150, -300, 1e9}, {1023, 0, 1023}},
        {"8-bit", 1, 256, {50, 0, -100}, {128, 128, 0}},
        {"8-bit beyond", 1, 256, {-5, 101, 250}, {0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = MakeRecord(c.lutType, 0, c.entries, 0);
        MarkTables(*rec);
        std::array<double, 3> pcs = c.pcs;
        PcsTableStage(pcs, rec->outTable, rec->outEntries, rec->SixteenBitValues());
        // The read entry decodes back onto the same ranges, over 65536 for 16-bit tables and over
        // 255 for 8-bit ones.
        const double full = c.lutType == 2 ? 65536 : 255;
        EXPECT_DOUBLE_EQ(pcs[0], rec->outTable[0][c.index[0]] / full * 100);
        EXPECT_DOUBLE_EQ(pcs[1], rec->outTable[1][c.index[1]] / full * 200 - 100);
        EXPECT_DOUBLE_EQ(pcs[2], rec->outTable[2][c.index[2]] / full * 200 - 100);
    }
}

// Each out[k] is the sum over j of matrix[j][k] * in[j], taken from the unchanged inputs. The sum
// is rounded half to even and wrapped modulo 65536, so -3 becomes 65533 and 2 * 40000 = 80000
// becomes 14464. Under half-to-even, 0.5 * 5 = 2.5 gives 2 and 0.5 * 7 = 3.5 gives 4.
TEST(A2BPipeline, MatrixWrapsAndUsesOldValues) {
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 3> matrix;  // record layout: [column][row]
        std::array<uint16_t, 3> in, out;
    };
    const Case cases[] = {
        {"identity",
         {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
         {51200, 25600, 12800},
         {51200, 25600, 12800}},
        {"negative sum wraps", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {3, 5, 7}, {65533, 5, 7}},
        {"sum above 65535 wraps",
         {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
         {40000, 5, 7},
         {14464, 5, 7}},
        // e(0,1) = e(1,0) = 1 swaps R and G; both sums see the old values.
        {"swap", {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}, {100, 200, 300}, {200, 100, 300}},
        {"row k reads matrix[j][k]",
         {{{0, 0, 0}, {0.5, 0, 0}, {0, 0, 1}}},
         {0, 101, 300},
         {50, 0, 300}},
        {"half to even", {{{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}}, {5, 7, 1}, {2, 4, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = MakeRecord(2, 0, 0, 0);
        rec->matrix = c.matrix;
        ColorRegisters reg;
        reg.DevRGB = c.in;
        reg.LabMode = true;
        RunA2B(reg, *rec,
               StageSwitches{true, false, true, false});  // CLUT on, grid 0: DevRGB shows
        EXPECT_EQ(reg.DevRGB, c.out);
    }
}

// With the startup stages on a record whose grid is 0, the formulas fill PCSVal. In Lab mode the
// orange 51200, 25600, 12800 gives Lab 53.4288, 36.1942, 45.2333.
TEST(A2BPipeline, FormulasTakeTheClutsPlaceByLabMode) {
    auto rec = MakeRecord(2, 0, 0, 0);
    ColorRegisters lab = WithDev(51200, 25600, 12800);
    RunA2B(lab, *rec, kA2BStartupStages);
    EXPECT_NEAR(lab.PCSVal[0], 53.4288, 1e-4);
    EXPECT_NEAR(lab.PCSVal[1], 36.1942, 1e-4);
    EXPECT_NEAR(lab.PCSVal[2], 45.2333, 1e-4);
    EXPECT_EQ(lab.DevRGB, (std::array<uint16_t, 3>{51200, 25600, 12800}));

    ColorRegisters xyz = WithDev(51200, 25600, 12800);
    // In XYZ mode PCSVal takes XYZVal, and LabVal is left as it was set before the run.
    xyz.LabMode = false;
    xyz.LabVal = {1, 2, 3};
    RunA2B(xyz, *rec, kA2BStartupStages);
    EXPECT_EQ(xyz.PCSVal, xyz.XYZVal);
    EXPECT_NEAR(xyz.PCSVal[0], 28.7036, 1e-4);
    EXPECT_EQ(xyz.LabVal, (std::array<double, 3>{1, 2, 3}));
}

// Table stages of an empty record pass values through; its CLUT stage reads a node of zeros.
TEST(A2BPipeline, EmptyRecordPassesTablesThroughAndReadsAZeroNode) {
    // This is type 0 with every size 0, and its matrix is cleared to zeros.
    auto empty = MakeRecord(0, 0, 0, 0);
    empty->matrix = {};
    ColorRegisters reg = WithDev(51200, 25600, 12800);
    reg.PCSVal = {1, 2, 3};
    reg.LabVal = {4, 5, 6};
    const ColorRegisters before = reg;
    RunA2B(reg, *empty, kAll);
    EXPECT_EQ(reg.DevRGB, before.DevRGB);
    // The zero node decodes to L 0 and to -100, the low end, for a and b. DevRGB is untouched even
    // with the matrix and input tables on.
    EXPECT_EQ(reg.PCSVal, (std::array<double, 3>{0, -100, -100}));
    EXPECT_EQ(reg.LabVal, reg.PCSVal);
    reg = before;
    // With the CLUT off, DevRGB still comes through unchanged.
    RunA2B(reg, *empty, StageSwitches{true, true, false, true});
    EXPECT_EQ(reg.DevRGB, before.DevRGB);

    // On the empty record StagesMissTheirTables reports true for each single stage and for all
    // stages, but false for the startup set. A 16-bit record with grid 0 misses its CLUT.
    for (StageSwitches s : {kMatrixOnly, kInOnly, kClutOnly, kOutOnly, kAll})
        EXPECT_TRUE(StagesMissTheirTables(*empty, s));
    EXPECT_FALSE(StagesMissTheirTables(*empty, kA2BStartupStages));
    EXPECT_FALSE(StagesMissTheirTables(*MakeRecord(1, 256, 256, 2), kAll));
    EXPECT_TRUE(StagesMissTheirTables(*MakeRecord(2, 256, 256, 0), kClutOnly));
}

}  // namespace
}  // namespace huecast
