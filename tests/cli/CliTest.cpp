// huecast-cli run as a user runs it: the built binary on real files.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "clutgen/SettingsFile.h"
#include "color/PixelTest.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

TEST(CliTags, PrintsTheLoadProfileLines) {
    TempDir dir;
    // The directory holds desc at index 0, A2B0 (a lut8, type mft1) at 1 and B2A0 at 2; the 12
    // zero bytes only give desc some data.
    const Bytes bytes = BuildProfile({{"desc", Bytes(12, 0)},
                                      {"A2B0", EncodeLutTag(WithPatternValues({.type = "mft1"}))},
                                      {"B2A0", EncodeLutTag(WithPatternValues({}))}});
    WriteBytes(dir / "p.icm", bytes);
    const CliRun run = RunCli(dir, {"tags", (dir / "p.icm").string()});
    EXPECT_EQ(run.status, 0);
    // Reads a big-endian 32-bit field of directory entry i: field 4 is the data offset and field 8
    // its size, the two numbers printed for each CLUT.
    const auto entry = [&](int i, int field) {
        return std::to_string(GetBE32(bytes, DirectoryEntry(i) + field));
    };
    // The size comes first, then the signatures in directory order, then B2A0 handled before A2B0,
    // each with its directory index, offset and size, and a closing done.
    EXPECT_EQ(run.out, "size = " + std::to_string(bytes.size()) +
                           "\ndesc\nA2B0\nB2A0\nProcess Clut B2A0\nindex = 2 data @ " +
                           entry(2, 4) + " size = " + entry(2, 8) +
                           "\nProcess Clut A2B0\nindex = 1 data @ " + entry(1, 4) +
                           " size = " + entry(1, 8) + "\ndone\n");
    EXPECT_EQ(run.err, "");
}

