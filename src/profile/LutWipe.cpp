/*
 * Resets the input or output side of a record to the identity in place. lut8 and lut16 tables get
 * values spread evenly over their count. mAB and mBA curves are rewritten within their stored
 * form, so their sizes and the tag's layout stay as they were.
 */
#include "profile/LutWipe.h"

#include <algorithm>

#include "common/Messages.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

// Entry e of n running evenly from 0 to the record's full scale: for a lut8 table (256
// entries) e itself.
uint16_t IdentityValue(double fullScale, int e, int n) {
    // A single entry cannot span a range, so it is set to 0.
    if (n <= 1)
        return 0;
    // Example with n = 3 and full scale 65535: entry 1 is 32767.5, and rounding half to even gives
    // 32768.
    return static_cast<uint16_t>(RoundHalfEven(fullScale * e / (n - 1)));
}

void WipeTables(std::array<LutTable, kChannels>& tables, int32_t count, double fullScale) {
    // The count is clamped so that a value outside 0..4097 never indexes past the table.
    const int n = std::clamp(count, 0, kTableCapacity);
    for (auto& table : tables)
        for (int e = 0; e < n; ++e)
            table[e] = IdentityValue(fullScale, e, n);
}

void WipeCurves(std::vector<TagCurve>& curves) {
    constexpr int32_t kOne = 65536;  // s15Fixed16
    for (TagCurve& curve : curves) {
        if (curve.parametric) {
            curve.params.fill(0);
            curve.params[0] = kOne;  // g
            // With b and the offsets left at 0, every function type gives Y = X over 0..1.
            if (curve.functionType >= 1)
                curve.params[1] = kOne;  // a
            if (curve.functionType >= 3)
                curve.params[3] = kOne;  // c, the slope below d = 0: never used
        } else if (curve.entries.size() == 1) {
            curve.entries[0] = 256;  // gamma 1.0 in u8Fixed8
        } else {
            const int n = static_cast<int>(curve.entries.size());
            for (int e = 0; e < n; ++e)
                curve.entries[static_cast<size_t>(e)] = IdentityValue(65535.0, e, n);
        }
    }
}

}  // namespace

std::string_view WipeMessage(const LutRecord& record) {
    if (record.lutType == LutKind::kAToB)
        return "clut type lutAtoB";
    if (record.lutType == LutKind::kBToA)
        return "clut type lutBtoA";
    return record.SixteenBitValues() ? msg::kClutType2 : msg::kClutType1;
}

void WipeInLut(LutRecord& record) {
    if (record.HasTagElements())
        return WipeCurves(record.lutType == LutKind::kAToB ? record.elements.a : record.elements.b);
    WipeTables(record.inTable, record.inEntries, record.FullScale());
}

void WipeOutLut(LutRecord& record) {
    if (record.HasTagElements())
        return WipeCurves(record.lutType == LutKind::kAToB ? record.elements.b : record.elements.a);
    WipeTables(record.outTable, record.outEntries, record.FullScale());
}

}  // namespace huecast
