#include "imagefile/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

constexpr int64_t kMaxImageFileBytes = int64_t{1} << 30;

}  // namespace

Raster DecodeWithQImage(const std::filesystem::path& path, const char* format) {
    const std::vector<uint8_t> data = ReadFileBytes(path, kMaxImageFileBytes);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (size.isValid() && int64_t{size.width()} * size.height() > kMaxImagePixels) {
        throw FormatError(path.string() + ": the image has more than " + std::to_string(kMaxImagePixels) +
                          " pixels");
    }
    // Qt refuses images above 128 MB by default; the pixel limit above is the one that counts.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxImagePixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        throw FormatError(path.string() + ": " + reader.errorString().toStdString());
    image = image.convertToFormat(QImage::Format_BGR888);

    Raster raster;
    raster.Reset(image.width(), image.height(), 0);
    for (int y = 0; y < raster.height; ++y) std::memcpy(raster.row(y), image.constScanLine(y), raster.stride());
    return raster;
}

void WriteWithQImage(const Raster& raster, const std::filesystem::path& path, const char* format) {
    QImage image(raster.bytes.data(), raster.width, raster.height, static_cast<qsizetype>(raster.stride()),
                 QImage::Format_BGR888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw FormatError(path.string() + ": " + writer.errorString().toStdString());
    WriteFileReplacing(path, std::span(reinterpret_cast<const uint8_t*>(encoded.constData()),
                                       static_cast<size_t>(encoded.size())));
}

}  // namespace huecast
