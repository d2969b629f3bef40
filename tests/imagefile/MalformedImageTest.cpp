// Image files broken at every structural boundary: each gives its message and leaves the
// source raster as it was, or loads a complete picture; never a crash or an out-of-bounds access.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <memory>

#include "common/Errors.h"
#include "imagefile/LoadImage.h"
#include "support/JpegVariants.h"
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
    if (o.raster == kMarker)
        return;
    EXPECT_EQ(o.raster.width, w);
    EXPECT_EQ(o.raster.height, h);
    EXPECT_EQ(o.raster.bytes.size(), size_t(w) * h * 3);
}

TEST(MalformedImage, TiffCutAtEveryByte) {
    const Bytes full = BuildTiff(false, {RgbDirectory(3, 2, PatternRgb(3, 2), 1, 3),
                                         RgbDirectory(2, 2, PatternRgb(2, 2), 2, 4)});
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
        {"width at the maximum",
         256,
         4,
         {0xFFFFFFFF},
         "Cant read an image of 4294967295 x 2 pixels: at most 268435456 pixels are supported"},
        {"height one past the data", 257, 4, {3}, "Error reading image data"},
        {"strip offset at the maximum", 273, 4, {0xFFFFFFFF, 0}, "Error reading image data"},
        {"strip byte count at the maximum", 279, 4, {9, 0xFFFFFFFF}, "Error reading image data"},
        {"no strips at all", 279, 4, {}, "Error reading image data"},
        {"65535 bits per sample",
         258,
         3,
         {65535, 8, 8},
         "Cant read RGB image with 65535 bits per sample: only 8 bits per sample are supported"},
        {"no samples per pixel value",
         277,
         3,
         {0},
         "Cant read RGB image with 0 samples per pixel: only 3 (red, green, blue) are supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffDirectory dir = RgbDirectory(3, 2, rgb, 1, 3);
        TiffField* field = FindField(dir, c.tag);
        field->type = c.type;
        field->values = c.values;
        field->stripOffsets = false;
        if (c.tag == 279 && c.values.empty())
            RemoveField(dir, 273);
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
    EXPECT_EQ(far.messages,
              std::vector<std::string>{"Error reading tag Photometric interpretation"});
}

TEST(MalformedImage, JpegCutAtStructuralPointsIsRefusedWithLibjpegsMessage) {
    const Bytes full = EncodeJpeg(24, 16, PatternRgb(24, 16), JpegColour::kRgb, 85);
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{20}, size_t{100},
                          size_t{300}, full.size() / 2, full.size() - 3, full.size() - 2}) {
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
        {"width 0", 18, 0},
        {"width at the maximum", 18, 0x7FFFFFFF},
        {"width most negative", 18, 0x80000000},
        {"height at the maximum", 22, 0x7FFFFFFF},
        {"bits 0", 28, 0},
        {"bits 65535", 28, 0xFFFF},
        {"data offset past the end", 10, 0xFFFFFFF0},
        {"palette of 2^32 - 1", 46, 0xFFFFFFFF},
        {"RLE claims a huge picture", 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = full;
        const int width = c.at == 28 ? 2 : 4;
        for (int b = 0; b < width; ++b)
            bytes[c.at + b] = static_cast<uint8_t>(c.value >> (8 * b));
        if (std::string(c.name) == "RLE claims a huge picture") {
            for (int b = 0; b < 4; ++b)
                bytes[22 + b] = static_cast<uint8_t>(0x00100000 >> (8 * b));
        }
        const Outcome o = LoadAs(bytes, "b.bmp");
        if (o.raster != kMarker) {
            EXPECT_LE(int64_t{o.raster.width} * o.raster.height, kMaxImagePixels);
        } else {
            EXPECT_FALSE(o.error.empty());
        }
    }
}

