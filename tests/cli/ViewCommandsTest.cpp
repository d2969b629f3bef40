// huecast-cli curves and slice run as a user runs them: the built binary on real files, its PNGs
// compared with the views drawn from the same profile in the library.
#include <gtest/gtest.h>

#include <memory>

#include "CliRunner.h"
#include "common/Canvas.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"
#include "views/CurveView.h"
#include "views/SliceView.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Loads the profile into a new store and discards the log. The tests read the store's records
// directly.
std::unique_ptr<ProfileStore> Load(const std::filesystem::path& profile) {
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(profile, *store, log);
    return store;
}

// The four inEntries and outEntries values (3, 4, 5, 6) are chosen to differ, so each PNG's width
// shows which table was plotted.
TEST(ViewCommandsCurves, EachChoicePlotsItsRecordsTables) {
    TempDir dir;
    const auto profile = dir / "p.icm";
    WriteBytes(profile, BuildLutProfile({.inEntries = 3, .outEntries = 4},
                                        {.inEntries = 5, .outEntries = 6}));
    const auto store = Load(profile);
    const struct {
        const char* which;
        Raster expected;
        int width;
    } cases[] = {
        {"a2b-in", PlotInputTables(store->a2b), 3},
        {"a2b-out", PlotOutputTables(store->a2b), 4},
        {"b2a-in", PlotInputTables(store->b2a), 5},
        {"b2a-out", PlotOutputTables(store->b2a), 6},
    };
    for (const auto& c : cases) {
        // The name ends in ".PNG", so this run also shows that upper case passes the extension
        // check that refuses .bmp.
        const auto out = dir / (std::string(c.which) + ".PNG");
        const CliRun run = RunCli(dir, {"curves", profile.string(), c.which, out.string()});
        ASSERT_EQ(run.status, 0) << c.which << ": " << run.err;
        // A successful run prints nothing to stdout or to stderr.
        EXPECT_EQ(run.out, "") << c.which;
        EXPECT_EQ(run.err, "") << c.which;
        const Raster written = DecodeWithQImage(out, "png");
        EXPECT_EQ(written.width, c.width) << c.which;
        EXPECT_EQ(written, c.expected) << c.which;
    }
}

// With 5 grid points the layers run from 0 to 4, so a layer of -7 is drawn as 0 and 99 as 4.
TEST(ViewCommandsSlice, MatchesTheLibraryViewsAtTheClampedLayer) {
    TempDir dir;
    const auto profile = dir / "lcms.icm";
    WriteLcmsLutProfile(profile, {.gridPoints = 5});
    const auto store = Load(profile);
    // labMode gives the registers for the library's drawing. The last case puts --xyz before "b2a"
    // and still expects labMode true, because DrawB2ASlice takes no registers.
    const struct {
        std::vector<std::string> args;  // after PROFILE; OUT stands for the output file
        bool a2b;
        int layer;
        bool labMode;
    } cases[] = {
        {{"a2b", "2", "OUT"}, true, 2, true},   {{"a2b", "2", "OUT", "--xyz"}, true, 2, false},
        {{"a2b", "-7", "OUT"}, true, 0, true},  {{"b2a", "3", "OUT"}, false, 3, true},
        {{"b2a", "99", "OUT"}, false, 4, true}, {{"--xyz", "b2a", "1", "OUT"}, false, 1, true},
    };
    const auto out = dir / "slice.png";
    for (const auto& c : cases) {
        std::vector<std::string> args = {"slice", profile.string()};
        // The placeholder "OUT" is replaced by the real output path, wherever it appears among the
        // arguments.
        for (const auto& a : c.args)
            args.push_back(a == "OUT" ? out.string() : a);
        const CliRun run = RunCli(dir, args);
        ASSERT_EQ(run.status, 0) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "");
        ColorRegisters reg;
        reg.LabMode = c.labMode;
        const Raster expected =
            c.a2b ? DrawA2BSlice(reg, store->a2b, c.layer) : DrawB2ASlice(store->b2a, c.layer);
        EXPECT_EQ(DecodeWithQImage(out, "png"), expected) << c.args[0] << " " << c.args[1];
    }
}

