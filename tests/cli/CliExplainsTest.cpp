// Commands on a profile whose LUT tags are missing, refused or empty say which tag and why, and
// give the same result whatever ran before.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "CliRunner.h"
#include "clutgen/SettingsFile.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

// The paths of the four test profiles. none has no A2B0 or B2A0. refused has both with type
// 'curv'. grid0 has LUTs with zero grid points. lcms is a working LUT profile written with Little
// CMS.
struct Profiles {
    std::string none, refused, grid0, lcms;
};

Profiles WriteProfiles(const TempDir& dir) {
    // The only tag is desc, so A2B0 and B2A0 are absent from the directory.
    WriteBytes(dir / "none.icm", BuildProfile({{"desc", Bytes(12, 0)}}));
    Bytes curve(64, 0);
    // The type signature 'curv' goes in the first four bytes and the rest is zeros. Both LUT tags
    // get this type, which the reader refuses.
    std::copy_n("curv", 4, curve.begin());
    WriteBytes(dir / "refused.icm", BuildProfile({{"A2B0", curve}, {"B2A0", curve}}));
    // These tags parse, but with zero grid points they have no CLUT.
    WriteBytes(dir / "grid0.icm", BuildLutProfile({.gridPoints = 0}, {.gridPoints = 0}));
    WriteLcmsLutProfile(dir / "lcms.icm", {.gridPoints = 5});
    return {(dir / "none.icm").string(), (dir / "refused.icm").string(),
            (dir / "grid0.icm").string(), (dir / "lcms.icm").string()};
}

constexpr const char* kRefusedA2B = "A2B0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA";
constexpr const char* kRefusedB2A = "B2A0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA";
// With no CLUT to read, the checked A2B clut stage reads a node of zeros, which the message
// reports in Lab.
constexpr const char* kZeroNode =
    "the checked A2B clut stage reads a node of zeros (L 0, a -100, b -100)";

// Each case gives the args, the exit status and the exact stderr. pixel and process warn and carry
// on with status 0, while curves, slice and wipe stop with status 1 after "huecast-cli: path: ".
// The lcms case shows that a usable profile prints nothing.
TEST(CliExplains, UnusableTagsAreNamedWithTheirReason) {
    TempDir dir;
    const Profiles p = WriteProfiles(dir);
    WriteBytes(dir / "img.bmp", BuildBmp(24, 2, 1, {10, 20, 30, 200, 100, 50}));
    const std::string img = (dir / "img.bmp").string(), png = (dir / "o.png").string(),
                      icm = (dir / "o.icm").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"pixel", p.none, "1", "2", "3", "--a2b", "clut"},
         0,
         std::string("A2B0 not found in the tag directory: ") + kZeroNode + ".\n"},
        {{"pixel", p.refused, "1", "2", "3", "--a2b", "clut,in"},
         0,
         std::string(kRefusedA2B) + ": " + kZeroNode +
             "; the checked in table stage passes colours through unchanged.\n"},
        {{"pixel", p.grid0, "1", "2", "3", "--a2b", "clut"},
         0,
         std::string("A2B0 has no CLUT: ") + kZeroNode + ".\n"},
        {{"pixel", p.lcms, "1", "2", "3", "--a2b", "matrix,in,clut,out"}, 0, ""},
        {{"process", p.refused, img, png, "--a2b", "clut", "--b2a", "in"},
         0,
         std::string(kRefusedA2B) + ": " + kZeroNode + ".\n" + kRefusedB2A +
             ": the checked in table stage passes colours through unchanged.\n"},
        {{"process", p.grid0, img, png, "--b2a", "clut"},
         0,
         "B2A0 has no CLUT: the checked clut stage passes colours through unchanged.\n"},
        {{"curves", p.refused, "a2b-in", png},
         1,
         "huecast-cli: " + p.refused + ": A2B0 has no input table entries (" + kRefusedA2B +
             "), nothing to draw\n"},
        {{"slice", p.refused, "b2a", "0", png},
         1,
         "huecast-cli: " + p.refused + ": B2A0 has no CLUT (" + kRefusedB2A +
             "), nothing to draw\n"},
        {{"wipe", p.none, "b2a-out", icm},
         1,
         "huecast-cli: " + p.none + ": B2A0 not found in the tag directory, nothing to wipe\n"},
        {{"wipe", p.refused, "b2a-in,a2b-in", icm},
         1,
         "huecast-cli: " + p.refused + ": " + kRefusedB2A + ", nothing to wipe\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // The output is removed before each case, so the check after a failed wipe cannot see a
        // file from an earlier case.
        std::filesystem::remove(dir / "o.icm");
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
        if (c.args[0] == "wipe") {
            EXPECT_FALSE(std::filesystem::exists(dir / "o.icm")) << "nothing is written";
        }
    }
}

