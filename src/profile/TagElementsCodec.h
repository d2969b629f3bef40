// The ICC v4 LUT types, lutAtoBType (mAB) and lutBtoAType (mBA), with three input and three
// output channels: their elements read from the profile buffer into a record, and the edited
// ones written back in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "profile/LutRecord.h"
#include "profile/ProfileBuffer.h"

namespace huecast {

// Reads the mAB or mBA tag at `offset` (`tagSize` bytes by its directory entry) into
// `record`'s elements and CLUT. Nothing is read outside the tag or the loaded bytes. The reason
// the tag is refused, or nothing: other channel counts, an element that lies outside the tag,
// a curve that is neither curv nor para, a curv of more than 4097 entries, a para of a
// function type above 4, a CLUT grid of 0 or more than 35 points along an input, a CLUT
// precision other than 1 or 2 bytes, or elements the type needs missing (B curves always, A
// curves with a CLUT, M curves with a matrix).
std::optional<std::string> DecodeTagElements(const ProfileBuffer& buffer, int64_t offset,
                                             int64_t tagSize, LutRecord& record);

// Writes the record's curves (curv entries, para parameters) and CLUT values back where they
// were read; nothing else of the tag.
void EncodeTagElements(const LutRecord& record, ProfileBuffer& buffer);

}  // namespace huecast

namespace huecast {

// A curve of an mAB or mBA tag at x (0..1): a curv table interpolated linearly between its
// entries, as the format defines it; a gamma; a para function of its type. The result is
// clamped to 0..1.
double EvalTagCurve(const TagCurve& curve, double x);

}  // namespace huecast
