// The loaded profile and its two decoded LUT records, owned together by the workspace.
#pragma once

#include <string>

#include "profile/LutRecord.h"
#include "profile/ProfileBuffer.h"

namespace huecast {

// Large (the records hold fixed tables): allocate on the heap.
struct ProfileStore {
    ProfileBuffer buffer;
    LutRecord a2b;   // decoded from A2B<intent>
    LutRecord b2a;   // decoded from B2A<intent>
    int intent = 0;  // the pair the records come from: 0 perceptual, 1 colorimetric, 2 saturation

    // The records' tags: "A2B0" and "B2A0" for the perceptual pair.
    std::string A2BTag() const;
    std::string B2ATag() const;
};

// The signature of `prefix`'s tag ("A2B" or "B2A") for `intent`: "A2B1".
inline std::string LutTagName(const char* prefix, int intent) {
    return prefix + std::string(1, static_cast<char>('0' + intent));
}

inline std::string ProfileStore::A2BTag() const {
    return LutTagName("A2B", intent);
}
inline std::string ProfileStore::B2ATag() const {
    return LutTagName("B2A", intent);
}

inline constexpr int kIntentCount = 3;

// A load fills the buffer with at least a header and a directory: an empty buffer means that
// nothing was loaded, and there is nothing to save, wipe or draw.
inline bool ProfileLoaded(const ProfileStore& store) {
    return store.buffer.ProfileSize > 0;
}

}  // namespace huecast
