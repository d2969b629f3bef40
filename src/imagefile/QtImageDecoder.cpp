#include "imagefile/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/Errors.h"
#include "common/SafeFile.h"
#include "imagefile/BmpCheck.h"
#include "imagefile/PngWriter.h"

namespace huecast {
namespace {

constexpr int64_t kMaxImageFileBytes = int64_t{1} << 30;

}  // namespace

Raster DecodeWithQImage(const std::filesystem::path& path, const char* format) {
    std::vector<uint8_t> data = ReadFileBytes(path, kMaxImageFileBytes);
    BmpVerdict verdict;
    if (std::string_view(format) == "bmp") {
        verdict = CheckBmpBytes(data);
        if (!verdict.problem.empty())
            throw FormatError(path.string() + ": " + verdict.problem);
        // Qt would leave a row whose padding is missing unread; the padding holds no pixel.
        if (verdict.paddedSize > data.size())
            data.resize(verdict.paddedSize, 0);
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // The bytes were weighed against the picture the header claims as read above; Qt must not
    // read the header as a larger one.
    if (verdict.width > 0 && size.isValid() &&
        (size.width() != verdict.width || size.height() != verdict.height))
        throw FormatError(path.string() + ": the header is not one this reader understands");
    if (size.isValid() && int64_t{size.width()} * size.height() > kMaxImagePixels) {
        throw FormatError(path.string() + ": the image has more than " +
                          std::to_string(kMaxImagePixels) + " pixels");
    }
    // Qt refuses images above 128 MB by default; the pixel limit above is the one that counts.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxImagePixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        throw FormatError(path.string() + ": " + reader.errorString().toStdString());
    image = image.convertToFormat(QImage::Format_BGR888);

    Raster raster;
    raster.Reset(image.width(), image.height(), 0);
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(raster.row(y), image.constScanLine(y), raster.stride());
    return raster;
}

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b)
        out.push_back(static_cast<uint8_t>(value >> (8 * b)));
}

// A 24-bit bitmap is the raster's own rows, bottom-up and padded to four bytes: written row by
// row, it needs no copy of the picture (Qt's writer would make a 32-bit one first).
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

// `raster` must outlive the producer.
ProduceFile PngProducer(const Raster& raster, const std::filesystem::path& path) {
    return [&raster, path](const WritePiece& write) { WritePngTo(write, RowsOf(raster), path); };
}

ProduceFile ImageProducer(const Raster& raster, const std::filesystem::path& path,
                          const char* format) {
    return std::string_view(format) == "bmp" ? BmpProducer(RowsOf(raster), path)
                                             : PngProducer(raster, path);
}

}  // namespace

void WriteWithQImage(const Raster& raster, const std::filesystem::path& path, const char* format) {
    WriteFileReplacing(path, ImageProducer(raster, path, format));
}

void WriteBmpFile(const ImageRows& rows, const std::filesystem::path& path) {
    WriteFileReplacing(path, BmpProducer(rows, path));
}

void StageWithQImage(StagedWrites& writes, const Raster& raster, const std::filesystem::path& path,
                     const char* format) {
    writes.Add(path, ImageProducer(raster, path, format));
}

}  // namespace huecast
