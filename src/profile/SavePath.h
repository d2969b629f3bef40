// savepath.txt in the start-up folder: the folder of the last saved profile, one line, no line end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace huecast {

inline constexpr const char* kSavePathFile = "savepath.txt";

// The first line of savepath.txt in `startupFolder`, or nothing when the file does not exist.
// Throws IoError when it exists but cannot be read.
std::optional<std::string> ReadSavePath(const std::filesystem::path& startupFolder);

// Replaces savepath.txt in `startupFolder` with `folder`, written without a line end.
void WriteSavePath(const std::filesystem::path& startupFolder, std::string_view folder);

}  // namespace huecast
