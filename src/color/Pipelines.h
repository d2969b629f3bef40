// The two stage-switchable transforms: device RGB to the connection space through the A2B
// record, and back through the B2A record. Nothing interpolates: each lookup reads one entry.
#pragma once

#include "color/ColorRegisters.h"
#include "profile/LutRecord.h"

namespace huecast {

// DevRGB -> PCSVal (and LabVal, XYZVal on the way): matrix, input tables, CLUT or formulas,
// output tables, each stage when switched on.
void RunA2B(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages);

// PCSVal -> DevRGB: matrix, input tables, CLUT or formulas, output tables.
void RunB2A(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages);

// Whether a switched-on stage will pass colours through unchanged because `record` has nothing
// for it (no profile loaded, or its tag was refused). Commands tell the user before they run.
bool StagesMissTheirTables(const LutRecord& record, StageSwitches stages);

}  // namespace huecast
