// Everything a run of HueCast works on, owned in one place: the application creates one at
// start-up, the tests build their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clutgen/GeneratorSettings.h"
#include "clutgen/HueTables.h"
#include "color/ColorRegisters.h"
#include "common/Raster.h"
#include "profile/EditHistory.h"
#include "profile/ProfileStore.h"

namespace huecast::app {

struct Workspace {
    std::unique_ptr<ProfileStore> profile = std::make_unique<ProfileStore>();
    ColorRegisters registers;  // LabMode is Lab at start-up
    GeneratorSettings generator;
    HueTables hueTables = DeriveHueTables(generator);
    Raster source;                       // the loaded image at full size
    std::vector<uint8_t> sourceProfile;  // the ICC profile the loaded image carries, if any
    std::filesystem::path startupFolder;
    std::filesystem::path settingsFolder;  // the user's: the recent profiles live there
    std::string updateAddress;  // the update check's address; updateurl.txt may replace it
    std::vector<uint8_t> loadedProfileBytes;  // the profile as loaded: the report's "before"
    std::vector<uint8_t> savedProfileBytes;   // as last loaded or saved: what counts as no edit
    std::string profilePath;                  // the file it was loaded from, for the title
    EditHistory history;                      // undo and redo of the record edits
};

}  // namespace huecast::app