// A directory's signatures are bytes from the file: a terminal escape or a NUL is printed as
// "\xHH", also where a tag is said to share data.
TEST(CliTags, PrintsSignaturesEscaped) {
    TempDir dir;
    // Signatures are built as 4-character strings; the explicit length keeps the NULs of the
    // third, where a plain literal would end.
    Bytes bytes = BuildProfile({{"A2B0", EncodeLutTag(WithPatternValues({}))},
                                {std::string("\x1b[2J", 4), Bytes(12, 0)},
                                {std::string("\0\0\xff\x9b", 4), Bytes(12, 0)}});
    // Entry 2's offset is overwritten with entry 0's, so the third tag points at A2B0's data and
    // --verbose reports the sharing.
    PutBE32(bytes, DirectoryEntry(2) + 4,
            GetBE32(bytes, DirectoryEntry(0) + 4));  // shares A2B0's data
    WriteBytes(dir / "p.icm", bytes);
    const CliRun run = RunCli(dir, {"tags", (dir / "p.icm").string(), "--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Bytes outside printable ASCII come out as a backslash, x and two uppercase hex digits, while
    // "[2J" stays as it is; the escaped lines follow A2B0's in directory order.
    EXPECT_NE(run.out.find("\nA2B0\n\\x1B[2J\n\\x00\\x00\\xFF\\x9B\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("A2B0 shares its data with \\x00\\x00\\xFF\\x9B\n"), std::string::npos)
        << run.out;
    // Neither a raw escape nor a raw NUL reaches stdout anywhere, not only in the lines searched
    // above.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\0'), std::string::npos);
}

TEST(CliSave, WritesTheLittleCmsProfileBackUnchanged) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "in.icm", {});
    // A profile written by Little CMS is saved byte for byte, with no tag reordered or rewritten.
    const CliRun run = RunCli(dir, {"save", (dir / "in.icm").string(), (dir / "out.icm").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out.icm"), ReadBytes(dir / "in.icm"));
}

TEST(CliWipe, ResetsTheNamedTablesAndSaysTheClutType) {
    TempDir dir;
    // A2B0 is a lut8 and B2A0 gets 3 input and 4 output table entries; stderr names the CLUT type
    // of each table wiped, 1 for the lut8 A2B0, then 2 for B2A0.
    WriteBytes(dir / "in.icm",
               BuildLutProfile({.type = "mft1"}, {.inEntries = 3, .outEntries = 4}));
    const CliRun run = RunCli(
        dir, {"wipe", (dir / "in.icm").string(), "a2b-out,b2a-in", (dir / "w.icm").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "clut type 1\nclut type 2\n");

    const CliRun tags = RunCli(dir, {"tags", (dir / "w.icm").string()});
    EXPECT_EQ(tags.status, 0);
    const Bytes wiped = ReadBytes(dir / "w.icm");
    // BuildLutProfile puts A2B0 at directory entry 0 and B2A0 at 1; the offsets read there locate
    // each tag in the wiped file.
    const size_t a2b = GetBE32(wiped, DirectoryEntry(0) + 4);
    const size_t b2a = GetBE32(wiped, DirectoryEntry(1) + 4);
    // In a lut8 the output tables follow a 48-byte header, three 256-byte input tables and the
    // CLUT, here 3 * 8 bytes; 2 * 256 bytes further on is the third output table, which after
    // a2b-out must be the identity 0 to 255.
    const size_t a2bOut = a2b + 48 + 3 * 256 + 3 * 8;
    for (int e = 0; e < 256; ++e)
        ASSERT_EQ(wiped[a2bOut + 2 * 256 + e], e);
    // b2a input tables: 3 entries each, 0, 32768 (32767.5 to even), 65535.
    const Bytes expected = {0, 0, 0x80, 0x00, 0xFF, 0xFF};
    // A lut16's input tables start after a 52-byte header; with 3 two-byte entries each, bytes 52
    // to 58 hold the first channel's table and 64 to 70 the third's.
    EXPECT_EQ(Bytes(wiped.begin() + b2a + 52, wiped.begin() + b2a + 58), expected);
    EXPECT_EQ(Bytes(wiped.begin() + b2a + 64, wiped.begin() + b2a + 70), expected);
}

TEST(CliErrors, UsageAndFailuresHaveTheirExitCodes) {
    TempDir dir;
    // 100 zero bytes are too short to be a profile; both tags and save are run on this file below.
    WriteBytes(dir / "short.icm", Bytes(100, 0));
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    WriteSettingsFile(dir / "s.ini", GeneratorSettings{});
    WriteBytes(dir / "img.bmp", BuildBmp(24, 2, 1, {10, 20, 30, 200, 100, 50}));
    WriteBytes(dir / "bad.ini", {'h', 'u', 'e', 'c', 'a', 's', 't', '3', '\n', 't', 'r', 'i', 'm',
                                 '\n', '5', '\n', 'x', '\n'});
    const std::string bad = (dir / "bad.ini").string();
    // Nothing named absent exists, so absent + ".bmp" is a missing file and absent + "/o.png" lies
    // in a missing folder.
    const std::string p = (dir / "p.icm").string(), s = (dir / "s.ini").string(),
                      img = (dir / "img.bmp").string(), absent = (dir / "absent").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    };
    // With several paths on the line, the message names the one at fault.
    const Case cases[] = {
        {{"process", p, absent + ".bmp", (dir / "o.png").string()},
         1,
         "huecast-cli: " + absent + ".bmp: File not found\n"},
        {{"process", p, img, absent + "/o.png"},
         1,
         "huecast-cli: " + absent + "/o.png: File not found\n"},
        {{"save", p, absent + "/x.icc"}, 1, "huecast-cli: " + absent + "/x.icc: File not found\n"},
        {{"build", absent + ".icm", s, (dir / "o.icm").string()},
         1,
         "huecast-cli: " + absent + ".icm: File not found\n"},
        {{"build", p, absent + ".ini", (dir / "o.icm").string()},
         1,
         "huecast-cli: " + absent + ".ini: File not found\n"},
        {{"build", p, s, absent + "/o.icm"},
         1,
         "cast3\nhuecast-cli: " + absent +
             "/o.icm: File not found\n"},  // the settings file's version first
        {{}, 2, "usage: huecast-cli"},
        {{"frobnicate"}, 2, "huecast-cli: unknown command 'frobnicate'"},
        {{"tags"}, 2, "huecast-cli: tags takes 1 argument (PROFILE), not 0"},
        {{"save", p}, 2, "huecast-cli: save takes 2 arguments (PROFILE OUT.icm), not 1"},
        {{"previews"},
         2,
         "huecast-cli: previews takes 1 or 2 arguments ([SETTINGS.ini] OUTDIR), not 0"},
        {{"build", p, bad, (dir / "o.icm").string()},
         1,
         "cast3\nhuecast-cli: " + bad + ": line 4: Invalid numeric input\n"},
        {{"wipe", "x.icm", "a2b-sideways", "y.icm"},
         2,
         "huecast-cli: wipe: unknown table 'a2b-sideways'"},
        {{"process", p, img, (dir / "o.png").string(), "--ful-size"},
         2,
         "huecast-cli: process: unknown option '--ful-size'"},
        {{"pixel", p, "1", "2", "3", "--a2b"}, 2, "huecast-cli: --a2b needs a stage list"},
        {{"tags", (dir / "missing.icm").string()},
         1,
         "huecast-cli: " + (dir / "missing.icm").string() + ": File not found\n"},
        {{"tags", (dir / "short.icm").string()},
         1,
         "huecast-cli: " + (dir / "short.icm").string() + " is too short"},
        {{"save", (dir / "short.icm").string(), (dir / "o.icm").string()},
         1,
         "huecast-cli: " + (dir / "short.icm").string()},
    };
    // Each case checks the status, 1 for a failure on a file and 2 for a usage error, and that
    // stderr begins with errStart.
    for (const auto& c : cases) {
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
    }
    // Every command names an option it does not know, the same way.
    for (const char* command : {"tags", "save", "wipe", "pixel", "process", "curves", "slice",
                                "build", "previews", "report"}) {
        // For tags the unknown option is the only fault; the other commands also get too few
        // arguments, yet the first line names the option.
        const CliRun run = RunCli(dir, {command, p, "--bogus"});
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "huecast-cli: " + std::string(command) + ": unknown option '--bogus'");
    }
    // No failing case, build included, leaves o.icm behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.icm"));

    // --help exits with status 0 and prints the command lines on stdout.
    const CliRun help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"tags PROFILE", "save PROFILE", "wipe PROFILE WHICH"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// Gives the lines the library itself produces for one pixel, for comparison with what the CLI
// prints: the profile is loaded with a log of its own that stays out of the result, RunPixelTest
// runs the chosen A2B stages, and each logged line is ended by a newline.
std::string LibraryPixelLines(const std::filesystem::path& profile, std::array<int, 3> rgb,
                              StageSwitches stages, bool labMode) {
    auto store = std::make_unique<ProfileStore>();
    LineLog loadLog, log;
    LoadProfile(profile, *store, loadLog);
    ColorRegisters reg;
    reg.LabMode = labMode;
    RunPixelTest(reg, store->a2b, stages, rgb, log);
    std::string text;
    for (const auto& line : log.lines)
        text += line + "\n";
    return text;
}

TEST(CliPixel, PrintsTheFourLinesForEveryStageCombination) {
    TempDir dir;
    const auto profile = dir / "lcms.icm";
    WriteLcmsLutProfile(profile, {.gridPoints = 17});
    const char* names[] = {"matrix", "in", "clut", "out"};
    // The 16 masks cover every on/off combination of the four stages, bit s standing for names[s]:
    // mask 5 sets bits 0 and 2 and gives "matrix,clut", and mask 0 gives "none".
    for (int mask = 0; mask < 16; ++mask) {
        std::string list;
        for (int s = 0; s < 4; ++s)
            if (mask & (1 << s))
                list += std::string(list.empty() ? "" : ",") + names[s];
        if (list.empty())
            list = "none";
        // StageSwitches takes the stages in the same bit order, so the library runs the stages the
        // list asks the CLI for.
        const StageSwitches stages{bool(mask & 1), bool(mask & 2), bool(mask & 4), bool(mask & 8)};
        // Lab is the default; --xyz asks for XYZ, matching labMode false in the library call.
        for (bool lab : {true, false}) {
            std::vector<std::string> args = {"pixel", profile.string(), "200", "100",
                                             "50",    "--a2b",          list};
            if (!lab)
                args.push_back("--xyz");
            const CliRun run = RunCli(dir, args);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, LibraryPixelLines(profile, {200, 100, 50}, stages, lab))
                << list << " lab " << lab;
            EXPECT_EQ(run.err, "");
        }
    }
    const CliRun startup = RunCli(dir, {"pixel", profile.string(), "200", "100", "50"});
    // With no --a2b the default stages run; each byte is scaled by 256 (200 gives 51200), and the
    // 34 characters are the 22 of the RGB line and the first 12 of the Lab line.
    EXPECT_EQ(startup.out.substr(0, 34), "RGB 51200 25600 12800\nLab 53.42876");
}

// A lut8 A2B0's CLUT bytes read on the 8-bit scale: lightness as Little CMS reads the node, a*
// and b* on the side of neutral Little CMS puts them (a white node is not L 0.4, a -99.6).
TEST(CliPixel, ReadsALut8ClutNodeAsLittleCmsDoes) {
    TempDir dir;
    const auto profile = dir / "lut8.icm";
    // 5 grid points 64 apart give node inputs 0, 64, 128, 192 and 256; the std::min calls below
    // send 256 as 255, the largest byte.
    WriteLcmsLutProfile(profile, {.eightBit = true, .gridPoints = 5});
    const LcmsLut lcms = ReadLcmsLut(profile, true);
    for (const auto& node : lcms.nodes) {
        const std::array<int, 3> rgb = {node.index[0] * 64, node.index[1] * 64, node.index[2] * 64};
        SCOPED_TRACE(std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                     std::to_string(rgb[2]));
        const CliRun run =
            RunCli(dir, {"pixel", profile.string(), std::to_string(std::min(rgb[0], 255)),
                         std::to_string(std::min(rgb[1], 255)),
                         std::to_string(std::min(rgb[2], 255)), "--a2b", "clut"});
        ASSERT_EQ(run.status, 0) << run.err;
        double l = 0, a = 0, b = 0;
        // The search starts at a newline, so the numbers parsed are those of the Lab line and not
        // of the RGB line above it.
        const size_t at = run.out.find("\nLab ");
        ASSERT_NE(at, std::string::npos) << run.out;
        ASSERT_EQ(std::sscanf(run.out.c_str() + at, "\nLab %lf %lf %lf", &l, &a, &b), 3) << run.out;
        // Lightness must match the node's 16-bit value on the 0 to 100 scale almost exactly.
        EXPECT_NEAR(l, node.value[0] / 65535.0 * 100, 1e-9);
        // a* and b* are the node values on the 8-bit scale less 128, so 32896 / 257 = 128 gives 0;
        // a tolerance of 1 plus a quarter of the value checks only the side of neutral and the
        // rough size.
        const double lcmsA = node.value[1] / 257.0 - 128, lcmsB = node.value[2] / 257.0 - 128;
        EXPECT_NEAR(a, lcmsA, 1 + std::abs(lcmsA) * 0.25);
        EXPECT_NEAR(b, lcmsB, 1 + std::abs(lcmsB) * 0.25);
    }
}

TEST(CliPixel, WarnsWhenCheckedStagesHaveNoTables) {
    TempDir dir;
    // The profile has a desc tag and no A2B0, so the stages asked for have no tables.
    WriteBytes(dir / "none.icm", BuildProfile({{"desc", Bytes(12, 0)}}));
    const CliRun run =
        RunCli(dir, {"pixel", (dir / "none.icm").string(), "1", "2", "3", "--a2b", "in,out"});
    // The missing tables are only warned about: status stays 0 and the pixel is still printed.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "A2B0 not found in the tag directory: the checked in table and out table stages pass "
              "colours through unchanged.\n");
    // Channels 1, 2 and 3 times 256 give 256, 512 and 768; the 14 characters stop inside 768.
    EXPECT_EQ(run.out.substr(0, 14), "RGB 256 512 76");
}

TEST(CliPixel, RefusesChannelsThatAreNotBytes) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {});
    const std::string p = (dir / "p.icm").string();
    // Each case is a usage error: a channel outside 0 to 255, not a whole number or empty, only
    // two channels, an unknown stage "lut", or --a2b with no list.
    const std::vector<std::vector<std::string>> cases = {
        {"pixel", p, "256", "0", "0"},
        {"pixel", p, "-1", "0", "0"},
        {"pixel", p, "1.5", "0", "0"},
        {"pixel", p, "abc", "0", "0"},
        {"pixel", p, "", "0", "0"},
        {"pixel", p, "1", "2"},
        {"pixel", p, "1", "2", "3", "--a2b", "lut"},
        {"pixel", p, "1", "2", "3", "--a2b"},
    };
    for (const auto& args : cases) {
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2) << args[2] << " " << run.err;
        // A refused argument prints nothing on stdout.
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliProcess, FitsRunsBothPipelinesAndWritesTheImage) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {});
    const Bytes rgb = {200, 100, 50, 255, 255, 255};
    WriteBytes(dir / "in.bmp", BuildBmp(24, 2, 1, rgb));
    // Without --full-size the 2 by 1 picture is fitted to 400 by 200, so each input pixel fills a
    // 200-pixel-wide half; both pipelines run with no stages.
    const CliRun run = RunCli(dir, {"process", (dir / "p.icm").string(), (dir / "in.bmp").string(),
                                    (dir / "out.png").string(), "--a2b", "none", "--b2a", "none"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, 7), "size = ");
    const Raster out = DecodeWithQImage(dir / "out.png", "png");
    ASSERT_EQ(out.width, 400);
    ASSERT_EQ(out.height, 200);
    // Bytes 597 to 600 of the last row are pixel 199, the last of the left half; bytes 1197 to
    // 1200 of the first row are pixel 399, the last of the right half.
    EXPECT_EQ(std::vector<uint8_t>(out.row(199) + 597, out.row(199) + 600),
              (std::vector<uint8_t>{49, 99, 200}));
    EXPECT_EQ(std::vector<uint8_t>(out.row(0) + 1197, out.row(0) + 1200),
              (std::vector<uint8_t>{254, 255, 255}));

    // --full-size keeps the input's 2 by 1 size, and the uppercase .BMP extension still gives a
    // BMP.
    const CliRun full = RunCli(dir, {"process", (dir / "p.icm").string(), (dir / "in.bmp").string(),
                                     (dir / "full.BMP").string(), "--full-size", "--xyz"});
    ASSERT_EQ(full.status, 0) << full.err;
    const Raster fullOut = DecodeWithQImage(dir / "full.BMP", "bmp");
    EXPECT_EQ(fullOut.width, 2);
    EXPECT_EQ(fullOut.height, 1);
}

