// An RGB image in memory: rows of width x 3 bytes, each pixel blue, green, red, row 0 on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace huecast {

// Largest image any reader accepts (about 268 megapixels), checked before anything is allocated.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// The order of a pixel's three bytes. A Raster holds blue, green, red; a band of rows on its way
// from one file to another may keep the files' own red, green, blue.
enum class ChannelOrder { kBGR, kRGB };

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // height rows of width * 3 bytes, no padding

    bool empty() const { return width <= 0 || height <= 0; }
    size_t stride() const { return static_cast<size_t>(width) * 3; }
    uint8_t* row(int y) { return bytes.data() + stride() * static_cast<size_t>(y); }
    const uint8_t* row(int y) const { return bytes.data() + stride() * static_cast<size_t>(y); }

    // Sets the size and fills every byte with `fill`.
    void Reset(int w, int h, uint8_t fill) {
        width = w;
        height = h;
        bytes.assign(stride() * static_cast<size_t>(h), fill);
    }

    bool operator==(const Raster&) const = default;
};

}  // namespace huecast
