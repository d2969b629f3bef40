/*
 * Tests the pictures of one layer of a record's grid table: each node of the layer, its last grid
 * index held fixed, becomes a 10 by 10 cell with a black frame, first index across and second
 * down, and the grid is cut to 35 points. DrawB2ASlice shows node values directly as colours.
 * DrawA2BSlice turns them into PCS values, draws a colour from those and leaves the last node's
 * values in the ColorRegisters it is given. The layer asked for is clamped into the grid first.
 */
#include "views/SliceView.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "color/RecordFixture.h"
#include "common/Canvas.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using test::MakeRecord;
using Node = std::array<uint16_t, 3>;

// i is the layer coordinate, so nodes sharing i make up one slice.
void SetNode(LutRecord& record, int k, int j, int i, Node values) {
    for (int ch = 0; ch < 3; ++ch)
        record.clut[ch][k][j][i] = values[ch];
}

// The centre of cell (k, j), clear of its frame.
Colour CellColour(const Raster& image, int k, int j) {
    return PixelAt(image, 10 * k + 5, 10 * j + 5);
}

TEST(SliceView, ImageIsTenPixelsPerGridPointWithinTheClut) {
    struct Case {
        int32_t gridPoints;
        int size;
        LayerRange layers;
    };
    // Grid sizes at or below zero give no image and the empty layer range 0 to -1; sizes over 35
    // are drawn as 35.
    const Case cases[] = {
        {33, 330, {0, 32}}, {1, 10, {0, 0}},    {0, 0, {0, -1}},     {-2, 0, {0, -1}},
        {35, 350, {0, 34}}, {36, 350, {0, 34}}, {255, 350, {0, 34}},
    };
    // Default registers; their contents are not checked here.
    ColorRegisters reg;
    for (const auto& c : cases) {
        auto record = MakeRecord(2, 0, 0, c.gridPoints);
        const LayerRange layers = SliceLayerRange(*record);
        EXPECT_EQ(layers.first, c.layers.first) << c.gridPoints;
        EXPECT_EQ(layers.last, c.layers.last) << c.gridPoints;
        for (const Raster& image : {DrawB2ASlice(*record, 0), DrawA2BSlice(reg, *record, 0)}) {
            EXPECT_EQ(image.width, c.size) << c.gridPoints;
            EXPECT_EQ(image.height, c.size) << c.gridPoints;
            EXPECT_EQ(image.bytes.size(), size_t(c.size) * c.size * 3) << c.gridPoints;
        }
    }
}

TEST(SliceView, LayerIsBroughtWithinTheGrid) {
    struct Case {
        int32_t gridPoints;
        int layer;
        int clamped;
    };
    // Layers are clamped to 0 .. min(grid, 35) - 1, and to 0 when there is no grid.
    const Case cases[] = {{33, -1, 0},       {33, 7, 7},       {33, 32, 32}, {33, 33, 32},
                          {33, INT_MAX, 32}, {33, INT_MIN, 0}, {0, 5, 0},    {40, 99, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampLayer(*MakeRecord(2, 0, 0, c.gridPoints), c.layer), c.clamped)
            << c.gridPoints << " " << c.layer;

    // Each layer i holds the node colour (i, i, i); a layer outside draws the nearest one.
    auto record = MakeRecord(1, 0, 0, 3);
    // lutType 1 is 8-bit, so node value i shows as colour (i, i, i).
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                SetNode(*record, k, j, i, {uint16_t(i), uint16_t(i), uint16_t(i)});
    EXPECT_EQ(CellColour(DrawB2ASlice(*record, 1), 2, 2), (Colour{1, 1, 1}));
    EXPECT_EQ(CellColour(DrawB2ASlice(*record, 9), 2, 2), (Colour{2, 2, 2}));
    EXPECT_EQ(CellColour(DrawB2ASlice(*record, -9), 2, 2), (Colour{0, 0, 0}));
}

TEST(SliceView, CellIsTheNodeColourInsideAOnePixelBlackFrame) {
    auto record = MakeRecord(1, 0, 0, 2);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            SetNode(*record, k, j, 1, {10, 20, 30});
    SetNode(*record, 1, 0, 1, {200, 100, 50});  // third input across, second down
    const Raster image = DrawB2ASlice(*record, 1);
    ASSERT_EQ(image.width, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Offsets 0 and 9 within each cell form the frame; the inner 8 by 8 pixels take the
            // node colour.
            const bool frame = x % 10 == 0 || x % 10 == 9 || y % 10 == 0 || y % 10 == 9;
            const Colour expected = frame               ? kBlack
                                    : x >= 10 && y < 10 ? Colour{200, 100, 50}
                                                        : Colour{10, 20, 30};
            ASSERT_EQ(PixelAt(image, x, y), expected) << x << ", " << y;
        }
    }
}

