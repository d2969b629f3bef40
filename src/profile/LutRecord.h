// One decoded LUT tag. A lut8 or lut16 tag: matrix, three input tables, a 3-D CLUT, three output
// tables. An mAB or mBA tag: its elements, and its CLUT in the same place as a lut tag's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace huecast {

inline constexpr int kTableCapacity = 4097;  // entries per input or output table
inline constexpr int kGridCapacity = 35;     // CLUT grid points per dimension
inline constexpr int kChannels = 3;

using LutTable = std::array<uint16_t, kTableCapacity>;
// Indexed [ch][k][j][i]: output channel, then the grid indices of the third, second and first
// input channel, so the first input channel varies fastest in memory.
using LutClut = std::array<
    std::array<std::array<std::array<uint16_t, kGridCapacity>, kGridCapacity>, kGridCapacity>,
    kChannels>;

// The tag type a record was decoded from, numbered by the last character of the type
// signature (mft1, mft2), as "clut type 1" and "CLUT type 2 not supported" say it.
// The ICC v4 types lutAtoBType (mAB) and lutBtoAType (mBA) follow.
enum class LutKind : int32_t { kNone = 0, kLut8 = 1, kLut16 = 2, kAToB = 3, kBToA = 4 };

// One curve of an mAB or mBA tag, as it is stored.
struct TagCurve {
    bool parametric = false;  // 'para'; otherwise 'curv'
    int32_t offset = 0;       // of its type signature in the profile buffer
    // curv: no entry is the identity, one a gamma (u8Fixed8), more a table over 0..1.
    std::vector<uint16_t> entries;
    uint16_t functionType = 0;        // para: 0 to 4
    std::array<int32_t, 7> params{};  // para: g, a, b, c, d, e, f as s15Fixed16, as many as used
};

// How many parameters a para curve of `functionType` (0 to 4) stores.
inline int ParaParamCount(int functionType) {
    constexpr int kCounts[] = {1, 3, 4, 5, 7};
    return functionType >= 0 && functionType <= 4 ? kCounts[functionType] : 0;
}

// The elements of an mAB or mBA tag; an element the tag does not have is empty. The CLUT's
// values are in the record's `clut`, `grid` points along each input (first input first).
struct TagElements {
    std::vector<TagCurve> a, m, b;  // three curves each, or none
    bool hasMatrix = false;
    std::array<int32_t, 12> matrix{};  // e00..e22 by rows, then the three offsets; s15Fixed16
    bool hasClut = false;
    int32_t clutOffset = 0;     // of the first value in the profile buffer
    std::array<int, 3> grid{};  // per input
    int precision = 0;          // bytes per CLUT value: 1 or 2
};

// How a tag type's PCS values stand for Lab on 0..1: the 8-bit encoding (L 0..100, a* and b*
// -128..127 over 0..255), or lut16's legacy one (L 0..100 over 0..65280, a* and b* over
// 0..65280 for -128..127).
// ICC v4's (mAB, mBA): L 0..100 over 0..1, a* and b* -128..127 over 0..1.
enum class LabEncoding { kEightBit, kLegacySixteenBit, kVersion4 };

// What a tag type is, kept in one place (LutTagTypes.cpp) and asked by the decoder, the
// encoder, the wipes, the pipelines, the views and the builder.
struct LutTagType {
    LutKind kind;
    const char* signature;  // "mft1"
    const char* label;      // "lut8", as the tag listing prints it
    int tablesOffset;       // where the tables start, from the tag's start
    int bytesPerValue;      // in the file
    uint16_t fullScale;     // a table or CLUT value at 1.0: 255 or 65535
    // Whether the CLUT holds 16-bit values the B2A builder can write its nodes into.
    bool buildableClut;
    LabEncoding labEncoding;
};

// The type of `kind`; nothing for kNone.
const LutTagType* TagTypeOf(LutKind kind);
// The type with this signature ("mft2"); nothing for any other.
const LutTagType* TagTypeForSignature(std::string_view signature);

// Values stay as the tag stores them: 0..65535 in a lut16 record, 0..255 otherwise.
// The counts describe exactly the entries filled and never exceed the capacities.
struct LutRecord {
    int32_t dataOffset = 0;            // start of the tag's data in the profile buffer
    LutKind lutType = LutKind::kNone;  // kNone when nothing was decoded
    int32_t inEntries = 0;
    int32_t outEntries = 0;
    int32_t gridPoints = 0;
    std::array<LutTable, kChannels> inTable{};
    std::array<LutTable, kChannels> outTable{};
    LutClut clut{};
    // matrix[a][b] holds the file's element in row b, column a (the file's matrix transposed).
    std::array<std::array<double, 3>, 3> matrix{};
    TagElements elements;  // mAB and mBA only

