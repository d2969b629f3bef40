// The image formats HueCast reads and writes, in one table: the extensions that name them (any
// letter case), whether they are written, and the filters of the dialogs. Loading, writing,
// the banded full-size path, the command line, the dialogs and the drop handler all ask it.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace huecast {

enum class ImageFileType { kPng, kBmp, kTiff, kJpeg };

struct ImageFormat {
    ImageFileType type;
    std::string_view name;                       // "JPEG"
    std::array<std::string_view, 3> extensions;  // read and written; lower case, no dot; "" ends
    std::string_view readOnlyExtension;          // read but never written ("jpe"), or ""
    std::string_view saveFilterName;             // the save dialog's name for it ("Jpeg")
};

inline constexpr std::array<ImageFormat, 4> kImageFormats = {{
    {ImageFileType::kPng, "PNG", {"png"}, "", "Ping"},
    {ImageFileType::kBmp, "BMP", {"bmp"}, "", "BitMap"},
    {ImageFileType::kTiff, "TIFF", {"tif", "tiff"}, "", "Tiff"},
    {ImageFileType::kJpeg, "JPEG", {"jpg", "jpeg"}, "jpe", "Jpeg"},
}};

// The format a file of this name is read as, by its extension in any letter case, or null.
const ImageFormat* FormatForReading(const std::filesystem::path& path);

// The format a file of this name is written as, or null (.jpe is read, never written).
const ImageFormat* FormatForWriting(const std::filesystem::path& path);

// The table's row of `type`.
const ImageFormat& FormatOf(ImageFileType type);

// Whether `extension` (without the dot, any case) names an image that is read.
bool IsReadableImageExtension(std::string_view extension);

// A file-dialog pattern that matches `extension` in any letter case: "*.[bB][mM][pP]".
std::string AnyCasePattern(std::string_view extension);

// Every readable extension in any letter case, space-separated, for an "All images" filter.
std::string AllImagesPattern();

// The save dialog's filter: "Ping|*.png|BitMap|*.bmp|Tiff|*.tif *.tiff|Jpeg|*.jpg *.jpeg".
std::string SaveImageFilter();

// The written extensions for messages: ".png, .bmp, .tif, .tiff, .jpg or .jpeg".
std::string WrittenExtensionsText();

// The extensions of one format for messages: ".jpg, .jpeg".
std::string ExtensionsText(const ImageFormat& format);

}  // namespace huecast
