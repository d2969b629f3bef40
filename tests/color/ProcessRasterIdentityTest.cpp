// The fast whole-image path against the pixel-by-pixel definition, for every combination of
// the eight stage switches, both connection spaces and records written by Little CMS.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "RecordFixture.h"
#include "color/Pipelines.h"
#include "color/ProcessImage.h"
#include "common/LogSink.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using test::Bytes;

// 48 x 48 pixels: the 8-level colour lattice (corners, primaries, secondaries, greys), every
// grey, the near-black values around the curve's threshold, random colours, then pixels that
// repeat earlier colours so that equal colours are shared across threads. The last pixel is a
// colour of its own.
Raster EveryKindOfColor() {
    constexpr int kWidth = 48, kHeight = 48;
    Bytes rgb;
    auto push = [&](int r, int g, int b) {
        rgb.push_back(static_cast<uint8_t>(r));
        rgb.push_back(static_cast<uint8_t>(g));
        rgb.push_back(static_cast<uint8_t>(b));
    };
    for (int i = 0; i < 512; ++i)
        push(i / 64 * 255 / 7, i / 8 % 8 * 255 / 7, i % 8 * 255 / 7);
    for (int v = 0; v < 256; ++v)
        push(v, v, v);
    for (int i = 0; i < 256; ++i)
        push(i % 16, i / 16, (i * 7) % 16);
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 512; ++i) {
        const uint32_t n = next();
        push(n >> 24, (n >> 16) & 0xFF, (n >> 8) & 0xFF);
    }
    while (rgb.size() < size_t{3} * (kWidth * kHeight - 1)) {
        const size_t from = 3 * (next() % (rgb.size() / 3));
        push(rgb[from], rgb[from + 1], rgb[from + 2]);
    }
    push(200, 100, 50);
    return test::RasterFromRgb(kWidth, kHeight, rgb);
}

// Values no conversion produces, so a stage reading a register it did not write would show.
ColorRegisters UnusualRegisters(bool labMode) {
    ColorRegisters reg;
    reg.DevRGB = {12345, 54321, 777};
    reg.XYZVal = {-1.25, 1e9, 3.5};
    reg.LabVal = {-7.5, 250.25, -0.125};
    reg.PCSVal = {42.5, -12.75, 99.5};
    reg.LabMode = labMode;
    return reg;
}

bool SameBits(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (int i = 0; i < 3; ++i)
        if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i]))
            return false;
    return true;
}

void ExpectSameRegisters(const ColorRegisters& actual, const ColorRegisters& expected) {
    EXPECT_EQ(actual.DevRGB, expected.DevRGB);
    EXPECT_TRUE(SameBits(actual.XYZVal, expected.XYZVal));
    EXPECT_TRUE(SameBits(actual.LabVal, expected.LabVal));
    EXPECT_TRUE(SameBits(actual.PCSVal, expected.PCSVal));
    EXPECT_EQ(actual.LabMode, expected.LabMode);
}

