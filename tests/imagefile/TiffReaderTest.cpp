/*
 * Checks ReadTiffFile against TIFF bytes built in memory by BuildTiff from RgbDirectory
 * descriptions. The tests cover both byte orders, strip layouts, directory chains, duplicate tags
 * and each refusal. Most tests write the bytes to a temporary file and read them into a raster
 * that holds a 1 x 1 marker, then compare the raster and the exact list of messages. A refused
 * file must leave the marker in place, while a missing file throws IoError instead of adding a
 * message. Where libtiff decodes the same bytes, its raster is the reference, and the last test
 * looks inside TFileTiff's parsed directories.
 */
#include "imagefile/TiffReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "ReadBack.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "support/PaddedTiff.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Result of one read: the raster, still the marker when the reader refused the file, and the
// messages the reader added.
struct TiffRead {
    Raster raster;
    std::vector<std::string> messages;
};

// Reads `bytes` as a .tif file into a raster that already holds a 1 x 1 marker image.
TiffRead ReadTiffBytes(const Bytes& bytes, const std::string& name = "image.tif") {
    // Each call gets its own temporary folder, so files from different cases never meet.
    TempDir dir;
    WriteBytes(dir / name, bytes);
    // The raster starts as the 1 x 1 marker, so a read that changed nothing can be told apart from
    // one that produced a picture.
    TiffRead read{RasterFromRgb(1, 1, {1, 2, 3}), {}};
    MessageList messages;
    ReadTiffFile(dir / name, read.raster, messages);
    read.messages = messages.messages;
    return read;
}

// The same picture ReadTiffBytes starts from; comparing against it shows that a refused read left
// the raster untouched.
const Raster kMarker = RasterFromRgb(1, 1, {1, 2, 3});

// The same pixels in each byte order, with RgbDirectory's last argument set to the TIFF types
// SHORT (3) and then LONG (4), must read without messages to one raster.
TEST(TiffReader, LittleAndBigEndianTwinsReadTheSame) {
    const Bytes rgb = PatternRgb(7, 4);
    const Raster expected = RasterFromRgb(7, 4, rgb);
    for (bool little : {true, false}) {
        for (uint16_t sizeType : {uint16_t{3}, uint16_t{4}}) {
            const TiffRead read =
                ReadTiffBytes(BuildTiff(little, {RgbDirectory(7, 4, rgb, 4, sizeType)}));
            EXPECT_EQ(read.messages, std::vector<std::string>{}) << little << sizeType;
            EXPECT_EQ(read.raster, expected) << little << sizeType;
        }
    }
}

TEST(TiffReader, RowsFollowEachOtherAcrossStrips) {
    const Bytes rgb = PatternRgb(5, 7);  // 15 bytes per row
    // With 5 x 7 pixels at 15 bytes a row, 3 rows a strip gives strips of 45, 45 and 15 bytes, and
    // 2 a strip gives 2 + 2 + 2 + 1 rows; the rows must join in order.
    for (int rowsPerStrip : {1, 2, 3, 7}) {
        const TiffRead read =
            ReadTiffBytes(BuildTiff(true, {RgbDirectory(5, 7, rgb, rowsPerStrip, 3)}));
        EXPECT_EQ(read.raster, RasterFromRgb(5, 7, rgb)) << rowsPerStrip;
    }
}

