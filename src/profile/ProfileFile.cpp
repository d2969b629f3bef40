/*
 * Loads a profile file into a store's buffer, decodes the B2A and A2B records of the chosen
 * intent, and writes edited records back into the buffer. ReadProfileFile validates the sizes
 * before it replaces the buffer, and LoadProfile and SwitchIntent then call DecodeLut for both
 * tags. SwitchIntent first encodes the current records, so their edits stay in the buffer before
 * decoding overwrites them.
 */
#include "profile/ProfileFile.h"

#include <string>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/Printable.h"
#include "common/SafeFile.h"
#include "profile/LutCodec.h"

namespace huecast {

void ReadProfileFile(const std::filesystem::path& path, ProfileBuffer& buffer, LogSink& log) {
    const int64_t announced = FileSizeOf(path);
    // The file is refused before the log is cleared or the buffer is touched, so a failed load
    // leaves the previous profile in place.
    if (announced > kMaxProfileBytes) {
        throw FormatError(path.string() +
                          " is too large for a profile: " + std::to_string(announced) +
                          " bytes, at most " + std::to_string(kMaxProfileBytes) + " are loaded");
    }
    log.Show();
    log.Clear();
    log.Append(msg::kSizeLine + std::to_string(announced));

    // The cap applies again while reading, whatever size was announced.
    std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxProfileBytes);
    if (bytes.size() < kTagDirectoryStart) {
        throw FormatError(path.string() + " is too short for a profile: " +
                          std::to_string(bytes.size()) + " bytes, a profile's header and tag " +
                          "count take " + std::to_string(kTagDirectoryStart));
    }

    buffer.bytes = std::move(bytes);
    buffer.ProfileSize = static_cast<int32_t>(buffer.bytes.size());
    // Only the count's low byte is read, so there are at most 255 entries. A 1000-byte file has
    // room for (1000 - 132) / 12 = 72, so a claim of 80 keeps 72 and logs 8 as dropped.
    const int32_t claimed = buffer.bytes[kTagCountLowByte];
    const int32_t room = (buffer.ProfileSize - kTagDirectoryStart) / kTagEntrySize;
    buffer.TagCount = claimed <= room ? claimed : room;
    if (claimed > room) {
        log.Append("tag directory: " + std::to_string(claimed - room) + " of " +
                   std::to_string(claimed) +
                   " entries lie past the end of the file and were dropped");
    }
    // A signature is any four bytes: control bytes are shown escaped, never sent to a terminal.
    for (int32_t i = 0; i < buffer.TagCount; ++i)
        log.Append(Printable(TagSignature(buffer, i)));
}

void LoadProfile(const std::filesystem::path& path, ProfileStore& store, LogSink& log, int intent) {
    ReadProfileFile(path, store.buffer, log);
    store.intent = intent;
    DecodeLut(store.buffer, store.b2a, store.B2ATag(), log);
    DecodeLut(store.buffer, store.a2b, store.A2BTag(), log);
    log.Append(msg::kDone);
}

void SwitchIntent(ProfileStore& store, int intent, LogSink& log) {
    // If encoding throws, the intent stays as it was.
    if (ProfileLoaded(store))
        EncodeProfile(store);
    store.intent = intent;
    if (!ProfileLoaded(store))
        return;
    DecodeLut(store.buffer, store.b2a, store.B2ATag(), log);
    DecodeLut(store.buffer, store.a2b, store.A2BTag(), log);
}

void EncodeProfile(ProfileStore& store) {
    // If the A2B write throws, the B2A record is not written.
    EncodeLut(store.a2b, store.buffer);
    EncodeLut(store.b2a, store.buffer);
}

void SaveProfileFile(const std::filesystem::path& path, const ProfileBuffer& buffer) {
    WriteFileReplacing(path,
                       std::span(buffer.bytes.data(), static_cast<size_t>(buffer.ProfileSize)));
}

}  // namespace huecast
