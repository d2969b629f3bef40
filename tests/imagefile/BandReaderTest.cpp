// The band reader against the whole-file readers: every file it accepts reads, band by band, as
// LoadRasterFromFile reads it whole and without a message; every file the whole-file reader
// refuses or warns about, it leaves to that reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "imagefile/BandReader.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/JpegDecoder.h"
#include "imagefile/LoadImage.h"
#include "support/PaddedTiff.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

struct FileCase {
    const char* name;
    const char* extension;
    std::function<Bytes()> make;
    bool readInBands;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kWidth = 13, kHeight = 11;  // odd, so BMP rows carry padding

Bytes Rgb() {
    return PatternRgb(kWidth, kHeight);
}

// A plain directory of the picture in strips of `rowsPerStrip`, changed by `edit`.
Bytes Tiff(bool little, int rowsPerStrip, const std::function<void(TiffDirectory&)>& edit = {}) {
    TiffDirectory dir = RgbDirectory(kWidth, kHeight, Rgb(), rowsPerStrip, 3);
    if (edit)
        edit(dir);
    return BuildTiff(little, {dir});
}

void SetField(TiffDirectory& dir, uint16_t tag, std::vector<uint32_t> values) {
    if (TiffField* field = FindField(dir, tag))
        field->values = std::move(values);
    else
        dir.fields.push_back({tag, 3, std::move(values)});
}

// Bytes 18..21 width, 22..25 height, 28 bits, 30 compression, 46 colours used, 10 data offset.
Bytes BmpWith(size_t at, uint32_t value, int bytes) {
    Bytes bmp = BuildBmp(24, kWidth, kHeight, Rgb());
    for (int b = 0; b < bytes; ++b)
        bmp[at + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
    return bmp;
}

const FileCase kCases[] = {
    {"TiffLittleEndianOneRowStrips", ".tif", [] { return Tiff(true, 1); }, true},
    {"TiffBigEndianStripsOfFour", ".tiff", [] { return Tiff(false, 4); }, true},
    {"TiffOneStrip", ".TIF", [] { return Tiff(true, kHeight); }, true},
    {"TiffLongSizes", ".tif",
     [] { return BuildTiff(true, {RgbDirectory(kWidth, kHeight, Rgb(), 3, 4)}); }, true},
    {"TiffWithoutSamplesPerPixel", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { RemoveField(d, 277); }); }, true},
    {"TiffStripsPaddedPastTheirRows", ".tif",
     [] { return Tiff(false, 4, [](TiffDirectory& d) { PadStrips(d, 17); }); }, true},
    {"BmpBottomUp24Bit", ".bmp", [] { return BuildBmp(24, kWidth, kHeight, Rgb()); }, true},
    // Each of these ReadTiffFile refuses with a message, or reads some other way.
    {"TiffCompressed", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 259, {5}); }); }, false},
    {"TiffSixteenBits", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) {
              SetField(d, 258, {16, 16, 16});
          }); }, false},
    {"TiffFourSamples", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 277, {4}); }); }, false},
    {"TiffSeparatePlanes", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 284, {2}); }); }, false},
    {"TiffGreyscale", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 262, {1}); }); }, false},
    {"TiffNoPhotometric", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { RemoveField(d, 262); }); }, false},
    {"TiffNoCompressionTag", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { RemoveField(d, 259); }); }, false},
    {"TiffNoWidth", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { RemoveField(d, 256); }); }, false},
    {"TiffNoStrips", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { RemoveField(d, 273); }); }, false},
    {"TiffZeroHeight", ".tif",
     [] { return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 257, {0}); }); }, false},
    {"TiffStripsTooShort", ".tif",
     [] {
         return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 279, {78, 78, 78, 78, 78, 3}); });
     },
     false},
    // 39 bytes a row, two rows a strip: together the strips hold the picture, the first not
    // its two rows.
    {"TiffStripShortOfItsRows", ".tif",
     [] {
         return Tiff(true, 2, [](TiffDirectory& d) { SetField(d, 279, {60, 96, 78, 78, 78, 39}); });
     },
     false},
    {"TiffStripOutsideTheFile", ".tif",
     [] {
         return Tiff(true, 2, [](TiffDirectory& d) {
             SetField(d, 279, {78, 78, 78, 78, 78, 100000});
         });
     },
     false},
    {"TiffCutShort", ".tif",
     [] {
         Bytes tiff = Tiff(true, 2);
         tiff.erase(tiff.end() - 6, tiff.end());
         return tiff;
     },
     false},
    {"TiffTwoDirectories", ".tif",
     [] {
         return BuildTiff(true, {RgbDirectory(kWidth, kHeight, Rgb(), 2, 3),
                                 RgbDirectory(5, 3, PatternRgb(5, 3), 1, 3)});
     },
     false},
    {"NotATiff", ".tif", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; }, false},
    {"Bmp32Bit", ".bmp", [] { return BuildBmp(32, kWidth, kHeight, Rgb()); }, false},
    {"Bmp8Bit", ".bmp", [] { return BuildBmp(8, kWidth, kHeight, Rgb()); }, false},
    {"BmpTopDown", ".bmp", [] { return BmpWith(22, static_cast<uint32_t>(-kHeight), 4); }, false},
    {"BmpWithColoursUsed", ".bmp", [] { return BmpWith(46, 2, 4); }, false},
    {"BmpRunLength", ".bmp", [] { return BmpWith(30, 1, 4); }, false},
    {"BmpLastPaddingMissing", ".bmp",
     [] {
         Bytes bmp = BuildBmp(24, kWidth, kHeight, Rgb());
         bmp.pop_back();
         return bmp;
     },
     false},
    {"BmpAsTiff", ".tif", [] { return BuildBmp(24, kWidth, kHeight, Rgb()); }, false},
};

class BandReaderFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(BandReaderFiles, ReadsInBandsExactlyWhatTheWholeFileReaderReadsWithoutAMessage) {
    const FileCase& c = GetParam();
    TempDir dir;
    const auto path = dir / (std::string("image") + c.extension);
    WriteBytes(path, c.make());
    const std::optional<BandReader> reader = OpenBandReader(path);
    ASSERT_EQ(reader.has_value(), c.readInBands);
    if (!reader)
        return;

    Raster whole;
    MessageList messages;
    LoadRasterFromFile(path, whole, messages);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(reader->width(), whole.width);
    ASSERT_EQ(reader->height(), whole.height);
    for (const int bandRows : {1, 4, kHeight}) {
        SCOPED_TRACE("bands of " + std::to_string(bandRows));
        Raster band;
        band.Reset(whole.width, bandRows, 0xEE);
        Raster banded = whole;
        std::fill(banded.bytes.begin(), banded.bytes.end(), uint8_t{0});
        // Bottom band first, as the BMP writer asks.
        for (int first = (whole.height - 1) / bandRows * bandRows; first >= 0; first -= bandRows) {
            const int rows = std::min(bandRows, whole.height - first);
            reader->ReadRows(first, rows, band);
            std::copy_n(band.row(0), whole.stride() * static_cast<size_t>(rows), banded.row(first));
        }
        EXPECT_EQ(banded, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BandReaderFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandReader, RefusesABandOutsideTheImage) {
    TempDir dir;
    WriteBytes(dir / "a.tif", Tiff(true, 2));
    const std::optional<BandReader> reader = OpenBandReader(dir / "a.tif");
    ASSERT_TRUE(reader);
    Raster band;
    band.Reset(kWidth, 4, 0);
    EXPECT_THROW(reader->ReadRows(kHeight - 3, 4, band), std::invalid_argument);
    EXPECT_THROW(reader->ReadRows(0, 5, band), std::invalid_argument);
}

// What is not a regular file is refused with the whole-file reader's own error, before anything
// could wait on it. The test keeps each FIFO open for reading and writing itself, so that an
// opening that would block for a writer fails the test instead of hanging it.
TEST(BandReader, WhatIsNotARegularFileIsRefusedAsTheWholeFileReaderRefusesIt) {
    TempDir dir;
    struct Case {
        const char* name;
        bool fifo;
    };
    for (const Case c :
         {Case{"in.tif", true}, Case{"in.bmp", true}, Case{"in.jpg", true},
          Case{"folder.tif", false}, Case{"folder.bmp", false}, Case{"folder.jpg", false}}) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(path);
        }
        const FileDescriptor holder(c.fifo ? ::open(path.c_str(), O_RDWR | O_CLOEXEC) : -1);
        std::string whole, banded;
        Raster raster;
        MessageList messages;
        try {
            LoadRasterFromFile(path, raster, messages);
        } catch (const IoError& e) {
            whole = e.path() + ": " + e.what();
        }
        try {
            OpenBandReader(path);
        } catch (const IoError& e) {
            banded = e.path() + ": " + e.what();
        }
        EXPECT_EQ(whole, path.string() + ": File access denied");
        EXPECT_EQ(banded, whole);
    }
}

