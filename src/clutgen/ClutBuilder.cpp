#include "clutgen/ClutBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "color/Formulas.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "common/ParallelFor.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

std::string UnsupportedClutText(const LutRecord& record) {
    // An mAB or mBA is named by its type; the lut types by their number.
    if (record.HasTagElements())
        return "CLUT type " + std::string(TagTypeOf(record.lutType)->label) + " not supported";
    return "CLUT type " + std::to_string(record.TypeNumber()) + " not supported";
}

}  // namespace

namespace {

// The corrections of the generator on the Lab colour (L, a, b) a node stands for, and its RGB.
std::array<uint16_t, 3> CorrectedNode(ColorRegisters& reg, const HueTables& tables,
                                      const GeneratorSettings& s, double gamma, double L, double a,
                                      double b) {
    const double pi = std::numbers::pi;
    if (b == 0)
        b = 0.00001;

    double theta = std::atan(a / b);
    if (b < 0)
        theta += pi;
    if (theta < 0)
        theta += 2 * pi;
    const double h = theta / (2 * pi);
    const double C = std::sqrt(a * a + b * b);

    L = L * (1 - (1 - HueLum(tables, h)) * C / 100);
    const double sat = s.SpinSat * HueSat(tables, h) / 100;
    const double h2 = h + HueShift(tables, h) / 10;
    a = std::sin(2 * pi * h2) * C * sat;
    b = std::cos(2 * pi * h2) * C * sat;

    reg.LabVal = {L, a, b};
    LabtoXYZ(reg);
    XYZtoRGB(reg, gamma);
    return reg.DevRGB;
}

// The neutral trim moves in whole units from the shadow value at L 0 to the highlight value at
// L 100.
std::array<double, 2> Trim(const GeneratorSettings& s, double L) {
    return {RoundHalfEvenReal((s.SpintrimHiA * L + s.SpintrimLowA * (100 - L)) / 100),
            RoundHalfEvenReal((s.SpintrimHiB * L + s.SpintrimLowB * (100 - L)) / 100)};
}

// An mBA's CLUT, its grid per input, at its precision; as BuildB2AClut for a lut16 otherwise.
bool BuildVersion4Clut(ColorRegisters& reg, LutRecord& b2a, const GeneratorSettings& settings,
                       const HueTables& tables) {
    const TagElements& e = b2a.elements;
    if (!e.hasClut)
        return true;
    const std::array<int, 3> grid = e.grid;
    if (grid[0] == 1 || grid[1] == 1 || grid[2] == 1 || settings.Spingamma == 0)
        throw HueCastError(msg::kDivisionByZero);
    const double gamma = settings.Spingamma / 100.0;
    const bool bytes = e.precision == 1;
    ParallelFor(grid[2], 1, HardwareWorkers(), [&](int64_t kBegin, int64_t kEnd, int) {
        ColorRegisters local = reg;
        for (int k = static_cast<int>(kBegin); k < kEnd; ++k)
            for (int j = 0; j < grid[1]; ++j)
                for (int i = 0; i < grid[0]; ++i) {
                    const auto rgb =
                        ComputeVersion4ClutNode(local, settings, tables, gamma, grid, i, j, k);
                    for (int ch = 0; ch < 3; ++ch)
                        b2a.clut[ch][k][j][i] =
                            static_cast<uint16_t>(bytes ? rgb[ch] >> 8 : rgb[ch]);
                }
    });
    ComputeVersion4ClutNode(reg, settings, tables, gamma, grid, grid[0] - 1, grid[1] - 1,
                            grid[2] - 1);
    return true;
}

}  // namespace

std::array<uint16_t, 3> ComputeClutNode(ColorRegisters& reg, const GeneratorSettings& s,
                                        const HueTables& tables, double gamma, int n, int i, int j,
                                        int k) {
    const double L = (100.0 / (n - 1)) * i;
    const auto [tA, tB] = Trim(s, L);
    const double a = (200.0 / (n - 1)) * j + tA - 100;
    const double b = (200.0 / (n - 1)) * k + tB - 100;
    return CorrectedNode(reg, tables, s, gamma, L, a, b);
}

std::array<uint16_t, 3> ComputeVersion4ClutNode(ColorRegisters& reg, const GeneratorSettings& s,
                                                const HueTables& tables, double gamma,
                                                const std::array<int, 3>& grid, int i, int j,
                                                int k) {
    const double L = 100.0 * i / (grid[0] - 1);
    const auto [tA, tB] = Trim(s, L);
    const double a = 255.0 * j / (grid[1] - 1) - 128 + tA;
    const double b = 255.0 * k / (grid[2] - 1) - 128 + tB;
    return CorrectedNode(reg, tables, s, gamma, L, a, b);
}

bool BuildB2AClut(ColorRegisters& reg, ProfileStore& store, const GeneratorSettings& settings,
                  const HueTables& tables, MessageSink& messages) {
    if (!store.b2a.BuildableClut()) {
        const std::string why = WhyRecordIsEmpty(store, store.B2ATag());
        messages.ShowMessage(UnsupportedClutText(store.b2a) +
                             (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    return BuildB2AClut(reg, store.b2a, settings, tables, messages);
}

bool BuildB2AClut(ColorRegisters& reg, LutRecord& b2a, const GeneratorSettings& settings,
                  const HueTables& tables, MessageSink& messages) {
    if (!b2a.BuildableClut()) {
        messages.ShowMessage(UnsupportedClutText(b2a));
        return false;
    }
    if (b2a.HasTagElements())
        return BuildVersion4Clut(reg, b2a, settings, tables);
    const int n = std::clamp(b2a.gridPoints, 0, kGridCapacity);
    if (n == 1 || settings.Spingamma == 0)
        throw HueCastError(msg::kDivisionByZero);
    if (n == 0)
        return true;
    const double gamma = settings.Spingamma / 100.0;
    // A node depends only on its indices and the settings (ComputeClutNode reads no register it
    // did not write), so the cores share the nodes out, each thread with registers of its own.
    // They split the third index, whose planes lie apart in memory, so no two threads write one
    // cache line. The caller's registers then take the last node, as a build node by node leaves
    // them.
    ParallelFor(n, 1, HardwareWorkers(), [&](int64_t kBegin, int64_t kEnd, int) {
        ColorRegisters local = reg;
        for (int k = static_cast<int>(kBegin); k < kEnd; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const auto rgb = ComputeClutNode(local, settings, tables, gamma, n, i, j, k);
                    for (int ch = 0; ch < 3; ++ch)
                        b2a.clut[ch][k][j][i] = rgb[ch];
                }
    });
    ComputeClutNode(reg, settings, tables, gamma, n, n - 1, n - 1, n - 1);
    return true;
}

}  // namespace huecast
