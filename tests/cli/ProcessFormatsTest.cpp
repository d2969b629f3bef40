// process writes PNG, BMP, TIFF and JPEG by the output's extension, with --compress for TIFF and
// --quality for JPEG: each file read back by its own library holds the PNG output's picture.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "imagefile/ReadBack.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Gentle ramps, so the processed picture stays smooth enough for JPEG to keep it closely.
Bytes SmoothRgb(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {uint8_t(40 + x * 4), uint8_t(60 + y * 4), uint8_t(128 + x - y)});
    return rgb;
}

// Only the formulas run (--a2b none --b2a none), so the processed picture is as smooth as the
// input and a JPEG of it stays close.
const std::vector<std::string> kFormulasOnly = {"--full-size", "--a2b", "none", "--b2a", "none"};

struct Inputs {
    std::string profile, image;
};

Inputs WriteInputs(const TempDir& dir) {
    WriteLcmsLutProfile(dir / "p.icm", {});
    WriteBytes(dir / "in.bmp", BuildBmp(24, 37, 23, SmoothRgb(37, 23)));
    return {(dir / "p.icm").string(), (dir / "in.bmp").string()};
}

TEST(CliProcessFormats, EveryFormatHoldsThePngOutputsPicture) {
    TempDir dir;
    const Inputs in = WriteInputs(dir);
    std::vector<std::string> args = {"process", in.profile, in.image, (dir / "ref.png").string()};
    args.insert(args.end(), kFormulasOnly.begin(), kFormulasOnly.end());
    const CliRun png = RunCli(dir, args);
    ASSERT_EQ(png.status, 0) << png.err;
    const Raster reference = ReadBack(dir / "ref.png");
    ASSERT_EQ(reference.width, 37);
    ASSERT_EQ(reference.height, 23);

    struct Case {
        std::string name;
        std::vector<std::string> options;
        int tolerance;  // largest channel difference from the PNG output
    };
    const Case cases[] = {
        {"out.bmp", {}, 0},
        {"out.tif", {}, 0},
        {"lzw.TIFF", {"--compress", "lzw"}, 0},
        {"deflate.Tif", {"--compress", "deflate"}, 0},
        {"out.jpg", {}, 6},
        {"q50.JPEG", {"--quality", "50"}, 16},
        {"q100.jpeg", {"--quality", "100"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        args = {"process", in.profile, in.image, (dir / c.name).string()};
        args.insert(args.end(), kFormulasOnly.begin(), kFormulasOnly.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_LE(MaxChannelDifference(ReadBack(dir / c.name), reference), c.tolerance);
    }
    TiffFacts facts;
    ReadTiffWithLibtiff(dir / "lzw.TIFF", &facts);
    EXPECT_EQ(facts.compression, 5);  // LZW
    ReadTiffWithLibtiff(dir / "deflate.Tif", &facts);
    EXPECT_EQ(facts.compression, 8);  // Adobe Deflate
    ReadTiffWithLibtiff(dir / "out.tif", &facts);
    EXPECT_EQ(facts.compression, 1);  // none
    EXPECT_LT(std::filesystem::file_size(dir / "q50.JPEG"),
              std::filesystem::file_size(dir / "out.jpg"));
}

TEST(CliProcessFormats, OptionsThatDoNotFitTheOutputAreUsageErrors) {
    TempDir dir;
    const Inputs in = WriteInputs(dir);
    struct Case {
        std::string out;
        std::vector<std::string> options;
        std::string firstLine;  // after "huecast-cli: "
    };
    const auto path = [&](const char* name) { return (dir / name).string(); };
    const auto onlyFor = [&](const std::string& option, const std::string& output,
                             const char* name) {
        return "process: " + option + " applies to " + output + " only, not '" + path(name) + "'";
    };
    const std::string quality = "process: --quality takes a whole number from 1 to 100, not ";
    const Case cases[] = {
        {path("o.jpg"),
         {"--compress", "lzw"},
         onlyFor("--compress", "TIFF output (.tif, .tiff)", "o.jpg")},
        {path("o.png"),
         {"--compress", "deflate"},
         onlyFor("--compress", "TIFF output (.tif, .tiff)", "o.png")},
        {path("o.tif"),
         {"--compress", "zip"},
         "process: --compress takes lzw or deflate, not 'zip'"},
        {path("o.tif"), {"--compress"}, "--compress needs lzw or deflate"},
        {path("o.tif"),
         {"--quality", "90"},
         onlyFor("--quality", "JPEG output (.jpg, .jpeg)", "o.tif")},
        {path("o.bmp"),
         {"--quality", "90"},
         onlyFor("--quality", "JPEG output (.jpg, .jpeg)", "o.bmp")},
        {path("o.jpg"), {"--quality", "0"}, quality + "'0'"},
        {path("o.jpg"), {"--quality", "101"}, quality + "'101'"},
        {path("o.jpg"), {"--quality", "x"}, quality + "'x'"},
        {path("o.jpg"), {"--quality", "9.5"}, quality + "'9.5'"},
        {path("o.jpg"), {"--quality", ""}, quality + "''"},
        {path("o.jpg"), {"--quality"}, "--quality needs a number from 1 to 100"},
        {path("o.gif"),
         {},
         "process: OUT must end in .png, .bmp, .tif, .tiff, .jpg or .jpeg, not '" + path("o.gif") +
             "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        std::vector<std::string> args = {"process", in.profile, in.image, c.out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "huecast-cli: " + c.firstLine);
        EXPECT_NE(run.err.find("usage: huecast-cli"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(c.out));
    }
}

// `ulimit -f` in the shell that runs huecast-cli: the TIFF and JPEG writers end in "Disk full"
// like every other save, the old file stays and no temporary file is left. The formulas alone
// keep the noise noisy, so the JPEG too is far larger than the limit.
TEST(CliProcessFormats, AFileSizeLimitEndsInDiskFullWithTheOldFileKept) {
    for (const char* name : {"out.tif", "out.jpg"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WriteLcmsLutProfile(dir / "p.icm", {});
        Bytes noise(200 * 200 * 3);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        WriteBytes(dir / "in.bmp", BuildBmp(24, 200, 200, noise));
        WriteBytes(dir / name, {'o', 'l', 'd'});
        const std::string errPath = (dir / "err.txt").string(), profile = (dir / "p.icm").string(),
                          image = (dir / "in.bmp").string(), out = (dir / name).string();
        const int status = RunCliUnderFileSizeLimit(
            {"process", profile, image, out, "--full-size", "--a2b", "none", "--b2a", "none"},
            16384, errPath);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ReadText(dir / "err.txt"), "huecast-cli: " + out + ": Disk full\n");
        EXPECT_EQ(ReadText(dir / name), "old");
        EXPECT_EQ(FolderEntries(dir.path()),
                  (std::vector<std::string>{"err.txt", "in.bmp", name, "p.icm"}));
    }
}

}  // namespace
}  // namespace huecast
