// Whole-file reads with a size limit, and writes that never destroy the file they replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace huecast {

// Size of the file at `path` in bytes. Throws IoError.
int64_t FileSizeOf(const std::filesystem::path& path);

// The whole content of `path`. Throws IoError, and FormatError when the file is larger
// than `maxBytes`.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it into
// place. On any failure the temporary file is removed, the old file at `path` (if any) is
// untouched, and IoError is thrown.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteFileReplacing(const std::filesystem::path& path, std::string_view text);

// The same for content made piece by piece: `produce` calls its argument with each piece in
// order, so a large file never has to be held in memory whole.
using WritePiece = std::function<void(std::span<const uint8_t>)>;
void WriteFileReplacing(const std::filesystem::path& path, const std::function<void(const WritePiece&)>& produce);

// The first line of a text file (without its CR LF or LF), or "" for an empty file.
std::string ReadFirstLine(const std::filesystem::path& path);

}  // namespace huecast
