#include "imagefile/EmbeddedProfile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <map>

#include "common/SafeFile.h"
#include "imagefile/ImageFormats.h"
#include "imagefile/TiffReader.h"

namespace huecast {
namespace {

constexpr int64_t kMaxImageBytesForProfile = int64_t{1} << 30;
constexpr char kIccTag[] = "ICC_PROFILE";    // with its NUL: 12 bytes
constexpr uint16_t kTiffIccProfile = 34675;  // InterColorProfile, UNDEFINED bytes
constexpr uint32_t kMaxEmbeddedProfileBytes = 64 * 1024 * 1024;

// The first directory's InterColorProfile field: only the header, the directories and the
// profile's own bytes are read.
std::vector<uint8_t> TiffEmbeddedProfile(const std::filesystem::path& path) {
    TFileTiff tiff;
    tiff.SetFileName(path);
    if (!tiff.Valid() || tiff.DirectoryCount() == 0)
        return {};
    const TiffEntry* entry = tiff.GetDirectory(0)->FindEntry(kTiffIccProfile);
    // A profile is 128 bytes and more, so it never fits inside the field itself.
    if (entry == nullptr || entry->count <= 4 || entry->count > kMaxEmbeddedProfileBytes)
        return {};
    return tiff.ReadBytes(entry->valueOffset, entry->count).value_or(std::vector<uint8_t>{});
}

}  // namespace

std::vector<uint8_t> JpegEmbeddedProfile(const std::vector<uint8_t>& bytes) {
    std::map<int, std::vector<uint8_t>> chunks;
    int count = 0;
    size_t at = 2;  // after SOI
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return {};
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return {};
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)  // the first scan or the end: no more headers
            break;
        const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length < 2 || length > bytes.size() - at - 2)
            return {};
        const uint8_t* data = bytes.data() + at + 4;
        const size_t size = length - 2;
        if (marker == 0xE2 && size >= 14 && std::memcmp(data, kIccTag, 12) == 0) {
            const int sequence = data[12];
            count = data[13];
            chunks[sequence].assign(data + 14, data + size);
        }
        at += 2 + length;
    }
    if (count == 0 || static_cast<int>(chunks.size()) != count)
        return {};
    std::vector<uint8_t> profile;
    for (int sequence = 1; sequence <= count; ++sequence) {
        const auto found = chunks.find(sequence);
        if (found == chunks.end())
            return {};
        profile.insert(profile.end(), found->second.begin(), found->second.end());
    }
    return profile;
}

std::vector<uint8_t> ReadEmbeddedProfile(const std::filesystem::path& path) {
    const ImageFormat* format = FormatForReading(path);
    if (!format)
        return {};
    if (format->type == ImageFileType::kJpeg)
        return JpegEmbeddedProfile(ReadFileBytes(path, kMaxImageBytesForProfile));
    if (format->type == ImageFileType::kTiff)
        return TiffEmbeddedProfile(path);
    if (format->type != ImageFileType::kPng)
        return {};
    // The picture was read already; reading it again costs time, never more than that. The bytes
    // come through the safe reader, as every input's do.
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxImageBytesForProfile);
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    if (image.isNull() || !image.colorSpace().isValid())
        return {};
    const QByteArray icc = image.colorSpace().iccProfile();
    return std::vector<uint8_t>(icc.begin(), icc.end());
}

}  // namespace huecast
