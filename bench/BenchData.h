// What the benchmarks share, made once per run: a lut16 profile written by Little CMS, its
// decoded records, a 1 MB profile, and the photo-like images at full and display size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/Raster.h"
#include "profile/ProfileStore.h"

namespace huecast::bench {

inline constexpr int kFullWidth = 6000, kFullHeight = 4000;
inline constexpr int kDisplaySide = 400;

struct BenchData {
    BenchData();
    ~BenchData();  // removes the folder
    BenchData(const BenchData&) = delete;
    BenchData& operator=(const BenchData&) = delete;

    std::filesystem::path folder;
    std::filesystem::path profile;          // lut16, 33 grid points, 4096-entry curves
    std::filesystem::path megabyteProfile;  // the same tables again as A2B1 and B2A1
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>();  // `profile` loaded
    Raster full;             // kFullWidth x kFullHeight
    Raster display;          // kDisplaySide x kDisplaySide
    int64_t fullColors = 0;  // distinct colours of `full`
    int64_t displayColors = 0;
};

// How many distinct 24-bit colours `image` holds.
int64_t CountColors(const Raster& image);

}  // namespace huecast::bench
