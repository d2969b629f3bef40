/*
 * Builds image files byte by byte for tests: TIFFs with any number of directories in either byte
 * order, BMPs at several depths or with given RLE8 data, and JPEGs encoded by libjpeg into memory.
 * Callers describe a TIFF as TiffDirectory values, which they can edit through FindField and
 * RemoveField before BuildTiff lays out strips, arrays and directories and links them. Other
 * helpers damage finished files on purpose, claiming sizes they lack or ending early, or read them
 * back, as TiffDirectoryOffsets does. PatternRgb supplies the deterministic pixels that most
 * builders take.
 */
#include "support/TestImages.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace huecast {

// Googletest finds PrintTo by argument-dependent lookup, hence this namespace; it prints the size
// and at most the first 12 bytes.
void PrintTo(const Raster& raster, std::ostream* os) {
    *os << raster.width << " x " << raster.height << " [";
    for (size_t i = 0; i < raster.bytes.size() && i < 12; ++i)
        *os << (i ? " " : "") << int(raster.bytes[i]);
    *os << (raster.bytes.size() > 12 ? " ...]" : "]");
}

}  // namespace huecast

namespace huecast::test {

// Swaps the first and third byte of each triple, so the raster holds B, G, R; a trailing partial
// triple is ignored.
Raster RasterFromRgb(int width, int height, const Bytes& rgb) {
    Raster raster;
    raster.Reset(width, height, 0);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        raster.bytes[i] = rgb[i + 2];
        raster.bytes[i + 1] = rgb[i + 1];
        raster.bytes[i + 2] = rgb[i];
    }
    return raster;
}

// Channels wrap modulo 256 through the uint8_t cast; for x = 1, y = 1 the pixel is 48, 69, 229.
Bytes PatternRgb(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 37 + y * 11));
            rgb.push_back(static_cast<uint8_t>(x * 5 + y * 61 + 3));
            rgb.push_back(static_cast<uint8_t>(255 - x * 19 - y * 7));
        }
    return rgb;
}

// ---- TIFF ----

