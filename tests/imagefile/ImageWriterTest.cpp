// The image writers, checked by reading their files back with the libraries other programs use:
// libtiff's reader, libjpeg's decoder, QImage.
#include "imagefile/ImageWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/Messages.h"
#include "imagefile/LoadImage.h"
#include "imagefile/ReadBack.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Neighbouring pixels differ in every channel, so a swapped channel, a shifted row or a strip
// out of place shows.
Raster Patterned(int width, int height) {
    return RasterFromRgb(width, height, PatternRgb(width, height));
}

// Gentle ramps, different in each channel, that JPEG keeps closely.
Raster Smooth(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(128 + x - y)});
    return RasterFromRgb(width, height, rgb);
}

// Bytes no compression can shrink, so a file of it is about as large as the picture.
Raster Noise(int width, int height) {
    Bytes rgb(size_t(width) * height * 3);
    uint32_t state = 12345;
    for (uint8_t& b : rgb) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return RasterFromRgb(width, height, rgb);
}

ImageWriteOptions Tiff(TiffCompression compression) {
    return {.compression = compression};
}
ImageWriteOptions Jpeg(int quality) {
    return {.quality = quality};
}

TEST(ImageWriter, TypeComesFromTheExtensionInAnyLetterCase) {
    const std::pair<const char*, std::optional<ImageFileType>> cases[] = {
        {"a.png", ImageFileType::kPng},   {"a.PnG", ImageFileType::kPng},
        {"a.bmp", ImageFileType::kBmp},   {"a.BMP", ImageFileType::kBmp},
        {"a.tif", ImageFileType::kTiff},  {"a.TIFF", ImageFileType::kTiff},
        {"a.Tiff", ImageFileType::kTiff}, {"a.jpg", ImageFileType::kJpeg},
        {"a.JPG", ImageFileType::kJpeg},  {"a.jPeG", ImageFileType::kJpeg},
        {".jpg", ImageFileType::kJpeg},   {"a.gif", std::nullopt},
        {"a.jpe", std::nullopt},          {"a.tif.gif", std::nullopt},
        {"a.png.", std::nullopt},         {"png", std::nullopt},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(ImageFileTypeFor(name), type) << name;
}

struct WriteCase {
    const char* name;  // its extension chooses the format
    ImageWriteOptions options;
    int tolerance;  // largest channel difference read back: 0 for lossless formats
    uint16_t tiffCompression = 0;
};

TEST(ImageWriter, EveryFormatReadsBackThroughItsOwnLibrary) {
    const Raster patterned = Patterned(37, 23), smooth = Smooth(37, 23);
    const WriteCase cases[] = {
        {"plain.png", {}, 0},
        {"plain.BMP", {}, 0},
        {"plain.tif", Tiff(TiffCompression::kNone), 0, COMPRESSION_NONE},
        {"lzw.TIFF", Tiff(TiffCompression::kLzw), 0, COMPRESSION_LZW},
        {"deflate.Tif", Tiff(TiffCompression::kDeflate), 0, COMPRESSION_ADOBE_DEFLATE},
        {"q95.jpg", Jpeg(95), 6},
        {"q50.JPEG", Jpeg(50), 16},
    };
    TempDir dir;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Raster& picture = c.tolerance == 0 ? patterned : smooth;
        const auto path = dir / c.name;
        WriteImageFile(picture, path, c.options);
        const Raster back = ReadBack(path);
        const int difference = MaxChannelDifference(back, picture);
        EXPECT_LE(difference, c.tolerance);
        if (c.tolerance > 0) {
            EXPECT_GT(difference, 0) << "a JPEG that reads back exactly is not a JPEG";
        }
        if (c.tiffCompression != 0) {
            TiffFacts facts;
            ReadTiffWithLibtiff(path, &facts);
            EXPECT_EQ(facts.compression, c.tiffCompression);
            EXPECT_EQ(facts.predictor,
                      c.tiffCompression == COMPRESSION_NONE ? 0 : PREDICTOR_HORIZONTAL);
            EXPECT_EQ(facts.photometric, PHOTOMETRIC_RGB);
            EXPECT_EQ(facts.orientation, ORIENTATION_TOPLEFT);
            EXPECT_EQ(facts.directories, 1u);
        }
    }
    // The quality reaches the encoder: a lower one makes a smaller file.
    EXPECT_LT(std::filesystem::file_size(dir / "q50.JPEG"),
              std::filesystem::file_size(dir / "q95.jpg"));
}

