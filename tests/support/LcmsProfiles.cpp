/*
 * Builds and reads ICC profiles with Little CMS as reference data for tests. The writers put
 * curve, matrix and CLUT stages into pipelines. They fill CLUTs either from a seeded generator, so
 * each seed gives the same table, or by sampling Little CMS's sRGB transforms. They save the
 * result as v2 or v4 RGB output profiles with a Lab PCS. ReadLcmsLut goes the other way, copying
 * one tag's curve tables, matrix and CLUT nodes into an LcmsLut. Each pipeline built here is freed
 * once it has been written.
 */
#include "support/LcmsProfiles.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <cmath>
#include <stdexcept>

namespace huecast::test {
namespace {

// Clamps to 0..1, then scales to 16 bits. In 8-bit mode it first rounds to 255 steps and scales by
// 257, so the value survives an 8-bit save; e.g. 0.5 → 128 → 32896.
uint16_t Quantize(double unit, bool eightBit) {
    unit = std::fmin(1.0, std::fmax(0.0, unit));
    return eightBit ? static_cast<uint16_t>(std::lround(unit * 255) * 257)
                    : static_cast<uint16_t>(std::lround(unit * 65535));
}

// Three tabulated curves with exponents baseGamma, baseGamma+0.15 and baseGamma+0.3, so the
// channels differ. `entries` must be at least 2, since e is divided by entries-1. The curves are
// freed right after the stage is made, so the stage holds its own.
cmsStage* MakeCurves(int entries, double baseGamma, bool eightBit) {
    cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<uint16_t> table(entries);
        for (int e = 0; e < entries; ++e)
            table[e] = Quantize(std::pow(e / double(entries - 1), baseGamma + 0.15 * c), eightBit);
        curves[c] = cmsBuildTabulatedToneCurve16(nullptr, entries, table.data());
    }
    cmsStage* stage = cmsStageAllocToneCurves(nullptr, 3, curves);
    for (auto* curve : curves)
        cmsFreeToneCurve(curve);
    return stage;
}

// Fills grid³ nodes of 3 outputs from a linear congruential generator that wraps at 2^32. Its top
// 24 bits are scaled to 0..1.
cmsStage* MakeClut(int grid, uint32_t seed, bool eightBit) {
    std::vector<uint16_t> table(3 * grid * grid * grid);
    uint32_t state = seed;
    for (auto& v : table) {
        state = state * 1664525u + 1013904223u;
        v = Quantize((state >> 8) / double(1u << 24), eightBit);
    }
    return cmsStageAllocCLut16bit(nullptr, grid, 3, 3, table.data());
}

// Stage order is matrix (no offset), input curves, CLUT, output curves. In 8-bit mode the curves
// get 256 entries, the fixed size of an 8-bit LUT tag's tables, and the pipeline is flagged to
// save as 8 bits.
cmsPipeline* MakeLut(const LcmsLutOptions& options, uint32_t seed, const double* matrix) {
    const int entries = options.eightBit ? 256 : options.curveEntries;
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, matrix, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, MakeCurves(entries, 0.8, options.eightBit));
    cmsPipelineInsertStage(lut, cmsAT_END, MakeClut(options.gridPoints, seed, options.eightBit));
    cmsPipelineInsertStage(lut, cmsAT_END, MakeCurves(entries, 1.1, options.eightBit));
    if (options.eightBit)
        cmsPipelineSetSaveAs8bitsFlag(lut, TRUE);
    return lut;
}

// Copied out so the table outlives the profile that ReadLcmsLut closes.
std::vector<uint16_t> CurveTable(const cmsToneCurve* curve) {
    const auto n = cmsGetToneCurveEstimatedTableEntries(curve);
    const uint16_t* table = cmsGetToneCurveEstimatedTable(curve);
    return std::vector<uint16_t>(table, table + n);
}

// Handed to SampleNode: the grid size, used to turn coordinates back into indices, and the list to
// append nodes to.
struct SampleCargo {
    int grid;
    std::vector<LcmsLut::Node>* nodes;
};

// Each 16-bit input coordinate maps back to its grid index; with 17 points, 32768 × 16 / 65535 ≈
// 8.0002 → 8. Returning TRUE keeps the sampling going over every node.
int SampleNode(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<SampleCargo*>(cargo);
    LcmsLut::Node node{};
    for (int t = 0; t < 3; ++t) {
        node.index[t] = static_cast<int>(std::lround(in[t] * (c->grid - 1) / 65535.0));
        node.value[t] = out[t];
    }
    c->nodes->push_back(node);
    return TRUE;
}