namespace {

// Accumulates output in one byte order; Patch32 rewrites 4 bytes already written, which is how
// directories are linked after they are placed.
class TiffBytes {
  public:
    explicit TiffBytes(bool little) : little_(little) {}
    void Put16(uint16_t v) {
        if (little_)
            bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
        else
            bytes.insert(bytes.end(), {uint8_t(v >> 8), uint8_t(v)});
    }
    void Put32(uint32_t v) {
        if (little_)
            bytes.insert(bytes.end(),
                         {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        else
            bytes.insert(bytes.end(),
                         {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    void Patch32(size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes[at + b] = uint8_t(little_ ? v >> (8 * b) : v >> (24 - 8 * b));
    }
    // Types 1 and 7 take one byte, 3 two and any other four, matching ValueBytes; wider values are
    // truncated by the casts.
    void PutValue(uint16_t type, uint32_t v) {
        if (type == 1 || type == 7)
            bytes.push_back(static_cast<uint8_t>(v));
        else if (type == 3)
            Put16(static_cast<uint16_t>(v));
        else
            Put32(v);
    }
    // Pads to an even offset before each array and directory, since TIFF offsets are word-aligned.
    void Align() {
        if (bytes.size() % 2)
            bytes.push_back(0);
    }
    Bytes bytes;

  private:
    bool little_;
};

size_t ValueBytes(uint16_t type) {
    return type == 1 || type == 7 ? 1 : type == 3 ? 2 : 4;
}

}  // namespace

// Cuts rgb into strips of rowsPerStrip rows, the last one shorter: width 5, height 4 and 3 rows
// per strip give counts 45 and 15. Width and height use sizeType, StripOffsets holds zeros and is
// flagged so BuildTiff fills in the real offsets.
TiffDirectory RgbDirectory(int width, int height, const Bytes& rgb, int rowsPerStrip,
                           uint16_t sizeType) {
    TiffDirectory dir;
    std::vector<uint32_t> counts;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - y);
        dir.strips.emplace_back(rgb.begin() + y * rowBytes, rgb.begin() + (y + rows) * rowBytes);
        counts.push_back(static_cast<uint32_t>(rows * rowBytes));
    }
    dir.fields = {
        {256, sizeType, {uint32_t(width)}},
        {257, sizeType, {uint32_t(height)}},
        {258, 3, {8, 8, 8}},
        {259, 3, {1}},
        {262, 3, {2}},
        {273, 4, std::vector<uint32_t>(counts.size()), true},
        {277, 3, {3}},
        {278, 4, {uint32_t(rowsPerStrip)}},
        {279, 4, counts},
    };
    return dir;
}

// Lays out the header, then for each directory its strips, its out-of-line arrays and its entries,
// patching the previous next-directory offset to point at it.
Bytes BuildTiff(bool littleEndian, const std::vector<TiffDirectory>& directories) {
    TiffBytes out(littleEndian);
    out.bytes = {uint8_t(littleEndian ? 'I' : 'M'), uint8_t(littleEndian ? 'I' : 'M')};
    out.Put16(42);
    out.Put32(0);
    // The header's first-directory offset at byte 4 is the first pointer to patch.
    size_t previousNext = 4;
    for (const auto& directory : directories) {
        std::vector<uint32_t> stripOffsets;
        for (const auto& strip : directory.strips) {
            stripOffsets.push_back(static_cast<uint32_t>(out.bytes.size()));
            out.bytes.insert(out.bytes.end(), strip.begin(), strip.end());
        }
        // Works on a copy, so filling in strip offsets leaves the caller's directory unchanged.
        std::vector<TiffField> fields = directory.fields;
        std::vector<uint32_t> arrayOffsets(fields.size(), 0);
        for (size_t f = 0; f < fields.size(); ++f) {
            if (fields[f].stripOffsets)
                fields[f].values = stripOffsets;
            const size_t width = ValueBytes(fields[f].type);
            // Values that fit in 4 bytes go inside the entry; longer arrays are written here and
            // the entry holds their offset: three type 3 BitsPerSample values take 6 bytes and go
            // out of line.
            if (fields[f].values.size() * width <= 4)
                continue;
            out.Align();
            arrayOffsets[f] = static_cast<uint32_t>(out.bytes.size());
            for (uint32_t v : fields[f].values)
                out.PutValue(fields[f].type, v);
        }
        out.Align();
        out.Patch32(previousNext, static_cast<uint32_t>(out.bytes.size()));
        out.Put16(static_cast<uint16_t>(fields.size()));
        for (size_t f = 0; f < fields.size(); ++f) {
            out.Put16(fields[f].tag);
            out.Put16(fields[f].type);
            out.Put32(static_cast<uint32_t>(fields[f].values.size()));
            const size_t width = ValueBytes(fields[f].type);
            if (fields[f].values.size() * width <= 4) {
                const size_t start = out.bytes.size();
                for (uint32_t v : fields[f].values)
                    out.PutValue(fields[f].type, v);
                // Pads inline values to the 4-byte field, left-justified: one type 3 value is 2
                // value bytes and 2 zero bytes.
                out.bytes.resize(start + 4, 0);
            } else {
                out.Put32(arrayOffsets[f]);
            }
        }
        // Remembers where this directory's next offset lies; the following directory patches it,
        // and the last one keeps 0.
        previousNext = out.bytes.size();
        out.Put32(0);
        // The override is written at once, but a following directory patches the same 4 bytes
        // again, so it survives only on the last directory.
        if (directory.nextOverride)
            out.Patch32(previousNext, *directory.nextOverride);
    }
    return out.bytes;
}

// Follows the chain from the header, stepping past the 2-byte count and 12 bytes per entry to the
// next offset; it stops at offset 0 or after 16 directories, so a looping chain ends.
std::vector<uint32_t> TiffDirectoryOffsets(const Bytes& tiff) {
    const bool little = tiff[0] == 'I';
    auto read = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int b = 0; b < n; ++b)
            v |= uint32_t(tiff[at + b]) << (little ? 8 * b : 8 * (n - 1 - b));
        return v;
    };
    std::vector<uint32_t> offsets;
    for (uint32_t at = read(4, 4); at != 0 && offsets.size() < 16;
         at = read(at + 2 + 12 * read(at, 2), 4))
        offsets.push_back(at);
    return offsets;
}

// Returns nullptr when the tag is absent; the pointer is invalidated if the fields vector grows.
TiffField* FindField(TiffDirectory& directory, uint16_t tag) {
    for (auto& f : directory.fields)
        if (f.tag == tag)
            return &f;
    return nullptr;
}

// Removes every field with that tag, duplicates included.
void RemoveField(TiffDirectory& directory, uint16_t tag) {
    std::erase_if(directory.fields, [tag](const TiffField& f) { return f.tag == tag; });
}

// ---- BMP ----

namespace {

// BMP fields are little-endian whatever the host.
void Le16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Le32(Bytes& b, uint32_t v) {
    Le16(b, uint16_t(v));
    Le16(b, uint16_t(v >> 16));
}

}  // namespace

namespace {

// The file header, the 40-byte info header and the colour table, then `pixels` as they stand.
Bytes BmpWithHeaders(int width, int height, int bitsPerPixel, uint32_t compression,
                     const std::vector<uint32_t>& palette, const Bytes& pixels) {
    // 14-byte file header, 40-byte info header and 4 bytes per palette entry: a 2-colour palette
    // puts pixels at 62.
    const uint32_t dataOffset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    Bytes bmp = {'B', 'M'};
    Le32(bmp, dataOffset + static_cast<uint32_t>(pixels.size()));
    Le32(bmp, 0);
    Le32(bmp, dataOffset);
    Le32(bmp, 40);
    Le32(bmp, static_cast<uint32_t>(width));
    Le32(bmp, static_cast<uint32_t>(height));
    Le16(bmp, 1);
    Le16(bmp, static_cast<uint16_t>(bitsPerPixel));
    Le32(bmp, compression);
    // The image size is the byte count as given, so for RLE8 it is the encoded length.
    Le32(bmp, static_cast<uint32_t>(pixels.size()));
    Le32(bmp, 2835);
    Le32(bmp, 2835);
    Le32(bmp, static_cast<uint32_t>(palette.size()));
    Le32(bmp, 0);
    for (uint32_t c : palette)
        Le32(bmp, c);
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

}  // namespace

Bytes BuildBmp(int bitsPerPixel, int width, int height, const Bytes& rgb) {
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<int> index(static_cast<size_t>(width) * height);
    // A pixel is white when its channel sum exceeds 381, that is, when its mean exceeds 127.
    if (bitsPerPixel == 1) {
        palette = {0x000000, 0xFFFFFF};
        for (size_t i = 0; i < index.size(); ++i)
            index[i] = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) > 381;
    } else if (bitsPerPixel == 8) {
        for (size_t i = 0; i < index.size(); ++i) {
            const uint32_t c =
                uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
            auto at = std::find(palette.begin(), palette.end(), c);
            if (at == palette.end()) {
                if (palette.size() == 256)
                    throw std::invalid_argument("more than 256 colours");
                palette.push_back(c);
                at = palette.end() - 1;
            }
            index[i] = static_cast<int>(at - palette.begin());
        }
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, giving 16 bytes.
    const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    Bytes pixels;
    // Rows are stored bottom-up, matching the positive height written in the header.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const uint8_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            switch (bitsPerPixel) {
                case 1:
                    // The leftmost pixel takes the highest bit of its byte.
                    row[x / 8] |= static_cast<uint8_t>(index[i] << (7 - x % 8));
                    break;
                case 8:
                    row[x] = static_cast<uint8_t>(index[i]);
                    break;
                // Five bits per channel, top bit zero, low byte first.
                case 16: {
                    const uint16_t v =
                        static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                    row[2 * x] = uint8_t(v);
                    row[2 * x + 1] = uint8_t(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = b;
                    row[3 * x + 1] = g;
                    row[3 * x + 2] = r;
                    break;
                case 32:
                    row[4 * x] = b;
                    row[4 * x + 1] = g;
                    row[4 * x + 2] = r;
                    row[4 * x + 3] = 0;
                    break;
                // Reached only once a pixel is written, so width 0 at any depth builds without
                // throwing.
                default:
                    throw std::invalid_argument("unsupported depth");
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return BmpWithHeaders(width, height, bitsPerPixel, 0 /* BI_RGB */, palette, pixels);
}

Bytes BuildRle8Bmp(int width, int height, const Bytes& encoded) {
    // The palette is fixed at black and white and `encoded` is copied unchecked.
    return BmpWithHeaders(width, height, 8, 1 /* BI_RLE8 */, {0x000000, 0xFFFFFF}, encoded);
}

// A 1x1 BMP whose width and height fields, at bytes 18 and 22, are overwritten with the claimed
// size; cutting to 29 bytes ends partway through the bits-per-pixel field, with no pixel data.
Bytes TinyBmpClaiming(int width, int height) {
    Bytes tiny = BuildBmp(24, 1, 1, {0, 0, 0});
    for (int b = 0; b < 4; ++b) {
        tiny[18 + b] = static_cast<uint8_t>(width >> (8 * b));
        tiny[22 + b] = static_cast<uint8_t>(height >> (8 * b));
    }
    tiny.resize(29);
    return tiny;
}

// ---- JPEG ----

namespace {
Bytes EncodeJpegWith(int width, int height, const Bytes& rgb, JpegColour colour, int quality,
                     bool progressive, int restartRows = 0);
}

Bytes EncodeJpeg(int width, int height, const Bytes& rgb, JpegColour colour, int quality) {
    return EncodeJpegWith(width, height, rgb, colour, quality, false);
}

Bytes EncodeProgressiveJpeg(int width, int height, const Bytes& rgb) {
    return EncodeJpegWith(width, height, rgb, JpegColour::kRgb, 90, true);
}

Bytes EncodeJpegWithRestarts(int width, int height, const Bytes& rgb, int restartRows) {
    return EncodeJpegWith(width, height, rgb, JpegColour::kRgb, 90, false, restartRows);
}

// Scans for the byte pair 0xFF `marker`, returning the first or, with `last`, the final match, and
// jpeg.size() when there is none.
size_t FindMarker(const Bytes& jpeg, uint8_t marker, bool last) {
    size_t found = jpeg.size();
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// Tries the baseline frame header 0xC0, then the progressive 0xC2. Height sits 5 bytes after the
// marker and width 7, past 2 marker, 2 length and 1 precision bytes; .at throws std::out_of_range
// when neither is found.
Bytes JpegClaimingSize(Bytes jpeg, uint16_t size) {
    size_t frame = FindMarker(jpeg, 0xC0, false);
    if (frame == jpeg.size())
        frame = FindMarker(jpeg, 0xC2, false);
    for (size_t at : {frame + 5, frame + 7}) {  // after length and precision: height, width
        jpeg.at(at) = static_cast<uint8_t>(size >> 8);
        jpeg.at(at + 1) = static_cast<uint8_t>(size & 0xFF);
    }
    return jpeg;
}

Bytes CutThenEnded(const Bytes& jpeg) {
    // Keeps the first half of the bytes and appends the end-of-image marker.
    Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    return cut;
}

namespace {
Bytes EncodeJpegWith(int width, int height, const Bytes& rgb, JpegColour colour, int quality,
                     bool progressive, int restartRows) {
    // Encodes into a buffer allocated by jpeg_mem_dest; a libjpeg error goes to the default error
    // handler, which ends the process.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    const int components = colour == JpegColour::kRgb ? 3 : colour == JpegColour::kGrey ? 1 : 4;
    cinfo.input_components = components;
    cinfo.in_color_space = colour == JpegColour::kRgb    ? JCS_RGB
                           : colour == JpegColour::kGrey ? JCS_GRAYSCALE
                                                         : JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so it comes after it is set, and quality and
    // progression come after the defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    // 0 leaves out restart markers; a positive value inserts one every that many MCU rows.
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Grey keeps only the green channel; CMYK stores inverted R, G, B with K at 0.
            if (colour == JpegColour::kRgb)
                std::copy_n(p, 3, &row[3 * x]);
            else if (colour == JpegColour::kGrey)
                row[x] = p[1];
            else
                for (int c = 0; c < 4; ++c)
                    row[4 * x + c] = c < 3 ? uint8_t(255 - p[c]) : 0;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // size is known only after jpeg_finish_compress; the bytes are copied before the buffer is
    // freed with free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

}  // namespace

}  // namespace huecast::test