// s.ini holds the two lines "100" and "220". build must fail with status 1, name the missing or
// refused B2A0 as the reason there is no CLUT, and write no output.
TEST(CliExplains, BuildSaysWhyThereIsNoClutToReplace) {
    TempDir dir;
    const Profiles p = WriteProfiles(dir);
    WriteBytes(dir / "s.ini", {'1', '0', '0', '\n', '2', '2', '0', '\n'});
    const std::string settings = (dir / "s.ini").string(), out = (dir / "o.icm").string();
    struct Case {
        std::string profile;
        std::string message;
    };
    const Case cases[] = {
        {p.none, "huecast-cli: " + p.none +
                     ": CLUT type 0 not supported (B2A0 not found in the tag directory)"},
        {p.refused,
         "huecast-cli: " + p.refused + ": CLUT type 0 not supported (" + kRefusedB2A + ")"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(dir, {"build", c.profile, settings, out});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "noversion\n" + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "o.icm"));
    }
}

// With the A2B CLUT switched on and no CLUT to read, every pixel reads the same node of zeros:
// two different colours come out alike, and a run gives what the next run gives.
TEST(CliExplains, AnEmptyA2BClutGivesTheSameColourForEveryPixel) {
    // A two-pixel image with different colours goes through only the A2B CLUT, at full size, for
    // each profile without a usable A2B CLUT.
    TempDir dir;
    const Profiles p = WriteProfiles(dir);
    WriteBytes(dir / "img.bmp", BuildBmp(24, 2, 1, {10, 20, 30, 200, 100, 50}));
    for (const std::string& profile : {p.none, p.refused, p.grid0}) {
        SCOPED_TRACE(profile);
        const CliRun run =
            RunCli(dir, {"process", profile, (dir / "img.bmp").string(), (dir / "o.bmp").string(),
                         "--a2b", "clut", "--b2a", "none", "--full-size"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Raster out = DecodeWithQImage(dir / "o.bmp", "bmp");
        ASSERT_EQ(out.width, 2);
        // The first pixel's three bytes must equal the second's.
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.begin() + 3, out.bytes.begin() + 3));
        EXPECT_NE(out.bytes, std::vector<uint8_t>(6, 0)) << "L 0, a -100, b -100 is not black";
    }
}

