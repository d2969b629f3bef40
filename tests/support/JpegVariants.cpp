/*
 * Writes test JPEGs into memory with libjpeg. EncodeFlatJpeg fills every row with one colour under
 * the encoder choices given. WithFillerComments pads an existing JPEG with comment segments placed
 * right after its start marker.
 */
#include "support/JpegVariants.h"

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace huecast::test {

Bytes EncodeFlatJpeg(int width, int height, const uint8_t rgb[3], const JpegChoices& choices) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = choices.grey ? 1 : 3;
    cinfo.in_color_space = choices.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, choices.quality, TRUE);
    // jpeg_set_defaults samples the first component at twice the chroma's rate; setting both
    // factors to 1 makes all three components equal, which gives 4:4:4.
    if (!choices.grey && !choices.subsampled)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.optimize_coding = choices.optimized ? TRUE : FALSE;
    if (choices.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<size_t>(width) * cinfo.input_components);
    for (int x = 0; x < width; ++x) {
        // A grey picture takes its value from the green byte.
        if (choices.grey)
            row[x] = rgb[1];
        else
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = rgb[c];
    }
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // With a null buffer, jpeg_mem_dest allocates one with malloc. The bytes are copied out before
    // the compressor is destroyed, and the buffer is released with free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes WithFillerComments(const Bytes& jpeg, size_t bytes) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);  // start of image
    // Each segment adds 65537 bytes: marker, length and 65533 spaces. So `bytes` is rounded up to
    // a whole number of segments, and a `bytes` of 0 adds none.
    for (size_t added = 0; added < bytes;) {
        constexpr size_t kSegment = 65533;  // the largest a two-byte length allows
        out.insert(out.end(),
                   {0xFF, 0xFE, uint8_t((kSegment + 2) >> 8), uint8_t((kSegment + 2) & 0xFF)});
        out.insert(out.end(), kSegment, ' ');
        added += kSegment + 4;
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace huecast::test
