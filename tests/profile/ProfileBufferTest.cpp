/*
 * Checks the ProfileBuffer readers: big-endian 32-bit reads come back signed, and 16-bit reads
 * join two bytes. Any read that would leave the loaded bytes throws std::out_of_range. Tag lookup
 * matches whole four-byte signatures, searching only the directory entries that TagCount counts.
 * BufferOf sets ProfileSize to the byte count and lets each test pick the TagCount.
 */
#include "profile/ProfileBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace huecast {
namespace {

ProfileBuffer BufferOf(std::vector<uint8_t> bytes, int32_t tagCount = 0) {
    ProfileBuffer buffer;
    buffer.bytes = std::move(bytes);
    buffer.ProfileSize = static_cast<int32_t>(buffer.bytes.size());
    buffer.TagCount = tagCount;
    return buffer;
}

TEST(ReadBigEndian32, CombinesMostSignificantFirstAsSigned) {
    // 80 00 00 00 reads as INT32_MIN, 00 00 0C 48 as 3144 (12*256+72), and FF FF FF FF as -1.
    const auto buffer = BufferOf({0x80, 0, 0, 0, 0x00, 0x00, 0x0C, 0x48, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(ReadBigEndian32(buffer, 0), -2147483647 - 1);
    EXPECT_EQ(ReadBigEndian32(buffer, 4), 3144);
    EXPECT_EQ(ReadBigEndian32(buffer, 8), -1);
    EXPECT_EQ(ReadBigEndian16(buffer, 6), 0x0C48);
}

TEST(ReadBigEndian32, NeverReadsOutsideTheLoadedBytes) {
    const auto buffer = BufferOf({1, 2, 3, 4, 5});
    // A read may start wherever four bytes remain, as at position 1 of five bytes.
    EXPECT_EQ(ReadBigEndian32(buffer, 1), 0x02030405);
    // Position 2 would need a sixth byte, 5 is the end, and INT64_MAX - 1 overflows when the
    // 4-byte length is added.
    for (int64_t position : {int64_t{-1}, int64_t{2}, int64_t{5}, int64_t{INT64_MAX - 1}})
        EXPECT_THROW(ReadBigEndian32(buffer, position), std::out_of_range) << position;
    // A 16-bit read at position 4 of five bytes would need one byte more.
    EXPECT_THROW(ReadBigEndian16(buffer, 4), std::out_of_range);
}

// Directory entries start at byte 132 and take 12 bytes each, with the signature in their first
// four bytes and zeros in the rest.
std::vector<uint8_t> DirectoryOf(std::initializer_list<std::string> signatures) {
    std::vector<uint8_t> bytes(132 + 12 * signatures.size(), 0);
    size_t entry = 132;
    for (const auto& s : signatures) {
        std::copy(s.begin(), s.end(), bytes.begin() + entry);
        entry += 12;
    }
    return bytes;
}

// The duplicate A2B0 at index 3 loses to the one at index 1; a lowercase or three-letter signature
// matches nothing.
TEST(FindTag, MatchesWholeSignatureExactlyAndFirstWins) {
    const auto buffer = BufferOf(DirectoryOf({"desc", "A2B0", "B2A0", "A2B0"}), 4);
    EXPECT_EQ(FindTag(buffer, "A2B0"), 1);
    EXPECT_EQ(FindTag(buffer, "B2A0"), 2);
    EXPECT_EQ(FindTag(buffer, "a2b0"), -1);
    EXPECT_EQ(FindTag(buffer, "A2B"), -1);
    EXPECT_EQ(FindTag(buffer, "wtpt"), -1);
}

// An entry beyond TagCount is never searched, even when its signature matches.
TEST(FindTag, SearchesOnlyTheCountedEntries) {
    const auto buffer = BufferOf(DirectoryOf({"desc", "A2B0"}), 1);
    EXPECT_EQ(FindTag(buffer, "A2B0"), -1);
    EXPECT_EQ(FindTag(BufferOf(DirectoryOf({"A2B0"}), 0), "A2B0"), -1);
}

TEST(TagSignature, KeepsEveryByteUnchanged) {
    // A NUL byte inside the signature stays part of it, both when reading the signature and when
    // finding it.
    const auto buffer = BufferOf(DirectoryOf({std::string("ab\0 ", 4)}), 1);
    EXPECT_EQ(TagSignature(buffer, 0), std::string("ab\0 ", 4));
    EXPECT_EQ(FindTag(buffer, std::string("ab\0 ", 4)), 0);
}

}  // namespace
}  // namespace huecast
