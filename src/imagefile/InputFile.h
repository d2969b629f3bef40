// Image files opened for reading a piece at a time, as the whole-file reader opens them: a FIFO,
// device or folder given by mistake is refused at once instead of blocking or being read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/FileDescriptor.h"

namespace huecast {

// Opens `path` for reading. Throws IoError naming `path`: the open's own failure ("File not
// found", ...), "File access denied" for a folder or anything else that is not a regular file.
FileDescriptor OpenImageInput(const std::filesystem::path& path);

// The size in bytes of the open file. Throws IoError naming `path`.
uint64_t SizeOfImageInput(const FileDescriptor& file, const std::filesystem::path& path);

// Reads exactly `length` bytes at `offset`; false when the file ends first. Throws IoError
// naming `path` when the read fails.
bool ReadExactlyAt(int fd, uint64_t offset, uint64_t length, uint8_t* into,
                   const std::string& path);

}  // namespace huecast
