// The sizes the compressed writers are held to: the same picture through libpng and libtiff at
// zlib's default level, as they write it when nothing is chosen.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/Raster.h"

namespace huecast::bench {

// The bytes of a PNG of `image` from libpng with its own defaults: every filter tried on each
// row, zlib at its default level (6) with the filtered-data strategy.
int64_t LibpngDefaultBytes(const Raster& image);

// The bytes of a TIFF of `image` from libtiff with zlib (not libdeflate) at its default level,
// predictor 2 and strips of about 64 KB, as HueCast's writer lays them out; written in `folder`.
int64_t ZlibTiffBytes(const Raster& image, const std::filesystem::path& folder);

}  // namespace huecast::bench
