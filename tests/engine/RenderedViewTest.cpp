// The rendered view against Little CMS's own transform of the same round trip, written out here.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>

#include "engine/RenderedView.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

const std::filesystem::path kPrinter = PrinterProfile();

// The profile as input and output of one transform: intent `intent`, 8 bits in and out, no
// optimisation, no black-point compensation.
Raster LittleCmsRoundTrip(const std::vector<uint8_t>& bytes, int intent, const Raster& input) {
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile, TYPE_BGR_8, profile, TYPE_BGR_8,
                           static_cast<cmsUInt32Number>(intent), cmsFLAGS_NOOPTIMIZE);
    Raster out = input;
    for (int y = 0; y < input.height; ++y)
        cmsDoTransform(transform, input.row(y), out.row(y),
                       static_cast<cmsUInt32Number>(input.width));
    cmsDeleteTransform(transform);
    cmsCloseProfile(profile);
    return out;
}

// Every difference of one code value or more, and the largest.
std::pair<size_t, int> Differences(const Raster& a, const Raster& b) {
    size_t count = 0;
    int largest = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        const int d = std::abs(a.bytes[i] - b.bytes[i]);
        count += d > 1;
        largest = std::max(largest, d);
    }
    return {count, largest};
}

TEST(RenderedView, IsLittleCmsRoundTripOfTheIntentPixelByPixel) {
    const std::vector<uint8_t> bytes = ReadBytes(kPrinter);
    const Raster picture = RasterFromRgb(96, 64, PatternRgb(96, 64));
    for (int intent : {0, 1, 2}) {
        SCOPED_TRACE(intent);
        Raster rendered, again;
        const RenderedView view(bytes, intent);
        view.Render(picture, rendered);
        const Raster reference = LittleCmsRoundTrip(bytes, intent, picture);
        view.Render(picture, again);  // every colour met before, and kept
        EXPECT_EQ(again, rendered);
        const auto [count, largest] = Differences(rendered, reference);
        EXPECT_LE(count, picture.bytes.size() / 1000) << "within 1 on 99.9 %";
        EXPECT_LE(largest, 2);
        EXPECT_NE(rendered, picture) << "a printer's round trip changes colours";
    }
}

// The view renders the tables as they are now: an unsaved edit shows.
TEST(RenderedView, FollowsUnsavedEdits) {
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(kPrinter, *store, log);
    const Raster picture = RasterFromRgb(32, 32, PatternRgb(32, 32));
    Raster before, after;
    RenderedView(CurrentProfileBytes(*store), 0).Render(picture, before);
    WipeOutLut(store->b2a);
    RenderedView(CurrentProfileBytes(*store), 0).Render(picture, after);
    EXPECT_NE(before, after);
    Raster inPlace = picture;
    RenderedView(CurrentProfileBytes(*store), 0).Render(inPlace, inPlace);
    EXPECT_EQ(inPlace, after);
}

TEST(RenderedView, AnIntentTheProfileLacksIsRefusedWithItsTags) {
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    try {
        RenderedView(ReadBytes(dir / "srgb.icm"), 1);
        ADD_FAILURE() << "no refusal";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "no A2B1 tag: the rendered view needs A2B1 and B2A1");
    }
}

}  // namespace
}  // namespace huecast
