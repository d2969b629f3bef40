#include "views/SliceView.h"

#include <algorithm>

#include "color/Formulas.h"
#include "common/Canvas.h"

namespace huecast {
namespace {

constexpr uint8_t kBackgroundGrey = 128;  // the cells tile the image and cover it all

// Grid points along input `d`. The decoder keeps the grid within the CLUT, but a record made
// elsewhere may not.
int BoundedGrid(const LutRecord& record, int d = 0) {
    return std::clamp<int32_t>(record.GridPoints(d), 0, kGridCapacity);
}

// Calls colourOf(k, j, i) for every node of the layer and draws its cell.
template <typename ColourOf>
Raster DrawSlice(const LutRecord& record, int layer, ColourOf&& colourOf) {
    // Columns by the third input, rows by the second (their own grid sizes in an mAB or mBA).
    const int columns = BoundedGrid(record, 2), rows = BoundedGrid(record, 1);
    Raster image;
    if (BoundedGrid(record) == 0 || columns == 0 || rows == 0) {
        image.Reset(0, 0, kBackgroundGrey);
        return image;
    }
    image.Reset(columns * kSliceCellSize, rows * kSliceCellSize, kBackgroundGrey);
    const int i = ClampLayer(record, layer);
    Canvas canvas(image);
    for (int k = 0; k < columns; ++k) {
        for (int j = 0; j < rows; ++j) {
            const PixelRect cell{k * kSliceCellSize, j * kSliceCellSize, (k + 1) * kSliceCellSize,
                                 (j + 1) * kSliceCellSize};
            canvas.FillRect(cell, colourOf(k, j, i));
            canvas.FrameRect(cell, kBlack);
        }
    }
    return image;
}

}  // namespace

LayerRange SliceLayerRange(const LutRecord& record) {
    return {0, BoundedGrid(record) - 1};
}

int ClampLayer(const LutRecord& record, int layer) {
    const LayerRange range = SliceLayerRange(record);
    return std::clamp(layer, range.first, std::max(range.first, range.last));
}

Raster DrawB2ASlice(const LutRecord& record, int layer) {
    const bool eightBit = record.EightBitClut();
    return DrawSlice(record, layer, [&](int k, int j, int i) {
        auto channel = [&](int ch) {
            const uint16_t u = record.clut[ch][k][j][i];  // an 8-bit record's values fit a byte
            return static_cast<uint8_t>(eightBit ? u : u >> 8);
        };
        return Colour{channel(0), channel(1), channel(2)};
    });
}

Raster DrawA2BSlice(ColorRegisters& reg, const LutRecord& record, int layer) {
    // Deliberately not the ICC Lab encoding's offsets 128 / 32768 and divisors 255 / 65535:
    // the view has always drawn with these, and changing them would shift every colour shown.
    if (record.HasTagElements()) {
        // The v4 Lab encoding of an mAB's CLUT: L over 0..1 for 0..100, a* and b* for -128..127.
        const double full = record.EightBitClut() ? 255.0 : 65535.0;
        return DrawSlice(record, layer, [&](int k, int j, int i) {
            reg.PCSVal = {record.clut[0][k][j][i] / full * 100.0,
                          record.clut[1][k][j][i] / full * 255.0 - 128.0,
                          record.clut[2][k][j][i] / full * 255.0 - 128.0};
            PCStoRGB(reg);
            return Colour{static_cast<uint8_t>(reg.DevRGB[0] >> 8),
                          static_cast<uint8_t>(reg.DevRGB[1] >> 8),
                          static_cast<uint8_t>(reg.DevRGB[2] >> 8)};
        });
    }
    const bool eightBit = record.EightBitValues();
    const double scale = eightBit ? 256.0 : 65536.0;
    const double offset = eightBit ? 127.0 : 32767.0;
    const double half = eightBit ? 128.0 : 32768.0;
    return DrawSlice(record, layer, [&](int k, int j, int i) {
        reg.PCSVal = {record.clut[0][k][j][i] / scale * 100.0,
                      (record.clut[1][k][j][i] - offset) / half * 100.0,
                      (record.clut[2][k][j][i] - offset) / half * 100.0};
        PCStoRGB(reg);
        return Colour{static_cast<uint8_t>(reg.DevRGB[0] >> 8),
                      static_cast<uint8_t>(reg.DevRGB[1] >> 8),
                      static_cast<uint8_t>(reg.DevRGB[2] >> 8)};
    });
}

}  // namespace huecast
