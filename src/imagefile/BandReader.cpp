/*
 * Opens TIFF, BMP and JPEG files for reading a band of rows at a time, and serves those rows on
 * request. Each opener checks that the file has the one simple layout it handles and otherwise
 * returns nothing, so the caller reads the file whole. On success the opener sets only its own
 * format's fields: strip pieces for TIFF, row start and padded row length for BMP, or a row
 * decoder for JPEG. ReadRows picks the path by which of those is set, reads the rows in the file's
 * stored order, then swaps the first and third byte of each pixel when the caller asked for the
 * other order.
 */
#include "imagefile/BandReader.h"

#include <algorithm>
#include <stdexcept>
#include <variant>
#include "imagefile/ImageFormats.h"

#include "common/Errors.h"
#include "common/SafeFile.h"
#include "imagefile/ImageExtension.h"
#include "imagefile/InputFile.h"
#include "imagefile/TiffReader.h"

namespace huecast {
namespace {

// 1 << 30 bytes; a larger bitmap gets no band reader.
constexpr int64_t kMaxBmpFileBytes = int64_t{1} << 30;  // as DecodeWithQImage
// 14 for the file header plus 40 for the info header.
constexpr uint64_t kBmpHeadersBytes = 54;               // file header and 40-byte info header

// The open file and its size. Throws IoError as the whole-file reader would: a FIFO or device
// is refused at once rather than waited on.
std::pair<FileDescriptor, int64_t> OpenWithSize(const std::filesystem::path& path) {
    FileDescriptor fd = OpenForReading(path);
    const auto size = static_cast<uint64_t>(SizeOfOpen(fd, path));
    return {std::move(fd), static_cast<int64_t>(size)};
}

}  // namespace

std::optional<BandReader> OpenTiffBands(const std::filesystem::path& path) {
    // The whole-file reader's own reading of the file: the two cannot disagree on a directory
    // or a strip. It reads only the directories, so opening costs nothing like the picture.
    TFileTiff tiff;
    tiff.SetFileName(path);
    // Only a file the TIFF reader accepts, with no budget complaint and exactly one directory, is
    // read in bands.
    if (!tiff.Valid() || !tiff.OverBudget().empty() || tiff.DirectoryCount() != 1)
        return std::nullopt;
    const TGraphicTiff& directory = *tiff.GetDirectory(0);
    const TiffEntry* photometric = directory.FindEntry(kPhotometricInterpretation);
    // PhotometricInterpretation 2 is RGB; anything else goes to the whole-file reader.
    if (!photometric || photometric->value != 2)
        return std::nullopt;
    auto located = LocateRgbPicture(tiff, directory);
    TiffPicture* picture = std::get_if<TiffPicture>(&located);
    if (!picture || picture->width == 0 || picture->height == 0)
        return std::nullopt;
    // The band reader takes over the descriptor the TIFF reader opened, so it reads the very file
    // whose strips were located.
    BandReader reader(tiff.TakeFile(), path, static_cast<int>(picture->width),
                      static_cast<int>(picture->height));
    reader.pieces_ = std::move(picture->pieces);
    return reader;
}

std::optional<BandReader> OpenBmpBands(const std::filesystem::path& path) {
    auto opened = OpenWithSize(path);
    if (opened.second < static_cast<int64_t>(kBmpHeadersBytes) || opened.second > kMaxBmpFileBytes)
        return std::nullopt;
    uint8_t d[kBmpHeadersBytes];
    if (!ReadExactlyAt(opened.first.get(), 0, kBmpHeadersBytes, d, path.string()))
        return std::nullopt;
    // Little-endian unsigned value of `bytes` bytes at `at`: bytes 36 00 00 00 at offset 10 give
    // 54.
    auto le = [&d](size_t at, int bytes) {
        uint32_t v = 0;
        for (int b = bytes - 1; b >= 0; --b)
            v = (v << 8) | d[at + static_cast<size_t>(b)];
        return v;
    };
    // Read as signed so that a top-down bitmap's negative height fails the height <= 0 test below.
    const int64_t width = static_cast<int32_t>(le(18, 4));
    const int64_t height = static_cast<int32_t>(le(22, 4));
    // Requires 'BM', a 40-byte header, one plane, 24 bits, no compression, no colour table, and
    // pixels starting right after the headers.
    if (d[0] != 'B' || d[1] != 'M' || le(14, 4) != 40 || width <= 0 || height <= 0 ||
        le(26, 2) != 1 || le(28, 2) != 24 || le(30, 4) != 0 || le(46, 4) != 0 ||
        le(10, 4) != kBmpHeadersBytes || width * height > kMaxImagePixels)
        return std::nullopt;
    // Rows are padded to 4 bytes: width 5 needs 15 bytes and so takes 16.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
    // Every row, padding included, must be in the file. The subtraction cannot wrap because the
    // size is at least 54.
    if (static_cast<uint64_t>(opened.second) - kBmpHeadersBytes <
        rowBytes * static_cast<uint64_t>(height))
        return std::nullopt;
    BandReader reader(std::move(opened.first), path, static_cast<int>(width),
                      static_cast<int>(height));
    reader.bottomUp_ = true;
    reader.rowStart_ = kBmpHeadersBytes;
    reader.rowBytes_ = rowBytes;
    return reader;
}

std::optional<BandReader> OpenJpegBands(const std::filesystem::path& path) {
    auto jpeg = std::make_unique<JpegRowReader>(path, ChannelOrder::kRGB);
    // No descriptor, since a JPEG is read only through its decoder.
    BandReader reader(FileDescriptor(-1), path, jpeg->width(), jpeg->height());
    reader.jpeg_ = std::move(jpeg);
    return reader;
}

std::optional<BandReader> OpenBandReader(const std::filesystem::path& path) {
    const ImageFormat* format = FormatForReading(path);
    if (format && format->type == ImageFileType::kJpeg)
        return OpenJpegBands(path);
    if (format && format->type == ImageFileType::kTiff)
        return OpenTiffBands(path);
    if (format && format->type == ImageFileType::kBmp)
        return OpenBmpBands(path);
    return std::nullopt;
}

void BandReader::ReadAt(uint64_t fileOffset, uint64_t length, uint8_t* into) const {
    if (!ReadExactlyAt(fd_.get(), fileOffset, length, into, path_.string()))
        throw FormatError(path_.string() + ": the file ended before its picture did");
}

void BandReader::ReadStream(uint64_t from, uint64_t length, uint8_t* into) const {
    // The last piece that starts at or before `from`.
    auto piece =
        std::upper_bound(pieces_.begin(), pieces_.end(), from,
                         [](uint64_t at, const TiffPiece& p) { return at < p.pictureOffset; });
    for (--piece; length > 0; ++piece) {
        const uint64_t within = from - piece->pictureOffset;
        // A read is cut at the end of its piece: with length 100, within 90 and 30 wanted, 10
        // bytes come from here and the rest from the next piece's start.
        const uint64_t take = std::min(length, piece->length - within);
        ReadAt(piece->fileOffset + within, take, into);
        into += take;
        from += take;
        length -= take;
    }
}

void BandReader::DecodeRows(int imageRow, int rows, Raster& band) const {
    // The decoder only moves forward, so any other start rewinds it to the top.
    if (jpeg_->nextRow() != imageRow)
        jpeg_->Rewind();
    // Rows above the band, when it starts again from the top, go through the band's first row.
    while (jpeg_->nextRow() < imageRow)
        jpeg_->ReadRows(1, band.row(0), band.stride());
    jpeg_->ReadRows(rows, band.row(0), band.stride());
}

void BandReader::ReadRows(int imageRow, int rows, Raster& band, ChannelOrder order) const {
    // Written as rows > height_ - imageRow so that imageRow + rows cannot overflow.
    if (band.width != width_ || rows < 0 || rows > band.height || imageRow < 0 ||
        rows > height_ - imageRow)
        throw std::invalid_argument("BandReader: the band does not fit the image");
    const size_t stride = band.stride();
    if (jpeg_) {
        DecodeRows(imageRow, rows, band);
    } else if (bottomUp_) {
        for (int r = 0; r < rows; ++r)
            ReadAt(rowStart_ + rowBytes_ * static_cast<uint64_t>(height_ - 1 - (imageRow + r)),
                   stride, band.row(r));
    } else {
        // TIFF rows follow each other unpadded in the picture stream, so the band is one run of
        // bytes.
        ReadStream(uint64_t{stride} * static_cast<uint64_t>(imageRow),
                   uint64_t{stride} * static_cast<uint64_t>(rows), band.row(0));
    }
    if (order == storedOrder())
        return;
    uint8_t* p = band.row(0);
    for (size_t i = 0, n = stride * static_cast<size_t>(rows); i < n; i += 3)
        std::swap(p[i], p[i + 2]);
}

}  // namespace huecast
