// The generator window's three previews, each a raster of one-pixel colour stripes.
#pragma once

#include "clutgen/GeneratorSettings.h"
#include "clutgen/HueTables.h"
#include "color/ColorRegisters.h"
#include "common/Raster.h"

namespace huecast {

inline constexpr int kHuePreviewWidth = 769;
inline constexpr int kGrayPreviewWidth = 257;
inline constexpr int kPreviewHeight = 33;

// Each throws HueCastError "Floating point division by zero" for a gamma of 0, drawing nothing.
// The registers end as the last column leaves them.

// A ring of hues at the preview luminance with the overall saturation as chroma; black
// separators where each hue is centred.
Raster DrawSaturationPreview(ColorRegisters& reg, const GeneratorSettings& settings);

// The same ring after per-hue saturation, luminance and shift and the neutral trim.
Raster DrawHuePreview(ColorRegisters& reg, const GeneratorSettings& settings,
                      const HueTables& tables);

// The neutral axis from white to black, with the trim running from highlights to shadows.
Raster DrawGrayBalancePreview(ColorRegisters& reg, const GeneratorSettings& settings);

}  // namespace huecast
