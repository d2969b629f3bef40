#include "imagefile/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

constexpr int64_t kMaxImageFileBytes = int64_t{1} << 30;
// Run-length encoding cannot describe more pixels than this per byte of file without
// "skip" codes that leave the picture empty; a header claiming more is not worth decoding.
constexpr int64_t kMaxRlePixelsPerByte = 16384;

uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; --b)
        v = (v << 8) | d[at + b];
    return v;
}

// A bitmap's header can claim millions of rows that the file does not hold; the reader would
// then allocate and fill the whole picture. Returns why such a file is refused, or "".
std::string BmpSizeProblem(const std::vector<uint8_t>& d) {
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M')
        return "";  // the reader gives its own error
    const uint32_t headerSize = Le(d, 14, 4);
    int64_t width, height, bits;
    uint32_t compression = 0;
    if (headerSize == 12) {
        width = Le(d, 18, 2);
        height = Le(d, 20, 2);
        bits = Le(d, 24, 2);
    } else {
        if (d.size() < 34)
            return "";
        width = static_cast<int32_t>(Le(d, 18, 4));
        height = static_cast<int32_t>(Le(d, 22, 4));
        bits = Le(d, 28, 2);
        compression = Le(d, 30, 4);
    }
    width = std::abs(width);
    height = std::abs(height);
    if (width * height > kMaxImagePixels)
        return "the image has more than " + std::to_string(kMaxImagePixels) + " pixels";
    const int64_t fileBytes = static_cast<int64_t>(d.size());
    if (compression == 1 || compression == 2) {
        if (width * height > fileBytes * kMaxRlePixelsPerByte)
            return "the file is too short for its picture";
        return "";
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return "";
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const uint32_t dataOffset = Le(d, 10, 4);
    // One row of slack: some writers leave out the last row's padding.
    if (dataOffset + rowBytes * (height - 1) > fileBytes)
        return "the file is too short for its picture";
    return "";
}

}  // namespace

Raster DecodeWithQImage(const std::filesystem::path& path, const char* format) {
    const std::vector<uint8_t> data = ReadFileBytes(path, kMaxImageFileBytes);
    if (std::string_view(format) == "bmp") {
        if (const std::string problem = BmpSizeProblem(data); !problem.empty())
            throw FormatError(path.string() + ": " + problem);
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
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
ProduceFile BmpProducer(const Raster& raster, const std::filesystem::path& path) {
    const size_t rowBytes = (raster.stride() + 3) / 4 * 4;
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
    return [&raster, header, rowBytes](const WritePiece& write) {
        write(header);
        const uint8_t padding[3] = {0, 0, 0};
        for (int y = raster.height - 1; y >= 0; --y) {
            write(std::span(raster.row(y), raster.stride()));
            write(std::span(padding, rowBytes - raster.stride()));
        }
    };
}

ProduceFile PngProducer(const Raster& raster, const std::filesystem::path& path) {
    QImage image(raster.bytes.data(), raster.width, raster.height,
                 static_cast<qsizetype>(raster.stride()), QImage::Format_BGR888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw FormatError(path.string() + ": " + writer.errorString().toStdString());
    return [encoded](const WritePiece& write) {
        write(std::span(reinterpret_cast<const uint8_t*>(encoded.constData()),
                        static_cast<size_t>(encoded.size())));
    };
}

ProduceFile ImageProducer(const Raster& raster, const std::filesystem::path& path,
                          const char* format) {
    return std::string_view(format) == "bmp" ? BmpProducer(raster, path)
                                             : PngProducer(raster, path);
}

}  // namespace

void WriteWithQImage(const Raster& raster, const std::filesystem::path& path, const char* format) {
    WriteFileReplacing(path, ImageProducer(raster, path, format));
}

void StageWithQImage(StagedWrites& writes, const Raster& raster, const std::filesystem::path& path,
                     const char* format) {
    writes.Add(path, ImageProducer(raster, path, format));
}

}  // namespace huecast
