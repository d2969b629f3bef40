// A stage-by-stage account of one colour through both pipelines, for a profile maker who wants
// to see where a colour goes wrong.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "color/ColorRegisters.h"
#include "color/ProcessImage.h"

namespace huecast {

// The registers after every stage that runs, A2B (matrix, in table, clut or formulas, out
// table) then B2A with its own switches, ending with "Result RGB r g b": the 8-bit colour
// PROCESS gives `rgb` (8-bit values 0..255). Works on a copy of `start`, so the caller's
// registers stay exactly as they were.
std::vector<std::string> TraceStages(ColorRegisters start, std::array<int, 3> rgb,
                                     const PipelineSetup& setup);

}  // namespace huecast