// Each strip holds RowsPerStrip rows (the whole picture when the tag is missing, fewer in the
// last strip); bytes a strip carries past its rows are not pixels. What libtiff decodes from the
// same file is the reference.
TEST(TiffReader, EachStripGivesItsRowsAndNotItsPadding) {
    constexpr int kW = 7, kH = 23;
    const Bytes rgb = PatternRgb(kW, kH);
    struct Case {
        const char* name;
        int rowsPerStrip;
        size_t padding;
        bool withRowsPerStrip = true;
    };
    // 23 rows in strips of 4 make five full strips and a sixth of 3 rows.
    const Case cases[] = {
        {"strips of 10 rows, 16 bytes past each", 10, 16},
        {"one-row strips, a row's worth past each", 1, 3 * kW},
        {"strips of 4, the last of 3 rows", 4, 5},
        {"one strip, 1000 bytes past it", kH, 1000},
        {"one strip without RowsPerStrip", kH, 9, false},
        {"RowsPerStrip beyond the height", 4096, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strips are laid out for at most kH rows, and then tag 278, RowsPerStrip, is
        // overwritten with the raw case value, so 4096 a strip still gives one 23-row strip.
        TiffDirectory dir = RgbDirectory(kW, kH, rgb, std::min(c.rowsPerStrip, kH), 3);
        FindField(dir, 278)->values = {uint32_t(c.rowsPerStrip)};
        if (!c.withRowsPerStrip)
            RemoveField(dir, 278);
        // PadStrips adds c.padding bytes after each strip's rows, which the reader must skip as
        // libtiff does.
        PadStrips(dir, c.padding);
        for (const bool little : {true, false}) {
            TempDir folder;
            WriteBytes(folder / "padded.tif", BuildTiff(little, {dir}));
            // libtiff must first decode the padded file to the plain pattern, so a mismatch below
            // points at ReadTiffFile and not at the built file.
            const Raster libtiff = ReadTiffWithLibtiff(folder / "padded.tif");
            ASSERT_EQ(libtiff, RasterFromRgb(kW, kH, rgb));
            Raster raster = kMarker;
            MessageList messages;
            ReadTiffFile(folder / "padded.tif", raster, messages);
            EXPECT_EQ(messages.messages, std::vector<std::string>{});
            EXPECT_EQ(raster, libtiff) << little;
        }
    }
}

TEST(TiffReader, StripArraysStoredAsShortAreSixteenBit) {
    const Bytes rgb = PatternRgb(4, 6);
    for (int rowsPerStrip : {3, 2}) {  // two strips fit inside the field, three do not
        // 6 rows at 3 a strip give two SHORT values, 4 bytes; at 2 a strip, three values take 6
        // bytes.
        TiffDirectory dir = RgbDirectory(4, 6, rgb, rowsPerStrip, 3);
        FindField(dir, kStripOffsets)->type = 3;
        FindField(dir, kStripByteCounts)->type = 3;
        for (bool little : {true, false}) {
            const TiffRead read = ReadTiffBytes(BuildTiff(little, {dir}));
            EXPECT_EQ(read.messages, std::vector<std::string>{});
            EXPECT_EQ(read.raster, RasterFromRgb(4, 6, rgb)) << rowsPerStrip << little;
        }
    }
}

// The walk goes through every directory: two RGB directories give the second, 2 x 5 picture, and
// an RGB directory followed by a greyscale one keeps the first, with no message.
TEST(TiffReader, TheLastRgbDirectoryRemains) {
    const Bytes first = PatternRgb(3, 2), second = PatternRgb(2, 5);
    TiffDirectory grey = RgbDirectory(2, 2, PatternRgb(2, 2), 2, 3);
    // Only PhotometricInterpretation changes, to 1 (greyscale); the rest is a valid 2 x 2 RGB
    // directory.
    FindField(grey, kPhotometricInterpretation)->values = {1};

    TiffRead two = ReadTiffBytes(
        BuildTiff(true, {RgbDirectory(3, 2, first, 2, 3), RgbDirectory(2, 5, second, 1, 4)}));
    EXPECT_EQ(two.raster, RasterFromRgb(2, 5, second));
    TiffRead thenGrey = ReadTiffBytes(BuildTiff(false, {RgbDirectory(3, 2, first, 2, 3), grey}));
    EXPECT_EQ(thenGrey.raster, RasterFromRgb(3, 2, first));
    EXPECT_EQ(thenGrey.messages, std::vector<std::string>{});
}

TEST(TiffReader, DirectoryChainThatLoopsEndsTheWalk) {
    const Bytes rgb = PatternRgb(3, 3);
    // Built only to learn where BuildTiff puts the two directories; the loop rebuilds the same two
    // and relies on them landing at those offsets again.
    Bytes once = BuildTiff(true, {RgbDirectory(3, 3, rgb, 3, 3), RgbDirectory(3, 3, rgb, 1, 3)});
    const auto offsets = TiffDirectoryOffsets(once);
    ASSERT_EQ(offsets.size(), 2u);
    for (uint32_t target : {offsets[0], offsets[1]}) {
        TiffDirectory first = RgbDirectory(3, 3, rgb, 3, 3), second = RgbDirectory(3, 3, rgb, 1, 3);
        // The second directory's next pointer aims back at the first, then at itself; both share
        // the 3 x 3 picture, so the walk must stop quietly and keep it.
        second.nextOverride = target;
        const TiffRead read = ReadTiffBytes(BuildTiff(true, {first, second}));
        EXPECT_EQ(read.raster, RasterFromRgb(3, 3, rgb));
        EXPECT_EQ(read.messages, std::vector<std::string>{});
    }
}

TEST(TiffReader, ALaterEntryOfTheSameTagWins) {
    const Bytes rgb = PatternRgb(4, 2);
    TiffDirectory dir = RgbDirectory(4, 2, rgb, 2, 3);
    // Only if the later ImageWidth entry of 4 overrides this one does the 4 x 2 picture come back.
    dir.fields.insert(dir.fields.begin(), TiffField{256, 3, {9}});  // an earlier, wrong width
    const TiffRead read = ReadTiffBytes(BuildTiff(true, {dir}));
    EXPECT_EQ(read.raster, RasterFromRgb(4, 2, rgb));
}

struct BrokenCase {
    const char* name;
    std::function<Bytes()> file;
    std::vector<std::string> messages;  // "<name>" stands for the file's full name
};

// 3 x 2 RGB with one row a strip: two strips of 9 bytes, which the cases below break one field at
// a time.
TiffDirectory Valid() {
    return RgbDirectory(3, 2, PatternRgb(3, 2), 1, 3);
}

Bytes Without(uint16_t tag) {
    TiffDirectory dir = Valid();
    RemoveField(dir, tag);
    return BuildTiff(true, {dir});
}

// Replaces the values of a field Valid() already holds, little-endian.
Bytes WithValue(uint16_t tag, std::vector<uint32_t> values) {
    TiffDirectory dir = Valid();
    FindField(dir, tag)->values = std::move(values);
    return BuildTiff(true, {dir});
}

// For each broken file, ReadTiffFile must add exactly the listed messages and leave the marker
// raster unchanged; an empty list means a refusal without a message.
TEST(TiffReader, EveryProblemHasItsMessageAndLeavesTheRaster) {
    const std::string compressed = msg::kTiffCompressed;
    // 7 bytes fall short of the 8-byte header; 'I','M' is no byte order mark; 'M','M' reads the
    // magic bytes 42, 0 big-endian as 10752; a directory offset of 7 leaves no room for a
    // directory; bytes 0, 1, 0, 0 give offset 256, past the 8-byte file.
    const BrokenCase cases[] = {
        {"7 bytes",
         [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0}; },
         {"<name> is not a valid TIFF file"}},
        {"wrong byte order mark",
         [] { return Bytes{'I', 'M', 42, 0, 0, 0, 0, 0}; },
         {"<name> is not a valid TIFF file"}},
        {"wrong magic",
         [] { return Bytes{'M', 'M', 42, 0, 0, 0, 0, 0}; },
         {"<name> is not a valid TIFF file"}},
        {"no directory", [] { return Bytes{'I', 'I', 42, 0, 7, 0, 0, 0}; }, {}},
        {"first directory past the end",
         [] { return Bytes{'I', 'I', 42, 0, 0, 1, 0, 0}; },
         {"Error reading tag Photometric interpretation"}},
        {"no photometric",
         [] { return Without(kPhotometricInterpretation); },
         {"Error reading tag Photometric interpretation"}},
        {"greyscale only",
         [] { return WithValue(kPhotometricInterpretation, {1}); },
         {"<name> holds a greyscale image (PhotometricInterpretation 1): only RGB images "
          "(PhotometricInterpretation 2) can be read"}},
        {"palette only",
         [] { return WithValue(kPhotometricInterpretation, {3}); },
         {"<name> holds a palette image (PhotometricInterpretation 3): only RGB images "
          "(PhotometricInterpretation 2) can be read"}},
        {"CMYK only",
         [] { return WithValue(kPhotometricInterpretation, {5}); },
         {"<name> holds a CMYK image (PhotometricInterpretation 5): only RGB images "
          "(PhotometricInterpretation 2) can be read"}},
        {"tiled",
         [] {
             TiffDirectory dir = Valid();
             // Renaming StripOffsets to TileOffsets makes the directory look tiled while every
             // other field stays valid.
             FindField(dir, kStripOffsets)->tag = kTileOffsets;
             return BuildTiff(true, {dir});
         },
         {"Cant read an RGB image stored in tiles: only images in strips are supported"}},
        {"no width", [] { return Without(kImageWidth); }, {"Error reading tag Image Width"}},
        {"no height", [] { return Without(kImageLength); }, {"Error reading tag Image Height"}},
        {"no compression", [] { return Without(kCompression); }, {"Error reading tag Compression"}},
        {"LZW", [] { return WithValue(kCompression, {5}); }, {compressed}},
        {"no bits per sample",
         [] { return Without(kBitsPerSample); },
         {"Error reading tag Bits Per Sample"}},
        {"16 bits per sample",
         [] {
             // BitsPerSample holds one value per sample, so 16 is given for all three.
             return WithValue(kBitsPerSample, {16, 16, 16});
         },
         {"Cant read RGB image with 16 bits per sample: only 8 bits per sample are supported"}},
        {"4 samples",
         [] { return WithValue(kSamplesPerPixel, {4}); },
         {"Cant read RGB image with 4 samples per pixel: only 3 (red, green, blue) are supported"}},
        {"planar",
         [] {
             TiffDirectory dir = Valid();
             // Valid() has no PlanarConfiguration; adding it as a SHORT with value 2 (separate
             // planes) is the only change.
             dir.fields.push_back({kPlanarConfiguration, 3, {2}});
             return BuildTiff(true, {dir});
         },
         {"Cant read RGB image stored in separate planes (PlanarConfiguration 2)"}},
        {"strip past the end",
         [] {
             // {9, 9000} sends the second strip far past the file's end; in the next cases {18}
             // gives one count for two offsets, and a height of 3 needs three one-row strips where
             // two exist.
             return WithValue(kStripByteCounts, {9, 9000});
         },
         {"Error reading image data"}},
        {"strip counts differ",
         [] { return WithValue(kStripByteCounts, {18}); },
         {"Error reading image data"}},
        {"data shorter than the image",
         [] { return WithValue(kImageLength, {3}); },
         {"Error reading image data"}},
        // Valid() has one row (9 bytes) a strip: the strips together hold the picture, but not
        // each its rows.
        {"a strip shorter than its rows",
         [] {
             // The first strip gets 6 of the 9 bytes its row needs; the second has 12 for its
             // 9-byte row.
             return WithValue(kStripByteCounts, {6, 12});
         },
         {"Error reading image data"}},
        {"fewer strips than the rows need",
         [] {
             TiffDirectory dir = RgbDirectory(3, 2, PatternRgb(3, 2), 2, 3);  // one strip
             // One 2-row strip of 18 bytes, but RowsPerStrip 1 needs two strips; next, without the
             // tag the 18 bytes must be one strip where Valid() has two of 9, and 0 rows a strip
             // covers no rows.
             FindField(dir, kRowsPerStrip)->values = {1};
             return BuildTiff(true, {dir});
         },
         {"Error reading image data"}},
        {"rows in two strips, RowsPerStrip missing",
         [] { return Without(kRowsPerStrip); },
         {"Error reading image data"}},
        {"RowsPerStrip 0",
         [] { return WithValue(kRowsPerStrip, {0}); },
         {"Error reading image data"}},
        {"strip array past the end",
         [] {
             TiffDirectory dir = Valid();
             FindField(dir, kStripByteCounts)->values = {9, 9};
             Bytes built = BuildTiff(true, {dir});
             // Make the byte-count array's offset point past the end of the file.
             const uint32_t ifd = TiffDirectoryOffsets(built)[0];
             // Only the count's low byte is read, enough in little-endian order for fewer than 256
             // entries.
             for (size_t e = 0; e < built[ifd]; ++e) {
                 const size_t at = ifd + 2 + 12 * e;
                 if (built[at] == (kStripByteCounts & 0xFF) &&
                     built[at + 1] == (kStripByteCounts >> 8)) {
                     // Bytes 8 and 9 are the low half of the entry's 4-byte value; 0xFFF0 there
                     // puts the offset far past a file this small.
                     built[at + 8] = 0xF0;
                     built[at + 9] = 0xFF;
                 }
             }
             return built;
         },
         {"Error reading image data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "t.tif";
        WriteBytes(path, c.file());
        Raster raster = kMarker;
        MessageList messages;
        ReadTiffFile(path, raster, messages);
        std::vector<std::string> expected;
        // m is a copy, so the placeholder is replaced without touching the case.
        for (std::string m : c.messages) {
            // rfind from position 0 only checks whether the message starts with the placeholder;
            // replace(1, 4, ...) swaps its four letters for the path.
            if (m.rfind("<name>", 0) == 0)
                m.replace(1, 4, path.string());
            expected.push_back(m);
        }
        EXPECT_EQ(messages.messages, expected);
        // Every refusal, the one without a message included, must leave the marker untouched.
        EXPECT_EQ(raster, kMarker);
    }
}

// 70000 x 70000 is 4,900,000,000 pixels, past the 268,435,456 limit, while the file holds only
// Valid()'s 18 bytes of strips, so the refusal must come from the dimensions alone.
TEST(TiffReader, HugeImageIsRefusedBeforeAnythingIsAllocated) {
    TiffDirectory dir = Valid();
    FindField(dir, kImageWidth)->values = {70000};
    // 70000 is past SHORT's 65535, so both sizes are stored as LONG.
    FindField(dir, kImageWidth)->type = 4;
    FindField(dir, kImageLength)->values = {70000};
    FindField(dir, kImageLength)->type = 4;
    const TiffRead read = ReadTiffBytes(BuildTiff(true, {dir}));
    EXPECT_EQ(read.messages,
              std::vector<std::string>{"Cant read an image of 70000 x 70000 pixels: at most "
                                       "268435456 pixels are supported"});
}

// Reading never writes: a missing file is "File not found" naming it, as for every other format.
TEST(TiffReader, MissingFileIsFileNotFoundAndNothingIsWritten) {
    TempDir dir;
    const auto path = dir / "new.tif";
    Raster raster = kMarker;
    MessageList messages;
    // A missing file comes back as a thrown IoError rather than a message; reaching the next line
    // means nothing was thrown.
    try {
        ReadTiffFile(path, raster, messages);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
        EXPECT_EQ(e.path(), path.string());
    }
    // The folder must still be empty: the failed read created no file.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(messages.messages, std::vector<std::string>{});
    EXPECT_EQ(raster, kMarker);
}

// Little-endian bytes: `count` directories in a chain, each with StripOffsets and
// StripByteCounts of `strips` elements that all share the same two arrays of zeros.
Bytes DirectoriesSharingStripArrays(uint32_t count, uint32_t strips) {
    // An 8-byte little-endian header whose first-directory offset, bytes 4 to 7, is filled in once
    // the arrays' size is known.
    Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // Both arrays follow the header: StripOffsets at 8 and StripByteCounts 4 x strips bytes later,
    // all zeros.
    const uint32_t arrays = 8;
    // For 65535 strips this adds 524,280 bytes, which every directory points at.
    b.resize(arrays + 8 * size_t{strips}, 0);
    const uint32_t first = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = uint8_t(first >> (8 * i));
    for (uint32_t d = 0; d < count; ++d) {
        // Each directory takes 2 + 2 x 12 + 4 = 30 bytes, so the next starts 30 bytes on; the last
        // links to 0.
        const uint32_t next = d + 1 < count ? static_cast<uint32_t>(b.size()) + 30 : 0;
        put(2, 2);
        for (const auto& [tag, at] :
             {std::pair{kStripOffsets, arrays}, {kStripByteCounts, arrays + 4 * strips}}) {
            put(tag, 2);
            // Type 4 is LONG: each array holds `strips` four-byte values.
            put(4, 2);
            put(strips, 4);
            put(at, 4);
        }
        put(next, 4);
    }
    return b;
}

// What a file's directories take is bounded whatever the file: a few hundred kilobytes of
// directories, or of strip arrays every directory shares, cannot make the reader hold gigabytes.
TEST(TiffReader, DirectoriesBeyondTheBudgetAreRefusedNamingTheLimit) {
    struct Case {
        const char* name;
        std::function<Bytes()> file;
        std::string message;  // after "<path>: "
    };
    // 65 directories of 65535 strips count 4,259,775 strips, over 4,194,304, in a file of about
    // 526,000 bytes; 65537 directories is one past the directory limit.
    const Case cases[] = {
        {"65537 empty directories",
         [] { return BuildTiff(true, std::vector<TiffDirectory>(65537)); },
         "the file has more than 65536 directories, more than this reader takes"},
        {"65 directories of 65535 strips in shared arrays",
         [] { return DirectoriesSharingStripArrays(65, 65535); },
         "the directories hold more than 4194304 entries and strips, more than this reader "
         "takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "many.tif", c.file());
        Raster raster = kMarker;
        MessageList messages;
        ReadTiffFile(dir / "many.tif", raster, messages);
        EXPECT_EQ(messages.messages,
                  std::vector<std::string>{(dir / "many.tif").string() + ": " + c.message});
        EXPECT_EQ(raster, kMarker);
    }
    // At the limits the walk goes on: the last RGB directory remains.
    std::vector<TiffDirectory> many(65535);
    // 65535 placeholders plus one RGB directory make 65536, the directory limit itself.
    many.push_back(RgbDirectory(3, 2, PatternRgb(3, 2), 1, 3));
    // Empty placeholders get a greyscale PhotometricInterpretation, so the walk passes over each
    // and keeps only the RGB one at the end.
    for (TiffDirectory& d : many)
        if (d.fields.empty())
            d.fields.push_back({kPhotometricInterpretation, 3, {1}});
    const TiffRead read = ReadTiffBytes(BuildTiff(true, many));
    EXPECT_EQ(read.messages, std::vector<std::string>{});
    EXPECT_EQ(read.raster, RasterFromRgb(3, 2, PatternRgb(3, 2)));
}

// 6 x 3 pixels at 3 rows a strip is one strip of 6 x 3 x 3 = 54 bytes, whose offset and count
// TFileTiff must take from the entries themselves, here in big-endian order.
TEST(TiffReader, SingleStripTakesBothValuesFromTheEntries) {
    const Bytes rgb = PatternRgb(6, 3);
    TiffDirectory dir = RgbDirectory(6, 3, rgb, 3, 4);
    ASSERT_EQ(FindField(dir, kStripByteCounts)->values.size(), 1u);
    TFileTiff tiff;
    TempDir folder;
    WriteBytes(folder / "one.tif", BuildTiff(false, {dir}));
    // SetFileName parses the file; Valid() then tells whether it was accepted.
    tiff.SetFileName(folder / "one.tif");
    ASSERT_TRUE(tiff.Valid());
    ASSERT_EQ(tiff.DirectoryCount(), 1u);
    const TGraphicTiff* d = tiff.GetDirectory(0);
    EXPECT_EQ(d->StripCount(), 1);
    EXPECT_EQ(d->GetStrip(0)->byteCount, 54u);
    // Indexes past the last strip or directory give nullptr.
    EXPECT_EQ(d->GetStrip(1), nullptr);
    EXPECT_EQ(tiff.GetDirectory(1), nullptr);
}

}  // namespace
}  // namespace huecast
