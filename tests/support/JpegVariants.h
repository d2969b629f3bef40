// JPEG files written by libjpeg with the choices an encoder has: sampling, Huffman tables made
// for the picture, progression, so a reader can be checked against every way real files come.
#pragma once

#include "support/TestImages.h"

namespace huecast::test {

struct JpegChoices {
    int quality = 90;
    bool grey = false;
    bool subsampled = true;    // chroma at half size both ways (libjpeg's default), else 4:4:4
    bool optimized = false;    // Huffman tables made for the picture: the shortest codes
    bool progressive = false;  // libjpeg's simple progression
};

// A JPEG of width x height pixels of one colour (red, green, blue).
Bytes EncodeFlatJpeg(int width, int height, const uint8_t rgb[3], const JpegChoices& choices);

// `jpeg` with comment segments of at least `bytes` bytes in all right after its start marker:
// a file as long as a claimed picture may need, holding no more of it.
Bytes WithFillerComments(const Bytes& jpeg, size_t bytes);

}  // namespace huecast::test
