// A closer look at the loaded profile's two LUT tags: what each holds and which other tags of
// the directory share its data (an edit of one changes them all when the profile is saved).
#pragma once

#include <string>
#include <vector>

#include "profile/ProfileStore.h"

namespace huecast {

// The signatures of the other directory entries whose data starts where `signature`'s does or
// overlaps it, in directory order; empty when the tag is missing or shares nothing.
std::vector<std::string> TagsSharingData(const ProfileBuffer& buffer, const std::string& signature);

// "B2A0 shares its data with B2A1, B2A2", or "" when it shares nothing.
std::string SharedDataLine(const ProfileBuffer& buffer, const std::string& signature);

// What a save of an edited `signature` does to the tags that share its data: "B2A0 shares its
// data with B2A1 and B2A2: saving changes those intents too.", or "" when it shares nothing.
// The layout is never changed to un-share them: the saved profile keeps the loaded one's.
std::string SharedSaveWarning(const ProfileBuffer& buffer, const std::string& signature);

// Whether the bytes of tag `signature` (as `buffer`'s directory places them) differ between two
// versions of the profile of the same layout.
bool TagDataChanged(const ProfileBuffer& buffer, const std::string& signature,
                    const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

// For A2B0 and then B2A0: "A2B0: lut16, 3 input and 3 output channels, 33 grid points, 256
// input and 4096 output table entries", followed by its SharedDataLine when it has one; or the
// tag's problem ("B2A0 not found in the tag directory", "B2A0 refused: ...").
std::vector<std::string> TagDetailLines(const ProfileStore& store);

}  // namespace huecast
