// The readers under fuzzing take file names: each input is written to one scratch file per
// process, named with the extension that chooses the reader.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/Errors.h"
#include "imagefile/BandReader.h"

namespace huecast::fuzz {

inline std::filesystem::path ScratchFile(const uint8_t* data, size_t size,
                                         const std::string& extension) {
    static const std::filesystem::path folder =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto path = folder / ("huecast-fuzz-" + std::to_string(::getpid()) + extension);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// The band reader's promise: a file it opens reads, a few rows at a time, exactly as the whole
// file reader read it (`whole`, with no message). Anything else stops the fuzzer.
inline void CheckBandsAgainst(const std::filesystem::path& path, bool wholeReadCleanly,
                              const Raster& whole) {
    std::optional<BandReader> reader;
    try {
        reader = OpenBandReader(path);
    } catch (const HueCastError&) {
        return;
    }
    if (!reader)
        return;
    if (!wholeReadCleanly || reader->width() != whole.width || reader->height() != whole.height)
        std::abort();
    // In a raster's blue, green, red, and in the file's own order (red, green, blue for a TIFF).
    Raster band, stored;
    band.Reset(reader->width(), 3, 0);
    stored.Reset(reader->width(), 3, 0);
    const bool turned = reader->storedOrder() == ChannelOrder::kRGB;
    for (int first = 0; first < reader->height(); first += 3) {
        const int rows = std::min(3, reader->height() - first);
        reader->ReadRows(first, rows, band);
        reader->ReadRows(first, rows, stored, reader->storedOrder());
        const size_t bytes = band.stride() * static_cast<size_t>(rows);
        const uint8_t* expected = whole.row(first);
        for (size_t i = 0; i < bytes; ++i) {
            const size_t mirrored = turned ? i - i % 3 + 2 - i % 3 : i;
            if (band.row(0)[i] != expected[i] || stored.row(0)[mirrored] != expected[i])
                std::abort();
        }
    }
}

}  // namespace huecast::fuzz
