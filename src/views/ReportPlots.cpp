#include "views/ReportPlots.h"

#include <algorithm>
#include <cmath>

namespace huecast {
namespace {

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

int PlotY(double value) {
    const double clamped = std::clamp(value, -kNeutralPlotRange, kNeutralPlotRange);
    return static_cast<int>(
        std::lround((kNeutralPlotRange - clamped) / (2 * kNeutralPlotRange) * (kPlotHeight - 1)));
}

int PlotX(double lightness) {
    return static_cast<int>(
        std::lround(std::clamp(lightness, 0.0, 100.0) / 100 * (kPlotWidth - 1)));
}

void DrawCurve(Canvas& canvas, const std::vector<std::array<double, 3>>& ramp, int channel,
               Colour colour) {
    if (ramp.empty())
        return;
    canvas.SetPenColour(colour);
    canvas.MoveTo(PlotX(ramp[0][0]), PlotY(ramp[0][channel]));
    for (const auto& lab : ramp)
        canvas.LineTo(PlotX(lab[0]), PlotY(lab[channel]));
    const auto& last = ramp.back();
    canvas.FillRect(
        {PlotX(last[0]), PlotY(last[channel]), PlotX(last[0]) + 1, PlotY(last[channel]) + 1},
        colour);
}

}  // namespace

int HistogramBin(double deltaE) {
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

Raster DrawNeutralRamp(const std::vector<std::array<double, 3>>& before,
                       const std::vector<std::array<double, 3>>& after) {
    Raster raster = WhitePicture();
    Canvas canvas(raster);
    canvas.FillRect({0, PlotY(0), kPlotWidth, PlotY(0) + 1}, kBlack);
    DrawCurve(canvas, before, 1, kBeforeA);
    DrawCurve(canvas, before, 2, kBeforeB);
    DrawCurve(canvas, after, 1, kAfterA);
    DrawCurve(canvas, after, 2, kAfterB);
    return raster;
}

}  // namespace huecast