// The verbose output must be the plain output with lines added only at the end, so --verbose
// changes nothing that was already printed.
TEST(CliTags, VerboseDescribesEachLutTagAndWhatSharesItsData) {
    TempDir dir;
    const Profiles p = WriteProfiles(dir);
    // Grid points, input entries and output entries all differ (3, 4 and 5), so each count is
    // visibly its own in the description.
    const Bytes tag =
        EncodeLutTag(WithPatternValues({.gridPoints = 3, .inEntries = 4, .outEntries = 5}));
    Bytes shared = BuildProfile({{"A2B0", tag},
                                 {"B2A0", EncodeLutTag(WithPatternValues({.type = "mft1"}))},
                                 {"A2B1", tag},
                                 {"A2B2", Bytes(8, 0)}});
    // A2B1 points at A2B0's data, as profiling tools do for intents that share a table; A2B2
    // starts inside it.
    PutBE32(shared, DirectoryEntry(2) + 4, GetBE32(shared, DirectoryEntry(0) + 4));
    // Byte 4 of an ICC directory entry is the tag's offset. A2B2 starts 20 bytes into A2B0's data,
    // yet it is listed as sharing with A2B0, and is itself refused for the type found at that
    // offset.
    PutBE32(shared, DirectoryEntry(3) + 4, GetBE32(shared, DirectoryEntry(0) + 4) + 20);
    WriteBytes(dir / "shared.icm", shared);
    // linkedIntents has Little CMS link the tags of intents 1 and 2 to those of intent 0.
    WriteLcmsLutProfile(dir / "linked.icm", {.gridPoints = 3, .linkedIntents = true});
    struct Case {
        std::string profile;
        std::vector<std::string> options;
        std::vector<std::string> lastLines;
    };
    // Every LUT tag of linked.icm is described with these counts.
    const std::string linked =
        " 3 input and 3 output channels, 3 grid points, 1024 input and "
        "1024 output table entries";
    // The pair worked on first, then every other LUT tag of the directory with its intent.
    const Case cases[] = {
        {(dir / "linked.icm").string(),
         {},
         {"A2B0: lut16," + linked, "A2B0 shares its data with A2B1, A2B2", "B2A0: lut16," + linked,
          "B2A0 shares its data with B2A1, B2A2", "A2B1 (intent 1, colorimetric): lut16," + linked,
          "A2B1 shares its data with A2B0, A2B2", "B2A1 (intent 1, colorimetric): lut16," + linked,
          "B2A1 shares its data with B2A0, B2A2", "A2B2 (intent 2, saturation): lut16," + linked,
          "A2B2 shares its data with A2B0, A2B1", "B2A2 (intent 2, saturation): lut16," + linked,
          "B2A2 shares its data with B2A0, B2A1"}},
        {(dir / "linked.icm").string(),
         {"--intent", "1"},
         {"A2B1: lut16," + linked, "A2B1 shares its data with A2B0, A2B2", "B2A1: lut16," + linked,
          "B2A1 shares its data with B2A0, B2A2", "A2B0 (intent 0, perceptual): lut16," + linked,
          "A2B0 shares its data with A2B1, A2B2", "B2A0 (intent 0, perceptual): lut16," + linked,
          "B2A0 shares its data with B2A1, B2A2", "A2B2 (intent 2, saturation): lut16," + linked,
          "A2B2 shares its data with A2B0, A2B1", "B2A2 (intent 2, saturation): lut16," + linked,
          "B2A2 shares its data with B2A0, B2A1"}},
        {(dir / "shared.icm").string(),
         {},
         {"A2B0: lut16, 3 input and 3 output channels, 3 grid points, 4 input and 5 output table "
          "entries",
          "A2B0 shares its data with A2B1, A2B2",
          "B2A0: lut8, 3 input and 3 output channels, 2 grid points, 256 input and 256 output "
          "table entries",
          "A2B1 (intent 1, colorimetric): lut16, 3 input and 3 output channels, 3 grid points, 4 "
          "input and 5 output table entries",
          "A2B1 shares its data with A2B0, A2B2",
          "A2B2 (intent 2, saturation) refused: type '\\x00\\x00\\x00\\x00' is neither mft1, "
          "mft2, mAB nor mBA"}},
        {p.refused, {}, {kRefusedA2B, kRefusedB2A}},
        {p.none,
         {},
         {"A2B0 not found in the tag directory", "B2A0 not found in the tag directory"}},
    };
    // The plain run is made first; the same args plus --verbose must then give its output plus the
    // expected lines.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"tags", c.profile};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun plain = RunCli(dir, args);
        args.push_back("--verbose");
        const CliRun verbose = RunCli(dir, args);
        ASSERT_EQ(verbose.status, 0) << verbose.err;
        std::string expected = plain.out;
        for (const std::string& line : c.lastLines)
            expected += line + "\n";
        EXPECT_EQ(verbose.out, expected);
    }
    // An unknown option gives status 2.
    EXPECT_EQ(RunCli(dir, {"tags", p.none, "--loud"}).status, 2);
}

