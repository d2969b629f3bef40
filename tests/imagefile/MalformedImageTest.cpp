// Image files broken at every structural boundary: each gives its message and leaves the
// source raster as it was, or loads a complete picture; never a crash or an out-of-bounds access.
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "imagefile/LoadImage.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

const Raster kMarker = RasterFromRgb(1, 1, {1, 2, 3});

struct Outcome {
    Raster raster;
    std::string error;  // thrown text
    std::vector<std::string> messages;
};

Outcome LoadAs(const Bytes& bytes, const std::string& name) {
    TempDir dir;
    WriteBytes(dir / name, bytes);
    Outcome outcome{kMarker, "", {}};
    MessageList messages;
    try {
        LoadRasterFromFile(dir / name, outcome.raster, messages);
    } catch (const HueCastError& e) {
        outcome.error = e.what();
    }
    outcome.messages = messages.messages;
    return outcome;
}

void ExpectWholePictureOrUnchanged(const Outcome& o, int w, int h) {
    if (o.raster == kMarker) return;
    EXPECT_EQ(o.raster.width, w);
    EXPECT_EQ(o.raster.height, h);
    EXPECT_EQ(o.raster.bytes.size(), size_t(w) * h * 3);
}

TEST(MalformedImage, TiffCutAtEveryByte) {
    const Bytes full = BuildTiff(false, {RgbDirectory(3, 2, PatternRgb(3, 2), 1, 3), RgbDirectory(2, 2, PatternRgb(2, 2), 2, 4)});
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const Outcome o = LoadAs(Bytes(full.begin(), full.begin() + length), "t.tif");
        EXPECT_EQ(o.error, "");
        if (length < 8) {
            EXPECT_EQ(o.messages.size(), 1u);
        }
        if (o.raster != kMarker) {
            EXPECT_TRUE(o.raster.width == 3 || o.raster.width == 2);
        }
    }
}

TEST(MalformedImage, TiffFieldsAtTheirLimits) {
    const Bytes rgb = PatternRgb(3, 2);
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t type;
        std::vector<uint32_t> values;
        const char* message;  // nullptr: the picture loads
    };
    const Case cases[] = {
        {"width 0", 256, 4, {0}, nullptr},
        {"width at the maximum", 256, 4, {0xFFFFFFFF}, "Cant read an image of 4294967295 x 2 pixels: at most 268435456 pixels are supported"},
        {"height one past the data", 257, 4, {3}, "Error reading image data"},
        {"strip offset at the maximum", 273, 4, {0xFFFFFFFF, 0}, "Error reading image data"},
        {"strip byte count at the maximum", 279, 4, {9, 0xFFFFFFFF}, "Error reading image data"},
        {"no strips at all", 279, 4, {}, "Error reading image data"},
        {"65535 bits per sample", 258, 3, {65535, 8, 8}, "Cant read RGB image with 65535 bits per sample: only 8 bits per sample are supported"},
        {"no samples per pixel value", 277, 3, {0}, "Cant read RGB image with 0 samples per pixel: only 3 (red, green, blue) are supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffDirectory dir = RgbDirectory(3, 2, rgb, 1, 3);
        TiffField* field = FindField(dir, c.tag);
        field->type = c.type;
        field->values = c.values;
        field->stripOffsets = false;
        if (c.tag == 279 && c.values.empty()) RemoveField(dir, 273);
        const Outcome o = LoadAs(BuildTiff(true, {dir}), "t.tif");
        EXPECT_EQ(o.error, "");
        if (c.message) {
            EXPECT_EQ(o.messages, std::vector<std::string>{c.message});
            EXPECT_EQ(o.raster, kMarker);
        } else {
            EXPECT_EQ(o.messages, std::vector<std::string>{});
        }
    }
    // An entry count far beyond the file and a first directory at the maximum offset.
    Bytes big = BuildTiff(true, {RgbDirectory(3, 2, rgb, 1, 3)});
    const uint32_t ifd = TiffDirectoryOffsets(big)[0];
    big[ifd] = 0xFF;
    big[ifd + 1] = 0xFF;
    EXPECT_EQ(LoadAs(big, "t.tif").raster, RasterFromRgb(3, 2, rgb));
    const Outcome far = LoadAs({'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "t.tif");
    EXPECT_EQ(far.messages, std::vector<std::string>{"Error reading tag Photometric interpretation"});
}

TEST(MalformedImage, JpegCutAtStructuralPointsIsRefusedWithLibjpegsMessage) {
    const Bytes full = EncodeJpeg(24, 16, PatternRgb(24, 16), JpegColour::kRgb, 85);
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{20}, size_t{100}, size_t{300},
                          full.size() / 2, full.size() - 3, full.size() - 2}) {
        SCOPED_TRACE(length);
        const Outcome o = LoadAs(Bytes(full.begin(), full.begin() + length), "j.jpg");
        EXPECT_FALSE(o.error.empty());
        EXPECT_EQ(o.raster, kMarker);
    }
    // Without its end marker the picture is still whole: libjpeg only warns.
    ExpectWholePictureOrUnchanged(LoadAs(Bytes(full.begin(), full.end() - 1), "j.jpg"), 24, 16);
}

TEST(MalformedImage, BmpCutAtEveryByteAndHeaderFieldsAtTheirLimits) {
    const Bytes full = BuildBmp(8, 5, 3, PatternRgb(5, 3));
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const Outcome o = LoadAs(Bytes(full.begin(), full.begin() + length), "b.bmp");
        ExpectWholePictureOrUnchanged(o, 5, 3);
        if (o.raster == kMarker) {
            EXPECT_FALSE(o.error.empty());
        }
    }
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"width 0", 18, 0},           {"width at the maximum", 18, 0x7FFFFFFF}, {"width most negative", 18, 0x80000000},
        {"height at the maximum", 22, 0x7FFFFFFF}, {"bits 0", 28, 0},      {"bits 65535", 28, 0xFFFF},
        {"data offset past the end", 10, 0xFFFFFFF0}, {"palette of 2^32 - 1", 46, 0xFFFFFFFF},
        {"RLE claims a huge picture", 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = full;
        const int width = c.at == 28 ? 2 : 4;
        for (int b = 0; b < width; ++b) bytes[c.at + b] = static_cast<uint8_t>(c.value >> (8 * b));
        if (std::string(c.name) == "RLE claims a huge picture") {
            for (int b = 0; b < 4; ++b) bytes[22 + b] = static_cast<uint8_t>(0x00100000 >> (8 * b));
        }
        const Outcome o = LoadAs(bytes, "b.bmp");
        if (o.raster != kMarker) {
            EXPECT_LE(int64_t{o.raster.width} * o.raster.height, kMaxImagePixels);
        } else {
            EXPECT_FALSE(o.error.empty());
        }
    }
}

}  // namespace
}  // namespace huecast
