// Build Table on the profile the user has: besides the closed-form formulas, the generator's
// corrections applied to the loaded B2A table ("profile") or to an inverse of the device's
// A2B table ("device").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "clutgen/GeneratorSettings.h"
#include "clutgen/HueTables.h"
#include "color/ColorRegisters.h"
#include "common/MessageSink.h"
#include "engine/TagPipelines.h"
#include "profile/ProfileStore.h"

namespace huecast {

enum class BuildBase {
    kFormulas,  // a new table from closed-form RGB, blind to the device
    kProfile,   // the loaded B2A0 with the corrections: new(Lab) = old(W(Lab))
    kDevice,    // the device's A2B0 inverted: A2B0(new(Lab)) = W(Lab) inside the gamut
};

// "formulas", "profile" or "device"; nothing for any other word.
std::optional<BuildBase> ParseBuildBase(std::string_view word);
std::string_view BuildBaseName(BuildBase base);
// What a base means, in one line for the generator window.
std::string_view BuildBaseMeaning(BuildBase base);

// The generator's corrections as a warp of CIE Lab (a* and b* on the ICC scale): the neutral
// trim (whole units, from the shadow value at L* 0 to the highlight value at L* 100), the
// per-hue luminance, the overall and per-hue saturation and the per-hue hue shift, in the
// order of the formulas. The untouched controls give the identity.
Lab WarpLab(const GeneratorSettings& settings, const HueTables& tables, const Lab& lab);

// The Lab colour B2A CLUT node (i, j, k) is looked up for: the grid position taken back through
// the tag's input tables, matrix and PCS encoding (XYZ converted with the D50 white).
Lab B2ANodeLab(const LutRecord& b2a, bool xyzPcs, int i, int j, int k);

// Rebuilds the B2A record's CLUT on `base` from `profile` (the current bytes, which hold the
// B2A0 and A2B0 tags the record came from). The tag's layout, grid and input and output tables
// stay; lut16 and lut8 alike. Returns the log line ("B2A0 CLUT rebuilt from the profile's own
// table: 17^3 nodes"), or nothing after a message that says why nothing changed. The nodes are
// shared out over the cores. The formulas base is BuildB2AClut's.
std::optional<std::string> BuildB2AClutOnBase(BuildBase base, const std::vector<uint8_t>& profile,
                                              ProfileStore& store,
                                              const GeneratorSettings& settings,
                                              const HueTables& tables, MessageSink& messages);

}  // namespace huecast
