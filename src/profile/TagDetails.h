// A closer look at the loaded profile's two LUT tags: what each holds and which other tags of
// the directory share its data (an edit of one changes them all when the profile is saved).
#pragma once

#include <string>
#include <vector>

#include "profile/ProfileStore.h"

namespace huecast {

// The signatures of the other directory entries whose data starts where `signature`'s does, in
// directory order; empty when the tag is missing or shares nothing.
std::vector<std::string> TagsSharingData(const ProfileBuffer& buffer, const std::string& signature);

// One line for A2B0 and one for B2A0, e.g.
// "A2B0: lut16, 3 input and 3 output channels, 33 grid points, 256 input and 4096 output table
// entries, data shared with A2B1 A2B2", or the tag's problem ("B2A0 not found in the tag
// directory", "B2A0 refused: ...").
std::vector<std::string> TagDetailLines(const ProfileStore& store);

}  // namespace huecast
