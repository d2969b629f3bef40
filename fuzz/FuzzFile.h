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
#include "common/Raster.h"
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
// file reader read it (`whole`, with no message), or, for a JPEG the whole decoder refused with
// `refusal`, fails with that same refusal, when opened or on the way. Anything else stops the
// fuzzer. The bands are read top first, as a JPEG decodes, in a raster's blue, green, red, then
// again in the file's own order.
inline void CheckBandsAgainst(const std::filesystem::path& path, bool wholeReadCleanly,
                              const Raster& whole, const std::string& refusal = {}) {
    std::optional<BandReader> reader;
    try {
        reader = OpenBandReader(path);
    } catch (const HueCastError& e) {
        if (!refusal.empty() && refusal != e.what())
            std::abort();
        return;
    }
    if (!reader)
        return;
    if (refusal.empty() &&
        (!wholeReadCleanly || reader->width() != whole.width || reader->height() != whole.height))
        std::abort();
    Raster band;
    band.Reset(reader->width(), 3, 0);
    try {
        for (const ChannelOrder order : {ChannelOrder::kBGR, reader->storedOrder()}) {
            const bool turned = order == ChannelOrder::kRGB;
            for (int first = 0; first < reader->height(); first += 3) {
                const int rows = std::min(3, reader->height() - first);
                reader->ReadRows(first, rows, band, order);
                if (!refusal.empty())
                    continue;
                const size_t bytes = band.stride() * static_cast<size_t>(rows);
                const uint8_t* expected = whole.row(first);
                for (size_t i = 0; i < bytes; ++i) {
                    const size_t at = turned ? i - i % 3 + 2 - i % 3 : i;
                    if (band.row(0)[at] != expected[i])
                        std::abort();
                }
            }
        }
    } catch (const HueCastError& e) {
        if (refusal != e.what())
            std::abort();
        return;
    }
    if (!refusal.empty())
        std::abort();
}

}  // namespace huecast::fuzz
