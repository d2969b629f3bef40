// JPEG files through libjpeg (libjpeg-turbo) at full size, read from the file a piece at a time:
// row by row for the banded path, or whole into a BGR raster.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/Raster.h"

namespace huecast {

// The decoding budget besides the picture itself (at most kMaxImagePixels): the memory libjpeg
// may take for its own buffers, the whole-image coefficient buffer of a progressive file
// included, and the number of progressive scans. A file over either is refused before the big
// allocation or the long decode.
inline constexpr int64_t kMaxJpegWorkingBytes = int64_t{512} * 1024 * 1024;
inline constexpr int kMaxJpegScans = 300;

struct JpegState;

// One JPEG decoded top to bottom with the library's defaults (scale 1/1, accurate DCT, fancy
// upsampling, block smoothing); greyscale gives equal blue, green and red. Holds libjpeg's own
// buffers and 64 KB of the file, never the picture (a progressive file's coefficients excepted,
// which libjpeg keeps whole). Throws IoError when the file cannot be opened or read, and
// FormatError naming the file: with libjpeg's own message when it cannot be decoded, when it is
// CMYK or YCCK, larger than 1 GiB, when it ends before its image data does (with or without an
// end marker after the cut), when it is too short for the picture its header claims (Huffman
// coding takes two bits a block and component at the least, a progressive file one; checked
// before anything is allocated), or when it is over the budget above.
class JpegRowReader {
  public:
    // Opens `path` and reads as far as the first row: every refusal about the header, the size
    // and the budget comes here. Rows come in `order`.
    JpegRowReader(const std::filesystem::path& path, ChannelOrder order);
    ~JpegRowReader();
    JpegRowReader(JpegRowReader&&) noexcept;
    JpegRowReader& operator=(JpegRowReader&&) noexcept;

    int width() const;
    int height() const;
    // The row the next ReadRows starts at; -1 once a read has failed.
    int nextRow() const;

    // Decodes the next `rows` rows into `into`, rows `stride` bytes apart. After the last row the
    // rest of the file is read to its end marker, as the whole decode does. Throws the refusals
    // above for a file that turns out broken on the way.
    void ReadRows(int rows, uint8_t* into, size_t stride);
    // Starts again at the top, from the file as it is now.
    void Rewind();

  private:
    std::unique_ptr<JpegState> state_;
};

// The whole picture through JpegRowReader, in a raster's blue, green, red; FormatError "not
// enough memory for the image" when the raster cannot be had.
Raster DecodeJpegFile(const std::filesystem::path& path);

}  // namespace huecast