TEST(ViewCommandsSlice, DrawsTheFileNodeInItsCell) {
    TempDir dir;
    // Nodes are stored with the first input slowest: (i, j, k) = (1, 0, 1) is node 5.
    std::vector<uint16_t> clut(3 * 8, 0);
    // 2 grid points give 2³ = 8 nodes of 3 values each. Node (1, 0, 1) is 1·4 + 0·2 + 1 = 5, so
    // its channels sit at 3·5 = 15, 16 and 17.
    clut[15] = 200;
    clut[16] = 100;
    clut[17] = 50;
    // The second argument describes B2A0: an mft1 table with 2 grid points holding the values
    // above. A2B0 keeps its defaults.
    WriteBytes(dir / "p.icm",
               BuildLutProfile({}, {.type = "mft1", .gridPoints = 2, .clutValues = clut}));
    const CliRun run =
        RunCli(dir, {"slice", (dir / "p.icm").string(), "b2a", "1", (dir / "s.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Raster image = DecodeWithQImage(dir / "s.png", "png");
    // Two nodes per side give a 20-pixel-wide image. The node's colour must show inside its cell.
    // The transposed point (5, 15) and the point (10, 5) must stay black.
    ASSERT_EQ(image.width, 20);
    EXPECT_EQ(PixelAt(image, 15, 5), (Colour{200, 100, 50}));
    EXPECT_EQ(PixelAt(image, 5, 15), kBlack);
    EXPECT_EQ(PixelAt(image, 10, 5), kBlack);
}

TEST(ViewCommandsErrors, UsageAndFailuresHaveTheirExitCodes) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {});
    // none.icm holds nothing but a 12-byte desc tag, so it has neither A2B0 nor B2A0, and both
    // "not found in the tag directory" messages come from it.
    WriteBytes(dir / "none.icm", BuildProfile({{"desc", Bytes(12, 0)}}));
    const std::string p = (dir / "p.icm").string(), none = (dir / "none.icm").string();
    const std::string out = (dir / "out.png").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // the start of stderr
    };
    // Argument counts, unknown names, wrong extensions and layers that are not whole numbers all
    // exit with 2. The layer check covers "1.5", the empty string and 99999999999, which is too
    // large for an int and so is compared only up to "LAYER must be a whole". A missing file or
    // tag exits with 1, after the file's path.
    const Case cases[] = {
        {{"curves", p, "a2b-in"},
         2,
         "huecast-cli: curves takes 3 arguments (PROFILE WHICH OUT.png), not 2"},
        {{"curves", p, "a2b-sideways", out},
         2,
         "huecast-cli: curves: unknown tables 'a2b-sideways'"},
        {{"curves", p, "a2b-in", (dir / "out.bmp").string()},
         2,
         "huecast-cli: curves: OUT must end in .png"},
        {{"slice", p, "a2b", "1"},
         2,
         "huecast-cli: slice takes 4 arguments (PROFILE a2b|b2a LAYER OUT.png), not 3"},
        {{"slice", p, "lab", "1", out}, 2, "huecast-cli: slice: unknown CLUT 'lab' (a2b, b2a)"},
        {{"slice", p, "a2b", "1.5", out},
         2,
         "huecast-cli: slice: LAYER must be a whole number, not '1.5'"},
        {{"slice", p, "a2b", "", out},
         2,
         "huecast-cli: slice: LAYER must be a whole number, not ''"},
        {{"slice", p, "a2b", "99999999999", out}, 2, "huecast-cli: slice: LAYER must be a whole"},
        {{"slice", p, "a2b", "1", out, "--lab"}, 2, "huecast-cli: slice: unknown option '--lab'"},
        {{"slice", p, "a2b", "1", (dir / "out.tif").string()},
         2,
         "huecast-cli: slice: OUT must end in .png"},
        {{"curves", (dir / "missing.icm").string(), "b2a-in", out},
         1,
         "huecast-cli: " + (dir / "missing.icm").string() + ": File not found\n"},
        {{"curves", none, "b2a-out", out},
         1,
         "huecast-cli: " + none +
             ": B2A0 has no output table entries (B2A0 not found in the tag directory), nothing to "
             "draw\n"},
        {{"slice", none, "a2b", "0", out},
         1,
         "huecast-cli: " + none +
             ": A2B0 has no CLUT (A2B0 not found in the tag directory), nothing to draw\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // Even on failure stdout stays empty, and every message goes to stderr.
        EXPECT_EQ(run.out, "") << c.err;
    }
    // None of the failed runs may have created out.png.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));

    // The usage text printed by --help on stdout must list both commands with their PROFILE
    // argument.
    const CliRun help = RunCli(dir, {"--help"});
    for (const char* command : {"curves PROFILE", "slice PROFILE"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace huecast
