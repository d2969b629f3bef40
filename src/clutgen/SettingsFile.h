// The generator settings file: version 3 written (CR LF lines), versions 3, 2 and the old
// headerless layout read.
#pragma once

#include <filesystem>

#include "clutgen/GeneratorSettings.h"
#include "common/MessageSink.h"

namespace huecast {

// Writes the 32 lines of the version 3 layout through a temporary file renamed into place.
void WriteSettingsFile(const std::filesystem::path& path, const GeneratorSettings& settings);

// Reads `path` into `settings`, value by value, so a failure leaves the values read before it
// set. Shows "cast2", "cast3" or "noversion" before the values are read. Overall and per-hue
// saturation and luminance are clamped to 0..1000. Throws IoError when the file cannot be read
// and HueCastError "Invalid numeric input" for a value that is not an integer.
void ReadSettingsFile(const std::filesystem::path& path, GeneratorSettings& settings,
                      MessageSink& messages);

}  // namespace huecast
