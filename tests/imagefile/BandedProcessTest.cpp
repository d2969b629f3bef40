// process in bands when a band cannot be read: the band the writer waits for and the band read
// ahead on another thread both end the write with the reader's message, the old file intact.
#include "imagefile/BandedProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "profile/ProfileStore.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

TEST(ProcessInBands, ABandThatCannotBeReadEndsTheWriteWithTheReadersMessage) {
    // Rows wide enough that a band holds the fewest rows it may (16), so the picture spans
    // three bands.
    constexpr int kWidth = 90000, kHeight = 40;
    TempDir dir;
    Bytes rgb(size_t{kWidth} * kHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7);
    // LONG sizes: the width does not fit a SHORT.
    const Bytes tiff = BuildTiff(true, {RgbDirectory(kWidth, kHeight, rgb, 8, 4)});
    // The TIFF writer asks for the top rows first, so the band that fails is one read ahead;
    // the BMP writer for the bottom ones, the very first band it waits for.
    for (const char* output : {"out.tif", "out.bmp"}) {
        SCOPED_TRACE(output);
        WriteBytes(dir / "in.tif", tiff);
        const std::optional<BandReader> reader = OpenBandReader(dir / "in.tif");
        ASSERT_TRUE(reader);
        std::filesystem::resize_file(dir / "in.tif", tiff.size() * 6 / 10);
        WriteBytes(dir / output, {'o', 'l', 'd'});
        ProfileStore store;
        ColorRegisters reg;
        std::string text = "written";
        try {
            ProcessInBands(reg, {store.a2b, {}, store.b2a, {}}, *reader, dir / output, {});
        } catch (const FormatError& e) {
            text = e.what();
        }
        EXPECT_EQ(text, (dir / "in.tif").string() + ": the file ended before its picture did");
        EXPECT_EQ(ReadText(dir / output), "old");
        EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"in.tif", output}));
        std::filesystem::remove(dir / output);
    }
}

}  // namespace
}  // namespace huecast
