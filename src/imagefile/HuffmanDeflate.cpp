#include "imagefile/HuffmanDeflate.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace huecast {
namespace {

constexpr int kMaxCodeBits = 15;       // deflate's longest code
constexpr int kMaxLengthCodeBits = 7;  // the longest code of the code lengths' own code
constexpr int kEndOfBlock = 256;
constexpr int kLiteralCodes = 257;  // every byte value and the end of the block
constexpr int kDistanceCodes = 2;   // none is used; two of one bit make a complete code
constexpr int kLengthSymbols = 19;  // code lengths 0 to 15, and the runs 16, 17, 18
// The order in which the code lengths' own code lengths are stored (RFC 1951, 3.2.7).
constexpr uint8_t kLengthOrder[kLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code lengths of a Huffman code for `counts` (0 for a symbol that does not occur), none
// longer than `maxBits`: made on the counts, then on the counts halved as often as a code would
// be longer. At least two symbols must occur, so that the code is complete.
std::vector<uint8_t> CodeLengths(const std::vector<uint64_t>& counts, int maxBits) {
    const int symbols = static_cast<int>(counts.size());
    std::vector<uint64_t> weights = counts;
    std::vector<uint8_t> lengths(counts.size());
    struct Node {
        uint64_t weight;
        int index;
        bool operator>(const Node& other) const {
            return weight != other.weight ? weight > other.weight : index > other.index;
        }
    };
    for (;;) {
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        std::vector<int> parent(2 * counts.size(), -1);
        for (int s = 0; s < symbols; ++s)
            if (weights[s] > 0)
                queue.push({weights[s], s});
        for (int next = symbols; queue.size() > 1; ++next) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.index] = parent[b.index] = next;
            queue.push({a.weight + b.weight, next});
        }
        int longest = 0;
        for (int s = 0; s < symbols; ++s) {
            int depth = 0;
            if (weights[s] > 0)
                for (int p = parent[s]; p >= 0; p = parent[p])
                    ++depth;
            lengths[s] = static_cast<uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= maxBits)
            return lengths;
        for (uint64_t& w : weights)
            w = (w + 1) / 2;  // a symbol that occurs keeps a weight of at least 1
    }
}

// Canonical codes for `lengths` (RFC 1951, 3.2.2), bit-reversed, as deflate sends a code's
// first bit first.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    int perLength[kMaxCodeBits + 1] = {};
    for (const uint8_t length : lengths)
        if (length > 0)
            ++perLength[length];
    int next[kMaxCodeBits + 1] = {};
    for (int bits = 1, code = 0; bits <= kMaxCodeBits; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint16_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        if (length == 0)
            continue;
        const int code = next[length]++;
        int reversed = 0;
        for (int b = 0; b < length; ++b)
            reversed |= ((code >> b) & 1) << (length - 1 - b);
        codes[s] = static_cast<uint16_t>(reversed);
    }
    return codes;
}

// Bits into a buffer sized beforehand, first bit lowest, as deflate packs them.
class BitWriter {
  public:
    explicit BitWriter(uint8_t* at) : at_(at) {}

    void Put(uint32_t bits, int count) {
        pending_ |= uint64_t{bits} << count_;
        count_ += count;
        if (count_ >= 32)
            Spill();
    }
    // Up to 30 more bits may be put between two calls.
    void Spill() {
        for (int b = 0; b < 4; ++b)
            at_[b] = static_cast<uint8_t>(pending_ >> (8 * b));
        at_ += 4;
        pending_ >>= 32;
        count_ -= 32;
    }
    // Pads the last byte with zero bits; returns the end of what was written.
    uint8_t* Finish() {
        while (count_ > 0) {
            *at_++ = static_cast<uint8_t>(pending_);
            pending_ >>= 8;
            count_ -= 8;
        }
        count_ = 0;
        return at_;
    }

    uint64_t pending_ = 0;
    int count_ = 0;
    uint8_t* at_;
};

struct LengthToken {
    uint8_t symbol, extra, extraBits;
};

// The code lengths of both codes as one sequence, with runs of zeros (17, 18) and repeats of
// the length before (16) folded as RFC 1951, 3.2.7 allows.
std::vector<LengthToken> FoldLengths(const std::vector<uint8_t>& lengths) {
    std::vector<LengthToken> tokens;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t value = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138))
                tokens.push_back({18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11), 7});
            if (run >= 3) {
                tokens.push_back({17, static_cast<uint8_t>(run - 3), 3});
                run = 0;
            }
        } else {
            tokens.push_back({value, 0, 0});
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6))
                tokens.push_back({16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3), 2});
        }
        for (; run > 0; --run)
            tokens.push_back({value, 0, 0});
    }
    return tokens;
}

