#include "PhotoImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace huecast::bench {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kGrain = 5, kChannelNoise = 6;

// A hash of the pixel position: noise that is the same on every run and every machine.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

uint8_t ToByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Raster MakePhotoLikeImage(int width, int height) {
    Raster raster;
    raster.Reset(width, height, 0);
    // Separable parts of the scene, worked out once per column and once per row.
    std::vector<double> sky(height), hillLine(width), leafU(width), leafV(height), warmth(width),
        flowers(width);
    for (int y = 0; y < height; ++y) {
        const double v = (y + 0.5) / height;
        sky[y] = v;
        leafV[y] = std::sin(kTau * 23 * v);
    }
    for (int x = 0; x < width; ++x) {
        const double u = (x + 0.5) / width;
        hillLine[x] =
            0.55 + 0.12 * std::sin(kTau * 1.3 * u + 0.4) + 0.05 * std::sin(kTau * 4.1 * u);
        leafU[x] = std::sin(kTau * 31 * u + 2 * std::sin(kTau * 3 * u));
        warmth[x] = std::cos(kTau * 0.8 * u);
        flowers[x] = std::max(0.0, std::sin(kTau * 7 * u));
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* p = raster.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const double v = sky[y];
            double r, g, b;
            if (v < hillLine[x]) {  // sky: bright blue at the top, hazy towards the horizon
                const double t = v / hillLine[x];
                r = 70 + 150 * t + 20 * warmth[x];
                g = 120 + 110 * t + 8 * warmth[x];
                b = 215 + 30 * t - 10 * warmth[x];
            } else {  // ground: greens and browns with leaf texture, darker towards the bottom
                const double t = (v - hillLine[x]) / (1 - hillLine[x]);
                const double leaf = 28 * leafU[x] * leafV[y];
                const double bloom = flowers[x] * (0.5 + 0.5 * leafV[y]);
                r = 110 - 60 * t + 60 * warmth[x] + 0.6 * leaf + 90 * bloom;
                g = 125 - 70 * t + 25 * warmth[x] + leaf + 40 * bloom * warmth[x];
                b = 60 - 30 * t + 0.4 * leaf + 110 * bloom * (1 - t);
            }
            const uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const double grain = ((h & 0xFF) - 127.5) / 127.5 * kGrain;  // shared by the channels
            p[2] = ToByte(r + grain + (((h >> 8) & 0xFF) - 127.5) / 127.5 * kChannelNoise);
            p[1] = ToByte(g + grain + (((h >> 16) & 0xFF) - 127.5) / 127.5 * kChannelNoise);
            p[0] = ToByte(b + grain + ((h >> 24) - 127.5) / 127.5 * kChannelNoise);
        }
    }
    return raster;
}

}  // namespace huecast::bench