// Samplers over the sRGB profile: device to v2 Lab encoding for A2B0, v2 Lab to squared device
// values for B2A0.
struct SrgbCargo {
    // The transform a sampler applies to each node.
    cmsHTRANSFORM transform;
};

// The transform's output format is TYPE_LabV2_16, so it writes the v2 Lab encoding straight into
// the node.
int SampleSrgbToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    cmsDoTransform(static_cast<SrgbCargo*>(cargo)->transform, in, out, 1);
    return TRUE;
}

// Decodes the node's v2 Lab, converts it to sRGB as doubles, clamps, and stores the square; e.g.
// 0.5 → 0.25 → 16384. The square-root output curves put after this CLUT undo it.
int SampleLabToSquaredSrgb(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, in);
    double rgb[3];
    cmsDoTransform(static_cast<SrgbCargo*>(cargo)->transform, &lab, rgb, 1);
    for (int c = 0; c < 3; ++c) {
        const double v = std::fmin(1.0, std::fmax(0.0, rgb[c]));
        out[c] = static_cast<uint16_t>(std::lround(v * v * 65535));
    }
    return TRUE;
}

// One gamma-1.0 curve is shared by all three channels and freed once the stage is made.
cmsStage* IdentityCurves() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsStage* stage = cmsStageAllocToneCurves(nullptr, 3, curves);
    cmsFreeToneCurve(curve);
    return stage;
}

// A 4096-entry square-root table, from 0 at entry 0 to 65535 at entry 4095, undoing the squaring
// done by SampleLabToSquaredSrgb.
cmsStage* SquareRootCurves() {
    std::vector<uint16_t> table(4096);
    for (size_t e = 0; e < table.size(); ++e)
        table[e] = static_cast<uint16_t>(std::lround(std::sqrt(e / 4095.0) * 65535));
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(
        nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsStage* stage = cmsStageAllocToneCurves(nullptr, 3, curves);
    cmsFreeToneCurve(curve);
    return stage;
}

// Three parametric curves of Little CMS types 1, 4 and 5 (ICC function types 0, 3 and 4), or
// three tabulated ones.
cmsStage* V4Curves(bool parametric, double shift) {
    cmsToneCurve* curves[3];
    if (parametric) {
        // `shift` moves the exponents of the Little CMS type 1 and type 5 curves so that the A and
        // M sets differ. The sRGB-shaped type-4 curve is the same every time.
        const double gamma[1] = {1.8 + shift};
        const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        const double full[7] = {2.2 - shift, 0.95, 0.05, 0.5, 0.1, 0.02, 0.01};
        curves[0] = cmsBuildParametricToneCurve(nullptr, 1, gamma);
        curves[1] = cmsBuildParametricToneCurve(nullptr, 4, srgb);
        curves[2] = cmsBuildParametricToneCurve(nullptr, 5, full);
    } else {
        for (int c = 0; c < 3; ++c) {
            // Tables of 37, 57 and 77 entries, so each channel has its own length, with exponent
            // 0.7+shift.
            std::vector<uint16_t> table(37 + 20 * c);
            for (size_t e = 0; e < table.size(); ++e)
                table[e] = static_cast<uint16_t>(
                    std::lround(std::pow(e / double(table.size() - 1), 0.7 + shift) * 65535));
            curves[c] = cmsBuildTabulatedToneCurve16(
                nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
        }
    }
    cmsStage* stage = cmsStageAllocToneCurves(nullptr, 3, curves);
    for (auto* curve : curves)
        cmsFreeToneCurve(curve);
    return stage;
}

// Each axis may have its own number of points, hence the granular allocation. The values come from
// the same generator as MakeClut, quantized to 257 multiples when the CLUT is to be saved as 8
// bits.
cmsStage* V4Clut(const LcmsV4Options& options, uint32_t seed) {
    cmsUInt32Number points[3] = {static_cast<cmsUInt32Number>(options.grid[0]),
                                 static_cast<cmsUInt32Number>(options.grid[1]),
                                 static_cast<cmsUInt32Number>(options.grid[2])};
    std::vector<uint16_t> table(3 * points[0] * points[1] * points[2]);
    uint32_t state = seed;
    for (auto& v : table) {
        state = state * 1664525u + 1013904223u;
        v = Quantize((state >> 8) / double(1u << 24), options.eightBitClut);
    }
    return cmsStageAllocCLut16bitGranular(nullptr, points, 3, 3, table.data());
}

// An RGB output profile of `version` with Lab PCS, A2B0 and B2A0, saved to `path`; the pipelines
// are freed. False when Little CMS could not write it.
bool SaveRgbOutputProfile(const std::filesystem::path& path, double version, cmsPipeline* a2b,
                          cmsPipeline* b2a) {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, version);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    // Short-circuits: a failed tag write skips the save.
    const bool ok = cmsWriteTag(profile, cmsSigAToB0Tag, a2b) &&
                    cmsWriteTag(profile, cmsSigBToA0Tag, b2a) &&
                    cmsSaveProfileToFile(profile, path.c_str());
    // The pipelines are freed whether or not writing succeeded, so callers must not use them
    // afterwards.
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsCloseProfile(profile);
    return ok;
}

}  // namespace

