// Profiles written by Little CMS at test time, and Little CMS's own reading of their LUT tags:
// an oracle that no code of ours wrote.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace huecast::test {

struct LcmsLutOptions {
    bool eightBit = false;  // lut8 (mft1) tags instead of lut16 (mft2)
    int gridPoints = 9;
    int curveEntries = 1024;  // lut16 only; lut8 tables always have 256
    // A2B1 and A2B2 linked to A2B0's data, B2A1 and B2A2 to B2A0's (cmsLinkTag), as profiling
    // tools store intents that share a table.
    bool linkedIntents = false;
};

// A v2 RGB output profile with Lab PCS whose A2B0 and B2A0 are matrix + curves + CLUT + curves.
void WriteLcmsLutProfile(const std::filesystem::path& path, const LcmsLutOptions& options);

// A v2 RGB output profile whose lut16 A2B0 and B2A0 sample sRGB on a `gridPoints` grid, so
// that colours make a real round trip. B2A0's CLUT holds the squares of the sRGB values and
// its output curves the square root, so resetting those curves visibly spoils the profile.
void WriteLcmsSrgbLutProfile(const std::filesystem::path& path, int gridPoints);

// The committed printer profile: an RGB printer with its black at L* 14, made by ArgyllCMS
// (tests/fixtures/printer/make-printer-profile.sh), with perceptual, colorimetric and saturation
// tables of 17 points.
std::filesystem::path PrinterProfile();

// A LUT tag as Little CMS reads it; every value is on Little CMS's 16-bit scale (an 8-bit
// value v reads as v * 257).
struct LcmsLut {
    std::array<double, 9> matrix{};  // file order e00..e22; identity when Little CMS drops it
    std::array<std::vector<uint16_t>, 3> inCurves;
    std::array<std::vector<uint16_t>, 3> outCurves;
    int gridPoints = 0;
    // One per CLUT node: the grid indices of inputs 0, 1, 2 and the three output values.
    struct Node {
        std::array<int, 3> index;
        std::array<uint16_t, 3> value;
    };
    std::vector<Node> nodes;
};

// A v4 RGB output profile with Lab PCS whose A2B0 is an mAB with every element (A curves,
// CLUT, M curves, matrix with offsets, B curves) and whose B2A0 is an mBA with every element,
// as Little CMS writes them. The CLUT grid has its own size along each input; curves are
// tabulated (curv) or parametric (para, of function types 0 to 4).
struct LcmsV4Options {
    std::array<int, 3> grid = {5, 3, 4};
    bool eightBitClut = false;
    bool parametric = true;  // A and M curves para; B curves curv either way
};
void WriteLcmsV4Profile(const std::filesystem::path& path, const LcmsV4Options& options);

// Reads tag "A2B0" (a2b = true) or "B2A0" of the profile at `path` through Little CMS.
LcmsLut ReadLcmsLut(const std::filesystem::path& path, bool a2b);

}  // namespace huecast::test