// What QImageWriter writes for `raster`: libpng with its default filters and zlib's default
// level, the size a PNG writer is held to.
std::vector<uint8_t> WrittenByQt(const Raster& raster) {
    const QImage image(raster.bytes.data(), raster.width, raster.height,
                       static_cast<qsizetype>(raster.stride()), QImage::Format_BGR888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return {encoded.begin(), encoded.end()};
}

// Steps of a few pixels in each channel: after filtering, short patterns that repeat, which
// only matching finds (run lengths alone make such a file ten times larger).
Raster Drawing(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {uint8_t(x / 6), uint8_t(y / 4), uint8_t(128 + (x - y) / 8)});
    return RasterFromRgb(width, height, rgb);
}

// A drawing above noise: bands of both kinds in one stream.
Raster DrawingAboveNoise(int width, int height) {
    Raster picture = Drawing(width, height);
    const Raster noise = Noise(width, height / 2);
    std::copy(noise.bytes.begin(), noise.bytes.end(),
              picture.bytes.end() - static_cast<ptrdiff_t>(noise.bytes.size()));
    return picture;
}

// From one pixel to pictures of several bands of about 1 MB, as rows of a raster and as rows
// that keep red, green, blue: libpng (which checks every CRC and the zlib checksum) and QImage
// read the picture back, and the file is no more than a tenth larger than QImageWriter's.
TEST(PngWriter, ReadsBackThroughLibpngAndQtAsSmallAsLibpngsDefault) {
    const std::pair<const char*, Raster> pictures[] = {
        {"one pixel", Patterned(1, 1)},
        {"odd width", Patterned(37, 23)},
        {"noise in three bands", Noise(700, 1200)},
        {"rows wider than a band", Noise(400000, 2)},
        {"a drawing", Drawing(1500, 1000)},
        {"a drawing above noise", DrawingAboveNoise(1000, 1000)},
    };
    TempDir dir;
    for (const auto& [name, raster] : pictures) {
        SCOPED_TRACE(name);
        WriteImageFile(raster, dir / "out.png", {});
        PngFacts facts;
        EXPECT_EQ(ReadPngWithLibpng(dir / "out.png", &facts), raster);
        EXPECT_EQ(ReadWithQImage(dir / "out.png"), raster);
        EXPECT_EQ(facts.bitDepth, 8);
        EXPECT_EQ(facts.colorType, 2);  // RGB
        EXPECT_EQ(facts.interlace, 0);
        EXPECT_EQ(facts.dotsPerMeterX, 3937u);  // 100 dpi
        EXPECT_EQ(facts.dotsPerMeterY, 3937u);
        EXPECT_EQ(facts.physUnit, 1);  // per metre
        const std::vector<uint8_t> written = ReadBytes(dir / "out.png");
        const size_t byQt = WrittenByQt(raster).size();
        EXPECT_LE(written.size(), byQt + byQt / 10 + 100) << "QImageWriter: " << byQt;

        Raster turned = raster;
        for (size_t i = 0; i < turned.bytes.size(); i += 3)
            std::swap(turned.bytes[i], turned.bytes[i + 2]);
        const ImageRows rgbRows{turned.width, turned.height,
                                [&turned](int y) { return turned.row(y); }, ChannelOrder::kRGB};
        WriteImageRows(rgbRows, ImageFileType::kPng, dir / "rgb.png", {});
        EXPECT_TRUE(ReadBytes(dir / "rgb.png") == written);
    }
}

TEST(JpegWriter, ColourKeepsItsFullResolution) {
    TempDir dir;
    WriteImageFile(Smooth(37, 23), dir / "out.jpg", Jpeg(kDefaultJpegQuality));
    JpegFacts facts;
    ReadJpegWithLibjpeg(dir / "out.jpg", &facts);
    EXPECT_EQ(facts.components, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(facts.hSampling[c], 1) << c;
        EXPECT_EQ(facts.vSampling[c], 1) << c;
    }
}

