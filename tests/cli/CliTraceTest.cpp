// huecast-cli pixel --trace: the registers after every stage, ending with what PROCESS gives.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "color/PixelTest.h"
#include "color/StageTrace.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Skips any trailing newlines, then returns the text after the previous newline. For example,
// "a\nb\n" gives end 2 and start 1, so the result is substr(2, 1), which is "b". When the text
// holds no other newline, start is npos and the result runs from index 0.
std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The trace's last line is the colour PROCESS writes for a one-pixel image of that colour.
TEST(CliTrace, EndsWithWhatProcessGivesForThatColour) {
    TempDir dir;
    const std::string profile = (dir / "p.icm").string();
    // Every pixel and process run in this test reads this one 9-point LUT profile.
    WriteLcmsLutProfile(profile, {.gridPoints = 9});
    struct Stages {
        const char* a2b;
        const char* b2a;
    };
    // Each pair is an --a2b list and a --b2a list. Between them the pairs cover "none", single
    // stages, and every stage of a side at once, so the trace is checked whichever stages are off.
    const Stages stageSets[] = {{"none", "in,clut,out"},
                                {"matrix,in,clut,out", "matrix,in,clut,out"},
                                {"clut", "none"},
                                {"in,out", "matrix,clut"}};
    // Black and white test the ends of the range; the other two colours fall between grid nodes.
    const std::array<int, 3> colours[] = {
        {200, 100, 50}, {0, 0, 0}, {255, 255, 255}, {13, 250, 77}};
    for (const auto& colour : colours) {
        // The one-pixel input is rewritten for each colour, and every stage set and mode below
        // reuses it.
        WriteBytes(
            dir / "one.bmp",
            BuildBmp(24, 1, 1, {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2])}));
        for (const auto& stages : stageSets) {
            // Each combination is run in Lab and then in XYZ, and the same --xyz flag goes to both
            // commands.
            for (bool xyz : {false, true}) {
                const std::string r = std::to_string(colour[0]), g = std::to_string(colour[1]),
                                  b = std::to_string(colour[2]);
                SCOPED_TRACE(r + " " + g + " " + b + " " + stages.a2b + " / " + stages.b2a +
                             (xyz ? " XYZ" : " Lab"));
                std::vector<std::string> pixel = {
                    "pixel", profile, r, g, b, "--a2b", stages.a2b, "--b2a", stages.b2a, "--trace"};
                // Apart from the command itself, process gets the same stage switches as pixel, so
                // the two results should agree.
                std::vector<std::string> process = {"process",
                                                    profile,
                                                    (dir / "one.bmp").string(),
                                                    (dir / "out.bmp").string(),
                                                    "--a2b",
                                                    stages.a2b,
                                                    "--b2a",
                                                    stages.b2a,
                                                    "--full-size"};
                if (xyz) {
                    pixel.push_back("--xyz");
                    process.push_back("--xyz");
                }
                const CliRun traced = RunCli(dir, pixel);
                // The process run must succeed before out.bmp can be decoded.
                ASSERT_EQ(RunCli(dir, process).status, 0);
                const Raster out = DecodeWithQImage(dir / "out.bmp", "bmp");
                // The trace's R, G and B are compared against bytes 2, 1 and 0 of the decoded
                // pixel, in that order.
                EXPECT_EQ(LastLine(traced.out), "Result RGB " + std::to_string(out.bytes[2]) + " " +
                                                    std::to_string(out.bytes[1]) + " " +
                                                    std::to_string(out.bytes[0]));
            }
        }
    }
}

TEST(CliTrace, TheFourLinesStayFirstAndUnchanged) {
    TempDir dir;
    const std::string profile = (dir / "p.icm").string();
    WriteLcmsLutProfile(profile, {.gridPoints = 9});
    const CliRun plain = RunCli(dir, {"pixel", profile, "200", "100", "50", "--a2b", "clut,out"});
    const CliRun traced =
        RunCli(dir, {"pixel", profile, "200", "100", "50", "--a2b", "clut,out", "--trace"});
    ASSERT_EQ(traced.status, 0) << traced.err;
    // Adding --trace only appends lines: the plain output must be an exact prefix of the traced
    // one.
    EXPECT_EQ(traced.out.substr(0, plain.out.size()), plain.out);
    const std::string trace = traced.out.substr(plain.out.size());
    // The start registers are the 8-bit inputs times 256: 200·256 = 51200, 100·256 = 25600, 50·256
    // = 12800.
    EXPECT_EQ(trace.substr(0, trace.find('\n')), "A2B start: DevRGB 51200 25600 12800");
    // Only the stages switched on appear: clut and out for A2B, and the start-up set for B2A,
    // which includes in, clut and out.
    for (const char* stage : {"A2B clut: Lab ", "A2B out table: PCS ", "B2A in table: PCS ",
                              "B2A clut: DevRGB ", "B2A out table: DevRGB ", "Result RGB "})
        EXPECT_NE(trace.find(stage), std::string::npos) << stage;
    EXPECT_EQ(trace.find("A2B matrix"), std::string::npos) << "stages that are off are not shown";
    // Status 2 is a usage error: --b2a is refused on a pixel run without --trace.
    EXPECT_EQ(RunCli(dir, {"pixel", profile, "1", "2", "3", "--b2a", "in"}).status, 2)
        << "--b2a needs --trace";
}

// The trace works on a copy: the registers end as the plain pixel test leaves them.
TEST(TraceStages, LeavesTheCallersRegistersAlone) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 9});
    auto store = std::make_unique<ProfileStore>();
    LineLog loadLog, log;
    LoadProfile(dir / "p.icm", *store, loadLog);
    ColorRegisters reg;
    // Non-default values are set before the run, so any change the trace made to the registers
    // would show in the comparisons below.
    reg.LabMode = false;
    reg.LabVal = {1, 2, 3};
    // Going by the switch order used elsewhere (matrix, in, clut, out), this turns the A2B matrix
    // on and the CLUT off. That is why the second trace line is the matrix line.
    const StageSwitches a2b{true, true, false, true};
    RunPixelTest(reg, store->a2b, a2b, {9, 8, 7}, log);
    // The snapshot is taken after the plain pixel test and before the trace, so the trace is
    // compared with what the plain run left.
    const ColorRegisters afterTest = reg;
    const auto lines =
        TraceStages(reg, {9, 8, 7}, {store->a2b, a2b, store->b2a, kB2AStartupStages});
    EXPECT_EQ(reg.DevRGB, afterTest.DevRGB);
    EXPECT_EQ(reg.LabVal, afterTest.LabVal);
    EXPECT_EQ(reg.XYZVal, afterTest.XYZVal);
    EXPECT_EQ(reg.PCSVal, afterTest.PCSVal);
    // 9·256 = 2304, 8·256 = 2048 and 7·256 = 1792, the same scaling as in the CLI test.
    EXPECT_EQ(lines[0], "A2B start: DevRGB 2304 2048 1792");
    EXPECT_EQ(lines[1].substr(0, 19), "A2B matrix: DevRGB ");
}

}  // namespace
}  // namespace huecast