TEST(CliProcess, ProblemsGoToStderrAndNothingIsWritten) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {});
    // Only the 4-byte Intel-order TIFF header: the TIFF reader's message comes first, then the
    // program's own line that no image could be loaded.
    WriteBytes(dir / "bad.tif", {'I', 'I', 42, 0});
    WriteBytes(dir / "bad.jpg", {1, 2, 3});
    WriteBytes(dir / "ok.bmp", BuildBmp(24, 1, 1, {1, 2, 3}));
    WriteBytes(dir / "none.icm", BuildProfile({{"desc", Bytes(12, 0)}}));
    const std::string p = (dir / "p.icm").string(), out = (dir / "out.png").string();
    const CliRun tiff = RunCli(dir, {"process", p, (dir / "bad.tif").string(), out});
    EXPECT_EQ(tiff.status, 1);
    EXPECT_EQ(tiff.err, "huecast-cli: <" + (dir / "bad.tif").string() +
                            "> is not a valid TIFF file\nhuecast-cli: " +
                            (dir / "bad.tif").string() + ": no image could be loaded\n");
    const CliRun jpeg = RunCli(dir, {"process", p, (dir / "bad.jpg").string(), out});
    EXPECT_EQ(jpeg.status, 1);
    EXPECT_NE(jpeg.err.find("Not a JPEG file"), std::string::npos) << jpeg.err;
    // x.gif does not exist, yet the refusal is the unsupported type and not File not found.
    const CliRun gif = RunCli(dir, {"process", p, (dir / "x.gif").string(), out});
    EXPECT_EQ(gif.err,
              "huecast-cli: " + (dir / "x.gif").string() + ": Unsupported image type .gif\n");
    // None of the three failures creates out.png.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));

    // A GIF output, a missing output path and an unknown --b2a stage are usage errors, status 2.
    EXPECT_EQ(
        RunCli(dir, {"process", p, (dir / "ok.bmp").string(), (dir / "o.gif").string()}).status, 2);
    EXPECT_EQ(RunCli(dir, {"process", p, (dir / "ok.bmp").string()}).status, 2);
    EXPECT_EQ(RunCli(dir, {"process", p, (dir / "ok.bmp").string(), out, "--b2a", "x"}).status, 2);

    // none.icm has no B2A0: the run warns, still exits 0 and writes out.png.
    const CliRun noTables =
        RunCli(dir, {"process", (dir / "none.icm").string(), (dir / "ok.bmp").string(), out});
    EXPECT_EQ(noTables.status, 0);
    EXPECT_EQ(
        noTables.err,
        "B2A0 not found in the tag directory: the checked in table, clut and out table stages "
        "pass colours through unchanged.\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "out.png"));
}

}  // namespace
}  // namespace huecast