// Offsets are 32-bit, so a TIFF may reach 4 GiB: a strip past 2 GiB in a file of 3 GiB (a hole
// that takes no disk) reads whole and in bands, only the directory and the strip being read.
TEST(BandReader, ATiffBeyondTwoGibibytesReadsWholeAndInBands) {
    constexpr uint32_t kStripAt = 0xA0000000u;
    TempDir dir;
    const auto path = dir / "big.tif";
    TiffDirectory d = RgbDirectory(kWidth, kHeight, Rgb(), kHeight, 4);
    TiffField* offsets = FindField(d, 273);
    offsets->stripOffsets = false;
    offsets->values = {kStripAt};
    d.strips.clear();
    WriteBytes(path, BuildTiff(false, {d}));
    {
        const FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        const Bytes rgb = Rgb();
        ASSERT_EQ(::pwrite(file.get(), rgb.data(), rgb.size(), kStripAt), ssize_t(rgb.size()));
        ASSERT_EQ(::ftruncate(file.get(), off_t{3} << 30), 0);
    }
    const Raster expected = RasterFromRgb(kWidth, kHeight, Rgb());
    Raster whole;
    MessageList messages;
    LoadRasterFromFile(path, whole, messages);
    EXPECT_EQ(messages.messages, std::vector<std::string>{});
    EXPECT_EQ(whole, expected);
    const std::optional<BandReader> reader = OpenBandReader(path);
    ASSERT_TRUE(reader);
    Raster banded;
    banded.Reset(kWidth, kHeight, 0);
    reader->ReadRows(0, kHeight, banded);
    EXPECT_EQ(banded, expected);
}

TEST(BandReader, AFileThatShrinksAfterOpeningIsAFormatError) {
    TempDir dir;
    const Bytes bmp = BuildBmp(24, kWidth, kHeight, Rgb());
    WriteBytes(dir / "a.bmp", bmp);
    const std::optional<BandReader> reader = OpenBandReader(dir / "a.bmp");
    ASSERT_TRUE(reader);
    std::filesystem::resize_file(dir / "a.bmp", 60);
    Raster band;
    band.Reset(kWidth, kHeight, 0);
    try {
        reader->ReadRows(0, kHeight, band);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "a.bmp").string() + ": the file ended before its picture did");
    }
}

// ---- JPEG: every file is read in bands, decoded top to bottom ----

// Noise that JPEG keeps as noise: its entropy-coded data is far larger than the least a header
// can claim, so a file cut in the middle opens and fails half way through its rows.
Bytes NoisyRgb(int width, int height) {
    Bytes rgb(static_cast<size_t>(width) * height * 3);
    uint32_t state = 2024;
    for (uint8_t& b : rgb) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return rgb;
}

Bytes JpegWrittenByHueCast(const TempDir& dir, int width, int height) {
    WriteImageFile(RasterFromRgb(width, height, PatternRgb(width, height)), dir / "hc.jpg",
                   {.quality = 90});
    return ReadBytes(dir / "hc.jpg");
}

// The rows of `reader` read `bandRows` at a time, top first or bottom first (which starts the
// decoding again at every band), in `order`, into a raster.
Raster ReadInBands(const BandReader& reader, int bandRows, bool topFirst, ChannelOrder order) {
    Raster band, all;
    band.Reset(reader.width(), bandRows, 0xEE);
    all.Reset(reader.width(), reader.height(), 0);
    const int last = (reader.height() - 1) / bandRows * bandRows;
    for (int i = 0; i <= last; i += bandRows) {
        const int first = topFirst ? i : last - i;
        const int rows = std::min(bandRows, reader.height() - first);
        reader.ReadRows(first, rows, band, order);
        std::copy_n(band.row(0), band.stride() * static_cast<size_t>(rows), all.row(first));
    }
    return all;
}

