// Writes the fuzz targets' seed corpora with the tests' own file writers:
//   make_fuzz_seeds <fuzz/corpus folder>
#include <filesystem>
#include <iostream>

#include "clutgen/SettingsFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

using namespace huecast;
using namespace huecast::test;

namespace {

// Creates the folder on every call, so callers never make the corpus subfolders first; a file of
// the same name is overwritten.
void Put(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(folder);
    WriteBytes(folder / name, bytes);
}

// Takes the bytes by value and keeps at most `keep` of them; a `keep` past the end leaves them
// whole, so Cut(x, 200) on a 150-byte file returns all 150.
Bytes Cut(Bytes bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

}  // namespace

// Exits with 2 unless exactly one argument, the corpus folder, is given; each fuzz target's seeds
// go to its own subfolder of it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds CORPUS_FOLDER\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];

    const auto profiles = corpus / "fuzz_profile";
    Put(profiles, "lut16.icm",
        BuildLutProfile({.gridPoints = 3, .inEntries = 4, .outEntries = 3}, {.gridPoints = 2}));
    Put(profiles, "lut8.icm",
        BuildLutProfile({.type = "mft1", .gridPoints = 2}, {.type = "mft1", .gridPoints = 0}));
    Put(profiles, "truncated.icm", Cut(BuildLutProfile({}, {}), 200));
    Put(profiles, "notag.icm", BuildProfile({{"desc", Bytes(12, 0)}}));
    // Little CMS and the settings writer write to paths, so their files land here first and are
    // read back as bytes; the folder and its files are removed when main returns.
    TempDir dir;
    WriteLcmsLutProfile(dir / "l.icm", {.gridPoints = 3, .curveEntries = 16});
    Put(profiles, "lcms16.icm", ReadBytes(dir / "l.icm"));
    WriteLcmsLutProfile(dir / "l8.icm", {.eightBit = true, .gridPoints = 2});
    Put(profiles, "lcms8.icm", ReadBytes(dir / "l8.icm"));
    WriteLcmsLutProfile(dir / "l17.icm", {.gridPoints = 17});
    Put(profiles, "lcms16-grid17.icm", ReadBytes(dir / "l17.icm"));

    const auto tiffs = corpus / "fuzz_tiff";
    const Bytes rgb = PatternRgb(5, 4);
    Put(tiffs, "le.tif", BuildTiff(true, {RgbDirectory(5, 4, rgb, 2, 3)}));
    Put(tiffs, "be.tif", BuildTiff(false, {RgbDirectory(5, 4, rgb, 4, 4)}));
    // One row per strip over 4 rows gives 4 strips. Making tags 273 and 279 type 3 stores them as
    // 2-byte values, so their 8 bytes no longer fit in the entry and BuildTiff writes them out of
    // line. This directory is the second of two.tif.
    TiffDirectory shortStrips = RgbDirectory(5, 4, rgb, 1, 3);
    FindField(shortStrips, 273)->type = 3;
    FindField(shortStrips, 279)->type = 3;
    Put(tiffs, "two.tif",
        BuildTiff(true, {RgbDirectory(2, 2, PatternRgb(2, 2), 1, 3), shortStrips}));
    Put(tiffs, "truncated.tif", Cut(BuildTiff(true, {RgbDirectory(5, 4, rgb, 2, 3)}), 40));
    // Only the 8-byte header, with a first-directory offset of 0, so the file has no directory at
    // all.
    Put(tiffs, "empty.tif", {'I', 'I', 42, 0, 0, 0, 0, 0});

    const auto jpegs = corpus / "fuzz_jpeg";
    const Bytes jpeg = EncodeJpeg(16, 8, PatternRgb(16, 8), JpegColour::kRgb, 80);
    Put(jpegs, "rgb.jpg", jpeg);
    Put(jpegs, "grey.jpg", EncodeJpeg(8, 8, PatternRgb(8, 8), JpegColour::kGrey, 80));
    Put(jpegs, "cmyk.jpg", EncodeJpeg(8, 8, PatternRgb(8, 8), JpegColour::kCmyk, 80));
    Put(jpegs, "truncated.jpg", Cut(jpeg, jpeg.size() / 2));
    Put(jpegs, "progressive.jpg", EncodeProgressiveJpeg(16, 8, PatternRgb(16, 8)));
    // Half a JPEG with the end-of-image marker 0xFF 0xD9 appended, so the cut is not at the end of
    // the file.
    Bytes cutThenEnd = Cut(jpeg, jpeg.size() / 2);
    cutThenEnd.insert(cutThenEnd.end(), {0xFF, 0xD9});
    Put(jpegs, "cut-then-end.jpg", cutThenEnd);

    const auto bmps = corpus / "fuzz_bmp";
    // One seed per depth that BuildBmp writes; the 1- and 8-bit ones carry a palette.
    for (int bits : {1, 8, 16, 24, 32})
        Put(bmps, std::to_string(bits) + ".bmp", BuildBmp(bits, 5, 3, PatternRgb(5, 3)));
    Put(bmps, "truncated.bmp", Cut(BuildBmp(24, 5, 3, PatternRgb(5, 3)), 60));
    const Bytes odd = BuildBmp(24, 5, 3, PatternRgb(5, 3));
    // At 24 bits a row of 5 pixels is 15 bytes padded to 16, and rows are stored bottom-up, so
    // dropping the last byte drops only the top row's padding.
    Put(bmps, "no-last-padding.bmp", Cut(odd, odd.size() - 1));
    Put(bmps, "rle8-skip.bmp", BuildRle8Bmp(4, 3, {4, 1, 0, 0, 0, 2, 0, 1, 4, 1, 0, 1}));

    const auto settings = corpus / "fuzz_settings";
    // Fields are set away from their defaults so the seed exercises non-default values.
    GeneratorSettings s;
    s.SpintrimHiA = 5;
    s.hueShift = {1, -2, 3, -4, 5, -6};
    WriteSettingsFile(dir / "s.ini", s);
    Put(settings, "v3.ini", ReadBytes(dir / "s.ini"));
    // Hand-written text seeds in other layouts than the writer's; bad.ini uses CRLF line endings.
    const std::string v2 = "huecast2\ntrim\n4\n5\nsat6\n1\n2\n3\n4\n5\n6\nend\n";
    Put(settings, "v2.ini", Bytes(v2.begin(), v2.end()));
    const std::string old = "100\n200\n0\n0\n100\n100\n100\n100\n100\n100\n0\n0\n0\n0\n0\n0\n";
    Put(settings, "old.ini", Bytes(old.begin(), old.end()));
    const std::string bad = "huecast3\r\ntrim\r\n1\r\nend\r\n";
    Put(settings, "bad.ini", Bytes(bad.begin(), bad.end()));
    return 0;
}
