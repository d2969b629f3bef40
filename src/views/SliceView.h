// The CLUT slice views: one layer of a record's CLUT as a square of 10 x 10 pixel cells, the
// B2A CLUT's device colours shown directly, the A2B CLUT's PCS values through the formulas.
#pragma once

#include "color/ColorRegisters.h"
#include "common/Raster.h"
#include "profile/LutRecord.h"

namespace huecast {

inline constexpr int kSliceCellSize = 10;

// The layers the spin edit offers: 0 to gridPoints - 1 (0 to -1 for a record without a CLUT).
struct LayerRange {
    int first = 0;
    int last = 0;
};
LayerRange SliceLayerRange(const LutRecord& record);

// `layer` brought within SliceLayerRange (0 when the record has no CLUT).
int ClampLayer(const LutRecord& record, int layer);

// Both views draw the node (k, j) of layer i = `layer` (the first input's grid index, clamped)
// at columns 10k..10k+9 and rows 10j..10j+9, filled with the node's colour inside a one-pixel
// black frame, on a grey image of 10g x 10g pixels.

// Colour (u0, u1, u2) of the node's outputs: the values themselves in a lut8 record, their
// high bytes otherwise.
Raster DrawB2ASlice(const LutRecord& record, int layer);

// Each node's outputs (u0, u1, u2) become the PCS value P0 = u0 / 256 * 100,
// P1 = (u1 - 127) / 128 * 100, P2 = (u2 - 127) / 128 * 100 (65536 and 32767 / 32768 for a
// record that is not lut8), which PCStoRGB turns into DevRGB in the registers' LabMode;
// the colour is DevRGB's high bytes. The registers keep the values of the last node drawn.
Raster DrawA2BSlice(ColorRegisters& reg, const LutRecord& record, int layer);

}  // namespace huecast
