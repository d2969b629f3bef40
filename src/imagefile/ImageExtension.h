// How an image file's type is read from its name, the same for loading and for writing.
#pragma once

#include <filesystem>
#include <string>

namespace huecast {

// The extension from the last '.' of the file name on, as written ("" when there is none).
// Unlike std::filesystem, ".jpg" alone counts as a JPEG's name, not as a hidden name.
std::string ImageExtension(const std::filesystem::path& path);

// The same in capitals, for comparing in any letter case.
std::string UpperImageExtension(const std::filesystem::path& path);

}  // namespace huecast
