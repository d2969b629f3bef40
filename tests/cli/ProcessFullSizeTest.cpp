// process --full-size on an image large enough for the whole-image colour table, written over
// its own input: the file must hold what the pixel-by-pixel definition computes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "color/ProcessImage.h"
#include "common/FileDescriptor.h"
#include "common/LogSink.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

struct FullSizeCase {
    const char* name;
    std::vector<std::string> options;
    StageSwitches a2b, b2a;
    bool labMode;
};

TEST(CliProcessFullSize, WritesWhatThePixelByPixelRunComputes) {
    constexpr int kWidth = 1024, kHeight = 1024;  // 2^20 pixels, where the table takes over
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.eightBit = false, .gridPoints = 17, .curveEntries = 4096});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "p.icm", *store, log);
    // Colours that repeat now and then among ones that do not.
    Bytes rgb = PatternRgb(kWidth, kHeight);
    for (size_t p = 0; p < rgb.size(); p += 3 * 7)
        rgb[p] = 128;
    WriteBytes(dir / "in.bmp", BuildBmp(24, kWidth, kHeight, rgb));
    const Raster input = DecodeWithQImage(dir / "in.bmp", "bmp");

    const FullSizeCase cases[] = {
        {"start-up stages with the A2B CLUT",
         {"--a2b", "clut"},
         {false, false, true, false},
         kB2AStartupStages,
         true},
        {"formulas in Lab", {"--a2b", "none", "--b2a", "none"}, {}, {}, true},
        {"every stage in XYZ",
         {"--a2b", "matrix,in,clut,out", "--b2a", "matrix,in,clut,out", "--xyz"},
         {true, true, true, true},
         {true, true, true, true},
         false},
    };
    for (const FullSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"process", (dir / "p.icm").string(),
                                         (dir / "in.bmp").string(), (dir / "out.bmp").string(),
                                         "--full-size"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;

        ColorRegisters reg;
        reg.LabMode = c.labMode;
        Raster expected;
        ProcessRasterPixelByPixel(reg, {store->a2b, c.a2b, store->b2a, c.b2a}, input, expected);
        EXPECT_EQ(DecodeWithQImage(dir / "out.bmp", "bmp"), expected);
    }
}

// An input that cannot be read is refused with the same line fitted and at full size, and no
// file appears, neither the output nor the missing input. Each FIFO is held open for reading and
// writing by the test, so that a reader that waited for a writer would not hang the suite
// (BandReaderTest checks the opening itself).
TEST(CliProcessFullSize, InputsThatCannotBeReadAreRefusedAsWhenFitted) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    struct Case {
        const char* file;
        bool fifo;
        const char* message;
    };
    const Case cases[] = {
        {"fifo.tif", true, "File access denied"},
        {"fifo.bmp", true, "File access denied"},
        {"missing.tif", false, "File not found"},
        {"missing.bmp", false, "File not found"},
    };
    for (const Case& c : cases) {
        const auto input = dir / c.file;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        }
        const FileDescriptor holder(c.fifo ? ::open(input.c_str(), O_RDWR | O_CLOEXEC) : -1);
        for (const bool fullSize : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (fullSize ? " at full size" : ""));
            std::vector<std::string> args = {"process", (dir / "p.icm").string(), input.string(),
                                             (dir / "out.png").string()};
            if (fullSize)
                args.push_back("--full-size");
            const CliRun run = RunCli(dir, args);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "huecast-cli: " + input.string() + ": " + c.message + "\n");
            EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
        }
        EXPECT_EQ(std::filesystem::exists(input), c.fifo) << "reading never writes";
    }
}

}  // namespace
}  // namespace huecast
