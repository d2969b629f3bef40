// The image formats HueCast reads and writes, in one table: the extensions that name them (any
// letter case), and what the open dialog and the drop handler make of them.
#pragma once

#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace huecast {

struct ImageFormat {
    std::string_view name;                   // "JPEG"
    std::array<std::string_view, 3> extensions;  // lower case, without the dot; "" ends the list
};

inline constexpr std::array<ImageFormat, 4> kImageFormats = {{
    {"BMP", {"bmp"}},
    {"JPEG", {"jpg", "jpeg", "jpe"}},
    {"PNG", {"png"}},
    {"TIFF", {"tif", "tiff"}},
}};

// The format whose extension `extension` (without the dot) is, in any letter case, or null.
inline const ImageFormat* FindImageFormat(std::string_view extension) {
    std::string lower(extension);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ImageFormat& format : kImageFormats)
        for (std::string_view e : format.extensions)
            if (!e.empty() && e == lower) return &format;
    return nullptr;
}

// A file-dialog pattern that matches `extension` in any letter case: "*.[bB][mM][pP]".
inline std::string AnyCasePattern(std::string_view extension) {
    std::string pattern = "*.";
    for (char c : extension) {
        const auto u = static_cast<unsigned char>(c);
        pattern += '[';
        pattern += static_cast<char>(std::tolower(u));
        pattern += static_cast<char>(std::toupper(u));
        pattern += ']';
    }
    return pattern;
}

// Every readable extension in any letter case, space-separated, for an "All images" filter.
inline std::string AllImagesPattern() {
    std::string patterns;
    for (const ImageFormat& format : kImageFormats)
        for (std::string_view e : format.extensions)
            if (!e.empty()) patterns += (patterns.empty() ? "" : " ") + AnyCasePattern(e);
    return patterns;
}

}  // namespace huecast
