// process --full-size on files read a band at a time: the file written must be byte for byte
// the one the whole-image path writes (load whole, ProcessRaster, WriteImageFile), and the
// finished picture must read back through libtiff, libjpeg, libpng or QImage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "color/ProcessImage.h"
#include "common/LogSink.h"
#include "common/MessageSink.h"
#include "imagefile/BandReader.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/LoadImage.h"
#include "imagefile/ReadBack.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

struct StreamCase {
    const char* input;  // the picture written by WriteImageFile, or by libjpeg's encoder
    const char* output;
    std::vector<std::string> options;
    StageSwitches a2b, b2a;
    bool labMode;
};

// The whole-image path of `process --full-size`, in this process.
void ProcessWhole(const ProfileStore& store, const StreamCase& c, const std::filesystem::path& in,
                  const std::filesystem::path& out) {
    Raster image;
    MessageList messages;
    LoadRasterFromFile(in, image, messages);
    ASSERT_TRUE(messages.messages.empty());
    ColorRegisters reg;
    reg.LabMode = c.labMode;
    ProcessRaster(reg, {store.a2b, c.a2b, store.b2a, c.b2a}, image, image);
    WriteImageFile(image, out, {});
}

TEST(CliProcessStreamed, WritesTheBytesOfTheWholeImagePath) {
    // Wide enough for several bands and the whole-image colour table; an odd width pads BMP rows.
    constexpr int kWidth = 1501, kHeight = 1400;
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.eightBit = false, .gridPoints = 17, .curveEntries = 4096});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "p.icm", *store, log);
    Bytes rgb = PatternRgb(kWidth, kHeight);
    for (size_t p = 0; p < rgb.size(); p += 3 * 5)
        rgb[p] = 200;
    const Raster picture = RasterFromRgb(kWidth, kHeight, rgb);
    WriteImageFile(picture, dir / "in.tif", {});
    WriteImageFile(picture, dir / "in.bmp", {});
    WriteImageFile(picture, dir / "in.jpg", {});
    WriteBytes(dir / "progressive.jpg", EncodeProgressiveJpeg(kWidth, kHeight, rgb));

    const StreamCase cases[] = {
        {"in.tif", "out.tif", {}, kA2BStartupStages, kB2AStartupStages, true},
        {"in.tif",
         "out.bmp",
         {"--a2b", "clut"},
         {false, false, true, false},
         kB2AStartupStages,
         true},
        {"in.bmp", "out.bmp", {"--a2b", "none", "--b2a", "none"}, {}, {}, true},
        // TIFF's red, green, blue kept from file to file, through the formulas' tables.
        {"in.tif", "formulas.tif", {"--a2b", "none", "--b2a", "none", "--xyz"}, {}, {}, false},
        {"in.tif", "formulas.jpg", {"--a2b", "none", "--b2a", "none"}, {}, {}, true},
        {"in.tif", "out.png", {}, kA2BStartupStages, kB2AStartupStages, true},
        {"in.bmp",
         "out.png",
         {"--a2b", "clut"},
         {false, false, true, false},
         kB2AStartupStages,
         true},
        {"in.bmp",
         "out.jpg",
         {"--a2b", "matrix,in,clut,out", "--b2a", "matrix,in,clut,out", "--xyz"},
         {true, true, true, true},
         {true, true, true, true},
         false},
        // A JPEG decodes top to bottom, into every writer, BMP's included.
        {"in.jpg", "from-jpeg.bmp", {}, kA2BStartupStages, kB2AStartupStages, true},
        {"in.jpg",
         "from-jpeg.png",
         {"--a2b", "clut"},
         {false, false, true, false},
         kB2AStartupStages,
         true},
        {"progressive.jpg", "from-jpeg.tif", {}, kA2BStartupStages, kB2AStartupStages, true},
        {"in.jpg", "from-jpeg.jpg", {"--a2b", "none", "--b2a", "none", "--xyz"}, {}, {}, false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        ASSERT_TRUE(OpenBandReader(dir / c.input)) << "the input is not read in bands";
        std::vector<std::string> args = {"process", (dir / "p.icm").string(),
                                         (dir / c.input).string(), (dir / c.output).string(),
                                         "--full-size"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;

        const auto expected = dir / (std::string("expected-") + c.output);
        ProcessWhole(*store, c, dir / c.input, expected);
        EXPECT_TRUE(ReadBytes(dir / c.output) == ReadBytes(expected));
        const Raster back = ReadBack(dir / c.output);
        EXPECT_EQ(back.width, kWidth);
        EXPECT_EQ(back.height, kHeight);
    }
}

// The rendered view and the proof at full size: a file read in bands gives the bytes (and the
// proof the figures) the same picture gives when it is read whole, from a PNG.
TEST(CliProcessStreamed, RenderedViewAndProofWriteWhatTheWholePictureGives) {
    constexpr int kWidth = 1203, kHeight = 1100;  // more than one band
    TempDir dir;
    const Raster picture = RasterFromRgb(kWidth, kHeight, PatternRgb(kWidth, kHeight));
    for (const char* name : {"in.tif", "in.bmp", "in.png"})
        WriteImageFile(picture, dir / name, {});
    const std::string printer = PrinterProfile().string();
    struct Case {
        std::vector<std::string> command;  // before the three file names
        const char* input;
        const char* output;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {{"process"}, "in.tif", "out.tif", {"--view", "rendered"}},
        {{"process"}, "in.tif", "out.bmp", {"--view", "rendered", "--intent", "1"}},
        {{"process"}, "in.bmp", "out.png", {"--view", "rendered"}},
        {{"proof"}, "in.tif", "out.tif", {"--intent", "1"}},
        {{"proof"}, "in.bmp", "out.bmp", {"--gamut-warning", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0] + " " + c.input + " -> " + c.output);
        ASSERT_TRUE(OpenBandReader(dir / c.input)) << "the input is not read in bands";
        const auto run = [&](const char* input, const std::string& output) {
            std::vector<std::string> args = c.command;
            args.insert(args.end(),
                        {printer, (dir / input).string(), (dir / output).string(), "--full-size"});
            args.insert(args.end(), c.options.begin(), c.options.end());
            const CliRun result = RunCli(dir, args);
            EXPECT_EQ(result.status, 0) << result.err;
            return result.err;
        };
        const std::string streamed = run(c.input, c.output);
        const std::string whole = run("in.png", std::string("whole-") + c.output);
        EXPECT_EQ(streamed, whole);
        EXPECT_TRUE(ReadBytes(dir / c.output) ==
                    ReadBytes(dir / (std::string("whole-") + c.output)));
    }
}

}  // namespace
}  // namespace huecast