// A header that claims more picture than the file's bytes can hold is refused before decoding:
// uncompressed rows exactly (only the last row's padding may be missing), run-length data at
// the format's best ratio, and the header itself must be whole.
TEST(MalformedImage, BmpWhosePictureTheBytesCannotCoverIsRefused) {
    const Bytes rgb24 = BuildBmp(24, 64, 48, PatternRgb(64, 48));
    const Bytes rgb32 = BuildBmp(32, 5, 3, PatternRgb(5, 3));
    const Bytes rgb24odd =
        BuildBmp(24, 5, 3, PatternRgb(5, 3));  // 15 pixel bytes + 1 padding per row
    Bytes rle = BuildRle8Bmp(255, 100, {});
    for (int row = 0; row < 100; ++row)
        rle.insert(rle.end(), {255, 1, 0, row == 99 ? uint8_t(1) : uint8_t(0)});
    // 29 bytes whose header claims 13824 x 14848 pixels: it used to decode to 1.22 GB.
    const Bytes tiny = TinyBmpClaiming(13824, 14848);
    // 17 KB of run-length data claiming 16384 x 16384 pixels.
    Bytes bigRle = BuildRle8Bmp(16384, 16384, Bytes(17000, 0));
    const std::string tooShort = "the file is too short for its picture";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;  // "" when the picture loads
    };
    const Case cases[] = {
        {"64 x 48 one byte short", Bytes(rgb24.begin(), rgb24.end() - 1), tooShort},
        {"32-bit one byte short", Bytes(rgb32.begin(), rgb32.end() - 1), tooShort},
        {"5 x 3 without the last padding byte", Bytes(rgb24odd.begin(), rgb24odd.end() - 1), ""},
        {"5 x 3 without padding and one pixel byte", Bytes(rgb24odd.begin(), rgb24odd.end() - 2),
         tooShort},
        {"RLE8 whole", rle, ""},
        {"RLE8 50 bytes short", Bytes(rle.begin(), rle.end() - 50), tooShort},
        {"RLE8 claiming 16384 x 16384 in 17 KB", bigRle, tooShort},
        {"29 bytes claiming 13824 x 14848", tiny, "the file is too short for its header"},
        {"header cut at 33 bytes", Bytes(rgb24.begin(), rgb24.begin() + 33),
         "the file is too short for its header"},
        // Found by fuzzing: 37 bytes with a header size of 0, which Qt read as a Windows header
        // claiming a picture of 1.27 GB.
        {"header size 0",
         ReadBytes(std::filesystem::path(HUECAST_FIXTURES) /
                   "fuzz/bmp-header-size-0-claims-huge.bmp"),
         "the header size 0 is not a bitmap header's"},
        {"header cut at 20 bytes", Bytes(rgb24.begin(), rgb24.begin() + 20),
         "the file is too short for its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = LoadAs(c.bytes, "b.bmp");
        if (c.error.empty()) {
            EXPECT_EQ(o.error, "");
            EXPECT_NE(o.raster, kMarker);
        } else {
            EXPECT_TRUE(o.error.ends_with(": " + c.error)) << o.error;
            EXPECT_NE(o.error.find("b.bmp"), std::string::npos) << "the message names the file";
            EXPECT_EQ(o.raster, kMarker);
        }
    }
    // The missing padding holds no pixel: the picture is exactly the whole file's.
    EXPECT_EQ(LoadAs(Bytes(rgb24odd.begin(), rgb24odd.end() - 1), "b.bmp").raster,
              LoadAs(rgb24odd, "b.bmp").raster);
}

// A JPEG's header can claim a picture, and a file can hold scans, far beyond what its bytes
// justify; and data cut short stays an error when an end marker follows the cut.
TEST(MalformedImage, JpegOverBudgetOrCutShortIsRefused) {
    const Bytes progressive = EncodeProgressiveJpeg(32, 32, PatternRgb(32, 32));
    // A few hundred bytes whose frame header claims 16000 x 16000: it took 2.27 GB and 15 s.
    // Its scans would need a bit a block: 6,000,000 blocks in all.
    const Bytes claims = JpegClaimingSize(progressive, 16000);
    // The same with bytes enough for that, in comments: libjpeg's buffers are what stop it.
    const Bytes claimsPadded = WithFillerComments(claims, 750000);
    // The last scan repeated until the file has hundreds of them.
    const size_t lastScan = FindMarker(progressive, 0xDA, true);
    const size_t end = FindMarker(progressive, 0xD9, true);
    const auto withScans = [&](int repeats) {
        Bytes bytes(progressive.begin(), progressive.begin() + end);
        for (int i = 0; i < repeats; ++i)
            bytes.insert(bytes.end(), progressive.begin() + lastScan, progressive.begin() + end);
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        return bytes;
    };
    const Bytes cutThenEnd =
        CutThenEnded(EncodeJpeg(64, 64, PatternRgb(64, 64), JpegColour::kRgb, 90));
    // A few hundred bytes of baseline JPEG whose frame header claims 16000 x 16000: luminance in
    // 2000 x 2000 blocks, each chroma in 1000 x 1000, two bits a block at the least.
    const Bytes baselineClaims =
        JpegClaimingSize(EncodeJpeg(32, 32, PatternRgb(32, 32), JpegColour::kRgb, 90), 16000);
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;  // "" when it loads
    };
    const Case cases[] = {
        {"progressive", progressive, ""},
        {"progressive with 200 more scans", withScans(200), ""},
        {"progressive with 2000 more scans", withScans(2000),
         "the file has more than 300 progressive scans"},
        {"claims 16000 x 16000", claims,
         "the file is too short for its picture: 16000 x 16000 pixels take at least 750000 "
         "bytes, the file holds " +
             std::to_string(claims.size())},
        {"claims 16000 x 16000 with 750000 bytes", claimsPadded,
         "decoding needs more than the 512 MiB of working memory a JPEG may take"},
        {"cut, then an end marker", cutThenEnd, "Corrupt JPEG data: premature end of data segment"},
        {"baseline claiming 16000 x 16000", baselineClaims,
         "the file is too short for its picture: 16000 x 16000 pixels take at least 1500000 "
         "bytes, the file holds " +
             std::to_string(baselineClaims.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = LoadAs(c.bytes, "j.jpg");
        if (c.error.empty()) {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.raster.width, 32);
        } else {
            EXPECT_TRUE(o.error.ends_with("j.jpg: " + c.error)) << o.error;
            EXPECT_EQ(o.raster, kMarker);
        }
    }
}

