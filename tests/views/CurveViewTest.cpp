/*
 * Checks the pictures of a record's input and output tables: one column per entry, at most 4097,
 * and 256 rows, black except where each table's curve passes. The cases pin a value's row as 256
 * minus the value for every lutType but 2, and 256 minus its top byte for 2, so the top value
 * lands on row 1 and zero falls below the image. Tables are drawn red, green, blue in that order,
 * so where they coincide only blue shows.
 */
#include "views/CurveView.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "color/RecordFixture.h"
#include "common/Canvas.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using test::MakeRecord;

constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 128, 0};
constexpr Colour kBlue{0, 0, 255};

// Rows of column x that are not black.
std::vector<int> LitRows(const Raster& image, int x) {
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y)
        if (PixelAt(image, x, y) != kBlack)
            rows.push_back(y);
    return rows;
}

// Fills the first entries; those past the list keep their values.
void SetAllTables(LutTable& table, std::initializer_list<uint16_t> values) {
    std::copy(values.begin(), values.end(), table.begin());
}

TEST(CurveView, IdentityTableOf4096EntriesRisesFromTheBottomToRowOne) {
    // Rounds e * 65535 / 4095 to the nearest integer, so entry 0 is 0 and entry 4095 is 65535.
    auto record = MakeRecord(2, 4096, 0, 0);
    for (auto& table : record->inTable)
        for (int e = 0; e < 4096; ++e)
            table[e] = static_cast<uint16_t>((e * 65535 + 2047) / 4095);
    const Raster image = PlotInputTables(*record);
    ASSERT_EQ(image.width, 4096);
    ASSERT_EQ(image.height, 256);

    // Neighbouring entries differ by at most one row, so each segment lights only its start
    // point: one pixel per column where the value's row lies inside the image, none in the
    // last column, whose point ends the curve. The three tables are equal, so only the last
    // drawn, blue, shows.
    for (int x = 0; x < 4095; ++x) {
        // The row from the value's top byte; entry 0 gives 256, just past the last row.
        const int row = 256 - (record->inTable[2][x] >> 8);
        const std::vector<int> expected = row < 256 ? std::vector<int>{row} : std::vector<int>{};
        ASSERT_EQ(LitRows(image, x), expected) << "column " << x;
        if (row < 256) {
            ASSERT_EQ(PixelAt(image, x, row), kBlue) << "column " << x;
        }
    }
    EXPECT_TRUE(LitRows(image, 0).empty());  // the curve starts on row 256, below the image
    // Entry 4094 holds 65519, whose top byte 255 puts it on row 1.
    EXPECT_EQ(LitRows(image, 4094), std::vector<int>{1});
    EXPECT_TRUE(LitRows(image, 4095).empty());
}

