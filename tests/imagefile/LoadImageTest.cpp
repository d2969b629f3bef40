/*
 * Exercises LoadRasterFromFile from file bytes to raster. Each test writes bytes under a chosen
 * name in a fresh temporary folder and loads them into a raster that starts as the one-pixel
 * marker. It then checks either the decoded picture or the thrown error text. Load and LoadError
 * share that marker, so a failed load can be told from a successful one by whether the raster
 * still equals it. The reader is chosen by the name's extension in any letter case, and each
 * format is checked for both whole and broken files.
 */
#include "imagefile/LoadImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include "common/Errors.h"
#include "imagefile/QtImageDecoder.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// A raster still equal to this after a load shows that the load left it untouched.
const Raster kMarker = RasterFromRgb(1, 1, {1, 2, 3});

// Loads `bytes` saved under `name` into a source raster holding the marker image.
Raster Load(const Bytes& bytes, const std::string& name, MessageList* messages = nullptr) {
    TempDir dir;
    WriteBytes(dir / name, bytes);
    Raster source = kMarker;
    MessageList local;
    // When the caller passes no list, messages go to a local list and are dropped; a thrown error
    // still reaches the caller.
    LoadRasterFromFile(dir / name, source, messages ? *messages : local);
    return source;
}

// Returns the thrown error's text, or "loaded" when nothing is thrown, and checks that a failed
// load kept the marker. For example, "<dir>/empty.jpg: Empty input file" comes back as "Empty
// input file".
std::string LoadError(const Bytes& bytes, const std::string& name) {
    TempDir dir;
    WriteBytes(dir / name, bytes);
    Raster source = kMarker;
    MessageList messages;
    try {
        LoadRasterFromFile(dir / name, source, messages);
    } catch (const HueCastError& e) {
        EXPECT_EQ(source, kMarker) << "the source raster must keep its image";
        std::string text = e.what();
        const std::string prefix = (dir / name).string() + ": ";
        // rfind at position 0 is a starts-with test; text that does not begin with the path prefix
        // is returned whole.
        return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
    }
    return "loaded";
}

// Indexes b at every index of a, so both must hold the same number of bytes; the tests assert
// width and height before calling it.
int MaxDifference(const Raster& a, const Raster& b) {
    int worst = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        worst = std::max(worst, std::abs(a.bytes[i] - b.bytes[i]));
    return worst;
}

// Smooth colours survive JPEG compression closely.
Bytes SmoothRgb(int w, int h) {
    // For the 32 x 24 picture, x * 4 reaches 124, y * 4 reaches 92 and 128 + x - y stays between
    // 105 and 159, so no channel wraps around uint8_t.
    Bytes rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(128 + x - y)});
    return rgb;
}

TEST(LoadImage, JpegByAnyOfItsExtensionsInAnyCase) {
    const Bytes rgb = SmoothRgb(32, 24);
    const Bytes jpeg = EncodeJpeg(32, 24, rgb, JpegColour::kRgb, 95);
    // A name that is nothing but its extension is still that kind of file.
    for (const char* name :
         {"picture.Jpg", "picture.jpeg", "picture.JPE", "p.jpg", ".jpg", ".JPEG", "a.b.jpg"}) {
        const Raster loaded = Load(jpeg, name);
        ASSERT_EQ(loaded.width, 32) << name;
        ASSERT_EQ(loaded.height, 24);
        // At quality 95 the smooth ramps keep every channel within 6 of the encoded values.
        EXPECT_LE(MaxDifference(loaded, RasterFromRgb(32, 24, rgb)), 6) << name;
    }
}

TEST(LoadImage, GreyJpegGivesEqualChannels) {
    const Raster loaded =
        Load(EncodeJpeg(16, 16, SmoothRgb(16, 16), JpegColour::kGrey, 90), "g.jpg");
    ASSERT_EQ(loaded.width, 16);
    // A grey JPEG is still delivered as three bytes a pixel; the loop steps one pixel at a time
    // and compares its three bytes.
    for (size_t i = 0; i < loaded.bytes.size(); i += 3) {
        ASSERT_EQ(loaded.bytes[i], loaded.bytes[i + 1]);
        ASSERT_EQ(loaded.bytes[i], loaded.bytes[i + 2]);
    }
}

