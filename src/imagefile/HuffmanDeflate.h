// Deflate blocks of Huffman codes alone, without matching: for bytes that are mostly noise, as
// a photograph's rows are after PNG filtering or TIFF prediction, LZ77 matching finds nothing
// worth its time, and codes made for the bytes' own frequencies are as small as zlib's default
// level makes them, several times faster.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace huecast {

// How often each byte value occurs, and how often a byte repeats the one before it (which runs
// and matching would shorten, Huffman codes alone not).
struct ByteCounts {
    uint64_t of[256] = {};
    uint64_t repeats = 0;
};
ByteCounts CountBytes(std::span<const uint8_t> bytes);

// Whether `counts` describe noise, for which Huffman codes alone are the right coding: under a
// fifth of the bytes repeat the one before, and the bytes take at least two bits each at their
// own frequencies. Runs, flat colour and repeating patterns (a drawing) are shortened many times
// more by zlib's or libdeflate's matching.
bool HuffmanCodesSuffice(const ByteCounts& counts, size_t bytes);

// Appends to `out` one dynamic-Huffman deflate block holding `bytes` (at least one), with codes
// of at most 15 bits made for `counts` (CountBytes of the same bytes). The final block when
// `last`, padded to a whole byte; otherwise followed by an empty stored block, so that the next
// block starts on a byte boundary as after zlib's sync flush. `bytes` coded so, one call after
// another, form one raw deflate stream that any inflater reads.
void AppendHuffmanBlock(std::span<const uint8_t> bytes, const ByteCounts& counts, bool last,
                        std::vector<uint8_t>& out);

}  // namespace huecast
