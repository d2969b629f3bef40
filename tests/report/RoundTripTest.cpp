// The round-trip report against Little CMS called directly, and against what edits must do to it.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>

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

// The round trip through Little CMS written out in the test, one colour at a time.
class LcmsEngine {
  public:
    explicit LcmsEngine(const std::vector<uint8_t>& bytes)
        : profile_(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()))),
          lab_(cmsCreateLab2Profile(nullptr)),
          forward_(cmsCreateTransform(profile_, TYPE_RGB_16, lab_, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                      cmsFLAGS_NOOPTIMIZE)),
          back_(cmsCreateTransform(lab_, TYPE_Lab_DBL, profile_, TYPE_RGB_16, INTENT_PERCEPTUAL,
                                   cmsFLAGS_NOOPTIMIZE)) {}
    ~LcmsEngine() {
        cmsDeleteTransform(forward_);
        cmsDeleteTransform(back_);
        cmsCloseProfile(lab_);
        cmsCloseProfile(profile_);
    }
    cmsCIELab ToLab(std::array<int, 3> rgb8) const {
        const cmsUInt16Number device[3] = {cmsUInt16Number(rgb8[0] * 257),
                                           cmsUInt16Number(rgb8[1] * 257),
                                           cmsUInt16Number(rgb8[2] * 257)};
        cmsCIELab lab;
        cmsDoTransform(forward_, device, &lab, 1);
        return lab;
    }
    // A2B0(B2A0(lab)) through `back`'s B2A0.
    cmsCIELab Through(const LcmsEngine& back, const cmsCIELab& lab) const {
        cmsUInt16Number device[3];
        cmsDoTransform(back.back_, &lab, device, 1);
        cmsCIELab again;
        cmsDoTransform(forward_, device, &again, 1);
        return again;
    }

  private:
    cmsHPROFILE profile_, lab_;
    cmsHTRANSFORM forward_, back_;
};

// The report's colours: the 17^3 grid of 8-bit steps of 255/16 (red slowest), then the
// 33-step neutral ramp.
std::vector<std::array<int, 3>> ReportColours() {
    std::vector<std::array<int, 3>> colours;
    const auto step = [](int i, int steps) { return int(std::lround(255.0 * i / (steps - 1))); };
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                colours.push_back({step(r, 17), step(g, 17), step(b, 17)});
    for (int i = 0; i < 33; ++i)
        colours.push_back({step(i, 33), step(i, 33), step(i, 33)});
    return colours;
}

// The hue group of a Lab colour: chroma under 5 is neutral, else the nearest of the hue centres
// Yellow 0, Red 60, Magenta 120, Blue 180, Cyan 240, Green 300 degrees from +b towards +a.
int HueGroup(const cmsCIELab& lab) {
    if (std::sqrt(lab.a * lab.a + lab.b * lab.b) < 5)
        return 6;
    double degrees = std::atan2(lab.a, lab.b) * 180 / M_PI;
    if (degrees < 0)
        degrees += 360;
    return int(std::floor((degrees + 30) / 60)) % 6;
}

// The value below which a share q of the sorted values lies, linear between neighbours.
double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
}

