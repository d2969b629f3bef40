// Builds lut8/lut16 tags and whole profiles byte by byte, so each test can shape exactly the
// bytes it is about (and break them on purpose).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace huecast::test {

using Bytes = std::vector<uint8_t>;

struct LutTagSpec {
    std::string type = "mft2";  // four characters; mft1 = 8-bit tables
    int inputs = 3;
    int outputs = 3;
    int gridPoints = 2;
    int inEntries = 2;   // written for mft2 only; mft1 always has 256
    int outEntries = 2;  // written for mft2 only
    // s15Fixed16 elements e00, e01, ..., e22 in file order; identity by default.
    std::array<int32_t, 9> matrix = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
    // Values in file order; each defaults (when empty) to a pattern that differs per position.
    std::vector<uint16_t> inValues{};
    std::vector<uint16_t> clutValues{};  // gridPoints^3 nodes x 3 channels, first input slowest
    std::vector<uint16_t> outValues{};
};

// Fills the empty value lists of `layout` with patterns that fit its value range.
LutTagSpec WithPatternValues(LutTagSpec layout);

// The bytes of one lut8/lut16 tag. Values are written as the layout holds them (mft1: low byte).
Bytes EncodeLutTag(const LutTagSpec& layout);

struct TagBlock {
    std::string signature;  // four characters
    Bytes data;
};

// A profile: 128-byte header (size field filled in), tag count, directory, then the tag data
// in order, each starting on a 4-byte boundary.
Bytes BuildProfile(const std::vector<TagBlock>& tags);

// A profile with an A2B0 and a B2A0 tag built from the two specs (pattern values filled in).
Bytes BuildLutProfile(const LutTagSpec& a2b, const LutTagSpec& b2a);

void PutBE32(Bytes& bytes, size_t position, uint32_t value);
void PutBE16(Bytes& bytes, size_t position, uint16_t value);
uint32_t GetBE32(const Bytes& bytes, size_t position);

// Byte position of directory entry `index`'s field: signature (+0), offset (+4), size (+8).
inline size_t DirectoryEntry(int index) {
    return 132 + 12 * static_cast<size_t>(index);
}

}  // namespace huecast::test
