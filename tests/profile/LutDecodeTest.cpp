/*
 * Checks DecodeLut on ICC profiles built in memory by BuildLutProfile, with A2B0 as the first
 * directory entry and B2A0 as the second. Valid tags must yield their tables, matrix and CLUT in
 * the record's index order, up to the largest counts accepted. A broken tag must put one refusal
 * line in the log and leave its record empty while the other tag still decodes. A tag missing from
 * a later profile must clear a record an earlier profile filled, and one test checks
 * TagDetailLines' wording.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ProfileFixture.h"
#include "profile/LutCodec.h"
#include "profile/TagDetails.h"

namespace huecast {
namespace {

using namespace huecast::test;

// The profile built by BuildLutProfile holds A2B0 at directory index 0, B2A0 at index 1.
LutTagSpec Spec(LutTagSpec layout) {
    // The layout sets the shape; the table and CLUT values come from WithPatternValues.
    return WithPatternValues(std::move(layout));
}

// B2A0 is built from a default spec.
Loaded LoadWithA2B(const LutTagSpec& a2b) {
    return LoadProfileBytes(BuildLutProfile(a2b, {}));
}

// Table t's entries lie flat in the layout at t x count + e: with 256 input entries, table 1's
// entry 5 is inValues[261].
void ExpectTablesEqual(const LutRecord& record, const LutTagSpec& layout) {
    const int in = record.inEntries, out = record.outEntries, g = record.gridPoints;
    for (int t = 0; t < 3; ++t) {
        for (int e = 0; e < in; ++e)
            ASSERT_EQ(record.inTable[t][e], layout.inValues[t * in + e]);
        for (int e = 0; e < out; ++e)
            ASSERT_EQ(record.outTable[t][e], layout.outValues[t * out + e]);
    }
    // File order: first input slowest, third fastest, channels innermost.
    size_t n = 0;
    // n runs in file order while clut is indexed [channel][third input][second][first].
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
            for (int k = 0; k < g; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(record.clut[ch][k][j][i], layout.clutValues[n++]);
}

TEST(DecodeLut, EightBitTagKeepsByteValues) {
    LutTagSpec layout = Spec({.type = "mft1", .gridPoints = 3});
    // 0xC8 is 200: the decoded value must stay 200, not be widened to 16 bits.
    layout.inValues[200] = 0xC8;
    Loaded loaded = LoadWithA2B(layout);
    const LutRecord& r = loaded.store->a2b;
    EXPECT_EQ(r.lutType, LutKind::kLut8);
    EXPECT_EQ(r.inEntries, 256);
    EXPECT_EQ(r.outEntries, 256);
    EXPECT_EQ(r.gridPoints, 3);
    EXPECT_EQ(r.inTable[0][200], 200);
    ExpectTablesEqual(r, layout);
}

TEST(DecodeLut, SixteenBitTagWithUnequalTableSizes) {
    const LutTagSpec layout = Spec({.gridPoints = 5, .inEntries = 4096, .outEntries = 256});
    const Bytes bytes = BuildLutProfile(layout, {});
    Loaded loaded = LoadProfileBytes(bytes);
    const LutRecord& r = loaded.store->a2b;
    EXPECT_EQ(r.lutType, LutKind::kLut16);
    EXPECT_EQ(r.inEntries, 4096);
    EXPECT_EQ(r.outEntries, 256);
    ExpectTablesEqual(r, layout);
    // The CLUT starts at 52 + 3 x 4096 x 2 bytes into the tag.
    const size_t clutStart = r.dataOffset + 52 + 3 * 4096 * 2;
    // CLUT values are 16-bit big-endian: the first is rebuilt from the two bytes at 52 + 24576 =
    // 24628 bytes into the tag.
    EXPECT_EQ(r.clut[0][0][0][0], (bytes[clutStart] << 8) | bytes[clutStart + 1]);
}

TEST(DecodeLut, MatrixIsTransposedAndSigned) {
    LutTagSpec layout;
    // s15Fixed16 values in file order e00, e01, e02, e10 ... e22, each over 65536: 0xFFFF0000 is
    // -1.0, 0x8000 is 0.5, 0x20000 is 2.0, 0x4000 is 0.25, -0x1000 is -0.0625.
    layout.matrix = {int32_t(0xFFFF0000), 0x8000, 0x20000, 0x4000, 0x10000, 0, -0x1000, 0, 0x10000};
    Loaded loaded = LoadWithA2B(layout);
    const auto& m = loaded.store->a2b.matrix;
    EXPECT_EQ(m[0][0], -1.0);
    EXPECT_EQ(m[1][0], 0.5);   // e01, the second stored value
    EXPECT_EQ(m[2][0], 2.0);   // e02
    EXPECT_EQ(m[0][1], 0.25);  // e10, the fourth stored value
    EXPECT_EQ(m[1][1], 1.0);
    // -0x1000, the seventh stored value e20, lands at [0][2] because the record is indexed
    // [column][row].
    EXPECT_EQ(m[0][2], -0.0625);
    EXPECT_EQ(m[2][2], 1.0);

    // A default spec gives the identity matrix.
    Loaded identity = LoadWithA2B({});
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(identity.store->a2b.matrix[a][b], a == b ? 1.0 : 0.0);
}

TEST(DecodeLut, ClutIndexOrderPutsTheThirdInputFastest) {
    LutTagSpec layout = Spec({.gridPoints = 2});
    // Each value equals its position, so in a 2-point grid node (i, j, k) channel ch holds (i x 4
    // + j x 2 + k) x 3 + ch: (1, 1, 1) channel 2 is 7 x 3 + 2 = 23.
    for (size_t n = 0; n < layout.clutValues.size(); ++n)
        layout.clutValues[n] = static_cast<uint16_t>(n);
    Loaded loaded = LoadWithA2B(layout);
    const auto& clut = loaded.store->a2b.clut;
    // Stored nodes run (i, j, k) = (0,0,0), (0,0,1), ...: the second triple is k = 1.
    EXPECT_EQ(clut[0][1][0][0], 3);
    EXPECT_EQ(clut[1][1][0][0], 4);
    EXPECT_EQ(clut[0][0][1][0], 6);   // (0,1,0)
    EXPECT_EQ(clut[0][0][0][1], 12);  // (1,0,0)
    EXPECT_EQ(clut[2][1][1][1], 23);
}

// With no grid points the CLUT is empty, so the output tables must be read right after the input
// tables.
TEST(DecodeLut, GridZeroReadsOutputTablesRightAfterInputTables) {
    const LutTagSpec layout = Spec({.gridPoints = 0, .inEntries = 3, .outEntries = 4});
    Loaded loaded = LoadWithA2B(layout);
    EXPECT_EQ(loaded.store->a2b.gridPoints, 0);
    ExpectTablesEqual(loaded.store->a2b, layout);
}

TEST(DecodeLut, CapacitiesAtTheLimitAreAccepted) {
    // 35 grid points and 4097 entries are the largest accepted; one more of each is refused below.
    const LutTagSpec layout = Spec({.gridPoints = 35, .inEntries = 4097, .outEntries = 4097});
    Loaded loaded = LoadWithA2B(layout);
    EXPECT_EQ(loaded.store->a2b.gridPoints, 35);
    EXPECT_EQ(loaded.store->a2b.inEntries, 4097);
    ExpectTablesEqual(loaded.store->a2b, layout);
}

struct RefusalCase {
    const char* name;
    std::function<void(Bytes&)> breakIt;  // changes a valid profile whose A2B0 is entry 0
    std::string reason;                   // expected text after "A2B0 refused: "
};

size_t A2BOffset(const Bytes& bytes) {
    // An ICC tag entry holds signature, offset and size; + 4 is the offset of entry 0, the A2B0
    // tag.
    return GetBE32(bytes, DirectoryEntry(0) + 4);
}

TEST(TagDetails, CountsReadAsEnglish) {
    // A count of 1 takes the singular: "1 grid point", and "table entry" after an output count of
    // 1.
    Loaded loaded =
        LoadProfileBytes(BuildLutProfile({.gridPoints = 1, .inEntries = 2, .outEntries = 1}, {}));
    EXPECT_EQ(TagDetailLines(*loaded.store)[0],
              "A2B0: lut16, 3 input and 3 output channels, 1 grid point, 2 input and 1 output "
              "table entry");
}

TEST(DecodeLut, RefusesWhatItCannotHoldAndKeepsTheOtherTag) {
    const Bytes valid = BuildLutProfile({}, {});
    // Positions below are relative to the A2B0 tag: byte 3 ends the type, 8 and 9 are the input
    // and output channel counts, 10 the grid points, 48 and 50 the input and output entry counts.
    const size_t tag = A2BOffset(valid);
    // Offsets are checked as unsigned: 0xFFFFFFF0 and 0x80000000 would be negative as signed
    // 32-bit values, and size - 40 leaves too few bytes for the tag's header.
    const std::string size = std::to_string(valid.size());
    const RefusalCase cases[] = {
        // An mft2 tag's bytes read as an mAB: its "offsets" are matrix elements.
        {"mft2 bytes as mAB", [&](Bytes& b) { std::copy_n("mAB ", 4, b.begin() + tag); },
         "B curves at offset 65692 run past the tag"},
        {"unprintable type", [&](Bytes& b) { b[tag + 3] = 0x01; },
         "type 'mft\\x01' is neither mft1, mft2, mAB nor mBA"},
        {"CMYK input", [&](Bytes& b) { b[tag + 8] = 4; },
         "4 input and 3 output channels; only 3 and 3 are supported"},
        {"CMYK output", [&](Bytes& b) { b[tag + 9] = 4; },
         "3 input and 4 output channels; only 3 and 3 are supported"},
        {"36 grid points", [&](Bytes& b) { b[tag + 10] = 36; },
         "36 grid points; at most 35 are supported"},
        {"255 grid points", [&](Bytes& b) { b[tag + 10] = 255; },
         "255 grid points; at most 35 are supported"},
        {"4098 input entries", [&](Bytes& b) { PutBE16(b, tag + 48, 4098); },
         "4098 input table entries; at most 4097 are supported"},
        {"65535 output entries", [&](Bytes& b) { PutBE16(b, tag + 50, 65535); },
         "65535 output table entries; at most 4097 are supported"},
        {"offset that would be negative as signed",
         [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 4, 0xFFFFFFF0); },
         "data offset 4294967280 lies outside the file (file size " + size + ")"},
        {"offset with only the top bit",
         [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 4, 0x80000000); },
         "data offset 2147483648 lies outside the file (file size " + size + ")"},
        {"offset at end", [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 4, uint32_t(b.size())); },
         "data offset " + size + " lies outside the file (file size " + size + ")"},
        {"largest offset", [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 4, 0x7FFFFFFF); },
         "data offset 2147483647 lies outside the file (file size " + size + ")"},
        {"header past end",
         [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 4, uint32_t(b.size() - 40)); },
         "the tag header at offset " + std::to_string(valid.size() - 40) +
             " runs past the end of the file (file size " + size + ")"},
        {"size wrapping past the end",
         [&](Bytes& b) { PutBE32(b, DirectoryEntry(0) + 8, 0xFFFFFFF0); },
         "the tag's size 4294967280 at offset " + std::to_string(tag) +
             " runs past the end of the file (file size " + size + ")"},
        {"tables past end", [&](Bytes& b) { PutBE16(b, tag + 48, 4097); },
         "the tables need " + std::to_string(3 * (4097 + 8 + 2) * 2) + " bytes from offset " +
             std::to_string(tag + 52) + " but the file ends at " + size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the valid profile.
        Bytes bytes = valid;
        c.breakIt(bytes);
        Loaded loaded = LoadProfileBytes(bytes);
        const auto& lines = loaded.log.lines;
        // After "Process Clut A2B0", index 2 holds the refusal and 3 "done"; ASSERT_LE fails when
        // the line is missing or too few lines follow.
        const auto at = std::find(lines.begin(), lines.end(), "Process Clut A2B0");
        ASSERT_LE(at + 3, lines.end());
        EXPECT_EQ(at[2], "A2B0 refused: " + c.reason);
        EXPECT_EQ(at[3], "done");
        const LutRecord& r = loaded.store->a2b;
        // A refused tag leaves its record with no LUT kind and zero counts, while B2A0 still
        // decodes as lut16.
        EXPECT_EQ(r.lutType, LutKind::kNone);
        EXPECT_EQ(r.inEntries, 0);
        EXPECT_EQ(r.outEntries, 0);
        EXPECT_EQ(r.gridPoints, 0);
        EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kLut16);
    }
}

TEST(DecodeLut, TruncatedEightBitTagIsRefused) {
    Bytes bytes = BuildLutProfile({}, LutTagSpec{.type = "mft1"});  // B2A0 is the last tag
    // One byte short is enough for the table-size check to refuse the whole tag.
    bytes.resize(bytes.size() - 1);
    Loaded loaded = LoadProfileBytes(bytes);
    EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kNone);
    EXPECT_NE(loaded.log.lines.at(5).find("B2A0 refused: the tables need 1560 bytes"),
              std::string::npos)
        << loaded.log.lines.at(5);
}

TEST(DecodeLut, MissingTagClearsARecordThatHeldAnEarlierProfile) {
    Loaded loaded = LoadWithA2B({});
    ASSERT_EQ(loaded.store->b2a.lutType, LutKind::kLut16);
    ProfileBuffer other;
    // A second profile with only a 12-byte desc tag; the buffer goes straight to DecodeLut, so its
    // size and tag count are set by hand.
    other.bytes = BuildProfile({{"desc", Bytes(12, 0)}});
    other.ProfileSize = static_cast<int32_t>(other.bytes.size());
    other.TagCount = 1;
    LineLog log;
    DecodeLut(other, loaded.store->b2a, "B2A0", log);
    // The log stops at the not-found line, and the record that held the first profile's lut16 is
    // reset.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Process Clut B2A0",
                                                   "B2A0 not found in the tag directory"}));
    EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kNone);
    EXPECT_EQ(loaded.store->b2a.inEntries, 0);
    EXPECT_EQ(loaded.store->b2a.gridPoints, 0);
}

}  // namespace
}  // namespace huecast
