#include "views/ReportPlots.h"

#include <algorithm>
#include <cmath>

namespace huecast {
namespace {

// 320 / 40 = 8 pixels per bin, so each half-bar is 4 pixels wide.
constexpr int kBinPixels = kPlotWidth / kHistogramBins;

Raster WhitePicture() {
    Raster raster;
    raster.Reset(kPlotWidth, kPlotHeight, 255);
    return raster;
}

std::array<int, kHistogramBins> Counts(const std::vector<double>& deltas) {
    std::array<int, kHistogramBins> counts{};
    for (double d : deltas)
        ++counts[HistogramBin(d)];
    return counts;
}

int PlotY(double value, double range) {
    const double clamped = std::clamp(value, -range, range);
    // +range maps to row 0 and −range to row 159. With any range, 0 gives lround(79.5) = 80, the
    // zero line's row.
    return static_cast<int>(std::lround((range - clamped) / (2 * range) * (kPlotHeight - 1)));
}

int PlotX(double lightness) {
    return static_cast<int>(
        std::lround(std::clamp(lightness, 0.0, 100.0) / 100 * (kPlotWidth - 1)));
}

void DrawCurve(Canvas& canvas, const std::vector<std::array<double, 3>>& ramp, int channel,
               Colour colour, double range) {
    if (ramp.empty())
        return;
    canvas.SetPenColour(colour);
    canvas.MoveTo(PlotX(ramp[0][0]), PlotY(ramp[0][channel], range));
    for (const auto& lab : ramp)
        canvas.LineTo(PlotX(lab[0]), PlotY(lab[channel], range));
    const auto& last = ramp.back();
    const int x = PlotX(last[0]), y = PlotY(last[channel], range);
    canvas.FillRect({x, y, x + 1, y + 1}, colour);
}

}  // namespace

int HistogramBin(double deltaE) {
    // NaN fails every comparison, so it lands in bin 0, as negatives do. 1.3 gives bin 5, and 50
    // is capped at bin 39.
    if (!(deltaE >= 0))
        return 0;
    return std::min(kHistogramBins - 1, static_cast<int>(deltaE / kHistogramBinWidth));
}

Raster DrawDeltaHistogram(const std::vector<double>& before, const std::vector<double>& after) {
    Raster raster = WhitePicture();
    Canvas canvas(raster);
    const auto was = Counts(before), now = Counts(after);
    const int most = std::max(*std::max_element(was.begin(), was.end()),
                              *std::max_element(now.begin(), now.end()));
    if (most == 0)
        return raster;
    // With most = 400, a count of 100 gives a bar 40 pixels tall, from row 120 to 160.
    const auto height = [most](int count) {
        return static_cast<int>(std::lround(static_cast<double>(count) / most * kPlotHeight));
    };
    for (int bin = 0; bin < kHistogramBins; ++bin) {
        const int left = bin * kBinPixels, middle = left + kBinPixels / 2,
                  right = left + kBinPixels;
        canvas.FillRect({left, kPlotHeight - height(was[bin]), middle, kPlotHeight}, kBeforeColour);
        canvas.FillRect({middle, kPlotHeight - height(now[bin]), right, kPlotHeight}, kAfterColour);
    }
    return raster;
}

double NeutralPlotRange(const std::vector<std::array<double, 3>>& before,
                        const std::vector<std::array<double, 3>>& after) {
    double largest = 0;
    for (const auto* ramp : {&before, &after})
        for (const auto& lab : *ramp)
            for (int ch : {1, 2})
                if (std::isfinite(lab[ch]))
                    largest = std::max(largest, std::abs(lab[ch]));
    // Non-finite values are skipped. The largest value is capped at 200, then rounded up to a
    // multiple of 5: 7.2 gives 10, and anything up to 5 keeps the minimum of 5.
    return std::max(kNeutralPlotRange, std::ceil(std::min(largest, 200.0) / 5) * 5);
}

Raster DrawNeutralRamp(const std::vector<std::array<double, 3>>& before,
                       const std::vector<std::array<double, 3>>& after, double range) {
    Raster raster = WhitePicture();
    Canvas canvas(raster);
    canvas.FillRect({0, PlotY(0, range), kPlotWidth, PlotY(0, range) + 1}, kBlack);
    // The "before" curves are drawn first, so the "after" curves lie over them where they cross.
    DrawCurve(canvas, before, 1, kBeforeA, range);
    DrawCurve(canvas, before, 2, kBeforeB, range);
    DrawCurve(canvas, after, 1, kAfterA, range);
    DrawCurve(canvas, after, 2, kAfterB, range);
    return raster;
}

}  // namespace huecast
