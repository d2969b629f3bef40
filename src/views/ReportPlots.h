// The round-trip report's two pictures, drawn into Rasters: a histogram of the colour
// differences and the neutral ramp's a* and b* against L*, each before and after an edit.
#pragma once

#include <array>
#include <vector>

#include "common/Canvas.h"
#include "common/Raster.h"

namespace huecast {

inline constexpr int kHistogramBins = 40;  // 0.25 wide from 0; the last takes the rest
inline constexpr double kHistogramBinWidth = 0.25;
inline constexpr int kPlotWidth = 320, kPlotHeight = 160;
inline constexpr double kNeutralPlotRange = 5.0;  // a* and b* shown at least from -5 to +5

inline constexpr Colour kBeforeColour{170, 170, 170};
inline constexpr Colour kAfterColour{30, 80, 200};
inline constexpr Colour kBeforeA{240, 170, 170}, kAfterA{200, 20, 20};
inline constexpr Colour kBeforeB{170, 190, 240}, kAfterB{20, 40, 200};

// The bin of one difference: floor(dE / 0.25), the last bin taking everything from 9.75 up.
int HistogramBin(double deltaE);

// White picture kPlotWidth x kPlotHeight: per bin, the "before" count as a grey bar over the
// bin's left half and the "after" count as a blue bar over its right half, heights scaled to
// the largest count of either.
Raster DrawDeltaHistogram(const std::vector<double>& before, const std::vector<double>& after);

// The a* and b* range the neutral plot shows: +-5, or the ramps' largest |a*| or |b*| rounded
// up to a multiple of 5, so that no point is cut off.
double NeutralPlotRange(const std::vector<std::array<double, 3>>& before,
                        const std::vector<std::array<double, 3>>& after);

// White picture kPlotWidth x kPlotHeight with the zero line in black: a* and b* of each ramp
// (black to white) against L* from 0 to 100 across, -range..+range up, clamped; light colours
// before, strong after.
Raster DrawNeutralRamp(const std::vector<std::array<double, 3>>& before,
                       const std::vector<std::array<double, 3>>& after, double range);

}  // namespace huecast
