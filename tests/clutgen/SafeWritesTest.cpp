// Every file HueCast writes goes through a temporary name: a write that fails part way (here a
// file-size limit standing in for a full disk) reports "Disk full" and leaves the old file whole.
#include <gtest/gtest.h>

#include <functional>

#include "clutgen/SettingsFile.h"
#include "common/Errors.h"
#include "profile/ProfileFile.h"
#include "profile/SavePath.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Each writer runs under a 100-byte file size limit that its output exceeds. The profile has a
// 9-point grid and 256-entry tables, each hueShift of -1234567890 is written as eleven characters,
// and the save path holds a 5000-character folder name. The write must report "Disk full", leave
// the old contents and leave no extra file.
TEST(SafeWrites, AFailedWriteLeavesTheOldFileIntact) {
    TempDir dir;
    auto store = std::make_unique<ProfileStore>();
    store->buffer.bytes =
        BuildLutProfile({.gridPoints = 9, .inEntries = 256, .outEntries = 256}, {});
    store->buffer.ProfileSize = static_cast<int32_t>(store->buffer.bytes.size());
    GeneratorSettings settings;
    const std::string longFolder(5000, 'f');
    struct Writer {
        const char* name;
        std::filesystem::path file;
        std::function<void()> write;
    };
    const Writer writers[] = {
        {"profile", dir / "saved.icm", [&] { SaveProfileFile(dir / "saved.icm", store->buffer); }},
        {"settings", dir / "s.ini",
         [&] {
             settings.hueShift.fill(-1234567890);
             WriteSettingsFile(dir / "s.ini", settings);
         }},
        {"savepath.txt", dir / "savepath.txt", [&] { WriteSavePath(dir.path(), longFolder); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Three known bytes, so any overwrite of the target shows in ReadText.
        WriteBytes(w.file, {'o', 'l', 'd'});
        std::string error;
        {
            // Scoped to the write alone, so the checks below run without the limit.
            FileSizeLimit limit(100);
            try {
                w.write();
            } catch (const IoError& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, "Disk full");
        EXPECT_EQ(ReadText(w.file), "old");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
        // Removed so that the next writer's directory count again starts from its own file only.
        std::filesystem::remove(w.file);
    }
}

}  // namespace
}  // namespace huecast