TEST_F(RoundTripTest, FiguresAreThoseLittleCmsGivesColourByColour) {
    EXPECT_EQ(loaded, ReadBytes(dir / "srgb.icm")) << "no edit: the bytes as loaded";
    const RoundTripFigures f = ComputeRoundTrip(loaded, 0);
    const std::vector<std::array<int, 3>> colours = ReportColours();
    ASSERT_EQ(f.colors, int(colours.size()));
    ASSERT_EQ(f.deltas.size(), colours.size());

    // By hand: the primaries of sRGB fall into their own hue groups, grey into the neutrals.
    const LcmsEngine lcms(loaded);
    const std::pair<std::array<int, 3>, int> groups[] = {{{255, 255, 0}, 0},
                                                         {{255, 0, 0}, 1},
                                                         {{0, 255, 255}, 4},
                                                         {{0, 255, 0}, 5},
                                                         {{128, 128, 128}, 6}};
    for (const auto& [rgb, group] : groups)
        EXPECT_EQ(HueGroup(lcms.ToLab(rgb)), group) << rgb[0] << " " << rgb[1] << " " << rgb[2];

    std::vector<double> deltas;
    std::array<double, 7> sectorSum{};
    std::array<int, 7> sectorCount{};
    double neutralA = 0, neutralB = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        const cmsCIELab lab1 = lcms.ToLab(colours[i]), lab2 = lcms.Through(lcms, lab1);
        deltas.push_back(cmsCIE2000DeltaE(&lab1, &lab2, 1, 1, 1));
        EXPECT_NEAR(f.deltas[i], deltas.back(), 1e-9) << i;
        sectorSum[HueGroup(lab1)] += deltas.back();
        ++sectorCount[HueGroup(lab1)];
        if (i >= 17 * 17 * 17) {
            neutralA = std::max(neutralA, std::abs(lab2.a));
            neutralB = std::max(neutralB, std::abs(lab2.b));
        }
    }
    const double sum = std::accumulate(deltas.begin(), deltas.end(), 0.0);
    EXPECT_NEAR(f.mean, sum / double(deltas.size()), 1e-9);
    EXPECT_NEAR(f.median, Percentile(deltas, 0.5), 1e-9);
    EXPECT_NEAR(f.p95, Percentile(deltas, 0.95), 1e-9);
    EXPECT_EQ(f.max, *std::max_element(deltas.begin(), deltas.end()));
    EXPECT_NEAR(f.neutralMaxA, neutralA, 1e-9);
    EXPECT_NEAR(f.neutralMaxB, neutralB, 1e-9);
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(f.sectors[s].count, sectorCount[s]) << kSectorNames[s];
        EXPECT_NEAR(f.sectors[s].mean, sectorCount[s] ? sectorSum[s] / sectorCount[s] : 0, 1e-9)
            << kSectorNames[s];
    }
    std::vector<double> largest = deltas;
    std::sort(largest.rbegin(), largest.rend());
    ASSERT_EQ(f.worst.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(f.worst[i].deltaE, largest[i]);
        const cmsCIELab lab1 = lcms.ToLab(f.worst[i].device);
        EXPECT_NEAR(f.worst[i].lab1[0], lab1.L, 1e-9);
    }

    // An sRGB profile sampled on 17 points goes round within a few tenths, white stays white
    // and the neutral ramp stays neutral.
    EXPECT_LT(f.mean, 1.0);
    ASSERT_EQ(f.neutralRamp.size(), 33u);
    EXPECT_NEAR(f.neutralRamp.back()[0], 100, 0.5);
    EXPECT_LT(f.neutralMaxA, 1.0);
    EXPECT_LT(f.neutralMaxB, 1.0);
}

// The edit's effect: A2B0(B2A0 before(Lab1)) against A2B0(B2A0 after(Lab1)) over the grid.
TEST_F(RoundTripTest, EditEffectIsThatOfLittleCmsColourByColour) {
    WipeOutLut(store->b2a);
    const std::vector<uint8_t> wiped = CurrentProfileBytes(*store);
    const RoundTripReport report = ComputeReport(loaded, wiped, 0);
    const LcmsEngine before(loaded), after(wiped);
    const std::vector<std::array<int, 3>> colours = ReportColours();
    double sum = 0, max = 0;
    for (size_t i = 0; i < size_t(17 * 17 * 17); ++i) {
        const cmsCIELab lab1 = before.ToLab(colours[i]);
        const cmsCIELab x = before.Through(before, lab1), y = before.Through(after, lab1);
        const double dE = cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
        sum += dE;
        max = std::max(max, dE);
    }
    EXPECT_NEAR(report.effect.mean, sum / (17 * 17 * 17), 1e-9);
    EXPECT_EQ(report.effect.max, max);
}

// Resetting B2A0's square-root output curves spoils the round trip; a build at saturation 0
// moves chromatic colours far and neutrals hardly.
TEST_F(RoundTripTest, EditsMoveTheFiguresTheWayTheyShould) {
    const RoundTripReport unchanged = ComputeReport(loaded, loaded, 0);
    EXPECT_EQ(unchanged.effect.max, 0);
    EXPECT_EQ(unchanged.before.mean, unchanged.after.mean);

    WipeOutLut(store->b2a);
    const RoundTripReport wiped = ComputeReport(loaded, CurrentProfileBytes(*store), 0);
    EXPECT_GT(wiped.after.mean, wiped.before.mean + 2);
    EXPECT_GT(wiped.effect.mean, 2);

    auto grey = LoadStore(dir / "srgb.icm");
    GeneratorSettings settings;
    settings.SpinSat = 0;
    ColorRegisters reg;
    MessageList messages;
    ASSERT_TRUE(BuildB2AClut(reg, *grey, settings, DeriveHueTables(settings), messages));
    const RoundTripReport built = ComputeReport(loaded, CurrentProfileBytes(*grey), 0);
    EXPECT_GT(built.after.mean, built.before.mean);
    const double neutral = built.effect.sectors[kSectorCount - 1].mean;
    for (int s = 0; s < 6; ++s)
        EXPECT_GT(built.effect.sectors[s].mean, neutral) << kSectorNames[s];
}

