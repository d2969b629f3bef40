// Image files read a piece at a time, opened with OpenForReading as the whole-file reader opens
// them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/FileDescriptor.h"

namespace huecast {

// Reads exactly `length` bytes at `offset`; false when the file ends first. Throws IoError
// naming `path` when the read fails.
bool ReadExactlyAt(int fd, uint64_t offset, uint64_t length, uint8_t* into,
                   const std::string& path);

}  // namespace huecast
