// Huffman-only deflate blocks, read back by zlib's own inflate: one final block, and a stream of
// blocks one after another as the PNG writer joins its bands.
#include "imagefile/HuffmanDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace huecast {
namespace {

using Bytes = std::vector<uint8_t>;

// `stream` through inflate as raw deflate data; what it gives, or a failure with zlib's message.
Bytes Inflated(const Bytes& stream, size_t expectedSize) {
    Bytes out(expectedSize + 64);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the final block";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

Bytes Uniform(size_t n) {
    Bytes bytes(n);
    uint32_t state = 7;
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(NextRandom(state));
    return bytes;
}

// Small differences around 0, as filtered photographs give.
Bytes Residuals(size_t n) {
    Bytes bytes(n);
    uint32_t state = 11;
    for (uint8_t& b : bytes) {
        const int d = static_cast<int>(NextRandom(state) % 9) - 4 +
                      static_cast<int>(NextRandom(state) % 5) - 2;
        b = static_cast<uint8_t>(d);
    }
    return bytes;
}

// Counts in the ratio of Fibonacci numbers: their Huffman code is 27 bits deep and must be cut
// down to deflate's 15.
Bytes FibonacciCounts() {
    Bytes bytes;
    uint64_t a = 1, b = 1;
    for (int value = 0; value < 28; ++value) {
        bytes.insert(bytes.end(), static_cast<size_t>(a), static_cast<uint8_t>(value));
        const uint64_t next = a + b;
        a = b;
        b = next;
    }
    uint32_t state = 3;
    for (size_t i = bytes.size() - 1; i > 0; --i)
        std::swap(bytes[i], bytes[NextRandom(state) % (i + 1)]);
    return bytes;
}

Bytes EveryValueOnce() {
    Bytes bytes(256);
    for (int v = 0; v < 256; ++v)
        bytes[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    return bytes;
}

TEST(HuffmanDeflate, BlocksInflateToTheirBytes) {
    const std::pair<const char*, Bytes> cases[] = {
        {"one byte", Bytes{200}},
        {"one value only", Bytes(5000, 7)},
        {"two values", Bytes{3, 250, 3, 3, 250}},
        {"every value once", EveryValueOnce()},
        {"uniform noise", Uniform(100000)},
        {"small residuals", Residuals(300000)},
        {"codes deeper than 15 bits", FibonacciCounts()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Bytes whole;
        AppendHuffmanBlock(bytes, CountBytes(bytes), true, whole);
        EXPECT_TRUE(Inflated(whole, bytes.size()) == bytes);

        // Three blocks, the first two ending on a byte boundary, after bytes already there.
        Bytes joined = {0xAB};
        const size_t third = bytes.size() / 3;
        const std::span<const uint8_t> all(bytes);
        for (const auto& [from, count, last] :
             {std::tuple{size_t{0}, third, false}, std::tuple{third, third, false},
              std::tuple{2 * third, bytes.size() - 2 * third, true}}) {
            if (count == 0)
                continue;
            const std::span<const uint8_t> piece = all.subspan(from, count);
            AppendHuffmanBlock(piece, CountBytes(piece), last, joined);
        }
        EXPECT_EQ(joined[0], 0xAB);
        EXPECT_TRUE(Inflated(Bytes(joined.begin() + 1, joined.end()), bytes.size()) == bytes);
    }
}

TEST(HuffmanDeflate, HuffmanCodesSufficeForNoiseOnly) {
    Bytes mostlyRuns = Residuals(100000);
    for (size_t i = 0; i < mostlyRuns.size(); i += 10)
        std::fill_n(mostlyRuns.begin() + static_cast<ptrdiff_t>(i), 3, uint8_t{0});
    Bytes pattern;
    for (int i = 0; i < 30000; ++i)
        pattern.insert(pattern.end(), {1, 0, 0, 0, 0, 255});
    const std::tuple<const char*, Bytes, bool> cases[] = {
        {"uniform noise", Uniform(100000), true},
        {"small residuals", Residuals(100000), true},
        {"runs of three in every ten bytes", mostlyRuns, false},
        {"flat", Bytes(100000, 0), false},
        {"a short pattern", pattern, false},
        {"nothing", Bytes{}, false},
    };
    for (const auto& [name, bytes, suffice] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HuffmanCodesSuffice(CountBytes(bytes), bytes.size()), suffice);
    }
}

}  // namespace
}  // namespace huecast
