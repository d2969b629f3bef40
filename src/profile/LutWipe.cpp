#include "profile/LutWipe.h"

#include <algorithm>

#include "common/Messages.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

uint16_t IdentityValue(int32_t lutType, int e, int n) {
    if (lutType != 2)
        return static_cast<uint16_t>(e);
    if (n <= 1)
        return 0;
    return static_cast<uint16_t>(RoundHalfEven(65535.0 * e / (n - 1)));
}

void WipeTables(std::array<LutTable, kChannels>& tables, int32_t count, int32_t lutType) {
    const int n = std::clamp(count, 0, kTableCapacity);
    for (auto& table : tables)
        for (int e = 0; e < n; ++e)
            table[e] = IdentityValue(lutType, e, n);
}

}  // namespace

std::string_view WipeMessage(const LutRecord& record) {
    return record.lutType == 2 ? msg::kClutType2 : msg::kClutType1;
}

void WipeInLut(LutRecord& record) {
    WipeTables(record.inTable, record.inEntries, record.lutType);
}

void WipeOutLut(LutRecord& record) {
    WipeTables(record.outTable, record.outEntries, record.lutType);
}

}  // namespace huecast
