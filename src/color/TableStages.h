// The table lookups the two pipelines share. Indices outside a table are brought to its
// nearest entry; a table with no entries passes its values through.
#pragma once

#include <array>
#include <cstdint>

#include "profile/LutRecord.h"

namespace huecast {

// Device side (A2B input tables, B2A output tables): the 8-bit path only for a lut8 record's
// tables, which indexes by the high byte and widens the entry by 8 bits; otherwise index
// v / (65536 / n).
void DeviceTableStage(std::array<uint16_t, 3>& values, const std::array<LutTable, 3>& tables,
                      int32_t count, bool eightBitValues);

// Connection-space side (A2B output tables, B2A input tables), reading the values with the
// L*a*b* ranges L 0..100, a and b -100..100: the 16-bit path only for 16-bit values.
void PcsTableStage(std::array<double, 3>& values, const std::array<LutTable, 3>& tables,
                   int32_t count, bool sixteenBitValues);

// round(x), halves to even, brought within 0..count-1 (0 for not-a-number); count > 0. Inside
// the range x >= 0, so the conversion to int is the floor: no library call for each lookup.
inline int NearestIndex(double x, int count) {
    if (!(x >= 0))
        return 0;
    if (x >= count - 1)
        return count - 1;
    const int lower = static_cast<int>(x);
    const double diff = x - lower;
    return diff > 0.5 ? lower + 1 : diff < 0.5 ? lower : lower + (lower & 1);
}

// The 16-bit connection-space encoding of the CLUTs and 16-bit tables: L = e / 65536 * 100,
// a and b = (e - 32768) / 32768 * 100.
inline double DecodeL16(double e) {
    return e / 65536 * 100;
}
inline double DecodeAb16(double e) {
    return (e - 32768) / 32768 * 100;
}

// The same ranges over an 8-bit entry, as the 8-bit table stages read them.
inline double DecodeL8(double e) {
    return e / 255 * 100;
}
inline double DecodeAb8(double e) {
    return e / 255 * 200 - 100;
}

}  // namespace huecast
