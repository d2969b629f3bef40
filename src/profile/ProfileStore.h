// The loaded profile and its two decoded LUT records, owned together by the workspace.
#pragma once

#include "profile/LutRecord.h"
#include "profile/ProfileBuffer.h"

namespace huecast {

// Large (the records hold fixed tables): allocate on the heap.
struct ProfileStore {
    ProfileBuffer buffer;
    LutRecord a2b;  // decoded from A2B0
    LutRecord b2a;  // decoded from B2A0
};

// A load fills the buffer with at least a header and a directory: an empty buffer means that
// nothing was loaded, and there is nothing to save, wipe or draw.
inline bool ProfileLoaded(const ProfileStore& store) {
    return store.buffer.ProfileSize > 0;
}

}  // namespace huecast
