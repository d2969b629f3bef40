/*
 * Closed-form conversions between device RGB, XYZ and L*a*b* on the colour registers, each reading
 * one register and overwriting another. Device values are decoded with a two-piece curve and a
 * matrix to XYZ on a Y = 100 scale. Lab uses the D65 white with a piecewise cube-root function.
 * The way back runs through the inverse matrix and a gamma curve rounded to 16 bits. Every power
 * goes through Power (exp of a log), so results carry its rounding.
 */
#include "color/Formulas.h"

#include <cmath>

#include "common/Rounding.h"

namespace huecast {
namespace {

// D65 reference white.
constexpr double kXn = 95.047, kYn = 100.0, kZn = 108.883;
constexpr double kLabThreshold = 0.008856, kLabSlope = 7.787, kLabOffset = 16.0 / 116.0;
constexpr double kGuard = 0.0001;

double DeviceToLinear(double d) {
    // The power piece only sees d > 0.03928, so Power's base stays positive. For example, v =
    // 65535 gives d = 1, then exp(2.4 · ln 1) = 1, which ScaledLinear scales to 100.
    return d <= 0.03928 ? d / 12.92 : Power((d + 0.055) / 1.055, 2.4);
}

// 0..100 linear light of one device channel.
double ScaledLinear(uint16_t v) {
    return DeviceToLinear(v / 65535.0) * 100;
}

void StoreXYZ(ColorRegisters& reg, double r, double g, double b) {
    reg.XYZVal = {0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                  0.0193 * r + 0.1192 * g + 0.9505 * b};
}

double LabF(double t) {
    // Negative t takes the straight piece, so Power never sees a negative base here.
    return t <= kLabThreshold ? kLabSlope * t + kLabOffset : Power(t, 1.0 / 3.0);
}

double LabFInverse(double f) {
    // The piece is chosen by the cube, not by f. For example, f = 0.2 gives a cube of 0.008, which
    // is at most 0.008856, so the result is (0.2 − 0.1379) / 7.787, about 0.00797.
    const double cube = Power(f, 3);
    return cube <= kLabThreshold ? (f - kLabOffset) / kLabSlope : cube;
}

}  // namespace

double Power(double base, double exponent) {
    // A base of 0 with a positive exponent gives exp(−inf) = 0. A negative base gives NaN.
    return std::exp(exponent * std::log(base));
}

double LinearToDevice(double v, double gamma) {
    v = v <= kDeviceCurveThreshold ? 12.92 * v : 1.055 * Power(v, 1 / gamma) - 0.055;
    if (!(v >= 0))
        return 0;  // also catches not-a-number
    return v > 1 ? 1 : v;
}

void RGBtoXYZ(ColorRegisters& reg) {
    StoreXYZ(reg, ScaledLinear(reg.DevRGB[0]), ScaledLinear(reg.DevRGB[1]),
             ScaledLinear(reg.DevRGB[2]));
}

DeviceCurveTable MakeDeviceCurveTable() {
    DeviceCurveTable curve;
    for (int v = 0; v < 256; ++v)
        curve.scaledLinear[v] = ScaledLinear(static_cast<uint16_t>(v << 8));
    return curve;
}

void RGBtoXYZ(ColorRegisters& reg, const DeviceCurveTable& curve) {
    auto linear = [&](uint16_t v) {
        // Only values with a zero low byte hit the table; any other value pays for the power.
        return (v & 0xFF) == 0 ? curve.scaledLinear[v >> 8] : ScaledLinear(v);
    };
    StoreXYZ(reg, linear(reg.DevRGB[0]), linear(reg.DevRGB[1]), linear(reg.DevRGB[2]));
}

void XYZtoLab(ColorRegisters& reg) {
    const double fx = LabF(reg.XYZVal[0] / kXn);
    const double fy = LabF(reg.XYZVal[1] / kYn);
    const double fz = LabF(reg.XYZVal[2] / kZn);
    // For example, the white (95.047, 100, 108.883) gives t = 1 and f = 1 in every channel, so L =
    // 100, a = 0 and b = 0.
    reg.LabVal = {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

void LabtoXYZ(ColorRegisters& reg) {
    double fy = (reg.LabVal[0] + 16) / 116;
    double fx = fy + reg.LabVal[1] / 500;
    double fz = fy - reg.LabVal[2] / 200;
    // Keeps Power's base above 0.
    if (!(fz > 0))
        fz = kGuard;
    if (!(fy > 0))
        fy = kGuard;
    if (!(fx > 0))
        fx = kGuard;
    const double ty = LabFInverse(fy);
    const double tx = LabFInverse(fx);
    const double tz = LabFInverse(fz);
    reg.XYZVal = {kXn * tx, kYn * ty, kZn * tz};
}

std::array<double, 3> LabCurveArguments(const std::array<double, 3>& xyz) {
    return {xyz[0] / kXn, xyz[1] / kYn, xyz[2] / kZn};
}

bool LabRoundTripKeepsXYZ(const std::array<double, 3>& xyz) {
    for (const double t : LabCurveArguments(xyz))
        if (!(t >= 0) || (t >= kLabBandLow && t <= kLabBandHigh))
            return false;
    return true;
}

std::array<double, 3> LinearRGBOf(const std::array<double, 3>& xyz) {
    const double x = xyz[0] / 100, y = xyz[1] / 100, z = xyz[2] / 100;
    return {3.241 * x - 1.5374 * y - 0.4986 * z, -0.9692 * x + 1.876 * y + 0.0416 * z,
            0.0556 * x - 0.204 * y + 1.057 * z};
}

uint16_t DeviceValueOf(double linear, double gamma) {
    // For example, linear 1 with any gamma gives a curve value of 1.055 − 0.055 = 1, and 1 × 65535
    // = 65535.
    return static_cast<uint16_t>(RoundHalfEven(LinearToDevice(linear, gamma) * 65535));
}

void XYZtoRGB(ColorRegisters& reg, double gamma) {
    const std::array<double, 3> linear = LinearRGBOf(reg.XYZVal);
    for (int ch = 0; ch < 3; ++ch)
        reg.DevRGB[ch] = DeviceValueOf(linear[ch], gamma);
}

void PCStoXYZ(ColorRegisters& reg) {
    if (reg.LabMode) {
        // In Lab mode LabVal is overwritten with PCSVal. In XYZ mode LabVal keeps what an earlier
        // conversion left.
        reg.LabVal = reg.PCSVal;
        LabtoXYZ(reg);
    } else {
        reg.XYZVal = reg.PCSVal;
    }
}

void PCStoRGB(ColorRegisters& reg) {
    PCStoXYZ(reg);
    XYZtoRGB(reg, kPCSGamma);
}

}  // namespace huecast
