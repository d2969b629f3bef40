/*
 * Runs one 8-bit colour through RunA2B, then LabtoXYZ and XYZtoRGB with gamma 2.4, logging the
 * 16-bit input, Lab, XYZ and resulting RGB on four lines.
 */
#include "color/PixelTest.h"

#include <string>

#include "color/Formulas.h"
#include "color/Pipelines.h"
#include "common/FormatReal.h"

namespace huecast {
std::string FormatTriple(const std::array<uint16_t, 3>& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

std::string FormatTriple(const std::array<double, 3>& v) {
    return FormatReal(v[0]) + " " + FormatReal(v[1]) + " " + FormatReal(v[2]);
}

void RunPixelTest(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages,
                  std::array<int, 3> rgb, LogSink& log) {
    log.Show();
    // Each value moves into the high byte (255 becomes 65280), and values outside 0..255 keep only
    // their low byte.
    for (int ch = 0; ch < 3; ++ch)
        reg.DevRGB[ch] = static_cast<uint16_t>((rgb[ch] & 0xFF) << 8);
    log.Clear();
    log.Append("RGB " + FormatTriple(reg.DevRGB));
    RunA2B(reg, a2b, stages);
    log.Append("Lab " + FormatTriple(reg.LabVal));
    LabtoXYZ(reg);
    log.Append("XYZ " + FormatTriple(reg.XYZVal));
    XYZtoRGB(reg, 2.4);
    log.Append("RGB " + FormatTriple(reg.DevRGB));
}

}  // namespace huecast