// A flat picture needs two or three DC codes; the standard table has twelve. Up to the limit
// the tables are made for the picture, above it libjpeg's standard ones stream it.
TEST(JpegWriter, TablesAreMadeForThePictureUpToTheLimitOnly) {
    TempDir dir;
    const int width = 65500;  // the widest libjpeg takes
    const int atLimit = static_cast<int>(kOptimizedHuffmanPixels / width);
    for (const auto& [height, codes] : {std::pair{atLimit, 0}, std::pair{atLimit + 1, 12}}) {
        SCOPED_TRACE(height);
        Raster flat;
        flat.Reset(width, height, 128);
        WriteImageFile(flat, dir / "flat.jpg", Jpeg(kDefaultJpegQuality));
        JpegFacts facts;
        ReadJpegWithLibjpeg(dir / "flat.jpg", &facts);
        if (codes == 0)
            EXPECT_LT(facts.luminanceDcCodes, 12);
        else
            EXPECT_EQ(facts.luminanceDcCodes, codes);
    }
}

// Strips of about 64 KB: several for a large picture, one row each when a row alone is larger,
// many rows each for a narrow one.
TEST(TiffWriter, StripsOfAbout64KBFollowEachOther) {
    struct Size {
        int width, height;
        uint32_t rowsPerStrip, strips;
    };
    const Size sizes[] = {
        {300, 200, 72, 3}, {30000, 2, 1, 2}, {1, 50000, 21845, 3}, {37, 23, 23, 1}};
    TempDir dir;
    for (const Size& s : sizes) {
        const Raster picture = Patterned(s.width, s.height);
        for (TiffCompression compression :
             {TiffCompression::kNone, TiffCompression::kLzw, TiffCompression::kDeflate}) {
            SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) +
                         ", compression " + std::to_string(static_cast<int>(compression)));
            WriteImageFile(picture, dir / "out.tif", Tiff(compression));
            TiffFacts facts;
            EXPECT_EQ(ReadTiffWithLibtiff(dir / "out.tif", &facts), picture);
            EXPECT_EQ(facts.rowsPerStrip, s.rowsPerStrip);
            EXPECT_EQ(facts.strips, s.strips);
        }
    }
}

// Each strip of a Deflate TIFF is a whole zlib stream: zlib's uncompress, which checks the
// stream's checksum (libtiff does not), takes it.
void ExpectStripsAreZlibStreams(const std::filesystem::path& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    const tmsize_t stripBytes = TIFFStripSize(tiff);
    std::vector<uint8_t> packed, unpacked(static_cast<size_t>(stripBytes));
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff); ++s) {
        packed.resize(static_cast<size_t>(TIFFRawStripSize(tiff, s)));
        ASSERT_EQ(TIFFReadRawStrip(tiff, s, packed.data(), static_cast<tmsize_t>(packed.size())),
                  static_cast<tmsize_t>(packed.size()));
        uLongf size = static_cast<uLongf>(unpacked.size());
        EXPECT_EQ(uncompress(unpacked.data(), &size, packed.data(), packed.size()), Z_OK) << s;
    }
    TIFFClose(tiff);
}

// Deflate strips of noise are coded with Huffman codes alone, the others with libdeflate's
// matching; libtiff reads both back, alone and in one file, with the predictor undone.
TEST(TiffWriter, DeflateStripsOfNoiseAndOfDrawingsReadBackThroughLibtiff) {
    const std::pair<const char*, Raster> pictures[] = {
        {"noise", Noise(300, 200)},
        {"a drawing", Drawing(300, 200)},
        {"a drawing above noise", DrawingAboveNoise(300, 400)},
        {"rows wider than a strip", Noise(30000, 3)},
    };
    TempDir dir;
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        WriteImageFile(picture, dir / "out.tif", Tiff(TiffCompression::kDeflate));
        EXPECT_EQ(ReadTiffWithLibtiff(dir / "out.tif"), picture);
        ExpectStripsAreZlibStreams(dir / "out.tif");
    }
}

TEST(TiffWriter, HueCastsOwnReaderReadsTheUncompressedFileOnly) {
    TempDir dir;
    for (const Raster& picture : {Patterned(37, 23), Patterned(300, 200)}) {
        WriteImageFile(picture, dir / "plain.tif", Tiff(TiffCompression::kNone));
        Raster loaded;
        MessageList messages;
        LoadRasterFromFile(dir / "plain.tif", loaded, messages);
        EXPECT_EQ(messages.messages, std::vector<std::string>{});
        EXPECT_EQ(loaded, picture);
    }
    const Raster marker = Patterned(1, 1);
    for (TiffCompression compression : {TiffCompression::kLzw, TiffCompression::kDeflate}) {
        WriteImageFile(Patterned(37, 23), dir / "packed.tif", Tiff(compression));
        Raster loaded = marker;
        MessageList messages;
        LoadRasterFromFile(dir / "packed.tif", loaded, messages);
        EXPECT_EQ(messages.messages, std::vector<std::string>{msg::kTiffCompressed});
        EXPECT_EQ(loaded, marker);
    }
}

