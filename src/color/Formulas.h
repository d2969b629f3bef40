// Closed-form conversions between device RGB, XYZ and L*a*b* over the colour registers.
#pragma once

#include <array>

#include "color/ColorRegisters.h"

namespace huecast {

// The gamma of PCStoRGB, the B2A pipeline's formula path.
inline constexpr double kPCSGamma = 2.4;

// base ** exponent computed as exp(exponent * ln base); callers pass base > 0.
double Power(double base, double exponent);

void RGBtoXYZ(ColorRegisters& reg);                // DevRGB -> XYZVal
void XYZtoLab(ColorRegisters& reg);                // XYZVal -> LabVal
void LabtoXYZ(ColorRegisters& reg);                // LabVal -> XYZVal
void XYZtoRGB(ColorRegisters& reg, double gamma);  // XYZVal -> DevRGB, clamped to 0..65535
void PCStoRGB(ColorRegisters& reg);                // PCSVal (Lab or XYZ by LabMode) -> DevRGB

// The two halves of PCStoRGB: PCSVal to XYZVal (through LabtoXYZ in Lab mode), then
// XYZtoRGB(kPCSGamma).
void PCStoXYZ(ColorRegisters& reg);

// The pieces of XYZtoRGB: the linear R, G and B of an XYZ triple; the curve of one linear value
// to 0..1, 12.92 v up to kDeviceCurveThreshold and 1.055 v^(1/gamma) - 0.055 above, clamped;
// and the device value, that times 65535 rounded. XYZtoRGB stores
// DeviceValueOf(LinearRGBOf(XYZVal)[ch], gamma).
inline constexpr double kDeviceCurveThreshold = 0.00304;
std::array<double, 3> LinearRGBOf(const std::array<double, 3>& xyz);
double LinearToDevice(double linear, double gamma);
uint16_t DeviceValueOf(double linear, double gamma);

// The scaled linear value RGBtoXYZ computes for each device value that an 8-bit value v enters
// as (v << 8), worked out once by the same formula. Whole images enter DevRGB that way, so a
// converter of many colours skips three powers per colour and still gets RGBtoXYZ's exact bits.
struct DeviceCurveTable {
    std::array<double, 256> scaledLinear{};  // DeviceToLinear((v << 8) / 65535) * 100
};
DeviceCurveTable MakeDeviceCurveTable();

// RGBtoXYZ with the table's values for channels whose low byte is 0; identical results.
void RGBtoXYZ(ColorRegisters& reg, const DeviceCurveTable& curve);

// Whether XYZtoLab followed by LabtoXYZ gives `xyz` back so nearly that LinearRGBOf of the
// result lies within kLabRoundTripSlack of LinearRGBOf(xyz) in every channel, so that a caller
// who needs only where those linear values fall can skip the six powers. The two conversions
// are inverses up to rounding (relative errors near 1e-14 where exp and log are good to a few
// units in the last place; the slack is a thousand times that) as long as both take the same
// piece of the curve: that holds for every component of at least 0, except where t = X / Xn
// (Y / Yn, Z / Zn) lies next to the threshold 0.008856, just above which the inverse may take
// the straight piece. Those, and negative components, answer false.
inline constexpr double kLabRoundTripSlack = 1e-10;
bool LabRoundTripKeepsXYZ(const std::array<double, 3>& xyz);

// The band of t around the threshold that LabRoundTripKeepsXYZ refuses, and the t of each
// component: X / Xn, Y / Yn, Z / Zn.
inline constexpr double kLabBandLow = 0.0088, kLabBandHigh = 0.0090;
std::array<double, 3> LabCurveArguments(const std::array<double, 3>& xyz);

}  // namespace huecast
