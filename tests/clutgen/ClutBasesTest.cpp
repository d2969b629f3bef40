// Build Table on the profile's own B2A0 and on its inverted A2B0, measured as a colour engine
// prints: A2B0 of the new B2A0, both read by Little CMS.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "clutgen/ClutBases.h"
#include "clutgen/ClutBuilder.h"
#include "profile/LutCodec.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

const std::filesystem::path kPrinter = PrinterProfile();

std::unique_ptr<ProfileStore> Load(const std::filesystem::path& path) {
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(path, *store, log);
    return store;
}

// The store after Build Table on `base` with `settings`.
std::unique_ptr<ProfileStore> Built(const std::filesystem::path& path, BuildBase base,
                                    const GeneratorSettings& settings) {
    auto store = Load(path);
    MessageList messages;
    const auto line = BuildB2AClutOnBase(base, CurrentProfileBytes(*store), *store, settings,
                                         DeriveHueTables(settings), messages);
    EXPECT_TRUE(line.has_value()) << (messages.messages.empty() ? "" : messages.messages[0]);
    return store;
}

// What the printer prints for `lab` with the store's tables: A2B0(B2A0(lab)).
Lab Printed(const ProfileStore& store, const Lab& lab) {
    const TagPipelines tags(CurrentProfileBytes(store), 0);
    return tags.ToLab(tags.ToDevice(lab));
}

double Chroma(const Lab& lab) {
    return std::hypot(lab[1], lab[2]);
}
double HueDegrees(const Lab& lab) {  // from +b towards +a, as the generator's hue centres
    const double h = std::atan2(lab[1], lab[2]) * 180 / std::numbers::pi;
    return h < 0 ? h + 360 : h;
}

TEST(ClutBases, WarpOfUntouchedControlsIsTheIdentity) {
    const GeneratorSettings untouched;
    const HueTables tables = DeriveHueTables(untouched);
    for (const Lab& lab : {Lab{50, 0, 0}, Lab{30, 20, -40}, Lab{90, -100, 100}, Lab{0, 0, 0}}) {
        const Lab w = WarpLab(untouched, tables, lab);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(w[c], lab[c], 1e-9);
    }
}

// With the controls untouched the profile base gives the table back: each node within one code
// value, the report's figures within 0.01, the edit moving nothing.
TEST(ClutBases, ProfileBaseUntouchedGivesTheTableBack) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "lut8.icm", {.eightBit = true, .gridPoints = 9});
    for (const std::filesystem::path& path : {kPrinter, dir / "lut8.icm"}) {
        SCOPED_TRACE(path.filename().string());
        const auto before = Load(path);
        const auto after = Built(path, BuildBase::kProfile, GeneratorSettings{});
        const int n = before->b2a.gridPoints;
        int worst = 0;
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k < n; ++k)
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        worst = std::max(worst, std::abs(after->b2a.clut[ch][k][j][i] -
                                                         before->b2a.clut[ch][k][j][i]));
        EXPECT_LE(worst, 1);
        if (path == kPrinter) {
            const RoundTripReport report =
                ComputeReport(CurrentProfileBytes(*before), CurrentProfileBytes(*after), 0);
            EXPECT_NEAR(report.after.mean, report.before.mean, 0.01);
            EXPECT_NEAR(report.after.max, report.before.max, 0.01);
            EXPECT_LE(report.effect.mean, 0.01);
        }
    }
}

// The device base inverts A2B0: the round trip is no worse than that of the colorimetric table
// (B2A1) the profiling tool made, and along the neutral axis the device colours keep their
// order.
TEST(ClutBases, DeviceBaseRoundTripsAsWellAsTheProfilersTable) {
    const auto before = Load(kPrinter);
    const auto after = Built(kPrinter, BuildBase::kDevice, GeneratorSettings{});
    const RoundTripFigures colorimetric = ComputeRoundTrip(CurrentProfileBytes(*before), 1);
    const RoundTripFigures device = ComputeRoundTrip(CurrentProfileBytes(*after), 0);
    EXPECT_LE(device.mean, colorimetric.mean);
    EXPECT_LE(device.max, colorimetric.max);
    const int n = after->b2a.gridPoints;
    const int middle = (n - 1) / 2;  // a* = b* = 0 (near enough) for the v2 encoding's grid
    for (int i = 1; i < n; ++i)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_GE(after->b2a.clut[ch][middle][middle][i],
                      after->b2a.clut[ch][middle][middle][i - 1])
                << "fold at L node " << i << " channel " << ch;
}