Raster Turned(Raster raster) {
    for (size_t i = 0; i < raster.bytes.size(); i += 3)
        std::swap(raster.bytes[i], raster.bytes[i + 2]);
    return raster;
}

TEST(BandReader, JpegsReadInBandsExactlyAsTheWholeDecoderReadsThem) {
    TempDir dir;
    const std::pair<const char*, Bytes> cases[] = {
        {"baseline, chroma halved", EncodeJpeg(37, 29, PatternRgb(37, 29), JpegColour::kRgb, 90)},
        {"progressive", EncodeProgressiveJpeg(37, 29, PatternRgb(37, 29))},
        {"greyscale", EncodeJpeg(37, 29, PatternRgb(37, 29), JpegColour::kGrey, 90)},
        {"one pixel", EncodeJpeg(1, 1, PatternRgb(1, 1), JpegColour::kRgb, 90)},
        {"odd size, many rows of blocks",
         EncodeJpeg(53, 97, NoisyRgb(53, 97), JpegColour::kRgb, 75)},
        {"restart markers", EncodeJpegWithRestarts(37, 29, PatternRgb(37, 29), 1)},
        {"written by HueCast, full chroma", JpegWrittenByHueCast(dir, 41, 19)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto path = dir / "in.jpg";
        WriteBytes(path, bytes);
        const Raster whole = DecodeJpegFile(path);
        const std::optional<BandReader> reader = OpenBandReader(path);
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->width(), whole.width);
        ASSERT_EQ(reader->height(), whole.height);
        EXPECT_EQ(reader->storedOrder(), ChannelOrder::kRGB);
        for (const int bandRows : {1, 8, whole.height}) {
            SCOPED_TRACE("bands of " + std::to_string(bandRows));
            EXPECT_EQ(ReadInBands(*reader, bandRows, true, ChannelOrder::kBGR), whole);
            EXPECT_EQ(ReadInBands(*reader, bandRows, true, ChannelOrder::kRGB), Turned(whole));
        }
        EXPECT_EQ(ReadInBands(*reader, 8, false, ChannelOrder::kBGR), whole);
    }
}

// A JPEG the whole decoder refuses, the band reader refuses with the same message: when it is
// opened, or at the band where the decoding fails, as for a file cut in the middle of its data.
TEST(BandReader, JpegsRefusedAsTheWholeDecoderRefusesThem) {
    const Bytes noisy = EncodeJpeg(64, 256, NoisyRgb(64, 256), JpegColour::kRgb, 90);
    struct Case {
        const char* name;
        Bytes bytes;
        bool refusedOnOpening;
    };
    const Case cases[] = {
        {"cut in the middle of its data",
         Bytes(noisy.begin(), noisy.begin() + noisy.size() * 3 / 5), false},
        {"cut, then an end marker", CutThenEnded(noisy), false},
        {"without its end marker", Bytes(noisy.begin(), noisy.end() - 2), false},
        {"cut in its header", Bytes(noisy.begin(), noisy.begin() + 100), true},
        {"empty", {}, true},
        {"CMYK", EncodeJpeg(16, 16, Bytes(16 * 16 * 4, 90), JpegColour::kCmyk, 90), true},
        {"a TIFF named .jpg", Tiff(true, 2), true},
        {"claiming 16000 x 16000", JpegClaimingSize(noisy, 16000), true},
    };
    TempDir dir;
    const auto path = dir / "in.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        std::string whole = "decoded", banded = "decoded";
        try {
            DecodeJpegFile(path);
        } catch (const HueCastError& e) {
            whole = e.what();
        }
        bool opened = false;
        try {
            const std::optional<BandReader> reader = OpenBandReader(path);
            opened = true;
            ReadInBands(*reader, 16, true, ChannelOrder::kRGB);
        } catch (const HueCastError& e) {
            banded = e.what();
        }
        EXPECT_TRUE(whole.starts_with(path.string() + ": ")) << whole;
        EXPECT_EQ(banded, whole);
        EXPECT_EQ(opened, !c.refusedOnOpening);
    }
}

}  // namespace
}  // namespace huecast
