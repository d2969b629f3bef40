/*
 * Reads image files back with each format's own library, so that tests can compare written files
 * with the pictures they were meant to hold. ReadBack picks the reader by extension in any case:
 * libtiff for .tif and .tiff, libjpeg for .jpg and .jpeg, libpng for .png, and QImage for
 * everything else. Each reader returns a Raster of BGR bytes, three a pixel. On failure a reader
 * records a gtest failure and returns an empty Raster instead of throwing. The libjpeg and libpng
 * readers catch library errors with setjmp and longjmp inside small C-style functions, and can
 * also fill optional facts structs with header details.
 */
#include "imagefile/ReadBack.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace huecast::test {
namespace {

// Passes each char as unsigned char, since std::toupper is undefined for negative values other
// than EOF.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// pub must stay the first member so that the jpeg_error_mgr pointer libjpeg holds can be cast back
// to the whole struct in OnJpegError.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which ends the process; it formats the message into the
// buffer, then jumps back to the setjmp in DecodeJpeg.
void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// C-style, for longjmp: nothing in this frame has a destructor (`pixels` is the caller's).
bool DecodeJpeg(FILE* file, std::vector<uint8_t>* pixels, int* width, int* height, JpegFacts* facts,
                JpegErrors* errors) {
    jpeg_decompress_struct cinfo;
    // The error manager is set up, and error_exit overridden, before jpeg_create_decompress so
    // that every later libjpeg call reports through OnJpegError.
    cinfo.err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = OnJpegError;
    // setjmp returns nonzero only when OnJpegError jumps back; the decoder is then destroyed and
    // the failure reported.
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    facts->components = cinfo.num_components;
    // Sampling factors are recorded for at most the first three components.
    for (int c = 0; c < std::min(cinfo.num_components, 3); ++c) {
        facts->hSampling[c] = cinfo.comp_info[c].h_samp_factor;
        facts->vSampling[c] = cinfo.comp_info[c].v_samp_factor;
    }
    // bits[length] counts the codes of each length from 1 to 16, so the sum is the number of codes
    // in the first DC table; with no table the count is left as it was.
    if (const JHUFF_TBL* dc = cinfo.dc_huff_tbl_ptrs[0])
        for (int length = 1; length <= 16; ++length)
            facts->luminanceDcCodes += dc->bits[length];
    // JCS_EXT_BGR asks libjpeg-turbo for BGR samples directly, matching Raster's byte order.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    // output_width and output_height are final only after jpeg_start_decompress, so the buffer is
    // sized here.
    pixels->resize(size_t{cinfo.output_width} * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is decoded straight into its place in the buffer; the size_t product keeps
        // large pictures from overflowing int.
        JSAMPROW row = pixels->data() + size_t{cinfo.output_scanline} * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Finishing reads the rest of the file, so an error found there still reaches OnJpegError and
    // makes the decode fail.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// Fills facts, or a local when none is passed, from the header fields. It accepts only 8-bit,
// three-sample, contiguous RGB and swaps red and blue in each pixel into a BGR raster.
Raster ReadTiffWithLibtiff(const std::filesystem::path& path, TiffFacts* facts) {
    TiffFacts local;
    TiffFacts& f = facts ? *facts : local;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        ADD_FAILURE() << "libtiff cannot open " << path;
        return {};
    }
    uint32_t width = 0, height = 0;
    // TIFFGetField leaves width and height at 0 when the tag is absent, while the Defaulted calls
    // below supply the standard default value.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &f.compression);
    // Only the codecs that predict know the field.
    if (f.compression != COMPRESSION_NONE)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &f.predictor);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &f.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    f.strips = TIFFNumberOfStrips(tiff);
    f.directories = TIFFNumberOfDirectories(tiff);
    Raster raster;
    // The scanline-size check makes each row read exactly width * 3 bytes, which the swap loop
    // below steps through three at a time.
    if (f.bitsPerSample != 8 || f.samplesPerPixel != 3 || f.planar != PLANARCONFIG_CONTIG ||
        TIFFScanlineSize(tiff) != static_cast<tmsize_t>(width) * 3) {
        ADD_FAILURE() << path << " is not 8-bit chunky RGB";
        TIFFClose(tiff);
        return {};
    }
    raster.Reset(static_cast<int>(width), static_cast<int>(height), 0);
    std::vector<uint8_t> line(raster.stride());
    for (uint32_t y = 0; y < height; ++y) {
        // The last argument is the sample plane, which is 0 for contiguous data.
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) {
            ADD_FAILURE() << "libtiff cannot read row " << y << " of " << path;
            TIFFClose(tiff);
            return {};
        }
        uint8_t* out = raster.row(static_cast<int>(y));
        for (size_t i = 0; i < line.size(); i += 3) {
            out[i] = line[i + 2];
            out[i + 1] = line[i + 1];
            out[i + 2] = line[i];
        }
    }
    TIFFClose(tiff);
    return raster;
}