TEST(LoadImage, BrokenJpegsAreRefusedWithLibjpegsMessage) {
    const Bytes jpeg = EncodeJpeg(64, 64, SmoothRgb(64, 64), JpegColour::kRgb, 90);
    EXPECT_EQ(LoadError(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "t.jpg"),
              "Premature end of JPEG file");
    EXPECT_EQ(LoadError(Bytes(jpeg.begin(), jpeg.begin() + 100), "t.jpg"),
              "Premature end of JPEG file");
    EXPECT_EQ(LoadError({}, "empty.jpg"), "Empty input file");
    // The message quotes the file's first two bytes in hex.
    EXPECT_EQ(LoadError({'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, "x.jpg"),
              "Not a JPEG file: starts with 0x6e 0x6f");
    EXPECT_EQ(LoadError(EncodeJpeg(8, 8, SmoothRgb(8, 8), JpegColour::kCmyk, 90), "c.jpg"),
              "CMYK and YCCK JPEG images are not supported");
}

TEST(LoadImage, BmpOfEveryDepthBecomesBgrRows) {
    // Colours chosen so that every depth holds them exactly or within its 5-bit steps.
    Bytes rgb;
    // Pixels 1, 4, 7, 10 and 13 are black and all others white, so the 1-bit palette of two
    // colours holds the picture exactly.
    for (int i = 0; i < 5 * 3; ++i) {
        const bool white = (i % 3) != 1;
        rgb.insert(rgb.end(),
                   {uint8_t(white ? 255 : 0), uint8_t(white ? 255 : 0), uint8_t(white ? 255 : 0)});
    }
    const Bytes colourful = PatternRgb(5, 3);
    struct Case {
        int bits;
        const Bytes* rgb;
        int tolerance;
    };
    // The 16-bit case keeps 5 bits a channel, 32 levels, so a channel may move by up to one step
    // of 256 / 32 = 8.
    for (const Case& c : {Case{1, &rgb, 0}, Case{8, &colourful, 0}, Case{16, &colourful, 8},
                          Case{24, &colourful, 0}, Case{32, &colourful, 0}}) {
        // The upper-case extension checks that BMP detection ignores letter case.
        const Raster loaded = Load(BuildBmp(c.bits, 5, 3, *c.rgb), "image.BMP");
        ASSERT_EQ(loaded.width, 5) << c.bits;
        ASSERT_EQ(loaded.height, 3) << c.bits;
        EXPECT_LE(MaxDifference(loaded, RasterFromRgb(5, 3, *c.rgb)), c.tolerance) << c.bits;
    }
    // Only that some error is raised is checked, not its text.
    const std::string error = LoadError({'B', 'M', 1, 2, 3}, "bad.bmp");
    EXPECT_NE(error, "loaded");
    EXPECT_FALSE(error.empty());
}

// Found by fuzzing: 59 bytes whose header claims 4 x 16777213 pixels kept the reader busy
// allocating and filling a picture the file does not hold.
TEST(LoadImage, BmpClaimingMoreRowsThanItHoldsIsRefusedAtOnce) {
    const Bytes claims =
        ReadBytes(std::filesystem::path(HUECAST_FIXTURES) / "fuzz/bmp-claims-16777213-rows.bmp");
    EXPECT_EQ(LoadError(claims, "x.bmp"), "the file is too short for its picture");
    Bytes cut = BuildBmp(24, 40, 30, PatternRgb(40, 30));
    // 40 pixels x 3 bytes = 120 bytes a row, already a multiple of 4, so dropping 240 bytes
    // removes exactly two rows.
    cut.resize(cut.size() - 2 * 120);  // two rows missing
    EXPECT_EQ(LoadError(cut, "cut.bmp"), "the file is too short for its picture");
    cut = BuildBmp(24, 41, 30, PatternRgb(41, 30));
    // 41 x 3 = 123 bytes a row, padded to 124, so cutting one byte removes only padding and the
    // load succeeds.
    cut.resize(cut.size() - 1);  // the last row's padding may be missing
    EXPECT_EQ(LoadError(cut, "pad.bmp"), "loaded");
}

TEST(LoadImage, WrittenBmpAndPngReadBackUnchanged) {
    TempDir dir;
    // The sizes include a single row and a single column; widths 5 and 1 give rows of 15 and 3
    // bytes, which are not multiples of 4.
    for (auto [w, h] : {std::pair{5, 3}, {6, 1}, {1, 7}}) {
        const Raster raster = RasterFromRgb(w, h, PatternRgb(w, h));
        for (const char* format : {"bmp", "png"}) {
            const auto path = dir / (std::string("out.") + format);
            WriteWithQImage(raster, path, format);
            EXPECT_EQ(DecodeWithQImage(path, format), raster) << w << "x" << h << " " << format;
        }
    }
}

TEST(LoadImage, PngAndTiffGoToTheirReaders) {
    const Bytes rgb = PatternRgb(6, 4);
    TempDir dir;
    WriteWithQImage(RasterFromRgb(6, 4, rgb), dir / "written.png", "png");
    EXPECT_EQ(Load(ReadBytes(dir / "written.png"), "again.PNG"), RasterFromRgb(6, 4, rgb));
    for (const char* name : {"a.tif", "a.TIFF", "a.Tif"})
        EXPECT_EQ(Load(BuildTiff(true, {RgbDirectory(6, 4, rgb, 2, 3)}), name),
                  RasterFromRgb(6, 4, rgb))
            << name;

    MessageList messages;
    // A two-byte TIFF is reported through the message list rather than thrown, and the raster
    // keeps the marker.
    EXPECT_EQ(Load({'I', 'I'}, "short.tif", &messages), kMarker);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("> is not a valid TIFF file"), std::string::npos);
}

TEST(LoadImage, OtherExtensionsAreRefusedAndChangeNothing) {
    EXPECT_EQ(LoadError({1, 2, 3}, "anim.gif"), "Unsupported image type .gif");
    EXPECT_EQ(LoadError({1, 2, 3}, "photo.webp"), "Unsupported image type .webp");
    // The refused extension, with its dot, is named in the message; a name without one gets "(no
    // extension)".
    EXPECT_EQ(LoadError({1, 2, 3}, "noextension"), "Unsupported image type (no extension)");
}

// Every format alike: "File not found" naming the file, no message besides, nothing written.
TEST(LoadImage, MissingFileIsFileNotFound) {
    TempDir dir;
    Raster source = kMarker;
    MessageList messages;
    for (const char* name : {"gone.jpg", "gone.bmp", "gone.png", "gone.tif", "gone.TIFF"}) {
        try {
            LoadRasterFromFile(dir / name, source, messages);
            ADD_FAILURE() << name;
        } catch (const IoError& e) {
            // The error's text is just "File not found"; the file's path is carried separately by
            // path().
            EXPECT_STREQ(e.what(), "File not found");
            EXPECT_EQ(e.path(), (dir / name).string());
        }
    }
    EXPECT_EQ(source, kMarker);
    EXPECT_EQ(messages.messages, std::vector<std::string>{});
    // No file was created in the folder by any of the failed loads.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace huecast
