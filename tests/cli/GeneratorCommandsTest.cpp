// huecast-cli build and previews on real files.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "clutgen/ClutBuilder.h"
#include "clutgen/SettingsFile.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

TEST(CliBuild, WritesTheGeneratedClutIntoTheB2ATag) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "in.icm", {.gridPoints = 9});
    GeneratorSettings settings;
    // Each control is moved off its default, so the rebuilt CLUT differs from the table it
    // replaces.
    settings.SpinSat = 80;
    settings.Spingamma = 220;
    settings.SpintrimHiA = 4;
    settings.hueShift = {10, 0, -20, 0, 30, 0};
    settings.hueLum = {100, 90, 100, 110, 100, 100};
    WriteSettingsFile(dir / "s.ini", settings);

    const CliRun run = RunCli(dir, {"build", (dir / "in.icm").string(), (dir / "s.ini").string(),
                                    (dir / "out.icm").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // On success, stderr carries only this line.
    EXPECT_EQ(run.err, "cast3\n");

    // Little CMS reads the saved tag back; every node holds what the builder computes for it.
    const LcmsLut b2a = ReadLcmsLut(dir / "out.icm", false);
    // The rebuilt table keeps the input profile's grid of 9 points.
    ASSERT_EQ(b2a.gridPoints, 9);
    const HueTables tables = DeriveHueTables(settings);
    ColorRegisters reg;
    for (const auto& node : b2a.nodes) {
        // For every node, the expected value is recomputed directly from the same settings, hue
        // tables, gamma 2.2 and grid size, using that node's three indices.
        const auto expected = ComputeClutNode(reg, settings, tables, 2.2, 9, node.index[0],
                                              node.index[1], node.index[2]);
        ASSERT_EQ(node.value, expected) << node.index[0] << node.index[1] << node.index[2];
    }
    // Everything else of the profile is as it was.
    const LcmsLut before = ReadLcmsLut(dir / "in.icm", false);
    // The B2A input and output curves must come through untouched; only the CLUT is replaced.
    EXPECT_EQ(b2a.inCurves, before.inCurves);
    EXPECT_EQ(b2a.outCurves, before.outCurves);
    // The A2B table keeps its node count.
    EXPECT_EQ(ReadLcmsLut(dir / "out.icm", true).nodes.size(),
              ReadLcmsLut(dir / "in.icm", true).nodes.size());
    // An equal file size shows the tag was rewritten without growing or shrinking the profile.
    EXPECT_EQ(ReadBytes(dir / "out.icm").size(), ReadBytes(dir / "in.icm").size());
}

// --base picks what the new table is built on; the log says what it did. On a printer the
// formulas make the round trip much worse, and the log says that too.
TEST(CliBuild, TheBaseIsChosenAndSaid) {
    TempDir dir;
    const std::string printer = PrinterProfile().string();
    // Default settings leave every control untouched, which the byte-for-byte check at the end
    // relies on.
    WriteSettingsFile(dir / "s.ini", GeneratorSettings{});
    const std::string settings = (dir / "s.ini").string(), out = (dir / "out.icm").string();
    struct Case {
        std::vector<std::string> extra;
        int status;
        std::string lastLine;  // the last line on stdout, or the start of stderr's usage line
    };
    // With no --base the formulas are used, and on this printer profile the log reports a worse
    // round trip. An unknown base is a usage error with status 2.
    const Case cases[] = {
        {{"--base", "profile"}, 0, "B2A0 CLUT rebuilt from the profile's own table: 17^3 nodes"},
        {{"--base", "device"},
         0,
         "B2A0 CLUT rebuilt from the device (A2B0 inverted): 17^3 nodes, "},
        {{}, 0, "Build Table on the formulas made the round trip worse: mean "},
        {{"--base", "everything"},
         2,
         "huecast-cli: build: --base takes formulas, profile or device, not 'everything'"},
    };
    for (const Case& c : cases) {
        // extra[1] is the value given to --base.
        SCOPED_TRACE(c.extra.empty() ? "formulas" : c.extra[1]);
        std::vector<std::string> args = {"build", printer, settings, out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Failing cases are matched on the start of stderr and have no stdout line to check.
        if (c.status != 0) {
            EXPECT_EQ(run.err.substr(0, c.lastLine.size()), c.lastLine);
            continue;
        }
        // Drops the final newline. If no newline remains, rfind returns npos, and adding 1 wraps
        // to 0, so the whole output is taken.
        const std::string out = run.out.substr(0, run.out.size() - 1);
        const std::string last = out.substr(out.rfind('\n') + 1);
        EXPECT_EQ(last.substr(0, c.lastLine.size()), c.lastLine) << run.out;
    }
    // The profile base with untouched controls gives the table back.
    ASSERT_EQ(RunCli(dir, {"build", printer, settings, out, "--base", "profile"}).status, 0);
    // Building on the profile's own table with default controls reproduces the input file exactly.
    EXPECT_EQ(ReadBytes(out), ReadBytes(printer));
}

TEST(CliBuild, EightBitB2AIsNotSupportedAndNothingIsWritten) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "in8.icm", {.eightBit = true, .gridPoints = 5});
    WriteSettingsFile(dir / "s.ini", GeneratorSettings{});
    const CliRun run = RunCli(dir, {"build", (dir / "in8.icm").string(), (dir / "s.ini").string(),
                                    (dir / "o.icm").string()});
    // Status 1 is a run-time failure, not a usage error, and no output file may be created.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "cast3\nhuecast-cli: " + (dir / "in8.icm").string() +
                           ": CLUT type 1 not supported\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "o.icm"));

    // The third line, "x", is not a number, so the parse fails there.
    WriteBytes(dir / "bad.ini", {'h', 'u', 'e', 'c', 'a', 's', 't', '3', '\n', 'g', 'a', 'm', 'm',
                                 'a', '\n', 'x', '\n'});
    const CliRun bad = RunCli(dir, {"build", (dir / "in8.icm").string(), (dir / "bad.ini").string(),
                                    (dir / "o.icm").string()});
    EXPECT_EQ(bad.status, 1);
    // Here the settings error is reported instead of the 8-bit CLUT error, so the settings file is
    // read before the profile's B2A type is checked.
    EXPECT_EQ(bad.err, "cast3\nhuecast-cli: " + (dir / "bad.ini").string() +
                           ": line 3: Invalid numeric input\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "o.icm"));
}

TEST(CliPreviews, WritesTheThreePreviews) {
    TempDir dir;
    const CliRun run = RunCli(dir, {"previews", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without a settings file, the previews are drawn from default settings.
    const Raster saturation = DecodeWithQImage(dir / "saturation.png", "png");
    const Raster hue = DecodeWithQImage(dir / "hue.png", "png");
    const Raster gray = DecodeWithQImage(dir / "graybalance.png", "png");
    EXPECT_EQ(saturation.width, 769);
    EXPECT_EQ(saturation.height, 33);
    // Under default settings the hue preview is identical to the saturation preview.
    EXPECT_EQ(hue, saturation);
    EXPECT_EQ(gray.width, 257);
    EXPECT_EQ(gray.height, 33);
    // Bytes 3 to 5 of row 5 are the second pixel of that row.
    EXPECT_EQ(std::vector<uint8_t>(saturation.row(5) + 3, saturation.row(5) + 6),
              (std::vector<uint8_t>{0, 98, 132}));

    GeneratorSettings grey;
    // Zero saturation should leave the ring grey, so the first and third channels of the sampled
    // pixel must match.
    grey.SpinSat = 0;
    WriteSettingsFile(dir / "grey.ini", grey);
    const CliRun fromFile =
        RunCli(dir, {"previews", (dir / "grey.ini").string(), dir.path().string()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "cast3\n");
    const Raster greyRing = DecodeWithQImage(dir / "saturation.png", "png");
    EXPECT_EQ(greyRing.row(5)[3], greyRing.row(5)[5]);

    // A missing folder argument is a usage error.
    EXPECT_EQ(RunCli(dir, {"previews"}).status, 2);
    // A folder that does not exist is made, with its parents.
    const CliRun made = RunCli(dir, {"previews", (dir / "new/deeper").string()});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(DecodeWithQImage(dir / "new/deeper/hue.png", "png"), hue);
    WriteBytes(dir / "file", {'x'});
    // A path naming an existing file is refused with status 1, not replaced with a folder.
    const CliRun onFile = RunCli(dir, {"previews", (dir / "file").string()});
    EXPECT_EQ(onFile.status, 1);
    EXPECT_EQ(onFile.err.rfind("huecast-cli: " + (dir / "file").string() + " is not a folder", 0),
              0u)
        << onFile.err;
}

}  // namespace
}  // namespace huecast
