// huecast-cli process --view rendered: the picture through the profile as a colour engine
// renders it, with the intent chosen.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "engine/RenderedView.h"
#include "imagefile/LoadImage.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

// The profile path is resolved once, as a string, and both tests pass it to the CLI as PROFILE.
const std::string kPrinter = PrinterProfile().string();

// The CLI's output is compared with the library's RenderedView, run in this process on the same
// picture for each intent.
TEST(CliProcessRendered, WritesThePictureTheEngineRendersForTheIntent) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 30, PatternRgb(40, 30)));
    // The expected picture starts from the BMP as QImage decodes it, put through FitIntoBox, so
    // equality holds only if the CLI shrinks the picture exactly as FitIntoBox does when
    // --full-size is absent.
    const Raster fitted = FitIntoBox(DecodeWithQImage(dir / "photo.bmp", "bmp"));
    for (const char* intent : {"0", "1"}) {
        SCOPED_TRACE(intent);
        const CliRun run =
            RunCli(dir, {"process", kPrinter, (dir / "photo.bmp").string(),
                         (dir / "out.png").string(), "--view", "rendered", "--intent", intent});
        ASSERT_EQ(run.status, 0) << run.err;
        Raster expected;
        // intent[0] - '0' turns the option text "0" or "1" into the number 0 or 1. ReadBytes hands
        // the engine the same profile bytes the CLI reads.
        RenderedView(ReadBytes(kPrinter), intent[0] - '0').Render(fitted, expected);
        // PNG is lossless, so the decoded file must match the rendering pixel for pixel.
        EXPECT_EQ(DecodeWithQImage(dir / "out.png", "png"), expected);
    }
}

// Usage refusals exit with 2, and a profile that lacks the intent's tags exits with 1 and names
// its file.
TEST(CliProcessRendered, OptionsOfTheTesterAreRefusedAndAMissingIntentIsNamed) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 4, 3, PatternRgb(4, 3)));
    // This profile has no A2B1, as the last expected message shows, so it drives the missing-tag
    // case.
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    const std::string photo = (dir / "photo.bmp").string(), out = (dir / "out.png").string();
    const std::string srgb = (dir / "srgb.icm").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // The "--intent 4" case has no --view, so the intent's range is checked whatever the view. The
    // "--intent 3" case shows that the rendered view also takes only 0 to 2.
    const Case cases[] = {
        {{"--view", "rendered", "--a2b", "clut"},
         2,
         "huecast-cli: process: --a2b is for the tester view"},
        {{"--view", "rendered", "--xyz"}, 2, "huecast-cli: process: --xyz is for the tester view"},
        {{"--intent", "4"}, 2, "huecast-cli: process: --intent takes 0, 1 or 2, not '4'"},
        {{"--view", "printed"},
         2,
         "huecast-cli: process: --view takes tester or rendered, not 'printed'"},
        {{"--view", "rendered", "--intent", "3"},
         2,
         "huecast-cli: process: --intent takes 0, 1 or 2, not '3'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"process", kPrinter, photo, out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(dir, args);
        // c.args[1] labels the failure, because every case has at least two option words.
        EXPECT_EQ(run.status, c.status) << c.args[1];
        // Only the start of stderr is compared, so any further text after the message is allowed.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
    const CliRun missing =
        RunCli(dir, {"process", srgb, photo, out, "--view", "rendered", "--intent", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "huecast-cli: " + srgb + ": no A2B1 tag: the rendered view needs A2B1 and B2A1\n");
    // The check runs after every refusal, so none of them may leave out.png behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace huecast
