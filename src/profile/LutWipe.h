// Resetting a record's input or output tables to the identity.
#pragma once

#include <string_view>

#include "profile/LutRecord.h"

namespace huecast {

// The text the wipe commands show before they wipe: "clut type 2" for a 16-bit record,
// "clut type lutAtoB" or "clut type lutBtoA" for an mAB or mBA, "clut type 1" for any other.
std::string_view WipeMessage(const LutRecord& record);

// Identity over the table's count: e for an 8-bit record; 65535 * e / (n - 1) rounded half to
// even for a 16-bit record (a single entry holds 0). Counts, CLUT and matrix stay as they are.
// An mAB's or mBA's curves on that side (input: A of mAB, B of mBA; output: the others) become
// the identity in their own form, so the tag keeps its layout: a curv table keeps its entry
// count, a curv gamma becomes 1.0, a para keeps its function type with g = a = 1 (and c = 1
// where the type has a linear part), every other parameter 0.
void WipeInLut(LutRecord& record);
void WipeOutLut(LutRecord& record);

}  // namespace huecast