// The block's header: its type, the three code sizes, the code lengths' code and, in it, the
// lengths of the literal and distance codes.
void PutHeader(BitWriter& bits, bool last, const std::vector<uint8_t>& literalLengths) {
    std::vector<uint8_t> lengths = literalLengths;
    lengths.insert(lengths.end(), kDistanceCodes, 1);
    const std::vector<LengthToken> tokens = FoldLengths(lengths);
    std::vector<uint64_t> counts(kLengthSymbols);
    for (const LengthToken& token : tokens)
        ++counts[token.symbol];
    // A code of one symbol would be incomplete, which inflaters refuse for this code.
    if (std::count_if(counts.begin(), counts.end(), [](uint64_t c) { return c > 0; }) < 2)
        ++counts[counts[0] > 0 ? 1 : 0];
    const std::vector<uint8_t> codeLengths = CodeLengths(counts, kMaxLengthCodeBits);
    const std::vector<uint16_t> codes = CanonicalCodes(codeLengths);
    int stored = kLengthSymbols;
    while (stored > 4 && codeLengths[kLengthOrder[stored - 1]] == 0)
        --stored;

    bits.Put(last ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(kLiteralCodes - 257, 5);
    bits.Put(kDistanceCodes - 1, 5);
    bits.Put(static_cast<uint32_t>(stored - 4), 4);
    for (int i = 0; i < stored; ++i)
        bits.Put(codeLengths[kLengthOrder[i]], 3);
    for (const LengthToken& token : tokens) {
        bits.Put(codes[token.symbol], codeLengths[token.symbol]);
        if (token.extraBits > 0)
            bits.Put(token.extra, token.extraBits);
    }
}

}  // namespace

ByteCounts CountBytes(std::span<const uint8_t> bytes) {
    // Four tables, so that equal bytes close together do not wait on each other's counts.
    uint32_t tables[4][256] = {};
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++tables[0][bytes[i]];
        ++tables[1][bytes[i + 1]];
        ++tables[2][bytes[i + 2]];
        ++tables[3][bytes[i + 3]];
    }
    for (; i < n; ++i)
        ++tables[0][bytes[i]];
    ByteCounts counts;
    for (int v = 0; v < 256; ++v)
        counts.of[v] = uint64_t{tables[0][v]} + tables[1][v] + tables[2][v] + tables[3][v];
    uint64_t repeats = 0;
    for (size_t k = 1; k < n; ++k)
        repeats += bytes[k] == bytes[k - 1] ? 1 : 0;
    counts.repeats = repeats;
    return counts;
}

bool HuffmanCodesSuffice(const ByteCounts& counts, size_t bytes) {
    if (bytes == 0 || counts.repeats * 5 >= bytes)
        return false;
    double bits = 0;  // the order-0 entropy of the bytes, which their Huffman codes come close to
    for (const uint64_t c : counts.of)
        if (c > 0)
            bits += static_cast<double>(c) * std::log2(static_cast<double>(bytes) / c);
    return bits >= 2.0 * static_cast<double>(bytes);
}

void AppendHuffmanBlock(std::span<const uint8_t> bytes, const ByteCounts& counts, bool last,
                        std::vector<uint8_t>& out) {
    std::vector<uint64_t> literalCounts(counts.of, counts.of + 256);
    literalCounts.push_back(1);  // the end of the block
    const std::vector<uint8_t> lengths = CodeLengths(literalCounts, kMaxCodeBits);
    const std::vector<uint16_t> codes = CanonicalCodes(lengths);
    uint64_t dataBits = lengths[kEndOfBlock];
    for (int v = 0; v < 256; ++v)
        dataBits += counts.of[v] * lengths[v];
    // The header takes at most a few hundred bytes, the empty stored block five.
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(dataBits / 8) + 1024);
    BitWriter bits(out.data() + start);
    PutHeader(bits, last, lengths);

    // Each byte's code and length in one entry; two codes between spills.
    uint32_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = codes[v] | (uint32_t{lengths[v]} << 16);
    const uint8_t* in = bytes.data();
    const size_t n = bytes.size();
    uint64_t pending = bits.pending_;
    int count = bits.count_;
    uint8_t* at = bits.at_;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const uint32_t a = table[in[i]], b = table[in[i + 1]];
        pending |= uint64_t{a & 0xFFFF} << count;
        count += static_cast<int>(a >> 16);
        pending |= uint64_t{b & 0xFFFF} << count;
        count += static_cast<int>(b >> 16);
        if (count >= 32) {
            for (int k = 0; k < 4; ++k)
                at[k] = static_cast<uint8_t>(pending >> (8 * k));
            at += 4;
            pending >>= 32;
            count -= 32;
        }
    }
    bits.pending_ = pending;
    bits.count_ = count;
    bits.at_ = at;
    for (; i < n; ++i)
        bits.Put(codes[in[i]], lengths[in[i]]);
    bits.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    if (!last)
        bits.Put(0, 3);  // an empty stored block: its header, then the byte boundary
    uint8_t* end = bits.Finish();
    if (!last) {
        for (const uint8_t b : {0x00, 0x00, 0xFF, 0xFF})  // its length 0 and the complement
            *end++ = b;
    }
    out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace huecast
