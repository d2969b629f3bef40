/*
 * Describes the loaded profile's LUT tags line by line and finds which directory entries point at
 * the same bytes. DataRangeOf takes each entry's byte range from the directory, clamped to the
 * file. TagsSharingData compares one tag's range with every other entry, and SharedDataLine,
 * SharedSaveWarning and TagDetailLines turn that list into text. TagDetailLines lists the current
 * intent's two records, then decodes the other intents' tags into a scratch copy so the caller's
 * store is left alone.
 */
#include "profile/TagDetails.h"

#include <algorithm>
#include <memory>

#include "common/LogSink.h"
#include "common/Printable.h"
#include "profile/LutCodec.h"

namespace huecast {
namespace {

struct DataRange {
    int64_t start = 0, end = 0;  // [start, end) in the file
};

// The bytes of the file a tag's entry points at: a size that runs past the end of the file
// claims only the bytes that are there, so a broken entry cannot seem to share the whole file.
DataRange DataRangeOf(const ProfileBuffer& buffer, int32_t index) {
    // Directory entries are 12 bytes each (signature, offset, size), so entry 2 starts 24 bytes
    // after kTagDirectoryStart.
    const int64_t entry = kTagDirectoryStart + int64_t{kTagEntrySize} * index;
    const auto fileSize = static_cast<int64_t>(buffer.bytes.size());
    // Clamping in a 1000-byte file: offset 900 with size 500 gives [900, 1000), and offset 1200
    // gives the empty range [1000, 1000).
    const int64_t start = std::min(ReadUnsigned32(buffer, entry + 4), fileSize);
    const int64_t size = ReadUnsigned32(buffer, entry + 8);
    return {start, start + std::min(size, fileSize - start)};
}

// Returns an empty string when the element is absent, so the caller can always append the result.
// Otherwise each curve is named by its type and size, as in ", A curves curv 256/para 3".
std::string CurvesText(const std::vector<TagCurve>& curves, const char* name) {
    if (curves.empty())
        return "";
    std::string text = std::string(", ") + name + " curves";
    for (size_t c = 0; c < curves.size(); ++c) {
        const TagCurve& curve = curves[c];
        text += c == 0 ? " " : "/";
        text += curve.parametric ? "para " + std::to_string(curve.functionType)
                                 : "curv " + std::to_string(curve.entries.size());
    }
    return text;
}

// "A2B0: lutAtoB, 3 input and 3 output channels, A curves curv 256/curv 256/para 3, CLUT 9 x 9
// x 9 of 16-bit values, M curves ..., matrix, B curves ...", the elements in the tag's order.
std::string ElementsLine(const LutRecord& record, const std::string& signature) {
    const TagElements& e = record.elements;
    const bool aToB = record.lutType == LutKind::kAToB;
    std::string clut;
    if (e.hasClut)
        clut = ", CLUT " + std::to_string(e.grid[0]) + " x " + std::to_string(e.grid[1]) + " x " +
               std::to_string(e.grid[2]) + " of " + (e.precision == 1 ? "8" : "16") + "-bit values";
    const std::string matrix = e.hasMatrix ? ", matrix" : "";
    std::string line =
        signature + ": " + TagTypeOf(record.lutType)->label + ", 3 input and 3 output channels";
    // The elements are listed in the order data passes through the type: A curves, CLUT, M curves,
    // matrix, B curves for mAB, and the reverse for mBA.
    if (aToB)
        return line + CurvesText(e.a, "A") + clut + CurvesText(e.m, "M") + matrix +
               CurvesText(e.b, "B");
    return line + CurvesText(e.b, "B") + matrix + CurvesText(e.m, "M") + clut +
           CurvesText(e.a, "A");
}

std::string DetailLine(const LutRecord& record, const std::string& signature) {
    // Records that have tag elements get the element line; the others are described by their grid
    // and table counts.
    if (record.HasTagElements())
        return ElementsLine(record, signature);
    const int32_t g = record.gridPoints, out = record.outEntries;
    const LutTagType* type = TagTypeOf(record.lutType);
    // When TagTypeOf returns null for the record's kind, the label falls back to lut8. A count of
    // 1 takes the singular noun.
    return signature + ": " + (type != nullptr ? type->label : "lut8") +
           ", 3 input and 3 output channels, " + std::to_string(g) +
           (g == 1 ? " grid point, " : " grid points, ") + std::to_string(record.inEntries) +
           " input and " + std::to_string(out) +
           (out == 1 ? " output table entry" : " output table entries");
}

void AddLines(const ProfileStore& store, const LutRecord& record, const std::string& signature,
              std::vector<std::string>& lines) {
    // A refused or missing tag gets only its problem line, with no detail line and no sharing
    // line.
    if (const auto problem = TagProblem(store.buffer, signature)) {
        lines.push_back(*problem);
        return;
    }
    lines.push_back(DetailLine(record, signature));
    if (const std::string shared = SharedDataLine(store.buffer, signature); !shared.empty())
        lines.push_back(shared);
}

}  // namespace

std::vector<std::string> TagsSharingData(const ProfileBuffer& buffer,
                                         const std::string& signature) {
    std::vector<std::string> sharing;
    const int32_t index = FindTag(buffer, signature);
    if (index < 0)
        return sharing;
    const DataRange mine = DataRangeOf(buffer, index);
    for (int32_t other = 0; other < buffer.TagCount; ++other) {
        if (other == index)
            continue;
        // The same start, or any byte in common: an edit of one is an edit of the other.
        const DataRange theirs = DataRangeOf(buffer, other);
        // Half-open ranges overlap when each starts before the other ends. A zero-size range
        // overlaps nothing, so only the equal-start test links it to a tag that begins at the same
        // byte.
        const bool overlap = theirs.start < mine.end && mine.start < theirs.end;
        if (theirs.start == mine.start || overlap)
            sharing.push_back(Printable(TagSignature(buffer, other)));
    }
    return sharing;
}

std::string SharedDataLine(const ProfileBuffer& buffer, const std::string& signature) {
    const std::vector<std::string> sharing = TagsSharingData(buffer, signature);
    if (sharing.empty())
        return "";
    std::string line = signature + " shares its data with ";
    for (size_t i = 0; i < sharing.size(); ++i)
        line += (i == 0 ? "" : ", ") + sharing[i];
    return line;
}

bool TagDataChanged(const ProfileBuffer& buffer, const std::string& signature,
                    const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    const int32_t index = FindTag(buffer, signature);
    if (index < 0)
        return false;
    const DataRange range = DataRangeOf(buffer, index);
    // The range is clamped to the shorter version, so the comparison never reads past either
    // vector.
    const auto size = static_cast<int64_t>(std::min(before.size(), after.size()));
    const int64_t start = std::min(range.start, size), end = std::min(range.end, size);
    // Versions of different sizes count as changed, whatever the tag's own bytes hold.
    if (before.size() != after.size())
        return true;
    return !std::equal(before.begin() + start, before.begin() + end, after.begin() + start);
}

std::string SharedSaveWarning(const ProfileBuffer& buffer, const std::string& signature) {
    const std::vector<std::string> sharing = TagsSharingData(buffer, signature);
    if (sharing.empty())
        return "";
    std::string line = signature + " shares its data with ";
    for (size_t i = 0; i < sharing.size(); ++i)
        line += (i == 0 ? "" : i + 1 == sharing.size() ? " and " : ", ") + sharing[i];
    return line + ": saving changes " + (sharing.size() == 1 ? "that intent" : "those intents") +
           " too.";
}

std::vector<std::string> TagDetailLines(const ProfileStore& store) {
    std::vector<std::string> lines;
    // The current intent's lines come from the store's records as they are, without decoding them
    // again.
    AddLines(store, store.a2b, store.A2BTag(), lines);
    AddLines(store, store.b2a, store.B2ATag(), lines);
    // Then every other LUT tag of the directory, with its intent.
    static const char* const kIntentNames[kIntentCount] = {"perceptual", "colorimetric",
                                                           "saturation"};
    // ProfileStore holds fixed tables, so the scratch store goes on the heap. It gets its own copy
    // of the buffer, so decoding other intents never touches the caller's records.
    const auto other = std::make_unique<ProfileStore>();
    other->buffer = store.buffer;
    for (int intent = 0; intent < kIntentCount; ++intent) {
        if (intent == store.intent)
            continue;
        other->intent = intent;
        // The decode messages are collected here and are not added to the listing.
        LineLog quiet;  // the lines of those decodes are not the listing's
        for (const bool a2b : {true, false}) {
            const std::string signature = a2b ? other->A2BTag() : other->B2ATag();
            // An intent whose tag is absent from the directory is skipped rather than reported as
            // missing.
            if (FindTag(store.buffer, signature) < 0)
                continue;
            LutRecord& record = a2b ? other->a2b : other->b2a;
            DecodeLut(other->buffer, record, signature, quiet);
            std::vector<std::string> tag;
            AddLines(*other, record, signature, tag);
            const std::string named = signature + " (intent " + std::to_string(intent) + ", " +
                                      kIntentNames[intent] + ")";
            // When the first line begins with the signature, the intent is spliced in after it:
            // "A2B1: lut16, ..." becomes "A2B1 (intent 1, colorimetric): lut16, ...".
            if (!tag.empty() && tag[0].rfind(signature, 0) == 0)
                tag[0] = named + tag[0].substr(signature.size());
            lines.insert(lines.end(), tag.begin(), tag.end());
        }
    }
    return lines;
}

}  // namespace huecast
