// Loading a profile file into the store and saving the store back to a file.
#pragma once

#include <filesystem>

#include "common/LogSink.h"
#include "profile/ProfileStore.h"

namespace huecast {

// Reads the whole file into the buffer and logs its size and tag signatures: shows and clears
// the log, appends "size = N", then one line per signature. A file that cannot be read, holds
// more than kMaxProfileBytes (refused before the log is touched) or fewer than 132 bytes throws,
// and the buffer keeps the previously loaded profile. Directory entries that do not lie wholly
// inside the file are dropped with one log line.
void ReadProfileFile(const std::filesystem::path& path, ProfileBuffer& buffer, LogSink& log);

// The whole load: ReadProfileFile, decode B2A<intent> then A2B<intent> (the pair 0 unless told
// otherwise; the store keeps which), and the closing "done" line.
void LoadProfile(const std::filesystem::path& path, ProfileStore& store, LogSink& log,
                 int intent = 0);

// Decodes the records from another pair of the loaded profile: the records' edits are first
// written into the buffer, so nothing is lost, then B2A<intent> and A2B<intent> are decoded
// with their log lines.
void SwitchIntent(ProfileStore& store, int intent, LogSink& log);

// Encodes the A2B record, then the B2A record, into the buffer.
void EncodeProfile(ProfileStore& store);

// Writes bytes 0..ProfileSize-1 of the buffer to `path`, replacing it safely.
void SaveProfileFile(const std::filesystem::path& path, const ProfileBuffer& buffer);

}  // namespace huecast
