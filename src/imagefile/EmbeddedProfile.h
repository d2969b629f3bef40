// The ICC profile a picture file carries, which says what its colours mean.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace huecast {

// The profile embedded in a PNG (its colour space as Qt reads it: iCCP, or cHRM and gAMA), a
// JPEG (its APP2 "ICC_PROFILE" segments, joined in their order) or a TIFF (the first
// directory's InterColorProfile field); empty when the file has none or is a BMP (whose profiles
// are not read). Throws what reading the file throws.
std::vector<uint8_t> ReadEmbeddedProfile(const std::filesystem::path& path);

// The profile of JPEG `bytes`: the APP2 "ICC_PROFILE" chunks before the first scan, in the
// order of their sequence numbers; empty when there are none or they do not make one whole.
std::vector<uint8_t> JpegEmbeddedProfile(const std::vector<uint8_t>& bytes);

}  // namespace huecast
