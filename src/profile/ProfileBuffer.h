// The loaded profile's bytes and the readers of its ICC tag directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace huecast {

// Largest profile file the store loads; real printer profiles stay far below it.
inline constexpr int64_t kMaxProfileBytes = 64 * 1024 * 1024;

// ICC header and tag directory layout.
inline constexpr int32_t kTagCountLowByte = 131;  // only the count's low byte is read
inline constexpr int32_t kTagDirectoryStart = 132;
inline constexpr int32_t kTagEntrySize = 12;

struct ProfileBuffer {
    std::vector<uint8_t> bytes;  // exactly ProfileSize bytes of the last loaded file
    int32_t ProfileSize = 0;
    int32_t TagCount = 0;  // directory entries taken as valid; all lie wholly inside `bytes`
};

// The four bytes at `position` most significant first, as a signed 32-bit integer.
// Throws std::out_of_range when they do not all lie inside the loaded bytes.
int32_t ReadBigEndian32(const ProfileBuffer& buffer, int64_t position);

// The same four bytes as an unsigned number: a directory's offsets and sizes.
inline int64_t ReadUnsigned32(const ProfileBuffer& buffer, int64_t position) {
    return static_cast<uint32_t>(ReadBigEndian32(buffer, position));
}

// The two bytes at `position` most significant first. Throws std::out_of_range like above.
uint16_t ReadBigEndian16(const ProfileBuffer& buffer, int64_t position);

// The four signature bytes of directory entry `index`, each byte one character, unchanged.
std::string TagSignature(const ProfileBuffer& buffer, int32_t index);

// Index of the first directory entry whose signature equals `signature` exactly, or -1.
int32_t FindTag(const ProfileBuffer& buffer, std::string_view signature);

// Whether `length` bytes from `position` lie wholly inside the loaded bytes; cannot overflow.
bool SpanInside(const ProfileBuffer& buffer, int64_t position, int64_t length);

}  // namespace huecast
