#include "profile/LutWipe.h"

#include <algorithm>

#include "common/Messages.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

// Entry e of n running evenly from 0 to the record's full scale: for a lut8 table (256
// entries) e itself.
uint16_t IdentityValue(double fullScale, int e, int n) {
    if (n <= 1)
        return 0;
    return static_cast<uint16_t>(RoundHalfEven(fullScale * e / (n - 1)));
}

void WipeTables(std::array<LutTable, kChannels>& tables, int32_t count, double fullScale) {
    const int n = std::clamp(count, 0, kTableCapacity);
    for (auto& table : tables)
        for (int e = 0; e < n; ++e)
            table[e] = IdentityValue(fullScale, e, n);
}

}  // namespace

std::string_view WipeMessage(const LutRecord& record) {
    return record.SixteenBitValues() ? msg::kClutType2 : msg::kClutType1;
}

void WipeInLut(LutRecord& record) {
    WipeTables(record.inTable, record.inEntries, record.FullScale());
}

void WipeOutLut(LutRecord& record) {
    WipeTables(record.outTable, record.outEntries, record.FullScale());
}

}  // namespace huecast
