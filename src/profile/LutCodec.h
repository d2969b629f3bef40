// Decoding a lut8/lut16 tag of the profile buffer into a LutRecord, and writing it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/LogSink.h"
#include "profile/LutRecord.h"
#include "profile/ProfileBuffer.h"

namespace huecast {

// Finds tag `signature`, logs "Process Clut <sig>" and its directory entry, and fills `record`:
// a lut8 or lut16 tag into its counts and tables, an mAB or mBA into its elements (see
// TagElementsCodec.h). A missing tag or one the decoder refuses (none of those types, not 3 in
// and 3 out channels, more than 35 grid points or 4097 table entries, data outside the loaded
// bytes) gets one more log line saying why, and leaves the record with lutType kNone, counts
// and gridPoints 0.
void DecodeLut(const ProfileBuffer& buffer, LutRecord& record, std::string_view signature,
               LogSink& log);

// Why tag `signature` of the loaded bytes gives no record, in the words of DecodeLut's log:
// "A2B0 not found in the tag directory" or "A2B0 refused: <reason>"; nothing when it decodes.
std::optional<std::string> TagProblem(const ProfileBuffer& buffer, std::string_view signature);

// Writes the tables and CLUT of `record` back into `buffer` at the record's dataOffset, in the
// decoder's order and width. Nothing else of the tag is written. Throws FormatError, writing
// nothing, when the record's tables would not lie inside the loaded bytes.
void EncodeLut(const LutRecord& record, ProfileBuffer& buffer);

}  // namespace huecast
