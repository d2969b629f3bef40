// huecast-cli proof on a real printer profile.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

const std::string kPrinter = std::string(HUECAST_FIXTURES) + "/printer/printer-qm.icc";

TEST(CliProof, WritesThePrintAndSaysHowMuchIsOutOfGamut) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 30, PatternRgb(40, 30)));
    const std::string photo = (dir / "photo.bmp").string(), out = (dir / "proof.png").string();
    const CliRun plain = RunCli(dir, {"proof", kPrinter, photo, out});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.rfind("proof: ", 0), 0u) << plain.err;
    EXPECT_NE(plain.err.find(" of 120000 pixels ("), std::string::npos) << plain.err;
    const Raster shown = DecodeWithQImage(out, "png");
    EXPECT_EQ(shown.width, 400);

    const CliRun warned =
        RunCli(dir, {"proof", kPrinter, photo, out, "--gamut-warning", "3", "--intent", "1"});
    ASSERT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("by more than 3 CIEDE2000"), std::string::npos) << warned.err;
    const Raster painted = DecodeWithQImage(out, "png");
    int grey = 0;
    for (size_t i = 0; i + 2 < painted.bytes.size(); i += 3)
        grey +=
            painted.bytes[i] == 128 && painted.bytes[i + 1] == 128 && painted.bytes[i + 2] == 128;
    EXPECT_GT(grey, 0);
}

TEST(CliProof, RefusalsNameTheirFile) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 4, 3, PatternRgb(4, 3)));
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    WriteBytes(dir / "junk.icc", Bytes(300, 0x41));
    const std::string photo = (dir / "photo.bmp").string(), out = (dir / "o.png").string();
    const std::string srgb = (dir / "srgb.icm").string(), junk = (dir / "junk.icc").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"proof", srgb, photo, out, "--intent", "2"},
         1,
         "huecast-cli: " + srgb + ": no A2B2 tag: the proof needs A2B2 and B2A2\n"},
        {{"proof", kPrinter, photo, out, "--source", junk},
         1,
         "huecast-cli: " + junk + ": the picture's profile: Little CMS cannot open it\n"},
        {{"proof", kPrinter, photo, out, "--gamut-warning", "0"},
         2,
         "huecast-cli: proof: --gamut-warning takes a CIEDE2000 above 0, not '0'"},
        {{"proof", kPrinter, photo, (dir / "o.gif").string()},
         2,
         "huecast-cli: proof: OUT must end in "},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace huecast
