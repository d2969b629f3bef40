// What a bitmap's header claims, weighed against the bytes the file holds, before any decoder
// allocates the picture it claims.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huecast {

struct BmpVerdict {
    std::string problem;    // why the file is refused, or "" when it may be decoded
    size_t paddedSize = 0;  // when larger than the file: the size to zero-pad it to (a missing
                            // last-row padding, which holds no pixel byte)
    int64_t width = 0, height = 0;  // the picture the header claims, once it was read
};

// Uncompressed pictures must be covered exactly, but for the last row's padding; run-length
// pictures at least at the format's best ratio (255 pixels per two-byte run, plus a two-byte
// end of every row); the header itself must be whole; the picture within kMaxImagePixels.
BmpVerdict CheckBmpBytes(const std::vector<uint8_t>& file);

}  // namespace huecast
