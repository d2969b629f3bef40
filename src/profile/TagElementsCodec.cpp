/*
 * Reads the elements of an mAB or mBA tag into a LutRecord, writes edited curve and CLUT values
 * back into the same bytes, and evaluates a single curve. DecodeTagElements checks the tag's place
 * in the file and its 32-byte header. It then reads the curves, matrix and CLUT through a
 * TagReader that bounds every element to the tag, and records the file offset of each curve and of
 * the CLUT values. EncodeTagElements overwrites values at those offsets, so it needs the buffer
 * the record was decoded from, with its layout unchanged.
 */
#include "profile/TagElementsCodec.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/Printable.h"

namespace huecast {
namespace {

constexpr int64_t kHeaderBytes = 32;  // type, reserved, channels, padding, five offsets

// Reads within one tag: every read is checked against the tag's bytes, which lie in the file.
class TagReader {
  public:
    TagReader(const ProfileBuffer& buffer, int64_t start, int64_t end)
        : buffer_(buffer), start_(start), end_(end) {}
    // Because the test is written as length <= end - at and length is at least 0, it also rejects
    // an `at` past the end.
    bool Inside(int64_t at, int64_t length) const {
        return at >= start_ && length >= 0 && length <= end_ - at;
    }
    // The accessors do no checking of their own, so each caller tests Inside first.
    uint16_t U16(int64_t at) const { return ReadBigEndian16(buffer_, at); }
    uint32_t U32(int64_t at) const { return static_cast<uint32_t>(ReadBigEndian32(buffer_, at)); }
    int32_t S32(int64_t at) const { return ReadBigEndian32(buffer_, at); }
    uint8_t U8(int64_t at) const { return buffer_.bytes[static_cast<size_t>(at)]; }
    std::string_view Signature(int64_t at) const {
        return {reinterpret_cast<const char*>(buffer_.bytes.data() + at), 4};
    }
    int64_t start() const { return start_; }

