// The ICC v4 LUT types (mAB, mBA) decoded element by element, against Little CMS's own reading
// of profiles it wrote, saved back byte for byte, and refused with their reasons.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>

#include "ProfileFixture.h"
#include "profile/LutCodec.h"
#include "profile/ProfileFile.h"
#include "profile/TagElementsCodec.h"
#include "support/LcmsProfiles.h"

namespace huecast {
namespace {

using namespace huecast::test;

struct LcmsStages {
    std::vector<std::array<const cmsToneCurve*, 3>> curves;  // in pipeline order
    const _cmsStageCLutData* clut = nullptr;
    const _cmsStageMatrixData* matrix = nullptr;
};

LcmsStages StagesOf(const cmsPipeline* lut) {
    LcmsStages stages;
    for (cmsStage* s = cmsPipelineGetPtrToFirstStage(lut); s; s = cmsStageNext(s)) {
        if (cmsStageType(s) == cmsSigCurveSetElemType) {
            auto* data = static_cast<_cmsStageToneCurvesData*>(cmsStageData(s));
            stages.curves.push_back({data->TheCurves[0], data->TheCurves[1], data->TheCurves[2]});
        } else if (cmsStageType(s) == cmsSigCLutElemType) {
            stages.clut = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
        } else if (cmsStageType(s) == cmsSigMatrixElemType) {
            stages.matrix = static_cast<const _cmsStageMatrixData*>(cmsStageData(s));
        }
    }
    return stages;
}

void ExpectCurvesMatch(const std::vector<TagCurve>& ours,
                       const std::array<const cmsToneCurve*, 3>& theirs, const char* name) {
    ASSERT_EQ(ours.size(), 3u) << name;
    for (int c = 0; c < 3; ++c)
        for (int step = 0; step <= 64; ++step) {
            const double x = step / 64.0;
            // A curve's output is a value of 0..1; Little CMS's float evaluation runs over.
            const double lcms =
                std::clamp<double>(cmsEvalToneCurveFloat(theirs[static_cast<size_t>(c)],
                                                         static_cast<cmsFloat32Number>(x)),
                                   0.0, 1.0);
            EXPECT_NEAR(EvalTagCurve(ours[static_cast<size_t>(c)], x), lcms, 2e-4)
                << name << " curve " << c << " at " << x;
        }
}

// Every element of A2B0 (mAB) and B2A0 (mBA) as Little CMS reads them: the curves evaluated,
// the matrix and its offsets, and each CLUT node value (an 8-bit one as v * 257).
TEST(TagElements, DecodeAsLittleCmsReadsThem) {
    const LcmsV4Options cases[] = {
        {.grid = {5, 3, 4}, .eightBitClut = false, .parametric = true},
        {.grid = {2, 7, 3}, .eightBitClut = true, .parametric = false},
        {.grid = {9, 9, 9}, .eightBitClut = false, .parametric = false},
    };
    for (const LcmsV4Options& options : cases) {
        SCOPED_TRACE(std::to_string(options.grid[0]) + "x" + std::to_string(options.grid[1]) + "x" +
                     std::to_string(options.grid[2]));
        TempDir dir;
        WriteLcmsV4Profile(dir / "v4.icc", options);
        auto store = std::make_unique<ProfileStore>();
        LineLog log;
        LoadProfile(dir / "v4.icc", *store, log);
        cmsHPROFILE profile = cmsOpenProfileFromFile((dir / "v4.icc").c_str(), "r");
        ASSERT_NE(profile, nullptr);
        for (const bool a2b : {true, false}) {
            SCOPED_TRACE(a2b ? "A2B0" : "B2A0");
            const LutRecord& record = a2b ? store->a2b : store->b2a;
            ASSERT_EQ(record.lutType, a2b ? LutKind::kAToB : LutKind::kBToA);
            const TagElements& e = record.elements;
            const LcmsStages stages = StagesOf(static_cast<const cmsPipeline*>(
                cmsReadTag(profile, a2b ? cmsSigAToB0Tag : cmsSigBToA0Tag)));
            ASSERT_EQ(stages.curves.size(), 3u);
            // mAB: A, M, B in pipeline order; mBA: B, M, A.
            ExpectCurvesMatch(a2b ? e.a : e.b, stages.curves[0], a2b ? "A" : "B");
            ExpectCurvesMatch(e.m, stages.curves[1], "M");
            ExpectCurvesMatch(a2b ? e.b : e.a, stages.curves[2], a2b ? "B" : "A");
            ASSERT_TRUE(e.hasMatrix);
            ASSERT_NE(stages.matrix, nullptr);
            for (int n = 0; n < 9; ++n)
                EXPECT_NEAR(e.matrix[static_cast<size_t>(n)] / 65536.0, stages.matrix->Double[n],
                            1e-4);
            for (int n = 0; n < 3; ++n)
                EXPECT_NEAR(e.matrix[static_cast<size_t>(9 + n)] / 65536.0,
                            stages.matrix->Offset[n], 1e-4);
            ASSERT_TRUE(e.hasClut);
            ASSERT_NE(stages.clut, nullptr);
            EXPECT_EQ(e.precision, options.eightBitClut ? 1 : 2);
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(e.grid[static_cast<size_t>(d)],
                          static_cast<int>(stages.clut->Params->nSamples[d]));
            size_t at = 0;
            for (int i = 0; i < e.grid[0]; ++i)
                for (int j = 0; j < e.grid[1]; ++j)
                    for (int k = 0; k < e.grid[2]; ++k)
                        for (int ch = 0; ch < 3; ++ch) {
                            const int ours = record.clut[ch][k][j][i];
                            ASSERT_EQ(options.eightBitClut ? ours * 257 : ours,
                                      stages.clut->Tab.T[at++])
                                << i << " " << j << " " << k << " " << ch;
                        }
        }
        cmsCloseProfile(profile);

        // Loaded and saved with no edit: the same bytes.
        EncodeProfile(*store);
        EXPECT_TRUE(store->buffer.bytes == ReadBytes(dir / "v4.icc"));
    }
}

}  // namespace
}  // namespace huecast
