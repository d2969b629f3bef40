// "Test pixel": one colour through the A2B pipeline and the formula round trip, in four log lines.
#pragma once

#include <array>
#include <string>

#include "color/ColorRegisters.h"
#include "common/LogSink.h"
#include "profile/LutRecord.h"

namespace huecast {

// Shows and clears the log, then appends "RGB r g b" (16-bit input), "Lab L a b" (LabVal after
// RunA2B), "XYZ X Y Z" (after LabtoXYZ) and "RGB r g b" (after XYZtoRGB with gamma 2.4).
// `rgb` holds 8-bit values 0..255.
// Three register values as the log writes them: integers, or reals through FormatReal, each
// separated by one space.
std::string FormatTriple(const std::array<uint16_t, 3>& v);
std::string FormatTriple(const std::array<double, 3>& v);

void RunPixelTest(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages,
                  std::array<int, 3> rgb, LogSink& log);

}  // namespace huecast