TEST(SliceView, B2ANodesShowTheirDeviceValues) {
    struct Case {
        int32_t lutType;
        Node node;
        Colour colour;
    };
    // For lutType 2 the colour is the top byte: 255 >> 8 is 0, 256 >> 8 is 1, 65535 >> 8 is 255.
    const Case cases[] = {
        {1, {200, 100, 50}, {200, 100, 50}},
        {2, {51200, 25600, 12800}, {200, 100, 50}},
        {2, {255, 256, 65535}, {0, 1, 255}},
        {0, {51200, 25600, 12800}, {200, 100, 50}},  // only lutType 1 is taken as 8-bit
    };
    for (const auto& c : cases) {
        auto record = MakeRecord(c.lutType, 0, 0, 3);
        SetNode(*record, 1, 2, 2, c.node);
        // Cell (2, 1) of layer 2 is not set and must stay black; the node put into layer 1 at the
        // same place must not show in it.
        SetNode(*record, 1, 2, 1, {9, 9, 9});
        const Raster image = DrawB2ASlice(*record, 2);
        EXPECT_EQ(CellColour(image, 1, 2), c.colour) << c.lutType;
        EXPECT_EQ(CellColour(image, 2, 1), kBlack) << c.lutType;
    }
}

TEST(SliceView, A2BNodesPassThroughTheFormulas) {
    struct Case {
        int32_t lutType;
        Node node;
        bool labMode;
        std::array<double, 3> pcs;
        Colour colour;
    };
    // The cases fit L* = node / 65536 * 100 and a*, b* = (node - 32767) / 32768 * 100 for 16-bit
    // nodes, and L* = node / 256 * 100 and a*, b* = (node - 127) / 128 * 100 for 8-bit ones: 128
    // gives 50, 255 gives 99.609375 and 100. PCSVal is the same in both modes; the mode picks the
    // register, LabVal or XYZVal, and the colour.
    const Case cases[] = {
        {2, {32768, 32767, 32767}, true, {50, 0, 0}, {119, 119, 119}},
        {1, {128, 127, 127}, true, {50, 0, 0}, {119, 119, 119}},
        {1, {255, 255, 255}, true, {99.609375, 100, 100}, {255, 145, 48}},
        {1, {255, 255, 255}, false, {99.609375, 100, 100}, {255, 250, 245}},
        {2, {32768, 32767, 32767}, false, {50, 0, 0}, {255, 0, 46}},
        {2, {0, 0, 65535}, true, {0, -99.9969482421875, 100}, {0, 33, 0}},
    };
    for (const auto& c : cases) {
        auto record = MakeRecord(c.lutType, 0, 0, 2);
        SetNode(*record, 1, 1, 0, c.node);  // the last node drawn
        // The same node in cell (0, 1) must give the same colour as the one drawn last.
        SetNode(*record, 0, 1, 0, c.node);
        ColorRegisters reg;
        reg.LabMode = c.labMode;
        const Raster image = DrawA2BSlice(reg, *record, 0);
        EXPECT_EQ(CellColour(image, 0, 1), c.colour) << c.lutType << " " << c.labMode;
        EXPECT_EQ(CellColour(image, 1, 1), c.colour) << c.lutType << " " << c.labMode;
        EXPECT_EQ(reg.PCSVal, c.pcs) << c.lutType << " " << c.labMode;
        EXPECT_EQ(c.labMode ? reg.LabVal : reg.XYZVal, c.pcs) << c.lutType << " " << c.labMode;
    }
}

TEST(SliceView, NoCellIsDrawnWithoutAClut) {
    auto record = MakeRecord(2, 0, 0, 0);
    ColorRegisters reg;
    reg.PCSVal = {1, 2, 3};
    // Without a grid nothing is drawn and the registers keep their earlier values.
    EXPECT_TRUE(DrawA2BSlice(reg, *record, 0).bytes.empty());
    EXPECT_EQ(reg.PCSVal, (std::array<double, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace huecast