void WriteLcmsV4Profile(const std::filesystem::path& path, const LcmsV4Options& options) {
    const double matrix[9] = {0.9, 0.05, 0.02, 0.03, 0.85, 0.1, -0.02, 0.04, 0.95};
    const double offset[3] = {0.01, -0.02, 0.03};
    // A2B0 is laid out as an mAB (A, CLUT, M, matrix with offset, B) and B2A0 as an mBA (B,
    // matrix, M, CLUT, A). Each element gets its own shift, and the two CLUTs get seeds 7 and 99,
    // so no two elements coincide. B curves are always tabulated.
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(a2b, cmsAT_END, V4Curves(options.parametric, 0));  // A
    cmsPipelineInsertStage(a2b, cmsAT_END, V4Clut(options, 7));
    cmsPipelineInsertStage(a2b, cmsAT_END, V4Curves(options.parametric, 0.1));  // M
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, matrix, offset));
    cmsPipelineInsertStage(a2b, cmsAT_END, V4Curves(false, 0.2));  // B
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(b2a, cmsAT_END, V4Curves(false, 0.3));  // B
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, matrix, offset));
    cmsPipelineInsertStage(b2a, cmsAT_END, V4Curves(options.parametric, 0.15));  // M
    cmsPipelineInsertStage(b2a, cmsAT_END, V4Clut(options, 99));
    cmsPipelineInsertStage(b2a, cmsAT_END, V4Curves(options.parametric, 0.05));  // A
    // With this flag the CLUTs are saved at one byte per value; the values already lie on 257
    // multiples, so nothing is lost.
    if (options.eightBitClut) {
        cmsPipelineSetSaveAs8bitsFlag(a2b, TRUE);
        cmsPipelineSetSaveAs8bitsFlag(b2a, TRUE);
    }
    if (!SaveRgbOutputProfile(path, 4.3, a2b, b2a))
        throw std::runtime_error("Little CMS could not write " + path.string());
}

// A2B0 is identity curves around a CLUT of sRGB to v2 Lab. B2A0 is identity curves, a CLUT of Lab
// to squared RGB, then square-root curves, so only B2A0's output curves are not identities.
void WriteLcmsSrgbLutProfile(const std::filesystem::path& path, int gridPoints) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    SrgbCargo toLab{
        cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_LabV2_16, INTENT_PERCEPTUAL, 0)};
    SrgbCargo toRgb{
        cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0)};

    // Allocated with no table, then filled by passing every node through the transform.
    cmsStage* a2bClut = cmsStageAllocCLut16bit(nullptr, gridPoints, 3, 3, nullptr);
    cmsStageSampleCLut16bit(a2bClut, SampleSrgbToLab, &toLab, 0);
    cmsStage* b2aClut = cmsStageAllocCLut16bit(nullptr, gridPoints, 3, 3, nullptr);
    cmsStageSampleCLut16bit(b2aClut, SampleLabToSquaredSrgb, &toRgb, 0);
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(a2b, cmsAT_END, IdentityCurves());
    cmsPipelineInsertStage(a2b, cmsAT_END, a2bClut);
    cmsPipelineInsertStage(a2b, cmsAT_END, IdentityCurves());
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(b2a, cmsAT_END, IdentityCurves());
    cmsPipelineInsertStage(b2a, cmsAT_END, b2aClut);
    cmsPipelineInsertStage(b2a, cmsAT_END, SquareRootCurves());

    // Transforms and profiles are released before any throw, so a failed write still frees them.
    const bool ok = SaveRgbOutputProfile(path, 2.1, a2b, b2a);
    cmsDeleteTransform(toLab.transform);
    cmsDeleteTransform(toRgb.transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    if (!ok)
        throw std::runtime_error("Little CMS could not write " + path.string());
}

