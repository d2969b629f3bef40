/*
 * Builds the inputs every benchmark shares, once per process, in a temporary folder named after
 * the process id so that simultaneous runs do not collide. The constructor writes a lut16 profile
 * through Little CMS, derives a larger copy from it, decodes the first profile into the store, and
 * draws the two photo-like images with their distinct-colour counts. The order matters: the copy
 * and the load both read the profile file back from disk. The destructor deletes the folder with
 * everything the runs wrote into it.
 */
#include "BenchData.h"

#include <lcms2.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PhotoImage.h"
#include "common/LogSink.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"

namespace huecast::bench {
namespace {

// A2B0 and B2A0 of `source` copied into A2B1 and B2A1 as well: four lut16 tags of about 265 KB.
void WriteMegabyteProfile(const std::filesystem::path& source,
                          const std::filesystem::path& target) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(source.c_str(), "r");
    if (profile == nullptr)
        throw std::runtime_error("Little CMS could not open " + source.string());
    void* a2b = cmsReadTag(profile, cmsSigAToB0Tag);
    void* b2a = cmsReadTag(profile, cmsSigBToA0Tag);
    const bool ok = a2b && b2a && cmsWriteTag(profile, cmsSigAToB1Tag, a2b) &&
                    cmsWriteTag(profile, cmsSigBToA1Tag, b2a) &&
                    cmsSaveProfileToFile(profile, target.c_str());
    cmsCloseProfile(profile);
    if (!ok)
        throw std::runtime_error("Little CMS could not write " + target.string());
}

}  // namespace

BenchData::BenchData() {
    folder = std::filesystem::temp_directory_path() / ("huecast-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    profile = folder / "lut16.icm";
    megabyteProfile = folder / "megabyte.icm";
    test::WriteLcmsLutProfile(profile, {.eightBit = false, .gridPoints = 33, .curveEntries = 4096});
    // Needs the file written on the line above, since it reopens `profile` from disk.
    WriteMegabyteProfile(profile, megabyteProfile);
    LineLog log;
    LoadProfile(profile, *store, log);
    full = MakePhotoLikeImage(kFullWidth, kFullHeight);
    display = MakePhotoLikeImage(kDisplaySide, kDisplaySide);
    fullColors = CountColors(full);
    displayColors = CountColors(display);
}

int64_t CountColors(const Raster& image) {
    // One flag for each of the 2^24 = 16,777,216 possible colours, so counting needs no sorting or
    // hashing; vector<bool> packs them into about 2 MB.
    std::vector<bool> seen(size_t{1} << 24);
    int64_t count = 0;
    // The test `p + 2 < size` stops at the last whole three-byte pixel, so an incomplete pixel at
    // the end would be ignored.
    for (size_t p = 0; p + 2 < image.bytes.size(); p += 3) {
        const uint32_t color =
            uint32_t{image.bytes[p + 2]} << 16 | uint32_t{image.bytes[p + 1]} << 8 | image.bytes[p];
        if (!seen[color]) {
            seen[color] = true;
            ++count;
        }
    }
    return count;
}

BenchData::~BenchData() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace huecast::bench
