/*
 * Both stages pass each of the three channels through its own table by nearest index. A count of 0
 * or less returns at once and leaves the values unchanged.
 */
#include "color/TableStages.h"

#include <algorithm>

namespace huecast {

void DeviceTableStage(std::array<uint16_t, 3>& values, const std::array<LutTable, 3>& tables,
                      int32_t count, bool eightBitValues) {
    if (count <= 0)
        return;
    const int last = count - 1;
    for (int ch = 0; ch < 3; ++ch) {
        const unsigned v = values[ch];
        if (eightBitValues) {
            // For example, v = 0x8040 gives index 0x80 (capped at count - 1); entry e is returned
            // as e << 8.
            const int index = std::min<int>(v >> 8, last);
            values[ch] = static_cast<uint16_t>(tables[ch][index] << 8);
        } else {
            // With 4096 entries the step is 16, so v = 65535 gives index 4095.
            const unsigned step = 65536u / static_cast<unsigned>(count);
            const int index = std::min<int>(static_cast<int>(v / step), last);
            values[ch] = tables[ch][index];
        }
    }
}

void PcsTableStage(std::array<double, 3>& values, const std::array<LutTable, 3>& tables,
                   int32_t count, bool sixteenBitValues) {
    if (count <= 0)
        return;
    const bool wide = sixteenBitValues;
    // With wide values and 256 entries, L 50 maps to 127.5, which NearestIndex rounds to the even
    // index 128.
    const double span = wide ? count - 1 : 255;  // index scale
    const double full = wide ? 65536 : 255;      // entry scale
    values[0] = tables[0][NearestIndex(values[0] / 100 * span, count)] / full * 100;
    for (int ch = 1; ch < 3; ++ch)
        values[ch] =
            tables[ch][NearestIndex((values[ch] + 100) / 200 * span, count)] / full * 200 - 100;
}

}  // namespace huecast