    // What the record has, as its readers ask it.
    bool Decoded() const { return lutType != LutKind::kNone; }
    bool EightBitValues() const { return lutType == LutKind::kLut8; }
    // An mAB or mBA tag: its elements are in `elements`.
    bool HasTagElements() const { return lutType == LutKind::kAToB || lutType == LutKind::kBToA; }
    bool SixteenBitValues() const { return lutType == LutKind::kLut16; }
    bool HasClut() const { return HasTagElements() ? elements.hasClut : gridPoints > 0; }
    // What the tester's stages find: the tables (or curves) on the input and the output side,
    // and a matrix (with an mAB or mBA also its M curves).
    bool HasInTables() const {
        if (!HasTagElements())
            return inEntries > 0;
        return !(lutType == LutKind::kAToB ? elements.a : elements.b).empty();
    }
    bool HasOutTables() const {
        if (!HasTagElements())
            return outEntries > 0;
        return !(lutType == LutKind::kAToB ? elements.b : elements.a).empty();
    }
    bool HasMatrixStage() const {
        return HasTagElements() ? elements.hasMatrix || !elements.m.empty() : Decoded();
    }
    bool HasSixteenBitClut() const { return SixteenBitValues() && HasClut(); }
    // CLUT grid points along input `d` (0, 1, 2): an mAB's or mBA's own per input.
    int GridPoints(int d) const {
        if (!HasTagElements())
            return gridPoints;
        return elements.hasClut ? elements.grid[static_cast<size_t>(d)] : 0;
    }
    // Whether the CLUT's values are bytes (lut8, or an mAB or mBA of 1-byte precision).
    bool EightBitClut() const {
        return HasTagElements() ? elements.precision == 1 : EightBitValues();
    }
    // A table or CLUT value at 1.0 (255 unless the values are 16-bit).
    double FullScale() const { return SixteenBitValues() ? 65535.0 : 255.0; }
    // Whether "Build Table" can write this record's CLUT.
    bool BuildableClut() const {
        const LutTagType* type = TagTypeOf(lutType);
        return type != nullptr && type->buildableClut;
    }
    LabEncoding PcsEncoding() const {
        const LutTagType* type = TagTypeOf(lutType);
        return type != nullptr ? type->labEncoding : LabEncoding::kEightBit;
    }
    // The type's number, as messages print it (0 when nothing was decoded).
    int TypeNumber() const { return static_cast<int>(lutType); }
};

// Calls visit(value) for every table and CLUT value of `record` in the order the tag stores
// them: input tables 0..2, the CLUT nodes with the first input slowest and channels innermost,
// output tables 0..2. Decoder and encoder both walk the tables through this one function.
template <typename Record, typename Visit>
void ForEachTableValue(Record& record, Visit&& visit) {
    for (int t = 0; t < kChannels; ++t)
        for (int e = 0; e < record.inEntries; ++e)
            visit(record.inTable[t][e]);
    const int g = record.gridPoints;
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
            for (int k = 0; k < g; ++k)
                for (int ch = 0; ch < kChannels; ++ch)
                    visit(record.clut[ch][k][j][i]);
    for (int t = 0; t < kChannels; ++t)
        for (int e = 0; e < record.outEntries; ++e)
            visit(record.outTable[t][e]);
}

// Number of values ForEachTableValue visits for these counts.
inline int64_t TableValueCount(int64_t inEntries, int64_t outEntries, int64_t gridPoints) {
    return kChannels * (inEntries + gridPoints * gridPoints * gridPoints + outEntries);
}
inline int64_t TableValueCount(const LutRecord& record) {
    return TableValueCount(record.inEntries, record.outEntries, record.gridPoints);
}

// Whether the counts lie within the record's capacities, as every reader of a record relies on.
inline bool CountsWithinCapacity(const LutRecord& record) {
    return record.inEntries >= 0 && record.inEntries <= kTableCapacity && record.outEntries >= 0 &&
           record.outEntries <= kTableCapacity && record.gridPoints >= 0 &&
           record.gridPoints <= kGridCapacity;
}

}  // namespace huecast
