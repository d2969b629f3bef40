// Parsing the stage lists and PCS mode flag that pixel and process share.
#pragma once

#include <string>

#include "cli/CliSupport.h"
#include "color/ColorRegisters.h"

namespace huecast::cli {

// "none" or a comma list of matrix, in, clut, out. Throws UsageError.
StageSwitches ParseStages(const std::string& list, const std::string& option);

// An integer 0..255 written in plain decimal. Throws UsageError naming `what`.
int ParseChannel(const std::string& text, const std::string& what);

}  // namespace huecast::cli