Raster ReadJpegWithLibjpeg(const std::filesystem::path& path, JpegFacts* facts) {
    JpegFacts local;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    Raster raster;
    JpegErrors errors{};
    const bool ok = DecodeJpeg(file, &raster.bytes, &raster.width, &raster.height,
                               facts ? facts : &local, &errors);
    // The file is closed in every case, because a longjmp lands inside DecodeJpeg and DecodeJpeg
    // then returns normally.
    std::fclose(file);
    if (!ok) {
        ADD_FAILURE() << "libjpeg cannot decode " << path << ": " << errors.message;
        return {};
    }
    return raster;
}

namespace {

struct PngErrors {
    char message[256];
};

// Copies the text with snprintf, so a message longer than 255 characters is cut off and still
// terminated. png_longjmp then returns to the setjmp in DecodePng.
void OnPngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are ignored so that a readable file with minor flaws still decodes without any output.
void OnPngWarning(png_structp, png_const_charp) {}

// C-style, for longjmp: nothing in this frame has a destructor (`pixels` is the caller's).
bool DecodePng(std::FILE* file, std::vector<uint8_t>* pixels, int* width, int* height,
               PngFacts* facts, PngErrors* errors) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, errors, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed struct creation and any later libpng error both end here and return false.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    facts->bitDepth = png_get_bit_depth(png, info);
    facts->colorType = png_get_color_type(png, info);
    facts->interlace = png_get_interlace_type(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // pHYs is recorded only when the chunk is present; otherwise facts keep the values they had.
    if (png_get_pHYs(png, info, &x, &y, &unit)) {
        facts->dotsPerMeterX = x;
        facts->dotsPerMeterY = y;
        facts->physUnit = unit;
    }
    // The transforms bring palette, grey, 16-bit and alpha images to 8-bit BGR, three bytes a
    // pixel. png_read_update_info applies them before the rows are read.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_read_update_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    // The buffer is zero-filled before the rows are read into it.
    pixels->assign(size_t(*width) * size_t(*height) * 3, 0);
    for (int row = 0; row < *height; ++row)
        png_read_row(png, pixels->data() + size_t(row) * size_t(*width) * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

Raster ReadPngWithLibpng(const std::filesystem::path& path, PngFacts* facts) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    PngFacts ignored;
    PngErrors errors{};
    Raster raster;
    const bool ok = DecodePng(file, &raster.bytes, &raster.width, &raster.height,
                              facts ? facts : &ignored, &errors);
    std::fclose(file);
    if (!ok) {
        ADD_FAILURE() << "libpng cannot read " << path << ": " << errors.message;
        return {};
    }
    return raster;
}

Raster ReadWithQImage(const std::filesystem::path& path) {
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull()) {
        ADD_FAILURE() << "QImage cannot read " << path;
        return {};
    }
    // Converting to Format_BGR888 gives three bytes a pixel in Raster's order. Rows are copied one
    // at a time because QImage pads each scan line to a multiple of 4 bytes.
    image = image.convertToFormat(QImage::Format_BGR888);
    Raster raster;
    raster.Reset(image.width(), image.height(), 0);
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(raster.row(y), image.constScanLine(y), raster.stride());
    return raster;
}

Raster ReadBack(const std::filesystem::path& path) {
    // extension() keeps the leading dot and only the last one counts, so "a.b.Tif" becomes ".TIF".
    const std::string extension = Upper(path.extension().string());
    if (extension == ".TIF" || extension == ".TIFF")
        return ReadTiffWithLibtiff(path);
    if (extension == ".JPG" || extension == ".JPEG")
        return ReadJpegWithLibjpeg(path);
    if (extension == ".PNG")
        return ReadPngWithLibpng(path);
    return ReadWithQImage(path);
}

// Returns 256 when the sizes differ, one more than any channel difference can be, so a size
// mismatch fails every tolerance a test can pass.
int MaxChannelDifference(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int{a.bytes[i]} - int{b.bytes[i]}));
    return worst;
}

}  // namespace huecast::test
