// What the commands that run a pipeline tell the user before they run, when a switched-on stage
// has no table to read: which tag, why, and what the stage does instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "color/Formulas.h"
#include "profile/ProfileStore.h"

namespace huecast {

// "" when every switched-on stage has its table. Without a loaded profile, the standard "No
// profile loaded: ..." text; otherwise one line per record that lacks something, e.g.
// "A2B0 refused: type 'curv' is neither mft1 nor mft2: the checked A2B clut stage reads a node
// of zeros (L 0, a -100, b -100); the checked in table stage passes colours through unchanged."
// `b2a` is left out by commands that run only the A2B pipeline. Lines are separated by CR, as
// message boxes take them.
std::string UnusableStagesMessage(const ProfileStore& store, StageSwitches a2b,
                                  std::optional<StageSwitches> b2a);

// Why `record` (decoded from tag `signature`) has nothing for a command: "No profile loaded",
// the tag's problem ("B2A0 not found in the tag directory", "B2A0 refused: ..."), or "" when
// the tag decoded and simply holds no such table.
std::string WhyRecordIsEmpty(const ProfileStore& store, std::string_view signature);

// A view (curves, slice) of a record without the table it draws: "B2A0 has no CLUT (B2A0
// refused: ...), nothing to draw", `missing` being " has no CLUT" or the like.
std::string NothingToDrawMessage(const ProfileStore& store, std::string_view signature,
                                 const std::string& missing);

}  // namespace huecast
