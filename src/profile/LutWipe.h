// Resetting a record's input or output tables to the identity.
#pragma once

#include <string_view>

#include "profile/LutRecord.h"

namespace huecast {

// The text the wipe commands show before they wipe: "clut type 2" for a 16-bit record,
// "clut type 1" for any other.
std::string_view WipeMessage(const LutRecord& record);

// Identity over the table's count: e for an 8-bit record; 65535 * e / (n - 1) rounded half to
// even for a 16-bit record (a single entry holds 0). Counts, CLUT and matrix stay as they are.
void WipeInLut(LutRecord& record);
void WipeOutLut(LutRecord& record);

}  // namespace huecast
