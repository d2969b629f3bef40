/*
 * Finds the extension after the last dot of the file name only, never of a directory name.
 */
#include "imagefile/ImageExtension.h"

#include <algorithm>
#include <cctype>

namespace huecast {

std::string ImageExtension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // "photo.tar.PNG" gives ".PNG"; ".jpg" alone gives ".jpg".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

std::string UpperImageExtension(const std::filesystem::path& path) {
    std::string upper = ImageExtension(path);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace huecast
