/*
 * Decodes a lut8, lut16, mAB or mBA tag found through the ICC tag directory into a LutRecord, and
 * writes a record's tables back. DecodeLut and TagProblem look the signature up with FindTag, read
 * the entry's offset and size, and pass them to CheckTag. CheckTag checks the counts and spans
 * against the loaded bytes before anything is copied. TagProblem only reports the outcome, while
 * DecodeLut goes on to fill the record. lut8 and lut16 values are read and written through
 * ForEachTableValue, so both directions walk them in one order.
 */
#include "profile/LutCodec.h"

#include <memory>
#include <optional>
#include <string>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/Printable.h"
#include "profile/TagElementsCodec.h"

namespace huecast {
namespace {

// A lut8 header ends here. The channel and grid counts at bytes 8 to 10 and the matrix at bytes 12
// to 47 lie inside it.
constexpr int kHeaderBytes = 48;  // type, reserved, channel and grid counts, padding, matrix

void ClearCounts(LutRecord& record) {
    record.lutType = LutKind::kNone;
    record.inEntries = 0;
    record.outEntries = 0;
    record.gridPoints = 0;
}

// The counts of the tag at `offset`, or the reason it is refused. Reads nothing outside the
// loaded bytes and writes nothing.
struct TagShape {
    const LutTagType* type = nullptr;
    int32_t inEntries = 0;
    int32_t outEntries = 0;
    int32_t gridPoints = 0;
};

// Offset and size are the directory's unsigned fields, taken in 64 bits so that no sum of
// them wraps around.
std::optional<std::string> CheckTag(const ProfileBuffer& buffer, int64_t offset, int64_t tagSize,
                                    TagShape& shape) {
    const std::string fileSize = " (file size " + std::to_string(buffer.bytes.size()) + ")";
    // An offset at or past the end gets its own message; SpanInside below would refuse it too.
    if (offset >= static_cast<int64_t>(buffer.bytes.size()))
        return "data offset " + std::to_string(offset) + " lies outside the file" + fileSize;
    if (!SpanInside(buffer, offset, kHeaderBytes))
        return "the tag header at offset " + std::to_string(offset) +
               " runs past the end of the file" + fileSize;

    const uint8_t* tag = buffer.bytes.data() + offset;
    const std::string_view signature(reinterpret_cast<const char*>(tag), 4);
    shape.type = TagTypeForSignature(signature);
    if (shape.type == nullptr)
        return "type '" + Printable(signature) + "' is neither mft1, mft2, mAB nor mBA";
    // The v4 tag is decoded into a heap scratch record so that checking writes nothing to the
    // caller's record. A record's fixed arrays are large: the CLUT alone is 3 × 35³ 16-bit values.
    if (shape.type->kind == LutKind::kAToB || shape.type->kind == LutKind::kBToA) {
        const auto scratch = std::make_unique<LutRecord>();
        return DecodeTagElements(buffer, offset, tagSize, *scratch);
    }

    const int inputs = tag[8], outputs = tag[9];
    if (inputs != kChannels || outputs != kChannels)
        return std::to_string(inputs) + " input and " + std::to_string(outputs) +
               " output channels; only 3 and 3 are supported";

    // The grid count is one byte, so it can be up to 255 before this check, while the record holds
    // 35 per dimension.
    shape.gridPoints = tag[10];
    if (shape.gridPoints > kGridCapacity)
        return std::to_string(shape.gridPoints) + " grid points; at most " +
               std::to_string(kGridCapacity) + " are supported";

    if (shape.type->kind == LutKind::kLut16) {
        // A lut16 header runs on to byte 52, with the input and output entry counts at 48 and 50.
        if (!SpanInside(buffer, offset, shape.type->tablesOffset))
            return "the tag header at offset " + std::to_string(offset) +
                   " runs past the end of the file" + fileSize;
        shape.inEntries = ReadBigEndian16(buffer, int64_t{offset} + 48);
        shape.outEntries = ReadBigEndian16(buffer, int64_t{offset} + 50);
        for (auto [count, what] :
             {std::pair{shape.inEntries, "input"}, {shape.outEntries, "output"}}) {
            if (count > kTableCapacity)
                return std::to_string(count) + " " + what + " table entries; at most " +
                       std::to_string(kTableCapacity) + " are supported";
        }
    } else {
        // A lut8 tag always stores 256 entries per table, and no header field says so.
        shape.inEntries = 256;
        shape.outEntries = 256;
    }

    // Example: a lut16 of 256 input entries, 33 grid points and 4096 output entries needs 3 × (256
    // + 35937 + 4096) = 120867 values, which is 241734 bytes. The capped counts keep this far
    // within 64 bits.
    const int64_t needed = TableValueCount(shape.inEntries, shape.outEntries, shape.gridPoints) *
                           shape.type->bytesPerValue;
    const int64_t start = int64_t{offset} + shape.type->tablesOffset;
    if (!SpanInside(buffer, start, needed))
        return "the tables need " + std::to_string(needed) + " bytes from offset " +
               std::to_string(start) + " but the file ends at " +
               std::to_string(buffer.bytes.size());
    // Tables that fit but a size that claims more than the file: the entry is broken, and the
    // bytes it claims would make it seem to share data with every tag after it.
    if (tagSize > static_cast<int64_t>(buffer.bytes.size()) - offset)
        return "the tag's size " + std::to_string(tagSize) + " at offset " +
               std::to_string(offset) + " runs past the end of the file" + fileSize;
    return std::nullopt;
}

// The nine s15Fixed16 elements at bytes 12 to 47 run row by row. Element n = 5 (row 1, column 2)
// lands in matrix[2][1], and 0x00010000 reads as 1.0.
void ReadMatrix(const ProfileBuffer& buffer, LutRecord& record) {
    for (int n = 0; n < 9; ++n) {
        const int32_t fixed = ReadBigEndian32(buffer, int64_t{record.dataOffset} + 12 + 4 * n);
        record.matrix[n % 3][n / 3] = fixed / 65536.0;
    }
}

}  // namespace

std::string NotFoundText(std::string_view signature) {
    return std::string(signature) + " not found in the tag directory";
}

std::string RefusedText(std::string_view signature, const std::string& reason) {
    return std::string(signature) + " refused: " + reason;
}

std::optional<std::string> TagProblem(const ProfileBuffer& buffer, std::string_view signature) {
    const int32_t index = FindTag(buffer, signature);
    if (index < 0)
        return NotFoundText(signature);
    // Entries are 12 bytes: the signature, the offset at +4 and the size at +8. FindTag returns
    // only indexes below TagCount, whose entries lie inside the bytes, so these reads do not
    // throw.
    const int64_t entry = kTagDirectoryStart + int64_t{kTagEntrySize} * index;
    TagShape shape;
    if (auto refusal = CheckTag(buffer, ReadUnsigned32(buffer, entry + 4),
                                ReadUnsigned32(buffer, entry + 8), shape))
        return RefusedText(signature, *refusal);
    return std::nullopt;
}

void DecodeLut(const ProfileBuffer& buffer, LutRecord& record, std::string_view signature,
               LogSink& log) {
    const int32_t index = FindTag(buffer, signature);
    log.Append(std::string(msg::kProcessClut) + std::string(signature));
    if (index < 0) {
        // kNone with zero counts makes EncodeLut write nothing for this record. The tables keep
        // their old values, which ForEachTableValue no longer visits.
        ClearCounts(record);
        record.dataOffset = 0;
        log.Append(NotFoundText(signature));
        return;
    }

    const int64_t entry = kTagDirectoryStart + int64_t{kTagEntrySize} * index;
    const int64_t offset = ReadUnsigned32(buffer, entry + 4);
    const int64_t tagSize = ReadUnsigned32(buffer, entry + 8);
    log.Append("index = " + std::to_string(index) + " data @ " + std::to_string(offset) +
               " size = " + std::to_string(tagSize));

    TagShape shape;
    if (auto refusal = CheckTag(buffer, offset, tagSize, shape)) {
        ClearCounts(record);
        record.dataOffset = 0;
        log.Append(RefusedText(signature, *refusal));
        return;
    }

    if (shape.type->kind == LutKind::kAToB || shape.type->kind == LutKind::kBToA) {
        DecodeTagElements(buffer, offset, tagSize, record);
        return;
    }
    record.dataOffset = static_cast<int32_t>(offset);  // inside the file, which is far below 2 GiB
    record.lutType = shape.type->kind;
    record.inEntries = shape.inEntries;
    record.outEntries = shape.outEntries;
    record.gridPoints = shape.gridPoints;
    ReadMatrix(buffer, record);

    // CheckTag has confirmed the whole table span from here, so the pointer walk stays inside the
    // bytes. lut8 bytes are widened to uint16 unchanged.
    const uint8_t* p = buffer.bytes.data() + record.dataOffset + shape.type->tablesOffset;
    if (shape.type->bytesPerValue == 2) {
        ForEachTableValue(record, [&p](uint16_t& value) {
            value = static_cast<uint16_t>((p[0] << 8) | p[1]);
            p += 2;
        });
    } else {
        ForEachTableValue(record, [&p](uint16_t& value) { value = *p++; });
    }
}

void EncodeLut(const LutRecord& record, ProfileBuffer& buffer) {
    if (record.HasTagElements())
        return EncodeTagElements(record, buffer);
    // Counts past capacity would index past the record's arrays in ForEachTableValue, so they are
    // refused before any byte changes.
    if (!CountsWithinCapacity(record))
        throw FormatError("The LUT record's counts exceed its capacities; nothing was written");
    const int64_t count = TableValueCount(record);
    const LutTagType* type = TagTypeOf(record.lutType);
    // kNone has no tag type, and zero counts leave nothing to write.
    if (count == 0 || type == nullptr)
        return;
    const int64_t start = int64_t{record.dataOffset} + type->tablesOffset;
    const int64_t length = count * type->bytesPerValue;
    // The span is checked as a whole before the first byte is written, so a throw leaves the
    // buffer untouched.
    if (!SpanInside(buffer, start, length)) {
        throw FormatError("The LUT tables at offset " + std::to_string(start) + " (" +
                          std::to_string(length) + " bytes) do not fit the loaded profile of " +
                          std::to_string(buffer.bytes.size()) + " bytes; nothing was written");
    }
    uint8_t* p = buffer.bytes.data() + start;
    if (type->bytesPerValue == 2) {
        ForEachTableValue(record, [&p](uint16_t value) {
            *p++ = static_cast<uint8_t>(value >> 8);
            *p++ = static_cast<uint8_t>(value & 0xFF);
        });
    } else {
        ForEachTableValue(record,
                          [&p](uint16_t value) { *p++ = static_cast<uint8_t>(value & 0xFF); });
    }
}

}  // namespace huecast