// A picture of one colour is the least a JPEG's bytes can hold: two bits a block and component
// with tables made for it (one bit each for the DC difference and the end of block), a bit for
// each scan of a progressive file. Real files written so, at every size, still load.
TEST(MalformedImage, FlatColourJpegsStillLoad) {
    const uint8_t colour[3] = {200, 40, 90};
    struct Case {
        const char* name;
        JpegChoices choices;
    };
    const Case cases[] = {
        {"standard tables", {}},
        {"tables made for the picture", {.optimized = true}},
        {"4:4:4, tables made for the picture", {.subsampled = false, .optimized = true}},
        {"grey, tables made for the picture", {.grey = true, .optimized = true}},
        {"quality 10, tables made for the picture", {.quality = 10, .optimized = true}},
        {"progressive", {.progressive = true}},
        {"grey progressive", {.grey = true, .progressive = true}},
    };
    for (const Case& c : cases) {
        for (const auto& [w, h] :
             {std::pair{1, 1}, {8, 8}, {17, 9}, {640, 480}, {2048, 2048}, {4000, 1}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + " x " + std::to_string(h));
            const Outcome o = LoadAs(EncodeFlatJpeg(w, h, colour, c.choices), "flat.jpg");
            EXPECT_EQ(o.error, "");
            ASSERT_EQ(o.raster.width, w);
            ASSERT_EQ(o.raster.height, h);
            // The colour, not libjpeg's grey fill of missing data; quality 10 moves it a little.
            const uint8_t* corner = o.raster.row(h - 1) + 3 * (w - 1);
            EXPECT_NEAR(corner[2], c.choices.grey ? 40 : 200, 12);
            EXPECT_NEAR(corner[0], c.choices.grey ? 40 : 90, 12);
        }
    }
}

// Fills freed heap memory with `pattern`, so that a decoder that leaves bytes unwritten shows it.
void PolluteHeap(uint8_t pattern) {
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    for (size_t size = 16; size <= (size_t{1} << 16); size *= 2) {
        for (int i = 0; i < 8; ++i) {
            blocks.push_back(std::make_unique<uint8_t[]>(size));
            std::memset(blocks.back().get(), pattern, size);
        }
    }
}

// Every decoder writes every byte of the picture it returns, whatever the file leaves out.
Bytes EncodePng(int width, int height, const Bytes& rgb) {
    const QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);  // stored without compression: a cut lands in the rows
    return Bytes(encoded.begin(), encoded.end());
}

TEST(MalformedImage, NoUninitialisedByteReachesAPicture) {
    const Bytes rgb24odd = BuildBmp(24, 5, 3, PatternRgb(5, 3));
    // Row 0, a skip over row 1 (delta 0, 1), row 2, end of bitmap.
    const Bytes skipped = BuildRle8Bmp(4, 3, {4, 1, 0, 0, 0, 2, 0, 1, 4, 1, 0, 1});
    // End of bitmap after the first of three rows of 300 pixels.
    const Bytes endsEarly =
        BuildRle8Bmp(300, 3, {255, 1, 45, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes jpeg = EncodeJpeg(24, 16, PatternRgb(24, 16), JpegColour::kRgb, 85);
    const Bytes tiff = BuildTiff(false, {RgbDirectory(3, 2, PatternRgb(3, 2), 1, 3)});
    const Bytes png = EncodePng(64, 48, PatternRgb(64, 48));
    const Bytes jpegCut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* file;
        bool loads = true;  // else refused, the same way each time
    };
    const Case cases[] = {
        {"BMP without its last padding byte", Bytes(rgb24odd.begin(), rgb24odd.end() - 1), "b.bmp"},
        {"RLE8 skipping a row", skipped, "b.bmp"},
        {"RLE8 ending early", endsEarly, "b.bmp"},
        {"JPEG", jpeg, "j.jpg"},
        {"TIFF", tiff, "t.tif"},
        {"PNG", png, "p.png"},
        {"PNG cut in its rows", Bytes(png.begin(), png.begin() + png.size() / 2), "p.png", false},
        {"JPEG cut in its data", jpegCut, "j.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PolluteHeap(0x00);
        const Outcome first = LoadAs(c.bytes, c.file);
        PolluteHeap(0xFF);
        const Outcome second = LoadAs(c.bytes, c.file);
        PolluteHeap(0x5A);
        const Outcome third = LoadAs(c.bytes, c.file);
        EXPECT_EQ(first.error.empty(), c.loads) << first.error;
        EXPECT_EQ(second.error.empty(), c.loads) << second.error;
        EXPECT_EQ(first.raster, second.raster);
        EXPECT_EQ(first.raster, third.raster);
    }
}

}  // namespace
}  // namespace huecast