namespace huecast {
namespace {

using namespace huecast::test;

// --intent 1 works on A2B1 and B2A1: each command gives what it gives without --intent on a
// profile whose A2B0 and B2A0 are those tags.
TEST(CliIntent, EveryCommandThatReadsTheRecordsWorksOnTheChosenPair) {
    TempDir dir;
    // Each tag has its own grid, table sizes or type, so results drawn from different tags differ.
    const Bytes a = EncodeLutTag(WithPatternValues({.gridPoints = 3, .inEntries = 16}));
    const Bytes b = EncodeLutTag(WithPatternValues({.gridPoints = 2, .outEntries = 8}));
    const Bytes c = EncodeLutTag(WithPatternValues({.type = "mft1", .gridPoints = 4}));
    const Bytes d = EncodeLutTag(WithPatternValues({.gridPoints = 5, .inEntries = 32}));
    // four.icm holds both pairs; two.icm has c and d as its pair 0, the reference for what
    // --intent 1 must give on four.icm.
    WriteBytes(dir / "four.icm",
               BuildProfile({{"A2B0", a}, {"B2A0", b}, {"A2B1", c}, {"B2A1", d}}));
    WriteBytes(dir / "two.icm", BuildProfile({{"A2B0", c}, {"B2A0", d}}));
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 9, 7, PatternRgb(9, 7)));
    const std::string photo = (dir / "photo.bmp").string();
    struct Case {
        std::vector<std::string> args;  // PROFILE is put after the command's name
        const char* out;                // the file the command writes; nullptr: stdout
    };
    // The pixel test, curves and slices in both directions, and processing a photo; args[0] is the
    // command, and OUT marks where the written file's path goes.
    const Case cases[] = {
        {{"pixel", "200", "30", "90", "--a2b", "in,clut,out", "--trace"}, nullptr},
        {{"curves", "a2b-in", "OUT"}, "c.png"},
        {{"curves", "b2a-in", "OUT"}, "c.png"},
        {{"slice", "a2b", "2", "OUT"}, "s.png"},
        {{"slice", "b2a", "1", "OUT"}, "s.png"},
        {{"process", photo, "OUT", "--a2b", "in,clut,out"}, "p.bmp"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args[0] + " " + k.args[1]);
        // Runs the case on the named profile, with its path after the command, OUT replaced and
        // --intent 1 appended when asked; it returns the written file's bytes, or stdout when the
        // case writes no file.
        const auto run = [&](const char* profile, bool intent) {
            std::vector<std::string> args = {k.args[0], (dir / profile).string()};
            for (size_t i = 1; i < k.args.size(); ++i)
                args.push_back(k.args[i] == "OUT" ? (dir / k.out).string() : k.args[i]);
            if (intent)
                args.insert(args.end(), {"--intent", "1"});
            const CliRun result = RunCli(dir, args);
            EXPECT_EQ(result.status, 0) << result.err;
            return k.out ? ReadBytes(dir / k.out) : Bytes(result.out.begin(), result.out.end());
        };
        const Bytes chosen = run("four.icm", true);
        EXPECT_EQ(chosen, run("two.icm", false));
        // The run without --intent must differ, or the equality above would not show that the
        // intent changed which pair is used.
        EXPECT_NE(chosen, run("four.icm", false));
    }
    // A wipe of B2A1's input tables changes B2A1 and nothing else.
    const CliRun wipe = RunCli(dir, {"wipe", (dir / "four.icm").string(), "b2a-in",
                                     (dir / "w.icm").string(), "--intent", "1"});
    ASSERT_EQ(wipe.status, 0) << wipe.err;
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    // The last argument of LoadProfile chooses the pair: 1 reads A2B1 and B2A1.
    LoadProfile(dir / "w.icm", *store, log, 1);
    // B2A1, tag d, has 32 input entries; after the wipe the last one, index 31, holds the top
    // value 65535.
    EXPECT_EQ(store->b2a.inTable[0][31], 65535);
    auto pair0 = std::make_unique<ProfileStore>(), original = std::make_unique<ProfileStore>();
    LoadProfile(dir / "w.icm", *pair0, log, 0);
    LoadProfile(dir / "four.icm", *original, log, 0);
    // Pair 0 of the wiped file and of the original load with the same B2A0 input tables.
    EXPECT_EQ(pair0->b2a.inTable, original->b2a.inTable) << "B2A0 is not touched";
}

}  // namespace
}  // namespace huecast

