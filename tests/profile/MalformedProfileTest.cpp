// Profiles broken at every structural boundary: each is refused with its message or loads with
// the broken tag refused; nothing is read or written out of bounds (the sanitizer build checks).
#include <gtest/gtest.h>

#include <algorithm>

#include "ProfileFixture.h"
#include "common/Errors.h"
#include "profile/LutCodec.h"
#include "profile/LutWipe.h"
#include "profile/TagDetails.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Loads `bytes` into a store that already holds `previous`; returns the failure text or "".
std::string LoadOver(ProfileStore& store, const Bytes& bytes, LineLog& log) {
    TempDir dir;
    WriteBytes(dir / "p.icm", bytes);
    // The short-file refusal is a HueCastError, so it comes back as text and the loop can go on to
    // the next case.
    try {
        LoadProfile(dir / "p.icm", store, log);
    } catch (const HueCastError& e) {
        return e.what();
    }
    return "";
}

// Counts within capacity and a known kind are what let the wipe and encode calls below index the
// tables without leaving them.
void ExpectUsable(const LutRecord& r) {
    EXPECT_TRUE(CountsWithinCapacity(r));
    EXPECT_TRUE(r.lutType == LutKind::kNone || r.lutType == LutKind::kLut8 ||
                r.lutType == LutKind::kLut16);
}

TEST(MalformedProfile, EveryTruncationIsRefusedOrLoadsWithTheCutTagRefused) {
    const Bytes full = BuildLutProfile({.gridPoints = 3, .inEntries = 5, .outEntries = 4},
                                       {.type = "mft1", .gridPoints = 2});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    // This first full load stays in the store while the cuts too short to load are refused.
    ASSERT_EQ(LoadOver(*store, full, log), "");
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(full.begin(), full.begin() + length);
        const std::string error = LoadOver(*store, cut, log);
        // Below 132 bytes the 128-byte header and the 4-byte tag count do not fit, so the load is
        // refused and the earlier profile's bytes stay in the store.
        if (length < 132) {
            EXPECT_NE(error.find("is too short for a profile"), std::string::npos);
            EXPECT_EQ(store->buffer.bytes.size(), full.size()) << "the earlier profile stays";
            continue;
        }
        // From 132 bytes on, the load must succeed with whatever tags fit; a tag cut short comes
        // back refused rather than failing the whole load.
        ASSERT_EQ(error, "");
        EXPECT_EQ(store->buffer.ProfileSize, static_cast<int32_t>(length));
        for (LutRecord* r : {&store->a2b, &store->b2a}) {
            ExpectUsable(*r);
            WipeInLut(*r);
            WipeOutLut(*r);
        }
        EncodeProfile(*store);  // throws if a record did not fit; it must not
        // "done" as the last line shows that the load of the cut file ran to its end.
        EXPECT_EQ(log.lines.back(), "done");
        ASSERT_EQ(LoadOver(*store, full, log), "");  // back to a full profile for the next cut
    }
}

