/*
 * Draws a LUT record's three input or output curves into a raster, one column per entry. Classic
 * records plot their stored tables directly. mAB and mBA records first have their curve elements
 * sampled at 256 points into the same table form, so one plotting routine serves both.
 */
#include "views/CurveView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "common/Canvas.h"
#include "profile/TagElementsCodec.h"

namespace huecast {
namespace {

constexpr std::array<Colour, kChannels> kTableColours = {Colour{255, 0, 0}, Colour{0, 128, 0},
                                                         Colour{0, 0, 255}};

int CurveRow(bool wide, uint16_t value) {
    return kCurveViewHeight - (wide ? value >> 8 : value);
}

Raster PlotTables(bool wide, const std::array<LutTable, kChannels>& tables, int32_t entries) {
    // The decoder keeps counts within the tables, but a record made elsewhere may not.
    const int n = std::clamp<int32_t>(entries, 0, kTableCapacity);
    Raster image;
    image.Reset(n, kCurveViewHeight, 0);
    if (n == 0)
        return image;
    Canvas canvas(image);
    for (int t = 0; t < kChannels; ++t) {
        canvas.SetPenColour(kTableColours[t]);
        canvas.MoveTo(0, CurveRow(wide, tables[t][0]));
        for (int x = 1; x < n; ++x)
            canvas.LineTo(x, CurveRow(wide, tables[t][x]));
    }
    return image;
}

// An mAB's or mBA's curves, sampled at 256 inputs on the 16-bit scale; none when it has none.
Raster PlotTagCurves(const std::vector<TagCurve>& curves) {
    // make_unique value-initialises the tables to zeros, so the early return plots nothing from a
    // zeroed buffer.
    const auto tables = std::make_unique<std::array<LutTable, kChannels>>();
    if (curves.size() != kChannels)
        return PlotTables(true, *tables, 0);
    constexpr int kSamples = 256;
    for (int t = 0; t < kChannels; ++t)
        for (int e = 0; e < kSamples; ++e)
            (*tables)[t][e] = static_cast<uint16_t>(
                std::lround(EvalTagCurve(curves[static_cast<size_t>(t)], e / 255.0) * 65535));
    return PlotTables(true, *tables, kSamples);
}

}  // namespace

Raster PlotInputTables(const LutRecord& record) {
    if (record.HasTagElements())
        return PlotTagCurves(record.lutType == LutKind::kAToB ? record.elements.a
                                                              : record.elements.b);
    return PlotTables(record.SixteenBitValues(), record.inTable, record.inEntries);
}

Raster PlotOutputTables(const LutRecord& record) {
    if (record.HasTagElements())
        return PlotTagCurves(record.lutType == LutKind::kAToB ? record.elements.b
                                                              : record.elements.a);
    return PlotTables(record.SixteenBitValues(), record.outTable, record.outEntries);
}

}  // namespace huecast
