// A picture handed to a writer one row at a time, so that a writer needs no whole raster: the
// rows may be read from a file and converted band by band while the file is written.
#pragma once

#include <cstdint>
#include <functional>

#include "common/Raster.h"

namespace huecast {

struct ImageRows {
    int width = 0;
    int height = 0;
    // The width x 3 bytes of row `y` (0 on top), valid until the next call. Writers ask for
    // each row once, top first; the function may throw.
    std::function<const uint8_t*(int y)> row;
    // The order of each pixel's bytes in those rows: a Raster's blue, green, red, unless they
    // come from a file that keeps red, green, blue and are written to another such file.
    ChannelOrder order = ChannelOrder::kBGR;

    bool empty() const { return width <= 0 || height <= 0; }
};

// The rows of a raster held whole; `raster` must outlive the result.
inline ImageRows RowsOf(const Raster& raster) {
    return {raster.width, raster.height, [&raster](int y) { return raster.row(y); }};
}

}  // namespace huecast
