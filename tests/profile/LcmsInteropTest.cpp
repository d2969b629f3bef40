// Profiles written by Little CMS: our decoder must agree with Little CMS's reading of them,
// and a load followed at once by a save must give the file back unchanged.
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "support/LcmsProfiles.h"

namespace huecast {
namespace {

using namespace huecast::test;

struct InteropCase {
    const char* name;
    LcmsLutOptions options;
    LutKind lutType;
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const InteropCase& c, std::ostream* os) {
    *os << c.name;
}

class LcmsInterop : public ::testing::TestWithParam<InteropCase> {};

// Compares a decoded record with Little CMS's reading of the same tag, scaling 8-bit values first:
// 0xFF x 257 is 65535.
void ExpectRecordMatches(const LutRecord& record, const LcmsLut& lcms, LutKind lutType) {
    const int scale =
        lutType == LutKind::kLut16 ? 1 : 257;  // Little CMS widens 8-bit values to v * 257
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(record.matrix[n % 3][n / 3], lcms.matrix[n]) << n;
    for (int t = 0; t < 3; ++t) {
        ASSERT_EQ(static_cast<size_t>(record.inEntries), lcms.inCurves[t].size());
        ASSERT_EQ(static_cast<size_t>(record.outEntries), lcms.outCurves[t].size());
        for (int e = 0; e < record.inEntries; ++e)
            ASSERT_EQ(record.inTable[t][e] * scale, lcms.inCurves[t][e]) << t << " " << e;
        for (int e = 0; e < record.outEntries; ++e)
            ASSERT_EQ(record.outTable[t][e] * scale, lcms.outCurves[t][e]) << t << " " << e;
    }
    ASSERT_EQ(record.gridPoints, lcms.gridPoints);
    const size_t g = lcms.gridPoints;
    ASSERT_EQ(lcms.nodes.size(), g * g * g);
    for (const auto& node : lcms.nodes) {
        const auto [i, j, k] = node.index;  // grid indices of inputs 0, 1, 2
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(record.clut[ch][k][j][i] * scale, node.value[ch])
                << i << j << k << " ch " << ch;
    }
}

TEST_P(LcmsInterop, DecodedTablesAgreeWithLittleCms) {
    TempDir dir;
    const auto path = dir / "lcms.icm";
    WriteLcmsLutProfile(path, GetParam().options);
    Loaded loaded = LoadProfileBytes(ReadBytes(path));
    ASSERT_EQ(loaded.store->a2b.lutType, GetParam().lutType);
    ASSERT_EQ(loaded.store->b2a.lutType, GetParam().lutType);
    {
        SCOPED_TRACE("A2B0");
        ExpectRecordMatches(loaded.store->a2b, ReadLcmsLut(path, true), GetParam().lutType);
    }
    {
        SCOPED_TRACE("B2A0");
        ExpectRecordMatches(loaded.store->b2a, ReadLcmsLut(path, false), GetParam().lutType);
    }
}

// Load then encode must reproduce Little CMS's bytes exactly, so nothing in these files is lost or
// reordered between decoding and encoding.
TEST_P(LcmsInterop, LoadAndSaveAtOnceGivesTheSameBytes) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "lcms.icm", GetParam().options);
    const Bytes original = ReadBytes(dir / "lcms.icm");
    Loaded loaded = LoadProfileBytes(original);
    EncodeProfile(*loaded.store);
    SaveProfileFile(dir / "saved.icm", loaded.store->buffer);
    EXPECT_EQ(ReadBytes(dir / "saved.icm"), original);
}

// The 8-bit case sets no curveEntries, since an 8-bit LUT's tables hold 256 entries; the last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Profiles, LcmsInterop,
    ::testing::Values(InteropCase{"lut16_grid9",
                                  {.eightBit = false, .gridPoints = 9, .curveEntries = 1024},
                                  LutKind::kLut16},
                      InteropCase{"lut16_grid33_4096",
                                  {.eightBit = false, .gridPoints = 33, .curveEntries = 4096},
                                  LutKind::kLut16},
                      InteropCase{
                          "lut8_grid17", {.eightBit = true, .gridPoints = 17}, LutKind::kLut8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace huecast
