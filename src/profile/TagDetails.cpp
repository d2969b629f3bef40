#include "profile/TagDetails.h"

#include "profile/LutCodec.h"

namespace huecast {
namespace {

int32_t DataOffsetOf(const ProfileBuffer& buffer, int32_t index) {
    return ReadBigEndian32(buffer, kTagDirectoryStart + int64_t{kTagEntrySize} * index + 4);
}

std::string DetailLine(const ProfileStore& store, const LutRecord& record,
                       const std::string& signature) {
    if (const auto problem = TagProblem(store.buffer, signature))
        return *problem;
    std::string line = signature + ": " + (record.lutType == 2 ? "lut16" : "lut8") +
                       ", 3 input and 3 output channels, " + std::to_string(record.gridPoints) +
                       " grid points, " + std::to_string(record.inEntries) + " input and " +
                       std::to_string(record.outEntries) + " output table entries";
    const std::vector<std::string> sharing = TagsSharingData(store.buffer, signature);
    if (sharing.empty())
        return line + ", data of its own";
    line += ", data shared with";
    for (const std::string& other : sharing)
        line += " " + other;
    return line;
}

}  // namespace

std::vector<std::string> TagsSharingData(const ProfileBuffer& buffer,
                                         const std::string& signature) {
    std::vector<std::string> sharing;
    const int32_t index = FindTag(buffer, signature);
    if (index < 0)
        return sharing;
    const int32_t offset = DataOffsetOf(buffer, index);
    for (int32_t other = 0; other < buffer.TagCount; ++other) {
        if (other != index && DataOffsetOf(buffer, other) == offset)
            sharing.push_back(TagSignature(buffer, other));
    }
    return sharing;
}

std::vector<std::string> TagDetailLines(const ProfileStore& store) {
    return {DetailLine(store, store.a2b, "A2B0"), DetailLine(store, store.b2a, "B2A0")};
}

}  // namespace huecast