// Bits 0..3 switch the A2B matrix, in table, CLUT and out table; bits 4..7 those of the B2A.
StageSwitches Switches(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::string Describe(int combination, bool labMode) {
    std::string text = labMode ? "Lab" : "XYZ";
    text += ", switches a2b ";
    for (int bit = 0; bit < 8; ++bit) {
        if (bit == 4)
            text += " b2a ";
        text += (combination >> bit & 1) ? '1' : '0';
    }
    return text;
}

struct RecordCase {
    const char* name;
    std::function<void(ProfileStore&)> make;
    // Whether the whole-image table is run as well. It converts colours exactly as the recent
    // colours do and differs only in where it keeps them, and each run maps 64 MB, so it runs
    // with the two real profiles only.
    bool wholeImageTable;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

void LoadLcmsProfile(ProfileStore& store, bool eightBit) {
    test::TempDir dir;
    test::WriteLcmsLutProfile(dir / "lcms.icm",
                              {.eightBit = eightBit, .gridPoints = 9, .curveEntries = 1024});
    LineLog log;
    LoadProfile(dir / "lcms.icm", store, log);
    ASSERT_EQ(store.a2b.lutType, eightBit ? LutKind::kLut8 : LutKind::kLut16);
}

const RecordCase kRecordCases[] = {
    {"Lut16", [](ProfileStore& s) { LoadLcmsProfile(s, false); }, true},
    {"Lut8", [](ProfileStore& s) { LoadLcmsProfile(s, true); }, true},
    // The A2B's CLUT stage then writes no PCSVal, and the connection value runs on from pixel
    // to pixel through the B2A's table stages.
    {"Lut16WithoutA2BClut",
     [](ProfileStore& s) {
         LoadLcmsProfile(s, false);
         s.a2b.gridPoints = 0;
     },
     false},
    {"NoProfile", [](ProfileStore&) {}, false},
    // mAB and mBA: their elements in their own order, with a grid of its own per input.
    {"Version4",
     [](ProfileStore& s) {
         test::TempDir dir;
         test::WriteLcmsV4Profile(dir / "v4.icc", {.grid = {9, 5, 7}, .parametric = true});
         LineLog log;
         LoadProfile(dir / "v4.icc", s, log);
         ASSERT_EQ(s.a2b.lutType, LutKind::kAToB);
         ASSERT_EQ(s.b2a.lutType, LutKind::kBToA);
     },
     true},
};

class ProcessRasterIdentity : public ::testing::TestWithParam<RecordCase> {
  protected:
    void SetUp() override { GetParam().make(*store_); }
    std::unique_ptr<ProfileStore> store_ = std::make_unique<ProfileStore>();
};

TEST_P(ProcessRasterIdentity, FastPathsEqualThePixelByPixelRunForEverySwitchCombination) {
    const Raster input = EveryKindOfColor();
    for (bool labMode : {true, false}) {
        for (int combination = 0; combination < 256; ++combination) {
            SCOPED_TRACE(Describe(combination, labMode));
            const PipelineSetup setup{store_->a2b, Switches(combination), store_->b2a,
                                      Switches(combination >> 4)};

            ColorRegisters expectedReg = UnusualRegisters(labMode);
            Raster expected;
            ProcessRasterPixelByPixel(expectedReg, setup, input, expected);

            {
                SCOPED_TRACE("recent colours");
                ColorRegisters reg = UnusualRegisters(labMode);
                Raster output;
                ProcessRaster(reg, setup, input, output, ColorSharing::kRecentColors);
                ASSERT_EQ(output, expected);
                ExpectSameRegisters(reg, expectedReg);
            }
            // The result written over its own input, as the command line does.
            for (const ColorSharing sharing :
                 {ColorSharing::kRecentColors, ColorSharing::kWholeImageTable}) {
                if (sharing == ColorSharing::kWholeImageTable && !GetParam().wholeImageTable)
                    continue;
                SCOPED_TRACE(sharing == ColorSharing::kRecentColors ? "recent colours in place"
                                                                    : "whole-image table in place");
                Raster image = input;
                ColorRegisters reg = UnusualRegisters(labMode);
                ProcessRaster(reg, setup, image, image, sharing);
                ASSERT_EQ(image, expected);
                ExpectSameRegisters(reg, expectedReg);
            }

            // A raster of the right size is reused without a black fill: all of it is written.
            Raster reused = input;
            std::fill(reused.bytes.begin(), reused.bytes.end(), uint8_t{0xA5});
            ColorRegisters reg = UnusualRegisters(labMode);
            ProcessRaster(reg, setup, input, reused);
            ASSERT_EQ(reused, expected);
        }
    }
}

// What lets the fast path convert each colour once: wherever the A2B pipeline writes PCSVal, a
// pixel's result does not change when the pixels before it, or the registers the run starts
// from, are different. The image is run forwards and backwards, from fresh registers and from
// registers full of not-a-number.
TEST_P(ProcessRasterIdentity, EachPixelDependsOnlyOnItsColourAndTheSwitches) {
    const Raster input = EveryKindOfColor();
    Raster reversed = input;
    const size_t pixels = reversed.bytes.size() / 3;
    for (size_t p = 0; p < pixels; ++p)
        std::copy_n(input.bytes.data() + 3 * (pixels - 1 - p), 3, reversed.bytes.data() + 3 * p);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    int checked = 0;
    for (bool labMode : {true, false}) {
        for (int combination = 0; combination < 256; ++combination) {
            const PipelineSetup setup{store_->a2b, Switches(combination), store_->b2a,
                                      Switches(combination >> 4)};
            SCOPED_TRACE(Describe(combination, labMode));
            ++checked;
            ColorRegisters fresh;
            fresh.LabMode = labMode;
            Raster forwards;
            ProcessRasterPixelByPixel(fresh, setup, input, forwards);

            ColorRegisters junk;
            junk.DevRGB = {65535, 1, 32768};
            junk.XYZVal = junk.LabVal = junk.PCSVal = {nan, nan, nan};
            junk.LabMode = labMode;
            Raster backwards;
            ProcessRasterPixelByPixel(junk, setup, reversed, backwards);
            for (size_t p = 0; p < pixels; ++p) {
                ASSERT_TRUE(std::equal(forwards.bytes.data() + 3 * p,
                                       forwards.bytes.data() + 3 * p + 3,
                                       backwards.bytes.data() + 3 * (pixels - 1 - p)))
                    << "pixel " << p;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// Switch sets for the banded runs: none, the start-up defaults, each pipeline alone, the CLUTs
// alone, everything, and the A2B formulas meeting the B2A formulas.
constexpr int kBandSwitchSets[] = {0x00, 0x70, 0x0F, 0xF0, 0x44, 0xFF, 0x01, 0x10, 0x8C, 0x33};

enum class BandOrder { kTopFirst, kBottomFirst };

// Copies `rows` rows of pixels, turning each round (blue, green, red to red, green, blue and
// back) when `turn` says so.
void CopyRows(const uint8_t* from, size_t bytes, uint8_t* to, bool turn) {
    std::copy_n(from, bytes, to);
    if (turn)
        for (size_t i = 0; i < bytes; i += 3)
            std::swap(to[i], to[i + 2]);
}

// Runs `input` through a RasterConverter in bands of `bandRows` rows, in `order` (the BMP writer
// asks for the bottom rows first), each band copied into one reused band raster with its pixels
// in `channels` (a TIFF's bands keep red, green, blue).
Raster ConvertInBands(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                      int bandRows, BandOrder order, ColorSharing sharing,
                      ChannelOrder channels = ChannelOrder::kBGR) {
    const bool turn = channels == ChannelOrder::kRGB;
    RasterConverter converter(reg, setup, input.width, input.height, sharing);
    Raster band;
    band.Reset(input.width, bandRows, 0x5A);
    Raster output = input;
    const int bands = (input.height + bandRows - 1) / bandRows;
    for (int b = 0; b < bands; ++b) {
        const int index = order == BandOrder::kTopFirst ? b : bands - 1 - b;
        const int first = index * bandRows;
        const int rows = std::min(bandRows, input.height - first);
        const size_t bytes = input.stride() * static_cast<size_t>(rows);
        CopyRows(input.row(first), bytes, band.row(0), turn);
        converter.ConvertBand(band, rows, first, channels);
        CopyRows(band.row(0), bytes, output.row(first), turn);
    }
    converter.Finish(reg);
    return output;
}

TEST_P(ProcessRasterIdentity, BandByBandEqualsTheWholeImageRun) {
    const Raster input = EveryKindOfColor();
    for (const bool labMode : {true, false}) {
        for (const int combination : kBandSwitchSets) {
            const PipelineSetup setup{store_->a2b, Switches(combination), store_->b2a,
                                      Switches(combination >> 4)};
            for (const ColorSharing sharing :
                 {ColorSharing::kRecentColors, ColorSharing::kWholeImageTable}) {
                if (sharing == ColorSharing::kWholeImageTable && !GetParam().wholeImageTable)
                    continue;
                ColorRegisters expectedReg = UnusualRegisters(labMode);
                Raster expected = input;
                ProcessRaster(expectedReg, setup, expected, expected, sharing);
                for (const int bandRows : {1, 7, input.height}) {
                    for (const BandOrder order : {BandOrder::kTopFirst, BandOrder::kBottomFirst}) {
                        SCOPED_TRACE(
                            Describe(combination, labMode) + ", bands of " +
                            std::to_string(bandRows) +
                            (order == BandOrder::kTopFirst ? ", top first" : ", bottom first") +
                            (sharing == ColorSharing::kRecentColors ? ", recent colours"
                                                                    : ", whole-image table"));
                        ColorRegisters reg = UnusualRegisters(labMode);
                        ASSERT_EQ(ConvertInBands(reg, setup, input, bandRows, order, sharing),
                                  expected);
                        ExpectSameRegisters(reg, expectedReg);
                    }
                }
                {
                    SCOPED_TRACE(Describe(combination, labMode) + ", red, green, blue bands");
                    ColorRegisters reg = UnusualRegisters(labMode);
                    ASSERT_EQ(ConvertInBands(reg, setup, input, 7, BandOrder::kTopFirst, sharing,
                                             ChannelOrder::kRGB),
                              expected);
                    ExpectSameRegisters(reg, expectedReg);
                }
            }
        }
    }
}

TEST(RasterConverter, RefusesABandOutsideTheImage) {
    ProfileStore store;
    const PipelineSetup setup{store.a2b, {}, store.b2a, {}};
    ColorRegisters reg;
    RasterConverter converter(reg, setup, 4, 10);
    Raster band;
    band.Reset(4, 3, 0);
    Raster narrow;
    narrow.Reset(3, 3, 0);
    EXPECT_THROW(converter.ConvertBand(band, 3, 8), std::invalid_argument);
    EXPECT_THROW(converter.ConvertBand(band, 4, 0), std::invalid_argument);
    EXPECT_THROW(converter.ConvertBand(band, 1, -1), std::invalid_argument);
    EXPECT_THROW(converter.ConvertBand(narrow, 3, 0), std::invalid_argument);
    EXPECT_NO_THROW(converter.ConvertBand(band, 3, 7));
}

INSTANTIATE_TEST_SUITE_P(Records, ProcessRasterIdentity, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A switched-on A2B CLUT stage with no CLUT to read (no A2B0, a refused one, a grid of 0)
// reads a node of zeros: the same result whatever an earlier conversion left in the registers.
TEST(A2BWithoutClut, ReadsANodeOfZerosWhateverCameBefore) {
    constexpr StageSwitches kClut{false, false, true, false};
    auto a2b = test::MakeRecord(2, 0, 0, 0);
    auto b2a = test::MakeRecord(2, 0, 0, 0);
    for (int a = 0; a < 3; ++a)
        b2a->matrix[a][a] = 0.5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, 3> before[] = {{0, 0, 0}, {160, 80, -80}, {nan, nan, nan}};
    std::vector<uint8_t> first;
    for (const auto& pcs : before) {
        ColorRegisters reg;
        reg.PCSVal = reg.LabVal = pcs;
        reg.DevRGB = {51200, 25600, 12800};
        RunA2B(reg, *a2b, kClut);
        EXPECT_EQ(reg.LabVal, (std::array<double, 3>{0, -100, -100}));
        EXPECT_EQ(reg.PCSVal, reg.LabVal);

        reg.PCSVal = pcs;
        const Raster input = test::RasterFromRgb(2, 1, {10, 20, 30, 10, 20, 30});
        Raster fast, slow;
        ProcessRaster(reg, {*a2b, kClut, *b2a, {true, false, false, false}}, input, fast);
        reg.PCSVal = pcs;
        ProcessRasterPixelByPixel(reg, {*a2b, kClut, *b2a, {true, false, false, false}}, input,
                                  slow);
        EXPECT_EQ(fast, slow);
        EXPECT_TRUE(std::equal(fast.bytes.begin(), fast.bytes.begin() + 3, fast.bytes.begin() + 3));
        if (first.empty())
            first = fast.bytes;
        EXPECT_EQ(fast.bytes, first);
    }
}

}  // namespace
}  // namespace huecast
