// The curve view: a LUT record's three input or output tables as coloured curves on black.
#pragma once

#include "common/Raster.h"
#include "profile/LutRecord.h"

namespace huecast {

inline constexpr int kCurveViewHeight = 256;

// One column per table entry, 256 rows. Value v of a 16-bit record lies on row
// 256 - (v >> 8), of any other record on row 256 - v, so the top value reaches row 1 and 0 falls
// just below the image. Table 0 is red, 1 dark green, 2 blue, drawn in that order.
Raster PlotInputTables(const LutRecord& record);
Raster PlotOutputTables(const LutRecord& record);

}  // namespace huecast
