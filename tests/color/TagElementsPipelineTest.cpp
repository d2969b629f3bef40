// The tester on mAB and mBA records: a colour on a CLUT node, with the curves before the CLUT
// switched off, gives that node through the rest of the tag as Little CMS evaluates it.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <memory>

#include "color/Pipelines.h"
#include "common/LogSink.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using namespace huecast::test;

TEST(TagElements, TheTesterReadsANodeThroughTheRestOfTheTag) {
    TempDir dir;
    WriteLcmsV4Profile(dir / "v4.icc", {.grid = {6, 6, 6}, .parametric = true});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "v4.icc", *store, log);
    cmsHPROFILE profile = cmsOpenProfileFromFile((dir / "v4.icc").c_str(), "r");
    ASSERT_NE(profile, nullptr);
    // Little CMS's pipelines without the stages before the CLUT.
    const auto from = [&](cmsTagSignature tag, int drop) {
        cmsPipeline* lut =
            cmsPipelineDup(static_cast<const cmsPipeline*>(cmsReadTag(profile, tag)));
        for (int n = 0; n < drop; ++n) {
            cmsStage* stage = nullptr;
            cmsPipelineUnlinkStage(lut, cmsAT_BEGIN, &stage);
            cmsStageFree(stage);
        }
        return lut;
    };
    cmsPipeline* a2b = from(cmsSigAToB0Tag, 1);  // A curves
    cmsPipeline* b2a = from(cmsSigBToA0Tag, 3);  // B curves, matrix, M curves
    for (const std::array<int, 3> node : {std::array<int, 3>{0, 0, 0}, {1, 4, 2}, {5, 3, 5}}) {
        SCOPED_TRACE(std::to_string(node[0]) + " " + std::to_string(node[1]) + " " +
                     std::to_string(node[2]));
        // mAB: an RGB byte 51 i lies on node i of a 6-point grid.
        ColorRegisters reg;
        for (int c = 0; c < 3; ++c)
            reg.DevRGB[static_cast<size_t>(c)] =
                static_cast<uint16_t>(51 * node[static_cast<size_t>(c)] * 256);
        RunA2B(reg, store->a2b, {.matrix = true, .inTable = false, .clut = true, .outTable = true});
        float in[3], out[3];
        for (int c = 0; c < 3; ++c)
            in[c] = static_cast<float>(node[static_cast<size_t>(c)] / 5.0);
        cmsPipelineEvalFloat(in, out, a2b);
        EXPECT_NEAR(reg.LabVal[0], out[0] * 100, 0.02);
        EXPECT_NEAR(reg.LabVal[1], out[1] * 255 - 128, 0.05);
        EXPECT_NEAR(reg.LabVal[2], out[2] * 255 - 128, 0.05);

        // mBA: a Lab colour whose v4 encoding lies on the node.
        reg.LabMode = true;
        reg.PCSVal = {in[0] * 100.0, in[1] * 255.0 - 128, in[2] * 255.0 - 128};
        RunB2A(reg, store->b2a,
               {.matrix = false, .inTable = false, .clut = true, .outTable = true});
        cmsPipelineEvalFloat(in, out, b2a);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(reg.DevRGB[static_cast<size_t>(c)] / 65280.0, out[c], 2e-4) << c;
    }
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsCloseProfile(profile);
}

}  // namespace
}  // namespace huecast
