// Loads profile bytes through a real file, as the load command does.
#pragma once

#include <memory>

#include "common/LogSink.h"
#include "profile/ProfileFile.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast::test {

struct Loaded {
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>();
    LineLog log;
};

inline Loaded LoadProfileBytes(const Bytes& bytes) {
    TempDir dir;
    WriteBytes(dir / "p.icm", bytes);
    Loaded loaded;
    LoadProfile(dir / "p.icm", *loaded.store, loaded.log);
    return loaded;
}

}  // namespace huecast::test
