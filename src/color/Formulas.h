// Closed-form conversions between device RGB, XYZ and L*a*b* over the colour registers.
#pragma once

#include "color/ColorRegisters.h"

namespace huecast {

// base ** exponent computed as exp(exponent * ln base); callers pass base > 0.
double Power(double base, double exponent);

void RGBtoXYZ(ColorRegisters& reg);                  // DevRGB -> XYZVal
void XYZtoLab(ColorRegisters& reg);                  // XYZVal -> LabVal
void LabtoXYZ(ColorRegisters& reg);                  // LabVal -> XYZVal
void XYZtoRGB(ColorRegisters& reg, double gamma);    // XYZVal -> DevRGB, clamped to 0..65535
void PCStoRGB(ColorRegisters& reg);                  // PCSVal (Lab or XYZ by LabMode) -> DevRGB

}  // namespace huecast
