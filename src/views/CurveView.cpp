#include "views/CurveView.h"

#include <algorithm>
#include <array>

#include "common/Canvas.h"

namespace huecast {
namespace {

constexpr std::array<Colour, kChannels> kTableColours = {Colour{255, 0, 0}, Colour{0, 128, 0},
                                                         Colour{0, 0, 255}};

int CurveRow(const LutRecord& record, uint16_t value) {
    return kCurveViewHeight - (record.SixteenBitValues() ? value >> 8 : value);
}

Raster PlotTables(const LutRecord& record, const std::array<LutTable, kChannels>& tables,
                  int32_t entries) {
    // The decoder keeps counts within the tables, but a record made elsewhere may not.
    const int n = std::clamp<int32_t>(entries, 0, kTableCapacity);
    Raster image;
    image.Reset(n, kCurveViewHeight, 0);
    if (n == 0)
        return image;
    Canvas canvas(image);
    for (int t = 0; t < kChannels; ++t) {
        canvas.SetPenColour(kTableColours[t]);
        canvas.MoveTo(0, CurveRow(record, tables[t][0]));
        for (int x = 1; x < n; ++x)
            canvas.LineTo(x, CurveRow(record, tables[t][x]));
    }
    return image;
}

}  // namespace

Raster PlotInputTables(const LutRecord& record) {
    return PlotTables(record, record.inTable, record.inEntries);
}

Raster PlotOutputTables(const LutRecord& record) {
    return PlotTables(record, record.outTable, record.outEntries);
}

}  // namespace huecast
