// The proof: a picture as it will print. Its colours, taken as what they mean in their own
// profile, go through the printer profile's B2An to the device and back through its A2Bn, then to
// sRGB for the screen; where the print misses the intended colour by more than a limit, the
// pixel can be painted a flat warning grey.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/Raster.h"
#include "engine/TagPipelines.h"

namespace huecast {

inline constexpr double kDefaultGamutWarning = 2.0;  // CIEDE2000
inline constexpr uint8_t kGamutWarningGrey = 128;

struct ProofResult {
    Raster picture;          // sRGB, what the print looks like
    int64_t outOfGamut = 0;  // pixels printed more than the limit (default 2) from what they mean
    double meanDeltaE = 0;   // CIEDE2000 between intended and printed colour, over the picture
};

// `source` is the picture's own RGB profile (empty: sRGB). The printer's A2B<intent> and
// B2A<intent> must be there; every link uses `intent` but the last, to sRGB, which is relative
// colorimetric; no black-point compensation. With `warning`, pixels whose printed colour differs
// from the intended one by more than it are painted grey (128, 128, 128). Throws EngineError,
// the source's refusals starting "the picture's profile: ".
ProofResult ProofPicture(const std::vector<uint8_t>& printer, const std::vector<uint8_t>& source,
                         int intent, std::optional<double> warning, const Raster& input);

}  // namespace huecast