// The B2A node at lightness index `l` whose colour lies nearest hue `degrees` with a chroma from
// `low` to `high`: the table holds the correction exactly there, between nodes it interpolates.
Lab NodeNear(const LutRecord& b2a, int l, double degrees, double low, double high) {
    Lab best{};
    double bestGap = 1e9;
    for (int j = 0; j < b2a.gridPoints; ++j)
        for (int k = 0; k < b2a.gridPoints; ++k) {
            const Lab lab = B2ANodeLab(b2a, false, l, j, k);
            const double c = Chroma(lab);
            double gap = std::abs(HueDegrees(lab) - degrees);
            gap = std::min(gap, 360 - gap);
            if (c >= low && c <= high && gap < bestGap)
                bestGap = gap, best = lab;
        }
    return best;
}

// One control at a time, on printed colours of low chroma inside the gamut (at nodes of the
// table), against the same build with the controls untouched.
TEST(ClutBases, ControlsDoWhatTheySayOnThePrint) {
    const auto loaded = Load(kPrinter);
    const int n = loaded->b2a.gridPoints;
    const Lab red = NodeNear(loaded->b2a, n / 2 + 1, 60, 15, 40);
    const Lab blue = NodeNear(loaded->b2a, n / 2, 180, 10, 35);
    const Lab light = NodeNear(loaded->b2a, n - 2, 0, 0, 1);
    ASSERT_GT(Chroma(red), 15);
    for (BuildBase base : {BuildBase::kProfile, BuildBase::kDevice}) {
        SCOPED_TRACE(std::string(BuildBaseName(base)));
        const auto plain = Built(kPrinter, base, GeneratorSettings{});

        GeneratorSettings redSat;
        redSat.hueSat[1] = 150;
        const double atRed =
            1 + 0.5 * (1 - std::abs(HueDegrees(red) - 60) / 60);  // the node's own share
        const auto saturated = Built(kPrinter, base, redSat);
        EXPECT_NEAR(Chroma(Printed(*saturated, red)) / Chroma(Printed(*plain, red)), atRed,
                    0.05 * atRed);

        GeneratorSettings blueShift;
        blueShift.hueShift[3] = 50;
        const auto shifted = Built(kPrinter, base, blueShift);
        const double turned =
            HueDegrees(Printed(*shifted, blue)) - HueDegrees(Printed(*plain, blue));
        EXPECT_NEAR(turned, 18, base == BuildBase::kDevice ? 2 : 4) << "towards Cyan";

        GeneratorSettings trim;
        trim.SpintrimHiA = 5;
        const auto trimmed = Built(kPrinter, base, trim);
        // The device base reaches a* +5 there; the profile base moves as far as the loaded table
        // itself renders the shifted colour.
        const double reached = base == BuildBase::kDevice
                                   ? 5
                                   : Printed(*loaded, {light[0], light[1] + 5, light[2]})[1] -
                                         Printed(*loaded, light)[1];
        EXPECT_NEAR(Printed(*trimmed, light)[1] - Printed(*plain, light)[1], reached, 0.25)
            << "at L* " << light[0];
    }
}

// An A2B0 far from monotonic (Little CMS's test tables hold patterns, not a device) still gives
// a table, node by node, with no failure: the search stops at the best it finds.
TEST(ClutBases, AnA2BThatCannotBeInvertedStillGivesATable) {
    TempDir dir;
    for (bool eightBit : {false, true}) {
        SCOPED_TRACE(eightBit ? "lut8" : "lut16");
        WriteLcmsLutProfile(dir / "pattern.icm", {.eightBit = eightBit, .gridPoints = 5});
        const auto store = Built(dir / "pattern.icm", BuildBase::kDevice, GeneratorSettings{});
        const int full = eightBit ? 255 : 65535;
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k < 5; ++k)
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        ASSERT_LE(store->b2a.clut[ch][k][j][i], full);
    }
}

// A base without the tags it needs says which and why, and changes nothing.
TEST(ClutBases, ATagThatCannotBeUsedIsNamedAndNothingChanges) {
    TempDir dir;
    Bytes curve(64, 0);
    std::copy_n("curv", 4, curve.begin());
    WriteBytes(dir / "noa2b.icm",
               BuildProfile({{"A2B0", curve}, {"B2A0", EncodeLutTag(WithPatternValues({}))}}));
    WriteBytes(dir / "nob2a.icm", BuildProfile({{"A2B0", EncodeLutTag(WithPatternValues({}))}}));
    struct Case {
        const char* file;
        BuildBase base;
        std::string message;
    };
    const Case cases[] = {
        {"noa2b.icm", BuildBase::kDevice,
         "A2B0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA: nothing to build on the "
         "device"},
        {"nob2a.icm", BuildBase::kProfile,
         "B2A0 not found in the tag directory: nothing to build on the profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto store = Load(dir / c.file);
        const auto clut = store->b2a.clut;
        MessageList messages;
        const GeneratorSettings settings;
        EXPECT_FALSE(BuildB2AClutOnBase(c.base, CurrentProfileBytes(*store), *store, settings,
                                        DeriveHueTables(settings), messages));
        EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(store->b2a.clut == clut);
    }
}

}  // namespace
}  // namespace huecast
