/*
 * Computes the CIEDE2000 difference of two Lab colours in one pass: a* adjusted for chroma, hue
 * angles, the lightness, chroma and hue differences, then their weights and the rotation term
 * combined under one square root.
 */
#include "engine/DeltaE2000.h"

#include <cmath>
#include <numbers>

namespace huecast {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kTwentyFiveToTheSeventh = 6103515625.0;  // 25^7

// x to the seventh with four multiplications instead of a call to pow.
double Seventh(double x) {
    const double x2 = x * x, x3 = x2 * x;
    return x3 * x3 * x;
}

// Hue angle in radians, 0..2 pi; 0 for a neutral.
double Hue(double a, double b) {
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a);
    return h < 0 ? h + 2 * kPi : h;
}

}  // namespace

double DeltaE2000(const Lab& x, const Lab& y) {
    const double c1 = std::sqrt(x[1] * x[1] + x[2] * x[2]),
                 c2 = std::sqrt(y[1] * y[1] + y[2] * y[2]);
    const double cMean7 = Seventh((c1 + c2) / 2);
    // G scales a* up for greyish colours: 0.5 at zero mean chroma, about 0.146 at chroma 25,
    // falling towards 0 as chroma grows.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + kTwentyFiveToTheSeventh)));
    const double a1 = (1 + g) * x[1], a2 = (1 + g) * y[1];
    const double cp1 = std::sqrt(a1 * a1 + x[2] * x[2]), cp2 = std::sqrt(a2 * a2 + y[2] * y[2]);
    const double h1 = Hue(a1, x[2]), h2 = Hue(a2, y[2]);

    const double dL = y[0] - x[0];
    const double dC = cp2 - cp1;
    double dh = 0;
    // When either colour is neutral its hue is undefined, so the hue difference stays 0 and,
    // below, the hue mean is left as the plain sum.
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > kPi)
            dh -= 2 * kPi;
        else if (dh < -kPi)
            dh += 2 * kPi;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2);

    const double lMean = (x[0] + y[0]) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        // The mean is taken the short way round the circle: h1 = 350 and h2 = 10 degrees differ by
        // 340, their sum is 360, not below 2 pi, so the mean becomes (360 - 360) / 2 = 0 rather
        // than 180.
        if (std::abs(h1 - h2) <= kPi)
            hMean /= 2;
        else if (h1 + h2 < 2 * kPi)
            hMean = (hMean + 2 * kPi) / 2;
        else
            hMean = (hMean - 2 * kPi) / 2;
    }
    // cos(2h) and cos(3h) from cos(h) and sin(h): two angle functions instead of four.
    const double c = std::cos(hMean), s = std::sin(hMean);
    const double cos2 = c * c - s * s, sin2 = 2 * s * c;
    const double cos3 = cos2 * c - sin2 * s, sin3 = sin2 * c + cos2 * s;
    const double cos4 = cos2 * cos2 - sin2 * sin2, sin4 = 2 * sin2 * cos2;
    // T = 1 - 0.17 cos(h - 30) + 0.24 cos(2h) + 0.32 cos(3h + 6) - 0.20 cos(4h - 63)
    const double t = 1 - 0.17 * (c * std::cos(30 * kDeg) + s * std::sin(30 * kDeg)) + 0.24 * cos2 +
                     0.32 * (cos3 * std::cos(6 * kDeg) - sin3 * std::sin(6 * kDeg)) -
                     0.20 * (cos4 * std::cos(63 * kDeg) + sin4 * std::sin(63 * kDeg));
    const double hDeg = hMean / kDeg;
    // A bump of up to 30 degrees centred on a mean hue of 275 degrees; it sets how strongly the
    // rotation term couples the chroma and hue differences there.
    const double dTheta = 30 * std::exp(-((hDeg - 275) / 25) * ((hDeg - 275) / 25));
    const double cpMean7 = Seventh(cpMean);
    const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + kTwentyFiveToTheSeventh));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * dTheta * kDeg) * rc;
    const double l = dL / sl, cc = dC / sc, hh = dH / sh;
    return std::sqrt(l * l + cc * cc + hh * hh + rt * cc * hh);
}

}  // namespace huecast
