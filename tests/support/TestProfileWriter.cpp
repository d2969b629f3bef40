/*
 * Builds lut8/lut16 tag bytes and whole profiles in big-endian order for tests. WithPatternValues
 * fills any empty value list with a seeded pattern, and EncodeLutTag turns the layout into a fixed
 * header followed by the input, grid and output values. BuildProfile places such blocks after a
 * header, tag count and directory, and BuildLutProfile runs that chain for an A2B0 and a B2A0 tag.
 * The Put and Get helpers index with at(), so they never grow the vector and throw
 * std::out_of_range past its end.
 */
#include "support/TestProfileWriter.h"

#include <stdexcept>

namespace huecast::test {

// Most significant byte first: 0x01020304 becomes 01 02 03 04 at position to position + 3.
void PutBE32(Bytes& bytes, size_t position, uint32_t value) {
    for (int b = 0; b < 4; ++b)
        bytes.at(position + b) = static_cast<uint8_t>(value >> (24 - 8 * b));
}

void PutBE16(Bytes& bytes, size_t position, uint16_t value) {
    bytes.at(position) = static_cast<uint8_t>(value >> 8);
    bytes.at(position + 1) = static_cast<uint8_t>(value & 0xFF);
}

uint32_t GetBE32(const Bytes& bytes, size_t position) {
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b)
        value = (value << 8) | bytes.at(position + b);
    return value;
}

namespace {

// A linear congruential step whose 32-bit arithmetic wraps; the low 8 bits, which cycle quickly in
// such generators, are dropped. A fixed seed gives the same values every run, so expected bytes
// stay stable.
std::vector<uint16_t> Pattern(size_t count, uint32_t seed, uint32_t modulus) {
    std::vector<uint16_t> values(count);
    uint32_t state = seed;
    for (auto& v : values) {
        state = state * 1103515245u + 12345u;
        v = static_cast<uint16_t>((state >> 8) % modulus);
    }
    return values;
}

}  // namespace

// Only lists left empty are filled, sized as the encoded tag needs: mft1 always gets 256 entries
// per input and output channel, mft2 uses the layout's counts. With the defaults (mft2, 2 grid
// points, 2 entries) that is 6 input, 24 grid and 6 output values. Lists the test sets are kept as
// they are, whatever their length.
LutTagSpec WithPatternValues(LutTagSpec layout) {
    const bool wide = layout.type == "mft2";
    const uint32_t modulus = wide ? 65536 : 256;
    const size_t in = wide ? layout.inEntries : 256;
    const size_t out = wide ? layout.outEntries : 256;
    const size_t g = layout.gridPoints;
    if (layout.inValues.empty())
        layout.inValues = Pattern(3 * in, 11, modulus);
    if (layout.clutValues.empty())
        layout.clutValues = Pattern(3 * g * g * g, 23, modulus);
    if (layout.outValues.empty())
        layout.outValues = Pattern(3 * out, 37, modulus);
    return layout;
}

Bytes EncodeLutTag(const LutTagSpec& layout) {
    if (layout.type.size() != 4)
        throw std::invalid_argument("type must have four characters");
    const bool wide = layout.type == "mft2";
    // 48 header bytes for mft1 and 52 for mft2, which adds the two 16-bit entry counts at 48 and
    // 50; bytes 4 to 7 and 11 stay zero.
    Bytes tag(wide ? 52 : 48, 0);
    for (int i = 0; i < 4; ++i)
        tag[i] = static_cast<uint8_t>(layout.type[i]);
    tag[8] = static_cast<uint8_t>(layout.inputs);
    tag[9] = static_cast<uint8_t>(layout.outputs);
    tag[10] = static_cast<uint8_t>(layout.gridPoints);
    // The cast keeps a negative element's two's-complement bits.
    for (int n = 0; n < 9; ++n)
        PutBE32(tag, 12 + 4 * n, static_cast<uint32_t>(layout.matrix[n]));
    if (wide) {
        PutBE16(tag, 48, static_cast<uint16_t>(layout.inEntries));
        PutBE16(tag, 50, static_cast<uint16_t>(layout.outEntries));
    }
    // mft1 keeps only the low byte, so 0x1234 is written as 0x34.
    auto put = [&](uint16_t v) {
        if (wide)
            tag.push_back(static_cast<uint8_t>(v >> 8));
        tag.push_back(static_cast<uint8_t>(v & 0xFF));
    };
    for (auto v : layout.inValues)
        put(v);
    for (auto v : layout.clutValues)
        put(v);
    for (auto v : layout.outValues)
        put(v);
    return tag;
}

Bytes BuildProfile(const std::vector<TagBlock>& tags) {
    // Room for the 128-byte header, the 4-byte tag count at 128 and 12 bytes per directory entry;
    // tag data is appended after them.
    Bytes profile(132 + 12 * tags.size(), 0);
    PutBE32(profile, 128, static_cast<uint32_t>(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        // Each tag's data starts on a 4-byte boundary: after one 5-byte tag at 144 the profile is
        // 149 long, so the next tag starts at 152. Nothing pads after the last tag.
        while (profile.size() % 4 != 0)
            profile.push_back(0);
        const size_t entry = DirectoryEntry(static_cast<int>(i));
        // at() throws for a signature shorter than four characters.
        for (int c = 0; c < 4; ++c)
            profile[entry + c] = static_cast<uint8_t>(tags[i].signature.at(c));
        PutBE32(profile, entry + 4, static_cast<uint32_t>(profile.size()));
        PutBE32(profile, entry + 8, static_cast<uint32_t>(tags[i].data.size()));
        profile.insert(profile.end(), tags[i].data.begin(), tags[i].data.end());
    }
    // Written last because it is the final length, including the last tag's data.
    PutBE32(profile, 0, static_cast<uint32_t>(profile.size()));
    return profile;
}

Bytes BuildLutProfile(const LutTagSpec& a2b, const LutTagSpec& b2a) {
    return BuildProfile({{"A2B0", EncodeLutTag(WithPatternValues(a2b))},
                         {"B2A0", EncodeLutTag(WithPatternValues(b2a))}});
}

}  // namespace huecast::test
