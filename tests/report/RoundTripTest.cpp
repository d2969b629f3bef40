// The round-trip report against Little CMS called directly, and against what edits must do to it.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "clutgen/ClutBuilder.h"
#include "common/MessageSink.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "report/ReportText.h"
#include "report/RoundTrip.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

std::unique_ptr<ProfileStore> LoadStore(const std::filesystem::path& path) {
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(path, *store, log);
    return store;
}

class RoundTripTest : public ::testing::Test {
  protected:
    RoundTripTest() {
        WriteLcmsSrgbLutProfile(dir / "srgb.icm", 17);
        store = LoadStore(dir / "srgb.icm");
        loaded = CurrentProfileBytes(*store);
    }
    TempDir dir;
    std::unique_ptr<ProfileStore> store;
    std::vector<uint8_t> loaded;
};

// Index of a device colour in the report's order: the 17^3 grid (red slowest), then the ramp.
size_t GridIndex(int r, int g, int b) {
    return (static_cast<size_t>(r) * 17 + g) * 17 + b;
}

TEST_F(RoundTripTest, FiguresAreThoseLittleCmsGivesColourByColour) {
    EXPECT_EQ(loaded, ReadBytes(dir / "srgb.icm")) << "no edit: the bytes as loaded";
    const RoundTripFigures f = ComputeRoundTrip(loaded);
    ASSERT_EQ(f.colors, 17 * 17 * 17 + 33);
    ASSERT_EQ(f.deltas.size(), size_t(f.colors));

    cmsHPROFILE profile =
        cmsOpenProfileFromMem(loaded.data(), static_cast<cmsUInt32Number>(loaded.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_RGB_16, lab, TYPE_Lab_DBL,
                                               INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    cmsHTRANSFORM back = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_RGB_16,
                                            INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    struct Case {
        std::array<int, 3> grid;  // grid steps of 255/16
        size_t index;
    };
    const Case cases[] = {{{0, 0, 0}, GridIndex(0, 0, 0)},
                          {{16, 0, 0}, GridIndex(16, 0, 0)},
                          {{3, 9, 14}, GridIndex(3, 9, 14)},
                          {{16, 16, 16}, GridIndex(16, 16, 16)}};
    for (const auto& c : cases) {
        cmsUInt16Number device[3], again[3];
        for (int ch = 0; ch < 3; ++ch)
            device[ch] = static_cast<cmsUInt16Number>(std::lround(255.0 * c.grid[ch] / 16) * 257);
        cmsCIELab lab1, lab2;
        cmsDoTransform(forward, device, &lab1, 1);
        cmsDoTransform(back, &lab1, again, 1);
        cmsDoTransform(forward, again, &lab2, 1);
        EXPECT_NEAR(f.deltas[c.index], cmsCIE2000DeltaE(&lab1, &lab2, 1, 1, 1), 1e-9) << c.index;
    }
    cmsDeleteTransform(forward);
    cmsDeleteTransform(back);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);

    // By hand: an sRGB profile sampled on 17 points goes round within a few tenths, white stays
    // white and the neutral ramp stays neutral.
    EXPECT_LT(f.mean, 1.0);
    EXPECT_LE(f.median, f.p95);
    EXPECT_LE(f.p95, f.max);
    EXPECT_EQ(f.worst.size(), 10u);
    EXPECT_EQ(f.worst.front().deltaE, f.max);
    EXPECT_TRUE(std::is_sorted(f.worst.begin(), f.worst.end(),
                               [](auto& x, auto& y) { return x.deltaE > y.deltaE; }));
    ASSERT_EQ(f.neutralRamp.size(), 33u);
    EXPECT_NEAR(f.neutralRamp.back()[0], 100, 0.5);
    EXPECT_LT(f.neutralMaxA, 1.0);
    EXPECT_LT(f.neutralMaxB, 1.0);
    int counted = 0;
    for (const SectorFigures& s : f.sectors)
        counted += s.count;
    EXPECT_EQ(counted, f.colors);
    EXPECT_GT(f.sectors[kSectorCount - 1].count, 33) << "the ramp and the grid's greys are neutral";
}

// Resetting B2A0's square-root output curves spoils the round trip; a build at saturation 0
// moves chromatic colours far and neutrals hardly.
TEST_F(RoundTripTest, EditsMoveTheFiguresTheWayTheyShould) {
    const RoundTripReport unchanged = ComputeReport(loaded, loaded);
    EXPECT_EQ(unchanged.effect.max, 0);
    EXPECT_EQ(unchanged.before.mean, unchanged.after.mean);

    WipeOutLut(store->b2a);
    const RoundTripReport wiped = ComputeReport(loaded, CurrentProfileBytes(*store));
    EXPECT_GT(wiped.after.mean, wiped.before.mean + 2);
    EXPECT_GT(wiped.effect.mean, 2);

    auto grey = LoadStore(dir / "srgb.icm");
    GeneratorSettings settings;
    settings.SpinSat = 0;
    ColorRegisters reg;
    MessageList messages;
    ASSERT_TRUE(BuildB2AClut(reg, *grey, settings, DeriveHueTables(settings), messages));
    const RoundTripReport built = ComputeReport(loaded, CurrentProfileBytes(*grey));
    EXPECT_GT(built.after.mean, built.before.mean);
    const double neutral = built.effect.sectors[kSectorCount - 1].mean;
    for (int s = 0; s < 6; ++s)
        EXPECT_GT(built.effect.sectors[s].mean, neutral) << kSectorNames[s];
}

TEST(RoundTripReport, AProfileLittleCmsRefusesSaysSo) {
    std::vector<uint8_t> junk(200, 0x41);
    try {
        ComputeRoundTrip(junk);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Little CMS cannot open this profile: ", 0), 0u)
            << e.what();
    }
    // HueCast's own decoder takes this profile; Little CMS wants a device space of 3 channels.
    const Bytes ours = BuildLutProfile({}, {});
    EXPECT_THROW(ComputeRoundTrip(std::vector<uint8_t>(ours.begin(), ours.end())), ReportError);
}

TEST_F(RoundTripTest, JsonHasTheDocumentedKeys) {
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(ReportAsJson(ComputeReport(loaded, loaded))));
    ASSERT_TRUE(doc.isObject());
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.keys(), (QStringList{"after", "before", "edit_effect"}));
    for (const char* side : {"before", "after"}) {
        const QJsonObject figures = root[side].toObject();
        EXPECT_EQ(figures.keys(), (QStringList{"colors", "max", "mean", "median",
                                               "neutral_max_abs_a", "neutral_max_abs_b",
                                               "neutral_ramp_lab2", "p95", "sectors", "worst"}))
            << side;
        EXPECT_EQ(figures["worst"].toArray().size(), 10);
        EXPECT_EQ(figures["worst"].toArray()[0].toObject().keys(),
                  (QStringList{"delta_e", "device", "lab1", "lab2"}));
        EXPECT_EQ(figures["neutral_ramp_lab2"].toArray().size(), 33);
        EXPECT_EQ(figures["sectors"].toObject().keys(),
                  (QStringList{"Blue", "Cyan", "Green", "Magenta", "Red", "Yellow", "neutral"}));
    }
    EXPECT_EQ(root["edit_effect"].toObject().keys(), (QStringList{"max", "mean", "sectors"}));
    EXPECT_EQ(root["edit_effect"]["sectors"]["Red"].toObject().keys(),
              (QStringList{"count", "max", "mean"}));
}

}  // namespace
}  // namespace huecast
