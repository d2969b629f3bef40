// TIFF directories whose strips carry bytes past their rows, as some writers leave them (a strip
// rounded up to a block, a spare row): the rows are the picture, the rest is not.
#pragma once

#include <cstddef>

#include "support/TestImages.h"

namespace huecast::test {

// Appends `bytes` bytes of 0xA5 to every strip of `directory` and counts them in its
// StripByteCounts.
inline void PadStrips(TiffDirectory& directory, size_t bytes) {
    TiffField* counts = FindField(directory, 279);
    for (size_t i = 0; i < directory.strips.size(); ++i) {
        directory.strips[i].insert(directory.strips[i].end(), bytes, 0xA5);
        counts->values[i] += static_cast<uint32_t>(bytes);
    }
}

}  // namespace huecast::test