TEST(MalformedProfile, FieldsAtZeroAtTheLimitOnePastAndAtTheirMaximum) {
    const Bytes valid = BuildLutProfile({}, {});
    // The A2B0 data offset is read from the second word of directory entry 0.
    const size_t tag = GetBE32(valid, DirectoryEntry(0) + 4);
    const uint32_t size = static_cast<uint32_t>(valid.size());
    struct Case {
        const char* name;
        size_t at;
        int bytes;  // 1, 2 or 4
        uint32_t value;
        bool refused;  // A2B0 refused (or not found) rather than decoded
    };
    // A tag count of 0xFFFFFFFF is not refused, because only its low byte (255) counts and
    // directory entries past the file are dropped. Offset plus 0xFFFFFFF0 wraps 32 bits and must
    // still be refused.
    const Case cases[] = {
        {"tag count 0", 128, 4, 0, true},
        {"tag count 255", 128, 4, 255, false},
        {"tag count 0xFFFFFFFF", 128, 4, 0xFFFFFFFF, false},
        {"offset 0", DirectoryEntry(0) + 4, 4, 0, true},
        {"offset at the last header start", DirectoryEntry(0) + 4, 4, size - 48, true},
        {"offset at the end", DirectoryEntry(0) + 4, 4, size, true},
        {"offset one past", DirectoryEntry(0) + 4, 4, size + 1, true},
        {"offset at the maximum", DirectoryEntry(0) + 4, 4, 0xFFFFFFFF, true},
        {"size field at the maximum", DirectoryEntry(0) + 8, 4, 0xFFFFFFFF, true},
        {"size that wraps a 32-bit sum", DirectoryEntry(0) + 8, 4, 0xFFFFFFF0, true},
        {"size one past the end", DirectoryEntry(0) + 8, 4, static_cast<uint32_t>(size - tag + 1),
         true},
        {"size up to the end", DirectoryEntry(0) + 8, 4, static_cast<uint32_t>(size - tag), false},
        {"size 0", DirectoryEntry(0) + 8, 4, 0, false},
        {"grid 0", tag + 10, 1, 0, false},
        {"grid 35 (past the file)", tag + 10, 1, 35, true},
        {"grid 36", tag + 10, 1, 36, true},
        {"grid 255", tag + 10, 1, 255, true},
        {"input entries 0", tag + 48, 2, 0, false},
        {"input entries 4097 (past the file)", tag + 48, 2, 4097, true},
        {"input entries 4098", tag + 48, 2, 4098, true},
        {"output entries 65535", tag + 50, 2, 65535, true},
        {"input channels 0", tag + 8, 1, 0, true},
        {"input channels 255", tag + 8, 1, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = valid;
        // The field width picks the writer; multi-byte fields are stored big-endian.
        if (c.bytes == 4)
            PutBE32(bytes, c.at, c.value);
        else if (c.bytes == 2)
            PutBE16(bytes, c.at, static_cast<uint16_t>(c.value));
        else
            bytes[c.at] = static_cast<uint8_t>(c.value);
        Loaded loaded = LoadProfileBytes(bytes);
        ExpectUsable(loaded.store->a2b);
        ExpectUsable(loaded.store->b2a);
        // A refused A2B0 is one whose record is left with kind kNone.
        EXPECT_EQ(loaded.store->a2b.lutType == LutKind::kNone, c.refused);
        // Encoding must not throw whether the record was decoded or refused.
        EncodeProfile(*loaded.store);
    }
}

// A size that runs past the end of the file gives its tag a reason line; it claims no bytes that
// are not there, so no other tag is said to share its data. Offsets print unsigned.
TEST(MalformedProfile, AnEntryRunningPastTheFileIsRefusedAndSharesNothing) {
    Bytes bytes = BuildProfile({{"wtpt", Bytes(20, 1)},
                                {"A2B0", EncodeLutTag(WithPatternValues({}))},
                                {"B2A0", EncodeLutTag(WithPatternValues({}))},
                                {"cprt", Bytes(12, 2)}});
    const uint32_t b2aOffset = GetBE32(bytes, DirectoryEntry(2) + 4);
    // B2A0's offset plus this size wraps past 32 bits, and the refusal must still catch it.
    PutBE32(bytes, DirectoryEntry(2) + 8, 0xFFFFFFF0);
    PutBE32(bytes, DirectoryEntry(3) + 4, 0xF2000034);  // cprt far outside the file
    Loaded loaded = LoadProfileBytes(bytes);
    // The size 0xFFFFFFF0 must print unsigned, as 4294967280.
    const std::string refusal =
        "B2A0 refused: the tag's size 4294967280 at offset " + std::to_string(b2aOffset) +
        " runs past the end of the file (file size " + std::to_string(bytes.size()) + ")";
    EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kNone);
    EXPECT_EQ(TagDetailLines(*loaded.store)[1], refusal);
    // No tag may report shared data, since an entry refused for running past the file claims no
    // bytes.
    EXPECT_TRUE(TagsSharingData(loaded.store->buffer, "B2A0").empty());
    EXPECT_TRUE(TagsSharingData(loaded.store->buffer, "A2B0").empty());
    EXPECT_TRUE(TagsSharingData(loaded.store->buffer, "wtpt").empty());
    const std::vector<std::string>& log = loaded.log.lines;
    // The refusal must be logged on the line right after the index line that printed B2A0's entry.
    const auto indexLine =
        std::find(log.begin(), log.end(),
                  "index = 2 data @ " + std::to_string(b2aOffset) + " size = 4294967280");
    ASSERT_NE(indexLine, log.end());
    ASSERT_NE(indexLine + 1, log.end());
    EXPECT_EQ(indexLine[1], refusal);

    // With A2B0 also moved far outside the file, its refusal must print the offset unsigned:
    // 0xF2000034 is 4060086324.
    PutBE32(bytes, DirectoryEntry(1) + 4, 0xF2000034);
    Loaded far = LoadProfileBytes(bytes);
    EXPECT_NE(std::find(far.log.lines.begin(), far.log.lines.end(),
                        "A2B0 refused: data offset 4060086324 lies outside the file (file size " +
                            std::to_string(bytes.size()) + ")"),
              far.log.lines.end());
}

}  // namespace
}  // namespace huecast
