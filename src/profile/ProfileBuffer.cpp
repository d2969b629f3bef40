/*
 * Provides bounds-checked big-endian reads of the loaded profile bytes and lookup in its ICC tag
 * directory. Each reader checks its span with SpanInside, and a span that does not fit throws
 * std::out_of_range instead of reading.
 */
#include "profile/ProfileBuffer.h"

#include <stdexcept>

namespace huecast {

bool SpanInside(const ProfileBuffer& buffer, int64_t position, int64_t length) {
    const auto size = static_cast<int64_t>(buffer.bytes.size());
    // Comparing length with size first keeps size - length non-negative, so no sum that could
    // overflow is formed. With size 100, 4 bytes at 96 are accepted and 5 are refused.
    return position >= 0 && length >= 0 && length <= size && position <= size - length;
}

namespace {

void RequireInside(const ProfileBuffer& buffer, int64_t position, int64_t length) {
    if (!SpanInside(buffer, position, length)) {
        throw std::out_of_range("profile read of " + std::to_string(length) + " bytes at " +
                                std::to_string(position) + " outside the " +
                                std::to_string(buffer.bytes.size()) + " loaded bytes");
    }
}

}  // namespace

int32_t ReadBigEndian32(const ProfileBuffer& buffer, int64_t position) {
    RequireInside(buffer, position, 4);
    const uint8_t* p = buffer.bytes.data() + position;
    // Bytes FF FF FF FE give -2 here and 4294967294 through ReadUnsigned32.
    uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return static_cast<int32_t>(value);
}

uint16_t ReadBigEndian16(const ProfileBuffer& buffer, int64_t position) {
    RequireInside(buffer, position, 2);
    const uint8_t* p = buffer.bytes.data() + position;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

std::string TagSignature(const ProfileBuffer& buffer, int32_t index) {
    const int64_t position = kTagDirectoryStart + int64_t{kTagEntrySize} * index;
    RequireInside(buffer, position, 4);
    return std::string(reinterpret_cast<const char*>(buffer.bytes.data() + position), 4);
}

int32_t FindTag(const ProfileBuffer& buffer, std::string_view signature) {
    // This is a linear scan of the valid entries only, so duplicates resolve to the lowest index.
    for (int32_t i = 0; i < buffer.TagCount; ++i) {
        if (TagSignature(buffer, i) == signature)
            return i;
    }
    return -1;
}

}  // namespace huecast
