// The two stage-switchable transforms: device RGB to the connection space through the A2B
// record, and back through the B2A record. Nothing interpolates: each lookup reads one entry.
#pragma once

#include "color/ColorRegisters.h"
#include "color/Formulas.h"
#include "profile/LutRecord.h"

namespace huecast {

// DevRGB -> PCSVal (and LabVal, XYZVal on the way): matrix, input tables, CLUT or formulas,
// output tables, each stage when switched on. A switched-on CLUT stage of a record without a
// CLUT reads a node of zeros (L 0, a -100, b -100); other stages without tables pass values on.
void RunA2B(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages);

// The same, with RGBtoXYZ reading the device curve from `curve`: identical registers afterwards.
void RunA2B(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages,
            const DeviceCurveTable& curve);

// RunA2B's matrix and input-table stages alone: the DevRGB its CLUT stage reads.
void RunA2BDeviceStages(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages);

// The A2B CLUT node that DevRGB selects, numbered (iB * g + iG) * g + iR; gridPoints > 0.
int A2BClutNode(const ColorRegisters& reg, const LutRecord& a2b);

// PCSVal -> DevRGB: matrix, input tables, CLUT or formulas, output tables.
void RunB2A(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages);

// RunB2A's matrix and input-table stages alone: the PCSVal its CLUT or formula stage reads.
void RunB2APcsStages(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages);

// Whether a switched-on stage will pass colours through unchanged because `record` has nothing
// for it (no profile loaded, or its tag was refused). Commands tell the user before they run.
bool StagesMissTheirTables(const LutRecord& record, StageSwitches stages);

}  // namespace huecast
