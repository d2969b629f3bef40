// The readers under fuzzing take file names: each input is written to one scratch file per
// process, named with the extension that chooses the reader.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace huecast::fuzz {

inline std::filesystem::path ScratchFile(const uint8_t* data, size_t size, const std::string& extension) {
    static const std::filesystem::path folder =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto path = folder / ("huecast-fuzz-" + std::to_string(::getpid()) + extension);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace huecast::fuzz