void WriteLcmsLutProfile(const std::filesystem::path& path, const LcmsLutOptions& options) {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);

    // Every entry is a multiple of 1/32, so it is held exactly in the s15Fixed16 numbers the tag
    // stores.
    const double a2bMatrix[9] = {1.0, 0.125, -0.25, 0.0625, 0.875, 0.0, -1.0, 0.5, 1.25};
    const double b2aMatrix[9] = {0.75, -0.5, 0.0, 0.25, 1.0, 0.03125, 0.0, -0.125, 1.5};
    cmsPipeline* a2b = MakeLut(options, 7, a2bMatrix);
    cmsPipeline* b2a = MakeLut(options, 99, b2aMatrix);
    bool ok =
        cmsWriteTag(profile, cmsSigAToB0Tag, a2b) && cmsWriteTag(profile, cmsSigBToA0Tag, b2a);
    // With linkedIntents, intents 1 and 2 point at the intent-0 tags instead of holding copies.
    if (options.linkedIntents)
        ok = ok && cmsLinkTag(profile, cmsSigAToB1Tag, cmsSigAToB0Tag) &&
             cmsLinkTag(profile, cmsSigAToB2Tag, cmsSigAToB0Tag) &&
             cmsLinkTag(profile, cmsSigBToA1Tag, cmsSigBToA0Tag) &&
             cmsLinkTag(profile, cmsSigBToA2Tag, cmsSigBToA0Tag);
    ok = ok && cmsSaveProfileToFile(profile, path.c_str());
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsCloseProfile(profile);
    if (!ok)
        throw std::runtime_error("Little CMS could not write " + path.string());
}

// The matrix defaults to identity when the pipeline has none. The first curve set becomes the
// input curves and any later set the output curves. The CLUT's node count along axis 0 is used for
// all three axes.
LcmsLut ReadLcmsLut(const std::filesystem::path& path, bool a2b) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (profile == nullptr)
        throw std::runtime_error("Little CMS could not open " + path.string());
    auto* lut =
        static_cast<cmsPipeline*>(cmsReadTag(profile, a2b ? cmsSigAToB0Tag : cmsSigBToA0Tag));
    if (lut == nullptr) {
        cmsCloseProfile(profile);
        throw std::runtime_error("Little CMS could not read the LUT tag of " + path.string());
    }
    LcmsLut result;
    result.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int curveSets = 0;
    for (cmsStage* stage = cmsPipelineGetPtrToFirstStage(lut); stage; stage = cmsStageNext(stage)) {
        switch (cmsStageType(stage)) {
            case cmsSigMatrixElemType: {
                auto* data = static_cast<_cmsStageMatrixData*>(cmsStageData(stage));
                for (int n = 0; n < 9; ++n)
                    result.matrix[n] = data->Double[n];
                break;
            }
            case cmsSigCurveSetElemType: {
                auto* data = static_cast<_cmsStageToneCurvesData*>(cmsStageData(stage));
                auto& target = curveSets++ == 0 ? result.inCurves : result.outCurves;
                for (int c = 0; c < 3; ++c)
                    target[c] = CurveTable(data->TheCurves[c]);
                break;
            }
            case cmsSigCLutElemType: {
                auto* data = static_cast<_cmsStageCLutData*>(cmsStageData(stage));
                result.gridPoints = static_cast<int>(data->Params->nSamples[0]);
                SampleCargo cargo{result.gridPoints, &result.nodes};
                // Inspect-only sampling: SampleNode reads each node's values from `out` without
                // writing them back.
                cmsStageSampleCLut16bit(stage, SampleNode, &cargo, SAMPLER_INSPECT);
                break;
            }
            default:
                break;
        }
    }
    // The pipeline from cmsReadTag belongs to the profile, so everything is copied out before it
    // is closed.
    cmsCloseProfile(profile);
    return result;
}

// The printer fixture, found under the directory named by the HUECAST_FIXTURES macro.
std::filesystem::path PrinterProfile() {
    return std::filesystem::path(HUECAST_FIXTURES) / "printer" / "printer-qm.icc";
}

}  // namespace huecast::test
