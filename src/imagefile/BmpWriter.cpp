/*
 * Writes a 24-bit uncompressed BMP: LayoutOf turns the picture's size into the 54-byte header and
 * the padded row size, and refuses a picture whose file would not fit in the format's 32-bit size
 * field before anything is written. BmpProducer hands the header and then each row, bottom row
 * first, to a piece writer in file order. WriteBmpFile instead takes rows top first and places
 * each at its own offset with pwrite in a file that is replaced as a whole. Both paths share
 * StoredRow, which fills one reused row buffer whose padding bytes stay zero.
 */
#include "imagefile/BmpWriter.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "common/Errors.h"
#include "common/FileDescriptor.h"

namespace huecast {
namespace {

// The 14-byte file header plus the 40-byte info header, which is also the offset at which the
// pixel rows begin.
constexpr uint32_t kHeaderBytes = 54;

// Little-endian, low byte first: 54 with bytes 4 gives 36 00 00 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b)
        out.push_back(static_cast<uint8_t>(value >> (8 * b)));
}

// A 24-bit bitmap is the raster's own rows, bottom-up and padded to four bytes: written row by
// row, it needs no copy of the picture (Qt's writer would make a 32-bit one first).
struct BmpLayout {
    size_t stride = 0;
    size_t rowBytes = 0;  // with the padding
    std::vector<uint8_t> header;
};

BmpLayout LayoutOf(const ImageRows& raster, const std::filesystem::path& path) {
    BmpLayout layout;
    layout.stride = static_cast<size_t>(raster.width) * 3;
    // Rounds up to a multiple of four: width 5 gives stride 15 and rowBytes 16, and width 4 gives
    // 12 and 12.
    layout.rowBytes = (layout.stride + 3) / 4 * 4;
    // Computed in 64 bits so the product cannot wrap before it is compared with the 32-bit
    // file-size field.
    const uint64_t dataBytes = uint64_t{layout.rowBytes} * static_cast<uint64_t>(raster.height);
    if (dataBytes + kHeaderBytes > UINT32_MAX)
        throw FormatError(path.string() + ": the image is too large for a BMP file");
    std::vector<uint8_t>& header = layout.header;
    header = {'B', 'M'};
    PutLe(header, static_cast<uint32_t>(kHeaderBytes + dataBytes), 4);
    PutLe(header, 0, 4);
    PutLe(header, kHeaderBytes, 4);
    PutLe(header, 40, 4);
    PutLe(header, static_cast<uint32_t>(raster.width), 4);
    // A positive height marks the rows as stored bottom-up, the order both writers follow.
    PutLe(header, static_cast<uint32_t>(raster.height), 4);
    PutLe(header, 1, 2);
    PutLe(header, 24, 2);
    PutLe(header, 0, 4);  // no compression
    PutLe(header, static_cast<uint32_t>(dataBytes), 4);
    PutLe(header, 2835, 4);  // 72 dots per inch
    PutLe(header, 2835, 4);
    // The palette's colour count and the important-colour count, both zero for 24-bit pixels.
    PutLe(header, 0, 4);
    PutLe(header, 0, 4);
    return layout;
}

// Row `y` as the file keeps it: blue, green, red, padded; `out` holds rowBytes, its padding
// already zero.
void StoredRow(const ImageRows& raster, int y, size_t stride, std::vector<uint8_t>& out) {
    const uint8_t* row = raster.row(y);
    if (raster.order == ChannelOrder::kBGR) {
        std::copy(row, row + stride, out.begin());
        return;
    }
    // Swaps the first and third byte of each pixel; bytes past `stride` are never touched, so the
    // padding keeps the zeros it was allocated with.
    for (size_t i = 0; i < stride; i += 3) {
        out[i] = row[i + 2];
        out[i + 1] = row[i + 1];
        out[i + 2] = row[i];
    }
}

void WriteAllAt(int fd, std::span<const uint8_t> bytes, uint64_t offset, const std::string& name) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The offset is explicit, so rows may arrive in any order; a short write continues from
        // where it stopped, and EINTR is retried.
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw IoErrorFromErrno(errno, name);
        done += static_cast<size_t>(put);
    }
}

}  // namespace

ProduceFile BmpProducer(const ImageRows& raster, const std::filesystem::path& path) {
    BmpLayout layout = LayoutOf(raster, path);
    return [raster, layout = std::move(layout)](const WritePiece& write) {
        write(layout.header);
        // Allocated once, zero-filled, so every row's padding is zero without clearing it again.
        std::vector<uint8_t> stored(layout.rowBytes, 0);
        // The pieces carry no offsets, so they must come in file order, which starts with the
        // picture's bottom row.
        for (int y = raster.height - 1; y >= 0; --y) {
            StoredRow(raster, y, layout.stride, stored);
            write(stored);
        }
    };
}

void WriteBmpFile(const ImageRows& rows, const std::filesystem::path& path) {
    const BmpLayout layout = LayoutOf(rows, path);
    const std::string name = path.string();
    WriteFileReplacingAt(path, [&](int fd) {
        WriteAllAt(fd, layout.header, 0, name);
        std::vector<uint8_t> stored(layout.rowBytes, 0);
        WritebackPacer pacer;
        for (int y = 0; y < rows.height; ++y) {
            StoredRow(rows, y, layout.stride, stored);
            // Row y lands at header + rowBytes * (height - 1 - y): with height 3 and rowBytes 16,
            // row 0 goes to 86 and row 2 to 54.
            const uint64_t at =
                kHeaderBytes + layout.rowBytes * static_cast<uint64_t>(rows.height - 1 - y);
            WriteAllAt(fd, stored, at, name);
            pacer.Wrote(fd, stored.size());
        }
    });
}

}  // namespace huecast