  private:
    const ProfileBuffer& buffer_;
    int64_t start_, end_;
};

// Calls visit(value) for every CLUT value of an mAB's or mBA's record in the order the tag
// stores them: the first input slowest, its own grid along each input, channels innermost.
template <typename Record, typename Visit>
void ForEachClutValue(Record& record, Visit&& visit) {
    // Storage is indexed clut[channel][input 3][input 2][input 1], the reverse of the loops, which
    // follow the file's order.
    const std::array<int, 3> g = record.elements.grid;
    for (int i = 0; i < g[0]; ++i)
        for (int j = 0; j < g[1]; ++j)
            for (int k = 0; k < g[2]; ++k)
                for (int ch = 0; ch < kChannels; ++ch)
                    visit(record.clut[ch][k][j][i]);
}

std::string At(int64_t offset) {
    return " at offset " + std::to_string(offset);
}

// Three curves one after the other from `at`, each starting on a four-byte boundary of the tag.
std::optional<std::string> ReadCurves(const TagReader& tag, int64_t at, const char* name,
                                      std::vector<TagCurve>& curves) {
    // Each mAB or mBA curve set has exactly three curves, one per channel. All three are reset
    // first, so no curve keeps values from an earlier decode.
    curves.assign(3, TagCurve{});
    for (TagCurve& curve : curves) {
        if (!tag.Inside(at, 12))
            return std::string(name) + " curves" + At(at) + " run past the tag";
        curve.offset = static_cast<int32_t>(at);
        const std::string_view type = tag.Signature(at);
        int64_t bytes = 0;
        if (type == "curv") {
            const uint32_t count = tag.U32(at + 8);
            // The count is checked before the size is computed, so a huge count is refused without
            // reading or allocating.
            if (count > static_cast<uint32_t>(kTableCapacity))
                return std::string(name) + " curve" + At(at) + " has " + std::to_string(count) +
                       " entries; at most " + std::to_string(kTableCapacity) + " are supported";
            // Each curv entry is a 16-bit value after the 12-byte curve header, so 256 entries
            // take 524 bytes.
            bytes = 12 + 2 * int64_t{count};
            if (!tag.Inside(at, bytes))
                return std::string(name) + " curve" + At(at) + " runs past the tag";
            curve.entries.resize(count);
            for (uint32_t e = 0; e < count; ++e)
                curve.entries[e] = tag.U16(at + 12 + 2 * int64_t{e});
        } else if (type == "para") {
            curve.parametric = true;
            curve.functionType = tag.U16(at + 8);
            // A result of 0 from ParaParamCount is what refuses the curve.
            const int params = ParaParamCount(curve.functionType);
            if (params == 0)
                return std::string(name) + " curve" + At(at) + " has function type " +
                       std::to_string(curve.functionType) + "; only 0 to 4 exist";
            bytes = 12 + 4 * int64_t{params};
            if (!tag.Inside(at, bytes))
                return std::string(name) + " curve" + At(at) + " runs past the tag";
            // The parameters are signed 16.16 fixed-point values. They are kept raw here and
            // scaled only by EvalTagCurve.
            for (int p = 0; p < params; ++p)
                curve.params[static_cast<size_t>(p)] = tag.S32(at + 12 + 4 * p);
        } else {
            return std::string(name) + " curve" + At(at) + " of type '" + Printable(type) +
                   "' is neither curv nor para";
        }
        // The next curve starts at the next multiple of four counted from the tag's start. For
        // example, a curv of 255 entries at tag offset 32 ends at 554, so the next curve begins at
        // 556.
        const int64_t end = at + bytes - tag.start();
        at = tag.start() + (end + 3) / 4 * 4;
    }
    return std::nullopt;
}

std::optional<std::string> ReadClut(const TagReader& tag, int64_t at, LutRecord& record) {
    TagElements& e = record.elements;
    // The CLUT header is 20 bytes: grid-point counts for up to 16 inputs, the precision byte at
    // 16, then padding. With three inputs, only the first three grid bytes apply.
    if (!tag.Inside(at, 20))
        return "the CLUT" + At(at) + " runs past the tag";
    for (int d = 0; d < 3; ++d) {
        e.grid[static_cast<size_t>(d)] = tag.U8(at + d);
        if (e.grid[static_cast<size_t>(d)] < 1 || e.grid[static_cast<size_t>(d)] > kGridCapacity)
            return "the CLUT has " + std::to_string(e.grid[static_cast<size_t>(d)]) +
                   " grid points along input " + std::to_string(d + 1) + "; 1 to " +
                   std::to_string(kGridCapacity) + " are supported";
    }
    e.precision = tag.U8(at + 16);
    if (e.precision != 1 && e.precision != 2)
        return "the CLUT's precision is " + std::to_string(e.precision) +
               " bytes; only 1 and 2 exist";
    e.clutOffset = static_cast<int32_t>(at + 20);
    // A 9 x 9 x 9 grid holds 729 points of three channels each: 2187 values, or 4374 bytes at 16
    // bits.
    const int64_t values = int64_t{e.grid[0]} * e.grid[1] * e.grid[2] * kChannels;
    if (!tag.Inside(e.clutOffset, values * e.precision))
        return "the CLUT's " + std::to_string(values) + " values" + At(e.clutOffset) +
               " run past the tag";
    int64_t p = e.clutOffset;
    ForEachClutValue(record, [&](uint16_t& value) {
        // A 1-byte value is stored as read, in the range 0..255, and is not scaled to 16 bits.
        value = e.precision == 2 ? tag.U16(p) : tag.U8(p);
        p += e.precision;
    });
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeTagElements(const ProfileBuffer& buffer, int64_t offset,
                                             int64_t tagSize, LutRecord& record) {
    const auto fileSize = static_cast<int64_t>(buffer.bytes.size());
    // A tag under 32 bytes is refused here, which lets the five header offsets below be read
    // without further checks.
    if (offset < 0 || offset >= fileSize || tagSize < kHeaderBytes || tagSize > fileSize - offset)
        return "the tag" + At(offset) + " (size " + std::to_string(tagSize) +
               ") does not lie inside the file (file size " + std::to_string(fileSize) + ")";
    const TagReader tag(buffer, offset, offset + tagSize);
    const std::string_view type = tag.Signature(offset);
    const bool aToB = type == "mAB ";
    if (!aToB && type != "mBA ")
        return "type '" + Printable(type) + "' is neither mAB nor mBA";
    const int inputs = tag.U8(offset + 8), outputs = tag.U8(offset + 9);
    if (inputs != kChannels || outputs != kChannels)
        return std::to_string(inputs) + " input and " + std::to_string(outputs) +
               " output channels; only 3 and 3 are supported";

    TagElements& e = record.elements;
    e = TagElements{};
    // Header fields 0..4 hold offsets from the tag's start, in the order B, matrix, M, CLUT, A. A
    // 0 means the element is absent and maps to -1.
    const auto place = [&](int field) -> int64_t {
        const uint32_t relative = tag.U32(offset + 12 + 4 * field);
        return relative == 0 ? -1 : offset + relative;
    };
    const int64_t bAt = place(0), matrixAt = place(1), mAt = place(2), clutAt = place(3),
                  aAt = place(4);
    // All presence checks come before any element is read, so a refusal here leaves the elements
    // as they were reset above.
    if (bAt < 0)
        return std::string("the tag has no B curves, which ") + (aToB ? "mAB" : "mBA") +
               " requires";
    if (clutAt >= 0 && aAt < 0)
        return "the tag has a CLUT without A curves";
    if (matrixAt >= 0 && mAt < 0)
        return "the tag has a matrix without M curves";
    if (auto problem = ReadCurves(tag, bAt, "B", e.b))
        return problem;
    if (mAt >= 0)
        if (auto problem = ReadCurves(tag, mAt, "M", e.m))
            return problem;
    if (aAt >= 0)
        if (auto problem = ReadCurves(tag, aAt, "A", e.a))
            return problem;
    if (matrixAt >= 0) {
        // The matrix is twelve 16.16 values, 48 bytes in all: a 3 x 3 matrix followed by three
        // offsets, kept raw.
        if (!tag.Inside(matrixAt, 48))
            return "the matrix" + At(matrixAt) + " runs past the tag";
        e.hasMatrix = true;
        for (int n = 0; n < 12; ++n)
            e.matrix[static_cast<size_t>(n)] = tag.S32(matrixAt + 4 * n);
    }
    if (clutAt >= 0) {
        if (auto problem = ReadClut(tag, clutAt, record))
            return problem;
        e.hasClut = true;
    }
    // The kind and the offset change only after every element has been read, so a refused tag
    // leaves them as they were.
    record.lutType = aToB ? LutKind::kAToB : LutKind::kBToA;
    record.dataOffset = static_cast<int32_t>(offset);
    // The table and grid counts of the other record form are zeroed, so they cannot describe this
    // tag.
    record.inEntries = 0;
    record.outEntries = 0;
    record.gridPoints = 0;
    return std::nullopt;
}

namespace {

void Put16(ProfileBuffer& buffer, int64_t at, uint16_t v) {
    buffer.bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(v >> 8);
    buffer.bytes[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(v & 0xFF);
}

void Put32(ProfileBuffer& buffer, int64_t at, int32_t v) {
    // Converting to unsigned first keeps the shifts of a negative value defined and yields its
    // two's-complement bytes.
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        buffer.bytes[static_cast<size_t>(at + b)] = static_cast<uint8_t>(u >> (24 - 8 * b));
}

void WriteCurves(const std::vector<TagCurve>& curves, ProfileBuffer& buffer) {
    for (const TagCurve& curve : curves) {
        if (curve.parametric) {
            // Only the values go back: a para keeps its function type and a curv keeps its count,
            // so the tag's size and layout stay the same.
            for (int p = 0; p < ParaParamCount(curve.functionType); ++p)
                Put32(buffer, curve.offset + 12 + 4 * p, curve.params[static_cast<size_t>(p)]);
        } else {
            for (size_t e = 0; e < curve.entries.size(); ++e)
                Put16(buffer, curve.offset + 12 + 2 * static_cast<int64_t>(e), curve.entries[e]);
        }
    }
}

}  // namespace

void EncodeTagElements(const LutRecord& record, ProfileBuffer& buffer) {
    const TagElements& e = record.elements;
    WriteCurves(e.a, buffer);
    WriteCurves(e.m, buffer);
    WriteCurves(e.b, buffer);
    if (!e.hasClut)
        return;
    int64_t p = e.clutOffset;
    // Values are visited in the order ReadClut read them, so each lands at the byte it came from.
    // With 1-byte precision, only the low byte is stored.
    ForEachClutValue(record, [&](uint16_t value) {
        if (e.precision == 2)
            Put16(buffer, p, value);
        else
            buffer.bytes[static_cast<size_t>(p)] = static_cast<uint8_t>(value);
        p += e.precision;
    });
}

}  // namespace huecast

namespace huecast {

double EvalTagCurve(const TagCurve& curve, double x) {
    // The input is clamped to 0..1 first. An unknown function type, or a curv with no entries,
    // returns that clamped input unchanged, as the identity.
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    double y = x;
    if (curve.parametric) {
        std::array<double, 7> p{};
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = curve.params[i] / 65536.0;
        const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
        // A base of zero or below gives 0, which keeps pow from producing NaN when a negative base
        // meets a fractional exponent.
        const auto power = [g](double base) { return base > 0 ? std::pow(base, g) : 0.0; };
        switch (curve.functionType) {
            case 0:
                y = power(x);
                break;
            case 1:
                y = a * x + b >= 0 ? power(a * x + b) : 0;
                break;
            case 2:
                y = a * x + b >= 0 ? power(a * x + b) + c : c;
                break;
            case 3:
                y = x >= d ? power(a * x + b) : c * x;
                break;
            case 4:
                y = x >= d ? power(a * x + b) + e : c * x + f;
                break;
            default:
                break;
        }
    } else if (curve.entries.size() == 1) {
        // A single entry is a gamma in 8.8 fixed point: an entry of 563 gives an exponent of
        // 563/256, about 2.2.
        y = std::pow(x, curve.entries[0] / 256.0);
    } else if (curve.entries.size() >= 2) {
        const double at = x * static_cast<double>(curve.entries.size() - 1);
        // Linear interpolation with 256 entries: x = 0.5 gives at = 127.5, i = 127 and t = 0.5. At
        // x = 1, i is clamped to 254 with t = 1, which lands on the last entry.
        const auto i = std::min(static_cast<size_t>(at), curve.entries.size() - 2);
        const double t = at - static_cast<double>(i);
        y = (curve.entries[i] * (1 - t) + curve.entries[i + 1] * t) / 65535.0;
    }
    return y < 0 ? 0 : y > 1 ? 1 : y;
}

}  // namespace huecast
