// Images at the edge of what the machine gives: huecast-cli run under an address-space limit
// (`ulimit -v`) as a user on a small machine runs it. Failures must name the file and the need.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "CliRunner.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// An uncompressed RGB TIFF of size x size pixels whose one strip lies in a hole of the file:
// a real picture the file's bytes hold, taking no disk.
void WriteSparseTiff(const std::filesystem::path& path, uint32_t size) {
    constexpr uint32_t kStripAt = 4096;
    const uint64_t bytes = uint64_t{size} * size * 3;
    TiffDirectory d = RgbDirectory(2, 2, PatternRgb(2, 2), 2, 4);
    FindField(d, 256)->values = {size};
    FindField(d, 257)->values = {size};
    FindField(d, 278)->values = {size};
    FindField(d, 279)->values = {static_cast<uint32_t>(bytes)};
    TiffField* offsets = FindField(d, 273);
    offsets->stripOffsets = false;
    offsets->values = {kStripAt};
    d.strips.clear();
    WriteBytes(path, BuildTiff(true, {d}));
    std::filesystem::resize_file(path, kStripAt + bytes);
}

TEST(CliImageLimits, AnImageLargerThanTheMemoryLeftIsRefusedNamingTheFileAndTheNeed) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    const auto input = dir / "big.tif";
    WriteSparseTiff(input, 16384);  // 805,306,368 bytes of picture
    const int status = RunCliUnderLimit(
        {"process", (dir / "p.icm").string(), input.string(), (dir / "out.png").string()},
        RLIMIT_AS, rlim_t{700} << 20, dir / "err.txt");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadText(dir / "err.txt"),
              "huecast-cli: " + input.string() +
                  ": not enough memory for the image: 16384 x 16384 pixels take " +
                  "805306368 bytes\nhuecast-cli: " + input.string() +
                  ": no image could be loaded\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
}

// A picture wider than libpng writes is refused before the output is begun, at full size where
// such a picture can reach the writer.
TEST(CliImageLimits, APictureWiderThanPngTakesIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    WriteBytes(dir / "wide.bmp", BuildBmp(24, 1000001, 2, Bytes(1000001 * 2 * 3, 128)));
    const auto out = dir / "out.png";
    const CliRun run = RunCli(dir, {"process", (dir / "p.icm").string(),
                                    (dir / "wide.bmp").string(), out.string(), "--full-size"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "huecast-cli: " + out.string() +
                           ": PNG's writer limits the width to 1000000 pixels; the image is "
                           "1000001 pixels wide\n");
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"p.icm", "stderr.txt", "stdout.txt", "wide.bmp"}));
}

}  // namespace
}  // namespace huecast
