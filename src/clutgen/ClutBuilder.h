// Computing a new B2A CLUT from the generator settings.
#pragma once

#include <array>
#include <cstdint>

#include "clutgen/GeneratorSettings.h"
#include "clutgen/HueTables.h"
#include "color/ColorRegisters.h"
#include "common/MessageSink.h"
#include "profile/LutRecord.h"
#include "profile/ProfileStore.h"

namespace huecast {

// One grid node (i, j, k: the L, a and b indices of an n-point grid), corrected and converted to
// 16-bit RGB with `gamma`. Depends only on its indices and the settings; uses the registers.
std::array<uint16_t, 3> ComputeClutNode(ColorRegisters& reg, const GeneratorSettings& settings,
                                        const HueTables& tables, double gamma, int n, int i, int j,
                                        int k);

// The same for a node of an mBA's CLUT, whose grid has `grid` points along each input: the node
// stands for the Lab colour of its v4 encoding (L = 100 i / (g0 - 1), a = 255 j / (g1 - 1) - 128,
// b = 255 k / (g2 - 1) - 128), the neutral trim added to a and b as above.
std::array<uint16_t, 3> ComputeVersion4ClutNode(ColorRegisters& reg,
                                                const GeneratorSettings& settings,
                                                const HueTables& tables, double gamma,
                                                const std::array<int, 3>& grid, int i, int j,
                                                int k);

// Fills the B2A record's CLUT, the nodes shared out over the cores. An mBA's nodes are
// ComputeVersion4ClutNode's, written at its CLUT's precision (a 1-byte value is the high byte).
// A record whose CLUT cannot be built (not lut16 or mBA) gets the message "CLUT type <n> not
// supported" (n the record's type number, or its label) and stays as it is (returns false). One
// grid point or a gamma of 0 throws HueCastError "Floating point division by zero" before anything
// is written. Only the CLUT changes; the registers end as the last node leaves them.
bool BuildB2AClut(ColorRegisters& reg, LutRecord& b2a, const GeneratorSettings& settings,
                  const HueTables& tables, MessageSink& messages);

// BuildB2AClut on the loaded profile's B2A record. When B2A0 is missing or was refused, the
// message says why as well: "CLUT type 0 not supported (B2A0 not found in the tag directory)".
bool BuildB2AClut(ColorRegisters& reg, ProfileStore& store, const GeneratorSettings& settings,
                  const HueTables& tables, MessageSink& messages);

}  // namespace huecast
