// Small hand-made LUT records for the pipeline tests.
#pragma once

#include <memory>

#include "profile/LutRecord.h"

namespace huecast::test {

inline std::unique_ptr<LutRecord> MakeRecord(int32_t lutType, int32_t in, int32_t out,
                                             int32_t grid) {
    auto r = std::make_unique<LutRecord>();
    r->lutType = static_cast<LutKind>(lutType);
    r->inEntries = in;
    r->outEntries = out;
    r->gridPoints = grid;
    for (int a = 0; a < 3; ++a)
        r->matrix[a][a] = 1.0;
    return r;
}

// Table entry e of channel ch holds a value that names both, within the record's range.
inline uint16_t TableMark(int ch, int e, bool wide) {
    return wide ? static_cast<uint16_t>(e * 13 + ch * 7)
                : static_cast<uint16_t>((e * 7 + ch * 3) % 256);
}

inline void MarkTables(LutRecord& r) {
    const bool wide = r.lutType == LutKind::kLut16;
    for (int ch = 0; ch < 3; ++ch) {
        for (int e = 0; e < kTableCapacity; ++e) {
            r.inTable[ch][e] = TableMark(ch, e, wide);
            r.outTable[ch][e] = TableMark(ch, e, wide);
        }
    }
}

}  // namespace huecast::test
