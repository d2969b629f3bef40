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
#include "imagefile/BmpWriter.h"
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

void StageWithQImage(StagedWrites& writes, const Raster& raster, const std::filesystem::path& path,
                     const char* format) {
    writes.Add(path, ImageProducer(raster, path, format));
}

}  // namespace huecast
