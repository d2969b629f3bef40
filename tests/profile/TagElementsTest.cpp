// The ICC v4 LUT types (mAB, mBA) decoded element by element, against Little CMS's own reading
// of profiles it wrote, saved back byte for byte, and refused with their reasons.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <functional>

#include "ProfileFixture.h"
#include "profile/LutCodec.h"
#include "profile/LutWipe.h"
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

namespace huecast {
namespace {

using namespace huecast::test;

// Wiping makes each curve the identity in its own form: the file keeps its size and layout,
// and Little CMS reads identity curves where the tag had others.
TEST(TagElements, WipesMakeEachCurveTheIdentityInItsOwnForm) {
    TempDir dir;
    WriteLcmsV4Profile(dir / "v4.icc", {.grid = {3, 3, 3}, .parametric = true});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "v4.icc", *store, log);
    WipeInLut(store->a2b);   // A curves: para 0, 3 and 4
    WipeOutLut(store->b2a);  // A curves of the mBA: para too
    WipeInLut(store->b2a);   // B curves: curv tables
    for (const TagCurve& curve : store->a2b.elements.a) {
        EXPECT_TRUE(curve.parametric);
        for (const double x : {0.0, 0.25, 0.5, 1.0})
            EXPECT_NEAR(EvalTagCurve(curve, x), x, 1e-9);
    }
    const size_t entries = store->b2a.elements.b[1].entries.size();
    EXPECT_EQ(store->b2a.elements.b[1].entries[entries - 1], 65535);
    EncodeProfile(*store);
    SaveProfileFile(dir / "wiped.icc", store->buffer);
    EXPECT_EQ(ReadBytes(dir / "wiped.icc").size(), ReadBytes(dir / "v4.icc").size());

    cmsHPROFILE profile = cmsOpenProfileFromFile((dir / "wiped.icc").c_str(), "r");
    ASSERT_NE(profile, nullptr);
    for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigBToA0Tag}) {
        const LcmsStages stages =
            StagesOf(static_cast<const cmsPipeline*>(cmsReadTag(profile, tag)));
        // The wiped sets: A of the mAB (first); B (first) and A (last) of the mBA.
        std::vector<size_t> wiped = {0};
        if (tag == cmsSigBToA0Tag)
            wiped.push_back(2);
        for (const size_t set : wiped)
            for (int c = 0; c < 3; ++c)
                for (const float x : {0.0f, 0.3f, 0.7f, 1.0f})
                    EXPECT_NEAR(
                        cmsEvalToneCurveFloat(stages.curves[set][static_cast<size_t>(c)], x), x,
                        1e-4)
                        << set << " " << c;
    }
    cmsCloseProfile(profile);
}

// Tags the record cannot take are refused with their reason, and nothing outside the tag is
// read: each case edits one field of a v4 profile written by Little CMS.
TEST(TagElements, RefusesWhatItCannotTakeWithItsReason) {
    TempDir dir;
    WriteLcmsV4Profile(dir / "v4.icc", {.grid = {3, 3, 3}, .parametric = true});
    const Bytes original = ReadBytes(dir / "v4.icc");
    const auto tagStart = [&](const char* signature) {
        for (uint32_t i = 0; i < GetBE32(original, 128); ++i)
            if (std::equal(signature, signature + 4, original.begin() + 132 + 12 * i))
                return static_cast<size_t>(GetBE32(original, 132 + 12 * i + 4));
        return size_t{0};
    };
    const size_t a2b = tagStart("A2B0");
    ASSERT_GT(a2b, 0u);
    const size_t clut = a2b + GetBE32(original, a2b + 24);
    const size_t firstA = a2b + GetBE32(original, a2b + 28);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> edit;
        std::string reason;
    };
    const Case cases[] = {
        {"four inputs", [&](Bytes& b) { b[a2b + 8] = 4; },
         "4 input and 3 output channels; only 3 and 3 are supported"},
        {"no B curves", [&](Bytes& b) { PutBE32(b, a2b + 12, 0); },
         "the tag has no B curves, which mAB requires"},
        {"a CLUT without A curves", [&](Bytes& b) { PutBE32(b, a2b + 28, 0); },
         "the tag has a CLUT without A curves"},
        {"a grid of 36", [&](Bytes& b) { b[clut + 1] = 36; },
         "the CLUT has 36 grid points along input 2; 1 to 35 are supported"},
        {"precision 3", [&](Bytes& b) { b[clut + 16] = 3; },
         "the CLUT's precision is 3 bytes; only 1 and 2 exist"},
        {"para type 7", [&](Bytes& b) { b[firstA + 9] = 7; },
         "A curve at offset " + std::to_string(firstA) + " has function type 7; only 0 to 4 exist"},
        {"a curve of another type", [&](Bytes& b) { std::copy_n("sf32", 4, b.begin() + firstA); },
         "A curve at offset " + std::to_string(firstA) +
             " of type 'sf32' is neither curv nor para"},
        {"the CLUT past the tag", [&](Bytes& b) { PutBE32(b, a2b + 24, 0x7FFFFF00); },
         "the CLUT at offset " + std::to_string(a2b + 0x7FFFFF00) + " runs past the tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = original;
        c.edit(bytes);
        Loaded loaded = LoadProfileBytes(bytes);
        EXPECT_FALSE(loaded.store->a2b.Decoded());
        EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kBToA) << "the other tag still decodes";
        EXPECT_EQ(TagProblem(loaded.store->buffer, "A2B0").value_or(""),
                  "A2B0 refused: " + c.reason);
    }
}

}  // namespace
}  // namespace huecast