TEST(CurveView, ValuesLieOnTheirRowsByLutType) {
    struct Case {
        int32_t lutType;
        uint16_t value;
        std::optional<int> row;  // none: below the image
    };
    // For lutType 2, 65279 has top byte 254 and lies on row 2, while 255 has top byte 0 and lands
    // on row 256, outside.
    const Case cases[] = {
        {1, 255, 1},
        {1, 128, 128},
        {1, 1, 255},
        {1, 0, std::nullopt},
        {0, 255, 1},
        {9, 200, 56},  // a kind no decoder makes: 8-bit rows, as for lut8
        {2, 65535, 1},
        {2, 65280, 1},
        {2, 65279, 2},
        {2, 256, 255},
        {2, 255, std::nullopt},
        {2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto record = MakeRecord(c.lutType, 0, 3, 0);
        for (auto& table : record->outTable)
            SetAllTables(table, {c.value, c.value, c.value});
        const Raster image = PlotOutputTables(*record);
        ASSERT_EQ(image.width, 3);
        const std::vector<int> expected = c.row ? std::vector<int>{*c.row} : std::vector<int>{};
        // With three equal entries, columns 0 and 1 each hold the start of a flat segment; column
        // 2 only ends one.
        for (int x : {0, 1}) {
            EXPECT_EQ(LitRows(image, x), expected)
                << c.lutType << " " << c.value << " column " << x;
            if (c.row) {
                EXPECT_EQ(PixelAt(image, x, *c.row), kBlue) << c.lutType << " " << c.value;
            }
        }
        EXPECT_TRUE(LitRows(image, 2).empty()) << c.lutType << " " << c.value;
    }
}

TEST(CurveView, TablesHaveTheirColours) {
    auto record = MakeRecord(1, 3, 0, 0);
    SetAllTables(record->inTable[0], {200, 200, 200});
    SetAllTables(record->inTable[1], {100, 100, 100});
    SetAllTables(record->inTable[2], {50, 50, 50});
    const Raster image = PlotInputTables(*record);
    for (int x : {0, 1}) {
        // Rows 256 - 200, 256 - 100 and 256 - 50; distinct rows let all three colours show.
        EXPECT_EQ(LitRows(image, x), (std::vector<int>{56, 156, 206})) << x;
        EXPECT_EQ(PixelAt(image, x, 56), kRed);
        EXPECT_EQ(PixelAt(image, x, 156), kGreen);
        EXPECT_EQ(PixelAt(image, x, 206), kBlue);
    }
}

TEST(CurveView, AVerticalDropSplitsBetweenItsTwoColumns) {
    auto record = MakeRecord(1, 0, 2, 0);
    for (auto& table : record->outTable)
        SetAllTables(table, {255, 0});
    const Raster image = PlotOutputTables(*record);
    // From row 1 (value 255) down to row 256 (value 0) the vertical run splits at its middle,
    // 128.5: rows 1 to 128 go to the left column, 129 to 255 to the right, and row 256 lies
    // outside.
    std::vector<int> left, right;
    for (int y = 1; y <= 128; ++y)
        left.push_back(y);
    for (int y = 129; y <= 255; ++y)
        right.push_back(y);
    EXPECT_EQ(LitRows(image, 0), left);
    EXPECT_EQ(LitRows(image, 1), right);
}

TEST(CurveView, InputAndOutputPlotsReadTheirOwnTables) {
    auto record = MakeRecord(1, 5, 7, 0);
    for (auto& table : record->inTable)
        SetAllTables(table, {10, 10, 10, 10, 10});
    for (auto& table : record->outTable)
        SetAllTables(table, {20, 20, 20, 20, 20, 20, 20});
    // Five input entries at 10 give row 246 and seven output entries at 20 give row 236, so each
    // plot uses its own table and entry count.
    const Raster in = PlotInputTables(*record);
    const Raster out = PlotOutputTables(*record);
    EXPECT_EQ(in.width, 5);
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(LitRows(in, 3), std::vector<int>{246});
    EXPECT_EQ(LitRows(out, 5), std::vector<int>{236});
}

TEST(CurveView, WidthFollowsTheEntryCountWithinTheTables) {
    struct Case {
        int32_t entries;
        int width;
    };
    // Counts at or below zero give an empty image; counts above 4097 are cut to 4097.
    const Case cases[] = {{0, 0}, {-4, 0}, {1, 1}, {4097, 4097}, {4098, 4097}, {65535, 4097}};
    for (const auto& c : cases) {
        auto record = MakeRecord(2, c.entries, c.entries, 0);
        // Only the input tables are filled; the output plot is checked for its size alone.
        for (auto& table : record->inTable)
            table.fill(65535);
        for (const Raster& image : {PlotInputTables(*record), PlotOutputTables(*record)}) {
            EXPECT_EQ(image.width, c.width) << c.entries;
            EXPECT_EQ(image.height, 256) << c.entries;
            // Three bytes per pixel.
            EXPECT_EQ(image.bytes.size(), size_t(c.width) * 256 * 3) << c.entries;
        }
        // Nothing is drawn for a single entry; a full table reaches its last column but one.
        const Raster in = PlotInputTables(*record);
        if (c.width == 1) {
            EXPECT_TRUE(LitRows(in, 0).empty());
        }
        if (c.width == 4097) {
            EXPECT_EQ(LitRows(in, 4095), std::vector<int>{1});
        }
    }
}

TEST(CurveView, RowZeroIsNeverDrawn) {
    for (int32_t lutType : {1, 2}) {
        auto record = MakeRecord(lutType, 256, 0, 0);
        test::MarkTables(*record);
        // The largest value of each kind maps to row 1, so no value reaches row 0.
        for (auto& table : record->inTable)
            table[7] = lutType == 2 ? 65535 : 255;
        const Raster image = PlotInputTables(*record);
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(PixelAt(image, x, 0), kBlack) << x;
        EXPECT_EQ(PixelAt(image, 7, 1), kBlue) << lutType;
    }
}

}  // namespace
}  // namespace huecast