// A file-size limit stands in for a full disk: the write ends in "Disk full" naming the file,
// the file it was to replace is as it was, and no temporary file is left.
TEST(ImageWriter, DiskFullKeepsTheOldFileAndLeavesNothingElse) {
    const Raster picture = Noise(200, 200);
    const WriteCase cases[] = {
        {"out.tif", Tiff(TiffCompression::kNone), 0},
        {"out.tiff", Tiff(TiffCompression::kLzw), 0},
        {"out.TIF", Tiff(TiffCompression::kDeflate), 0},
        {"out.jpg", Jpeg(95), 0},
        {"out.png", {}, 0},
        {"out.bmp", {}, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / c.name;
        WriteBytes(path, {'o', 'l', 'd'});
        std::string text = "no error", where;
        {
            FileSizeLimit limit(4096);
            try {
                WriteImageFile(picture, path, c.options);
            } catch (const IoError& e) {
                text = e.what();
                where = e.path();
            }
        }
        EXPECT_EQ(text, msg::kDiskFull);
        EXPECT_EQ(where, path.string());
        EXPECT_EQ(ReadText(path), "old");
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{c.name});
    }
}

TEST(ImageWriter, RefusalsNameTheFileAndWriteNothing) {
    TempDir dir;
    const Raster picture = Patterned(3, 2);
    struct Refusal {
        const char* name;
        Raster raster;
        ImageWriteOptions options;
        std::string message;  // after "<path>: " when it names the file
        bool namesFile;
    };
    const Refusal cases[] = {
        {"anim.gif", picture, {}, "Unsupported image type .gif", false},
        {"noextension", picture, {}, "Unsupported image type (no extension)", false},
        {"q0.jpg", picture, Jpeg(0), "the JPEG quality must be from 1 to 100, not 0", true},
        {"q101.jpg", picture, Jpeg(101), "the JPEG quality must be from 1 to 100, not 101", true},
        {"wide.jpg", Patterned(65501, 1), Jpeg(95),
         "Maximum supported image dimension is 65500 pixels", true},
        {"empty.jpg", Raster{}, Jpeg(95), "an empty image cannot be written", true},
        {"empty.tif", Raster{}, Tiff(TiffCompression::kNone), "an empty image cannot be written",
         true},
        {"empty.png", Raster{}, {}, "an empty image cannot be written", true},
        {"wide.png",
         Patterned(1000001, 1),
         {},
         "PNG's writer limits the width to 1000000 pixels; the image is 1000001 pixels wide",
         true},
        {"tall.png",
         Patterned(1, 1000001),
         {},
         "PNG's writer limits the height to 1000000 pixels; the image is 1000001 pixels high",
         true},
    };
    for (const Refusal& c : cases) {
        std::string text = "written";
        try {
            WriteImageFile(c.raster, dir / c.name, c.options);
        } catch (const HueCastError& e) {
            text = e.what();
        }
        EXPECT_EQ(text, (c.namesFile ? (dir / c.name).string() + ": " : std::string()) + c.message);
    }
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{});
}

// TIFF and JPEG take the same road as every other file HueCast writes.
TEST(ImageWriter, TiffAndJpegGoThroughTheSafeWrite) {
    const Raster picture = Smooth(37, 23);
    for (const char* name : {"out.tif", "out.jpg"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        ::mkfifo((dir / "fifo").c_str(), 0600);
        std::filesystem::create_symlink("fifo", dir / name);
        std::string text = "written";
        try {
            WriteImageFile(picture, dir / name, {});
        } catch (const IoError& e) {
            text = e.what();
        }
        EXPECT_EQ(text, msg::kNotRegularFile);
        EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));

        std::filesystem::remove(dir / name);
        WriteBytes(dir / "target", {'o', 'l', 'd'});
        ::chmod((dir / "target").c_str(), 0640);
        std::filesystem::create_symlink("target", dir / name);
        WriteImageFile(picture, dir / name, {});
        EXPECT_TRUE(std::filesystem::is_symlink(dir / name));
        EXPECT_LE(MaxChannelDifference(ReadBack(dir / name), picture), 3);
        struct stat info {};
        ::stat((dir / "target").c_str(), &info);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"fifo", name, "target"}));
    }
}

}  // namespace
}  // namespace huecast
