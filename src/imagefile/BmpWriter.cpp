#include "imagefile/BmpWriter.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "common/Errors.h"

namespace huecast {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b)
        out.push_back(static_cast<uint8_t>(value >> (8 * b)));
}

// A 24-bit bitmap is the raster's own rows, bottom-up and padded to four bytes: written row by
// row, it needs no copy of the picture (Qt's writer would make a 32-bit one first).
}  // namespace

ProduceFile BmpProducer(const ImageRows& raster, const std::filesystem::path& path) {
    const size_t stride = static_cast<size_t>(raster.width) * 3;
    const size_t rowBytes = (stride + 3) / 4 * 4;
    const uint64_t dataBytes = uint64_t{rowBytes} * static_cast<uint64_t>(raster.height);
    if (dataBytes + 54 > UINT32_MAX)
        throw FormatError(path.string() + ": the image is too large for a BMP file");
    std::vector<uint8_t> header = {'B', 'M'};
    PutLe(header, static_cast<uint32_t>(54 + dataBytes), 4);
    PutLe(header, 0, 4);
    PutLe(header, 54, 4);
    PutLe(header, 40, 4);
    PutLe(header, static_cast<uint32_t>(raster.width), 4);
    PutLe(header, static_cast<uint32_t>(raster.height), 4);
    PutLe(header, 1, 2);
    PutLe(header, 24, 2);
    PutLe(header, 0, 4);  // no compression
    PutLe(header, static_cast<uint32_t>(dataBytes), 4);
    PutLe(header, 2835, 4);  // 72 dots per inch
    PutLe(header, 2835, 4);
    PutLe(header, 0, 4);
    PutLe(header, 0, 4);
    return [raster, header, stride, rowBytes](const WritePiece& write) {
        write(header);
        const uint8_t padding[3] = {0, 0, 0};
        // BMP keeps blue, green, red: rows in the other order are turned round on the way.
        std::vector<uint8_t> turned(raster.order == ChannelOrder::kRGB ? stride : 0);
        for (int y = raster.height - 1; y >= 0; --y) {
            const uint8_t* row = raster.row(y);
            if (!turned.empty()) {
                for (size_t i = 0; i < stride; i += 3) {
                    turned[i] = row[i + 2];
                    turned[i + 1] = row[i + 1];
                    turned[i + 2] = row[i];
                }
                row = turned.data();
            }
            write(std::span(row, stride));
            write(std::span(padding, rowBytes - stride));
        }
    };
}

void WriteBmpFile(const ImageRows& rows, const std::filesystem::path& path) {
    WriteFileReplacing(path, BmpProducer(rows, path));
}

}  // namespace huecast
