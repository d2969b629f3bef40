/*
 * Checks that writing decoded LUT records back into the profile buffer, then saving, behaves as
 * the loader expects. An unedited profile comes back byte for byte, and values are written in the
 * width and byte order of their tag. A record that falls outside the buffer is refused with the
 * buffer left as it was, and wiped tables survive a save and reload. Each test loads through
 * LoadProfileBytes, runs EncodeProfile or EncodeLut on the store, and saves with SaveProfileFile.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "common/Errors.h"
#include "profile/LutCodec.h"
#include "profile/LutWipe.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Load, encode the decoded records over their own tag data, save, and read the file back; with no
// edits in between, the bytes must equal the input.
Bytes SaveAtOnce(const Bytes& bytes) {
    Loaded loaded = LoadProfileBytes(bytes);
    EncodeProfile(*loaded.store);
    TempDir dir;
    SaveProfileFile(dir / "saved.icm", loaded.store->buffer);
    return ReadBytes(dir / "saved.icm");
}

TEST(EncodeLut, LoadAndSaveAtOnceGivesTheSameBytes) {
    // Covers both LUT widths, a mix of the two with zero grid points, and a profile without LUT
    // tags, where encoding must leave every byte alone.
    const std::pair<const char*, Bytes> cases[] = {
        {"lut16", BuildLutProfile({.gridPoints = 9, .inEntries = 256, .outEntries = 4096},
                                  {.gridPoints = 17, .inEntries = 1024, .outEntries = 2})},
        {"lut8",
         BuildLutProfile({.type = "mft1", .gridPoints = 5}, {.type = "mft1", .gridPoints = 33})},
        {"mixed, grid 0", BuildLutProfile({.type = "mft1", .gridPoints = 0}, {.gridPoints = 0})},
        {"no LUT tags", BuildProfile({{"desc", Bytes(40, 0x5A)}})},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(SaveAtOnce(bytes), bytes) << name;
}

TEST(EncodeLut, WritesSixteenBitValuesHighByteFirstAndEightBitLowByte) {
    Loaded wide = LoadProfileBytes(BuildLutProfile({}, {}));
    LutRecord& a2b = wide.store->a2b;
    // For a 16-bit tag, the first input table entry lies 52 bytes past dataOffset, and 0x1234 must
    // land as 0x12 then 0x34.
    a2b.inTable[0][0] = 0x1234;
    EncodeLut(a2b, wide.store->buffer);
    EXPECT_EQ(wide.store->buffer.bytes[a2b.dataOffset + 52], 0x12);
    EXPECT_EQ(wide.store->buffer.bytes[a2b.dataOffset + 53], 0x34);

    Loaded narrow = LoadProfileBytes(BuildLutProfile({.type = "mft1"}, {}));
    LutRecord& a2b8 = narrow.store->a2b;
    // An 8-bit tag keeps only the low byte, so 0x01C8 must be written as 0xC8.
    a2b8.outTable[2][255] = 0x01C8;
    EncodeLut(a2b8, narrow.store->buffer);
    // The sum steps past the 48-byte header and the table and grid sizes for the default spec,
    // landing on the final byte of the third output table.
    const size_t last = a2b8.dataOffset + 48 + 3 * 256 + 3 * 8 + 3 * 256 - 1;
    EXPECT_EQ(narrow.store->buffer.bytes[last], 0xC8);
    EXPECT_EQ(narrow.store->buffer.bytes[last + 1], 'm');  // the next tag's type is untouched
}

TEST(EncodeLut, RecordThatDoesNotFitWritesNothing) {
    Loaded loaded = LoadProfileBytes(BuildLutProfile({}, {}));
    const Bytes before = loaded.store->buffer.bytes;
    LutRecord& r = loaded.store->a2b;
    // Three offsets are tried: a negative one, one that leaves only 60 bytes before the end, and
    // INT32_MAX, where the offset plus the record length overflows 32 bits.
    for (auto offset : {int32_t{-60}, static_cast<int32_t>(before.size()) - 60, INT32_MAX}) {
        r.dataOffset = offset;
        EXPECT_THROW(EncodeLut(r, loaded.store->buffer), FormatError) << offset;
    }
    r.dataOffset = 0;
    // An entry count one past the table capacity is refused even at offset 0.
    r.inEntries = kTableCapacity + 1;
    EXPECT_THROW(EncodeLut(r, loaded.store->buffer), FormatError);
    // After every refusal the bytes are unchanged, so a refused record writes nothing, not even in
    // part.
    EXPECT_EQ(loaded.store->buffer.bytes, before);
}

// With nothing loaded the buffer is empty, and encoding and saving it produce a zero-byte file.
TEST(SaveProfile, BeforeAnyLoadWritesAnEmptyFile) {
    auto store = std::make_unique<ProfileStore>();
    EncodeProfile(*store);
    TempDir dir;
    SaveProfileFile(dir / "hack.ICM", store->buffer);
    EXPECT_TRUE(ReadBytes(dir / "hack.ICM").empty());
}

// Wiping both tables of the 8-bit B2A record makes entry e hold e; after a save and reload every
// entry must still read e, and the untouched A2B input tables must match the loaded ones.
TEST(SaveProfile, WipedEightBitTablesSurviveSaveAndReload) {
    Loaded loaded = LoadProfileBytes(BuildLutProfile({.type = "mft1"}, {.type = "mft1"}));
    WipeInLut(loaded.store->b2a);
    WipeOutLut(loaded.store->b2a);
    EncodeProfile(*loaded.store);
    TempDir dir;
    SaveProfileFile(dir / "wiped.icm", loaded.store->buffer);
    Loaded again = LoadProfileBytes(ReadBytes(dir / "wiped.icm"));
    for (int t = 0; t < 3; ++t) {
        for (int e = 0; e < 256; ++e) {
            ASSERT_EQ(again.store->b2a.inTable[t][e], e);
            ASSERT_EQ(again.store->b2a.outTable[t][e], e);
        }
    }
    EXPECT_EQ(again.store->a2b.inTable, loaded.store->a2b.inTable);
}

}  // namespace
}  // namespace huecast
