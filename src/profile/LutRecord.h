// One decoded lut8/lut16 tag: matrix, three input tables, a 3-D CLUT, three output tables.
#pragma once

#include <array>
#include <cstdint>

namespace huecast {

inline constexpr int kTableCapacity = 4097;  // entries per input or output table
inline constexpr int kGridCapacity = 35;     // CLUT grid points per dimension
inline constexpr int kChannels = 3;

using LutTable = std::array<uint16_t, kTableCapacity>;
// Indexed [ch][k][j][i]: output channel, then the grid indices of the third, second and first
// input channel, so the first input channel varies fastest in memory.
using LutClut = std::array<
    std::array<std::array<std::array<uint16_t, kGridCapacity>, kGridCapacity>, kGridCapacity>,
    kChannels>;

// Values stay as the tag stores them: 0..65535 when lutType is 2 (lut16), 0..255 otherwise.
// The counts describe exactly the entries filled and never exceed the capacities.
struct LutRecord {
    int32_t dataOffset = 0;  // start of the tag's data in the profile buffer
    int32_t lutType = 0;     // 1 for mft1, 2 for mft2, 0 when nothing was decoded
    int32_t inEntries = 0;
    int32_t outEntries = 0;
    int32_t gridPoints = 0;
    std::array<LutTable, kChannels> inTable{};
    std::array<LutTable, kChannels> outTable{};
    LutClut clut{};
    // matrix[a][b] holds the file's element in row b, column a (the file's matrix transposed).
    std::array<std::array<double, 3>, 3> matrix{};
};

// Calls visit(value) for every table and CLUT value of `record` in the order the tag stores
// them: input tables 0..2, the CLUT nodes with the first input slowest and channels innermost,
// output tables 0..2. Decoder and encoder both walk the tables through this one function.
template <typename Record, typename Visit>
void ForEachTableValue(Record& record, Visit&& visit) {
    for (int t = 0; t < kChannels; ++t)
        for (int e = 0; e < record.inEntries; ++e)
            visit(record.inTable[t][e]);
    const int g = record.gridPoints;
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
            for (int k = 0; k < g; ++k)
                for (int ch = 0; ch < kChannels; ++ch)
                    visit(record.clut[ch][k][j][i]);
    for (int t = 0; t < kChannels; ++t)
        for (int e = 0; e < record.outEntries; ++e)
            visit(record.outTable[t][e]);
}

// Number of values ForEachTableValue visits for these counts.
inline int64_t TableValueCount(int64_t inEntries, int64_t outEntries, int64_t gridPoints) {
    return kChannels * (inEntries + gridPoints * gridPoints * gridPoints + outEntries);
}
inline int64_t TableValueCount(const LutRecord& record) {
    return TableValueCount(record.inEntries, record.outEntries, record.gridPoints);
}

// Whether the counts lie within the record's capacities, as every reader of a record relies on.
inline bool CountsWithinCapacity(const LutRecord& record) {
    return record.inEntries >= 0 && record.inEntries <= kTableCapacity && record.outEntries >= 0 &&
           record.outEntries <= kTableCapacity && record.gridPoints >= 0 &&
           record.gridPoints <= kGridCapacity;
}

// Offset of the first table byte from the tag's start, and bytes per value.
inline int TablesOffset(int32_t lutType) {
    return lutType == 2 ? 52 : 48;
}
inline int BytesPerValue(int32_t lutType) {
    return lutType == 2 ? 2 : 1;
}

}  // namespace huecast