// A printer made by ArgyllCMS whose black lies at L* 14: the report measures the tables
// themselves (no black-point compensation on either leg), colour by colour as Little CMS gives
// them through a v2 Lab identity, and Lab1 is what transicc reads from the table.
TEST(RoundTripReport, APrinterWhoseBlackIsAboveZeroIsMeasuredByItsOwnTables) {
    const std::filesystem::path printer = PrinterProfile();
    const std::vector<uint8_t> bytes = ReadBytes(printer);
    const RoundTripFigures f = ComputeRoundTrip(bytes, 0);
    const LcmsEngine lcms(bytes);
    const std::vector<std::array<int, 3>> colours = ReportColours();
    ASSERT_EQ(f.deltas.size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        const cmsCIELab lab1 = lcms.ToLab(colours[i]), lab2 = lcms.Through(lcms, lab1);
        ASSERT_NEAR(f.deltas[i], cmsCIE2000DeltaE(&lab1, &lab2, 1, 1, 1), 1e-6) << i;
    }
    EXPECT_LT(ComputeRoundTrip(bytes, 1).mean, 1.0)
        << "the colorimetric tables are the profiler's best";

    // transicc, a program of Little CMS's own, reads RGB 48 32 64 through A2B0 into a v2 Lab.
    TempDir dir;
    const std::string command = "echo 48 32 64 | transicc -t0 -n -i '" + printer.string() +
                                "' -o '*Lab2' > '" + (dir / "lab.txt").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream read(ReadText(dir / "lab.txt"));
    std::string line, last;
    while (std::getline(read, line))
        if (!line.empty())
            last = line;
    double l = 0, a = 0, b = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "%lf %lf %lf", &l, &a, &b), 3) << last;
    const Lab lab1 = TagPipelines(bytes, 0).ToLab({48 / 255.0, 32 / 255.0, 64 / 255.0});
    EXPECT_NEAR(lab1[0], l, 0.01);
    EXPECT_NEAR(lab1[1], a, 0.01);
    EXPECT_NEAR(lab1[2], b, 0.01);
}

// The report measures the tags it names and nothing else: a profile without them, or of
// another device space, is refused with the reason.
TEST(RoundTripReport, ProfilesWithoutTheNamedTablesAreRefused) {
    const auto saved = [](cmsHPROFILE profile) {
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(profile, nullptr, &size);
        std::vector<uint8_t> bytes(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
        cmsCloseProfile(profile);
        return bytes;
    };
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    const std::vector<uint8_t> lcmsOnly = ReadBytes(dir / "srgb.icm");  // A2B0 and B2A0 only
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int intent;
        std::string reason;
    };
    const Case cases[] = {
        {"matrix and curves only", saved(cmsCreate_sRGBProfile()), 0,
         "no A2B0 tag: the report needs A2B0 and B2A0"},
        {"an abstract Lab profile", saved(cmsCreateLab4Profile(nullptr)), 0,
         "its device space is not RGB"},
        {"an intent the profile lacks", lcmsOnly, 1, "no A2B1 tag: the report needs A2B1 and B2A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ComputeRoundTrip(c.bytes, c.intent);
            ADD_FAILURE() << "no refusal";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.what(), c.reason);
        }
    }
}

TEST(RoundTripReport, AProfileLittleCmsRefusesSaysSo) {
    std::vector<uint8_t> junk(200, 0x41);
    try {
        ComputeRoundTrip(junk, 0);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Little CMS cannot open this profile: ", 0), 0u)
            << e.what();
    }
    // HueCast's own decoder takes this profile; Little CMS wants a device space of 3 channels.
    const Bytes ours = BuildLutProfile({}, {});
    EXPECT_THROW(ComputeRoundTrip(std::vector<uint8_t>(ours.begin(), ours.end()), 0), ReportError);
}

TEST_F(RoundTripTest, JsonHasTheDocumentedKeys) {
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(ReportAsJson(ComputeReport(loaded, loaded, 0))));
    ASSERT_TRUE(doc.isObject());
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.keys(), (QStringList{"after", "before", "edit_effect", "intent"}));
    EXPECT_EQ(root["intent"].toInt(), 0);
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
