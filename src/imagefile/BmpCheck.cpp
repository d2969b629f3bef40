#include "imagefile/BmpCheck.h"

#include <algorithm>
#include <cstdlib>

#include "common/Raster.h"

namespace huecast {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;  // OS/2 1.x: 16-bit width and height
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kRle8 = 1, kRle4 = 2;
constexpr int64_t kPixelsPerRun = 255;

uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; --b)
        v = (v << 8) | d[at + b];
    return v;
}

const char* const kTooShort = "the file is too short for its picture";

}  // namespace

BmpVerdict CheckBmpBytes(const std::vector<uint8_t>& d) {
    BmpVerdict verdict;
    // Anything that does not start like a bitmap gets the decoder's own message.
    if (d.size() < 2 || d[0] != 'B' || d[1] != 'M')
        return verdict;
    if (d.size() < kFileHeaderBytes + 4)
        return {"the file is too short for its header", 0};
    const uint32_t headerSize = Le(d, kFileHeaderBytes, 4);
    const bool core = headerSize == kCoreHeaderBytes;
    // Qt reads any other size as a Windows header: a size the format does not have is refused
    // here rather than guessed at there.
    if (!core && headerSize < kInfoHeaderBytes)
        return {"the header size " + std::to_string(headerSize) + " is not a bitmap header's", 0};
    // The decoder reads the whole header, whatever its version.
    if (d.size() - kFileHeaderBytes < headerSize)
        return {"the file is too short for its header", 0};

    int64_t width, height, bits;
    uint32_t compression = 0;
    if (core) {
        width = Le(d, 18, 2);
        height = Le(d, 20, 2);
        bits = Le(d, 24, 2);
    } else {
        width = static_cast<int32_t>(Le(d, 18, 4));
        height = static_cast<int32_t>(Le(d, 22, 4));
        bits = Le(d, 28, 2);
        compression = Le(d, 30, 4);
    }
    width = std::abs(width);
    height = std::abs(height);
    verdict.width = width;
    verdict.height = height;
    if (width == 0 || height == 0)
        return verdict;  // the decoder refuses an empty picture itself
    if (width * height > kMaxImagePixels)
        return {"the image has more than " + std::to_string(kMaxImagePixels) + " pixels", 0};

    const int64_t fileBytes = static_cast<int64_t>(d.size());
    // Pixels never start inside the headers, whatever the offset field says.
    const int64_t dataOffset =
        std::max<int64_t>(Le(d, 10, 4), kFileHeaderBytes + int64_t{headerSize});
    if (dataOffset > fileBytes)
        return {kTooShort, 0};
    const int64_t dataBytes = fileBytes - dataOffset;
    if (compression == kRle8 || compression == kRle4) {
        const int64_t runsPerRow = (width + kPixelsPerRun - 1) / kPixelsPerRun;
        if (dataBytes / height < 2 * runsPerRow + 2)
            return {kTooShort, 0};
        return verdict;
    }
    if (bits <= 0 || bits > 32)
        return verdict;  // the decoder names the depth it refuses
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const int64_t lastRowPixelBytes = (width * bits + 7) / 8;
    if (dataBytes < rowBytes * (height - 1) + lastRowPixelBytes)
        return {kTooShort, 0};
    if (dataBytes < rowBytes * height)
        verdict.paddedSize = static_cast<size_t>(dataOffset + rowBytes * height);
    return verdict;
}

}  // namespace huecast