// Profiling tools point several intents at one table; an edit saved through one of them changes
// them all, so every saving command says so, then saves without changing the layout.
TEST(CliSharedData, SavingCommandsSayWhichIntentsChangeToo) {
    TempDir dir;
    const Bytes b2a =
        EncodeLutTag(WithPatternValues({.gridPoints = 3, .inEntries = 4, .outEntries = 4}));
    Bytes profile = BuildProfile({{"A2B0", EncodeLutTag(WithPatternValues({}))},
                                  {"B2A0", b2a},
                                  {"B2A1", Bytes(8, 0)},
                                  {"B2A2", Bytes(8, 0)}});
    // B2A1 and B2A2 get B2A0's offset (byte 4) and size (byte 8), so three directory entries name
    // one table.
    for (int entry : {2, 3}) {
        PutBE32(profile, DirectoryEntry(entry) + 4, GetBE32(profile, DirectoryEntry(1) + 4));
        PutBE32(profile, DirectoryEntry(entry) + 8, GetBE32(profile, DirectoryEntry(1) + 8));
    }
    WriteBytes(dir / "in.icm", profile);
    GeneratorSettings settings;
    WriteSettingsFile(dir / "s.ini", settings);
    const std::string in = (dir / "in.icm").string(), out = (dir / "out.icm").string();
    const std::string warning =
        "B2A0 shares its data with B2A1 and B2A2: saving changes those intents too.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The B2A edits warn once, before anything else is printed. Wiping a2b-in does not warn, since
    // A2B0 shares with nothing. build prints "cast3" before its warning.
    const Case cases[] = {
        {{"save", in, out}, warning},
        {{"wipe", in, "b2a-in,b2a-out", out}, warning + "clut type 2\nclut type 2\n"},
        {{"wipe", in, "a2b-in", out}, "clut type 2\n"},
        {{"build", in, (dir / "s.ini").string(), out}, "cast3\n" + warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        const Bytes saved = ReadBytes(dir / "out.icm");
        // The saved file keeps its size, and the header and four-entry directory keep the same
        // bytes.
        ASSERT_EQ(saved.size(), profile.size());
        EXPECT_TRUE(std::equal(profile.begin(), profile.begin() + DirectoryEntry(4), saved.begin()))
            << "header and directory stay as they were";
    }

    // The same from a profile whose intents Little CMS linked: both records warn, the edit
    // reaches every linked intent, which Little CMS still reads as one table.
    WriteLcmsLutProfile(dir / "linked.icm", {.gridPoints = 3, .linkedIntents = true});
    const CliRun wipe = RunCli(dir, {"wipe", (dir / "linked.icm").string(), "b2a-out", out});
    EXPECT_EQ(wipe.status, 0) << wipe.err;
    EXPECT_EQ(wipe.err,
              "B2A0 shares its data with B2A1 and B2A2: saving changes those intents too.\n"
              "clut type 2\n");
    EXPECT_EQ(ReadBytes(dir / "out.icm").size(), ReadBytes(dir / "linked.icm").size());
    const LcmsLut wiped0 = ReadLcmsLut(dir / "out.icm", false);
    EXPECT_EQ(wiped0.outCurves[0][1023], 65535);
    // 65535 / 1023 is about 64.06, so entry 1 is 64.
    EXPECT_EQ(wiped0.outCurves[0][1], 64) << "identity: 65535 spread over 1024 entries";
    // The file is reopened with Little CMS to check that the links survive the save.
    cmsHPROFILE saved = cmsOpenProfileFromFile((dir / "out.icm").c_str(), "r");
    ASSERT_NE(saved, nullptr);
    // Little CMS links each entry to the first one before it with the same data.
    EXPECT_EQ(cmsTagLinkedTo(saved, cmsSigBToA1Tag), cmsSigBToA0Tag);
    EXPECT_EQ(cmsTagLinkedTo(saved, cmsSigBToA2Tag), cmsSigBToA1Tag);
    cmsCloseProfile(saved);
}

}  // namespace
}  // namespace huecast
