// Every LUT tag type HueCast decodes, in one table.
#include "profile/LutRecord.h"

namespace huecast {
namespace {

constexpr LutTagType kTagTypes[] = {
    {LutKind::kLut8, "mft1", "lut8", 48, 1, 255, false, LabEncoding::kEightBit},
    {LutKind::kLut16, "mft2", "lut16", 52, 2, 65535, true, LabEncoding::kLegacySixteenBit},
    // The v4 types keep their elements where their offsets say; no table block follows a
    // fixed header. Build Table writes an mBA's CLUT (a PCS-to-device table), not an mAB's.
    {LutKind::kAToB, "mAB ", "lutAtoB", 32, 2, 65535, false, LabEncoding::kVersion4},
    {LutKind::kBToA, "mBA ", "lutBtoA", 32, 2, 65535, true, LabEncoding::kVersion4},
};

}  // namespace

const LutTagType* TagTypeOf(LutKind kind) {
    for (const LutTagType& type : kTagTypes)
        if (type.kind == kind)
            return &type;
    return nullptr;
}

const LutTagType* TagTypeForSignature(std::string_view signature) {
    for (const LutTagType& type : kTagTypes)
        if (signature == type.signature)
            return &type;
    return nullptr;
}

}  // namespace huecast
