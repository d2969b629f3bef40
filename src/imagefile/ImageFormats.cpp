/*
 * Looks up kImageFormats by an extension lowered to small letters, and builds the dialogs'
 * patterns and filter and the messages' extension lists from the same table. Find walks the rows
 * in table order and returns the first match; a row's read-only extension counts only when
 * reading. Every builder skips the empty slots that end a row's extensions, so a row with fewer
 * than three adds no stray separators.
 */
#include "imagefile/ImageFormats.h"

#include <cctype>
#include <vector>

#include "imagefile/ImageExtension.h"

namespace huecast {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// "jpe" matches only when `forWriting` is false, so FormatForWriting gives null for it while
// FormatForReading gives JPEG.
const ImageFormat* Find(std::string_view extension, bool forWriting) {
    const std::string lower = Lower(extension);
    for (const ImageFormat& format : kImageFormats) {
        for (std::string_view e : format.extensions)
            if (!e.empty() && e == lower)
                return &format;
        if (!forWriting && !format.readOnlyExtension.empty() && format.readOnlyExtension == lower)
            return &format;
    }
    return nullptr;
}

// The extension after the last dot, without it ("" when there is none).
std::string BareExtension(const std::filesystem::path& path) {
    const std::string extension = ImageExtension(path);
    // Drops the dot: "photo.PNG" gives "PNG", which Find lowers before comparing.
    return extension.empty() ? "" : extension.substr(1);
}

}  // namespace

const ImageFormat* FormatForReading(const std::filesystem::path& path) {
    return Find(BareExtension(path), false);
}

const ImageFormat* FormatForWriting(const std::filesystem::path& path) {
    return Find(BareExtension(path), true);
}

const ImageFormat& FormatOf(ImageFileType type) {
    for (const ImageFormat& format : kImageFormats)
        if (format.type == type)
            return format;
    return kImageFormats[0];  // every type has its row
}

bool IsReadableImageExtension(std::string_view extension) {
    return Find(extension, false) != nullptr;
}

std::string AnyCasePattern(std::string_view extension) {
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

std::string AllImagesPattern() {
    // In the order the open dialog has always listed them: bitmap, jpeg, Ping, Tif.
    std::string patterns;
    // Empty slots and an empty read-only extension add nothing, and a space goes only between two
    // patterns.
    const auto add = [&patterns](std::string_view e) {
        if (e.empty())
            return;
        if (!patterns.empty())
            patterns += ' ';
        patterns += AnyCasePattern(e);
    };
    // Looping over the listed types rather than the table keeps this order whatever the table's
    // row order.
    for (ImageFileType type :
         {ImageFileType::kBmp, ImageFileType::kJpeg, ImageFileType::kPng, ImageFileType::kTiff}) {
        for (const ImageFormat& format : kImageFormats) {
            if (format.type != type)
                continue;
            for (std::string_view e : format.extensions)
                add(e);
            add(format.readOnlyExtension);
        }
    }
    return patterns;
}

std::string SaveImageFilter() {
    std::string filter;
    for (const ImageFormat& format : kImageFormats) {
        std::string patterns;
        for (std::string_view e : format.extensions)
            if (!e.empty()) {
                // A format with two extensions gives "*.tif *.tiff".
                patterns += patterns.empty() ? "*." : " *.";
                patterns += e;
            }
        // Names and patterns alternate, with '|' between every two, never at the ends.
        if (!filter.empty())
            filter += '|';
        filter += format.saveFilterName;
        filter += '|';
        filter += patterns;
    }
    return filter;
}

std::string WrittenExtensionsText() {
    std::vector<std::string> all;
    for (const ImageFormat& format : kImageFormats)
        for (std::string_view e : format.extensions)
            if (!e.empty())
                all.emplace_back(e);
    std::string text;
    for (size_t i = 0; i < all.size(); ++i) {
        // With six extensions the first takes ".", the last " or ." and the rest ", ."; a single
        // extension gives just ".png".
        text += i == 0 ? "." : i + 1 == all.size() ? " or ." : ", .";
        text += all[i];
    }
    return text;
}

std::string ExtensionsText(const ImageFormat& format) {
    std::string text;
    for (std::string_view e : format.extensions)
        if (!e.empty()) {
            text += text.empty() ? "." : ", .";
            text += e;
        }
    return text;
}

}  // namespace huecast