namespace huecast {
namespace {

using namespace huecast::test;

// A v4 profile (mAB, mBA) through the commands: listed element by element, saved as it came,
// wiped in place, tested.
TEST(CliVersion4, EveryCommandTakesMabAndMbaTags) {
    TempDir dir;
    // A v4 profile whose CLUT has a different grid on each axis, 5, 3 and 4, with parametric
    // curves in places, so the listing shows both para and curv curves.
    WriteLcmsV4Profile(dir / "v4.icc", {.grid = {5, 3, 4}, .parametric = true});
    const std::string profile = (dir / "v4.icc").string();
    const CliRun tags = RunCli(dir, {"tags", profile, "--verbose"});
    ASSERT_EQ(tags.status, 0) << tags.err;
    // --verbose lists the elements of an mAB in the order A curves, CLUT, M curves, matrix, B
    // curves; the mBA line gives the same elements the other way round.
    EXPECT_NE(tags.out.find("A2B0: lutAtoB, 3 input and 3 output channels, A curves para 0/para "
                            "3/para 4, CLUT 5 x 3 x 4 of 16-bit values, M curves para 0/para "
                            "3/para 4, matrix, B curves curv 37/curv 57/curv 77\n"),
              std::string::npos)
        << tags.out;
    EXPECT_NE(tags.out.find("B2A0: lutBtoA, 3 input and 3 output channels, B curves curv 37/curv "
                            "57/curv 77, matrix, M curves para 0/para 3/para 4, CLUT 5 x 3 x 4 of "
                            "16-bit values, A curves para 0/para 3/para 4\n"),
              std::string::npos)
        << tags.out;

    ASSERT_EQ(RunCli(dir, {"save", profile, (dir / "saved.icc").string()}).status, 0);
    // save writes the v4 profile back unchanged.
    EXPECT_TRUE(ReadBytes(dir / "saved.icc") == ReadBytes(dir / "v4.icc"));
    const CliRun wipe = RunCli(dir, {"wipe", profile, "a2b-in,b2a-out", (dir / "w.icc").string()});
    ASSERT_EQ(wipe.status, 0) << wipe.err;
    // Each wiped table is reported by its v4 type name, where a lut8 or lut16 gives a number.
    EXPECT_EQ(wipe.err, "clut type lutAtoB\nclut type lutBtoA\n");
    // Same size but different bytes: the wipe rewrites the tables where they are and keeps the
    // layout.
    EXPECT_EQ(ReadBytes(dir / "w.icc").size(), ReadBytes(dir / "v4.icc").size());
    EXPECT_FALSE(ReadBytes(dir / "w.icc") == ReadBytes(dir / "v4.icc"));

    // The pixel test runs through every A2B stage of the mAB with --trace and gives no warning.
    const CliRun pixel = RunCli(
        dir, {"pixel", profile, "200", "100", "50", "--a2b", "in,clut,matrix,out", "--trace"});
    ASSERT_EQ(pixel.status, 0) << pixel.err;
    EXPECT_EQ(pixel.err, "");
}

}  // namespace
}  // namespace huecast
