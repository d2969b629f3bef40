#include "color/Pipelines.h"

#include <algorithm>
#include <functional>

#include "color/Formulas.h"
#include "color/TableStages.h"
#include "common/Rounding.h"
#include "profile/TagElementsCodec.h"

namespace huecast {
namespace {

// e(k, j), the file's element in row k, column j, is kept transposed in the record.
double Element(const LutRecord& record, int k, int j) {
    return record.matrix[j][k];
}

bool HasMatrix(const LutRecord& record) {
    return record.Decoded();
}

// Device values taken as plain numbers 0..65535; sums wrap modulo 65536 instead of clamping.
void A2BMatrixStage(ColorRegisters& reg, const LutRecord& a2b) {
    const auto old = reg.DevRGB;
    for (int k = 0; k < 3; ++k) {
        const double sum =
            Element(a2b, k, 0) * old[0] + Element(a2b, k, 1) * old[1] + Element(a2b, k, 2) * old[2];
        reg.DevRGB[k] = static_cast<uint16_t>(RoundHalfEven(sum));
    }
}

// Floor mapping v * g / 65536 (always 0..g-1).
std::array<uint32_t, 3> A2BClutIndices(const ColorRegisters& reg, const LutRecord& a2b) {
    const uint32_t g = static_cast<uint32_t>(a2b.gridPoints);
    return {(reg.DevRGB[0] * g) >> 16, (reg.DevRGB[1] * g) >> 16, (reg.DevRGB[2] * g) >> 16};
}

// A 16-bit record's entries read as the 16-bit Lab encoding; any other record's bytes on the
// 8-bit scale of the table stages (L = e / 255 * 100, a and b = e / 255 * 200 - 100), so a
// lut8 white node reads as white and not as L 0.4 with a and b near -100.
void A2BClutStage(ColorRegisters& reg, const LutRecord& a2b) {
    const auto [iR, iG, iB] = A2BClutIndices(reg, a2b);
    const uint16_t e0 = a2b.clut[0][iB][iG][iR], e1 = a2b.clut[1][iB][iG][iR],
                   e2 = a2b.clut[2][iB][iG][iR];
    if (a2b.SixteenBitValues())
        reg.LabVal = {DecodeL16(e0), DecodeAb16(e1), DecodeAb16(e2)};
    else
        reg.LabVal = {DecodeL8(e0), DecodeAb8(e1), DecodeAb8(e2)};
    reg.PCSVal = reg.LabVal;
}

// A record without a CLUT reads as one node of zeros, as an empty table does: L 0, a -100,
// b -100. Every pixel then gets the same value, whatever the previous conversion left.
void A2BEmptyClutStage(ColorRegisters& reg) {
    reg.LabVal = {DecodeL16(0), DecodeAb16(0), DecodeAb16(0)};
    reg.PCSVal = reg.LabVal;
}

// `toXYZ` runs RGBtoXYZ, from the formula or from a table of its values.
template <typename ToXYZ>
void A2BFormulaStage(ColorRegisters& reg, ToXYZ toXYZ) {
    toXYZ(reg);
    if (reg.LabMode) {
        XYZtoLab(reg);
        reg.PCSVal = reg.LabVal;
    } else {
        reg.PCSVal = reg.XYZVal;
    }
}

// Results rounded to whole numbers and kept as reals; no clamping.
void B2AMatrixStage(ColorRegisters& reg, const LutRecord& b2a) {
    const auto old = reg.PCSVal;
    for (int k = 0; k < 3; ++k) {
        const double sum =
            Element(b2a, k, 0) * old[0] + Element(b2a, k, 1) * old[1] + Element(b2a, k, 2) * old[2];
        reg.PCSVal[k] = RoundHalfEvenReal(sum);
    }
}

// 16-bit records only: the lower end of P2 is clamped to -100, then the nearest node is read.
void B2AClutStage(ColorRegisters& reg, const LutRecord& b2a) {
    if (!b2a.HasSixteenBitClut())
        return;
    if (reg.PCSVal[2] < -100)
        reg.PCSVal[2] = -100;
    const int g = b2a.gridPoints;
    const int iL = NearestIndex(reg.PCSVal[0] / 100 * (g - 1), g);
    const int ia = NearestIndex((reg.PCSVal[1] + 100) / 200 * (g - 1), g);
    const int ib = NearestIndex((reg.PCSVal[2] + 100) / 200 * (g - 1), g);
    for (int ch = 0; ch < 3; ++ch)
        reg.DevRGB[ch] = b2a.clut[ch][ib][ia][iL];
}

// ---- mAB and mBA: their elements in the tag's own order, on values of 0..1 ----
//
// Device values keep the registers' convention (an 8-bit v is v * 256, so 255 is 65280 and
// stands for 1.0); the connection space is the v4 Lab encoding (L / 100, (a + 128) / 255,
// (b + 128) / 255). The switches: in table = the curves on the tag's input side (A of mAB, B of
// mBA), clut = the CLUT (nearest node, as the lut stages read theirs; off: the formulas),
// matrix = the matrix with its offsets and the M curves, out table = the curves on the output
// side (B of mAB, A of mBA).

using Unit = std::array<double, 3>;
constexpr double kDeviceFull = 65280.0;

void ApplyCurves(const std::vector<TagCurve>& curves, Unit& u) {
    if (curves.size() != 3)
        return;
    for (int c = 0; c < 3; ++c)
        u[static_cast<size_t>(c)] =
            EvalTagCurve(curves[static_cast<size_t>(c)], u[static_cast<size_t>(c)]);
}

void ApplyMatrix(const TagElements& e, Unit& u) {
    if (!e.hasMatrix)
        return;
    const Unit in = u;
    for (int r = 0; r < 3; ++r) {
        double sum = e.matrix[static_cast<size_t>(9 + r)] / 65536.0;
        for (int c = 0; c < 3; ++c)
            sum += e.matrix[static_cast<size_t>(3 * r + c)] / 65536.0 * in[static_cast<size_t>(c)];
        u[static_cast<size_t>(r)] = sum < 0 ? 0 : sum > 1 ? 1 : sum;
    }
}

Unit DeviceUnit(const ColorRegisters& reg) {
    Unit u{};
    for (int c = 0; c < 3; ++c)
        u[static_cast<size_t>(c)] = std::min(reg.DevRGB[static_cast<size_t>(c)] / kDeviceFull, 1.0);
    return u;
}

std::array<uint16_t, 3> DeviceOf(const Unit& u) {
    std::array<uint16_t, 3> v{};
    for (int c = 0; c < 3; ++c)
        v[static_cast<size_t>(c)] =
            static_cast<uint16_t>(RoundHalfEven(u[static_cast<size_t>(c)] * kDeviceFull));
    return v;
}

Unit LabUnit(const std::array<double, 3>& lab) {
    Unit u = {lab[0] / 100, (lab[1] + 128) / 255, (lab[2] + 128) / 255};
    for (double& v : u)
        v = v < 0 ? 0 : v > 1 ? 1 : v;
    return u;
}

std::array<double, 3> LabOfUnit(const Unit& u) {
    return {u[0] * 100, u[1] * 255 - 128, u[2] * 255 - 128};
}

// The registers' connection value (Lab or XYZ by LabMode) on the v4 scale; in XYZ mode its Lab
// goes to LabVal on the way.
Unit PcsUnit(ColorRegisters& reg) {
    if (reg.LabMode)
        return LabUnit(reg.PCSVal);
    reg.XYZVal = reg.PCSVal;
    XYZtoLab(reg);
    return LabUnit(reg.LabVal);
}

// The inverse: LabVal from the v4 scale, and PCSVal as LabMode has it.
void SetPcs(ColorRegisters& reg, const Unit& u) {
    reg.LabVal = LabOfUnit(u);
    if (reg.LabMode) {
        reg.PCSVal = reg.LabVal;
    } else {
        LabtoXYZ(reg);
        reg.PCSVal = reg.XYZVal;
    }
}

double NodeUnit(const TagElements& e, uint16_t v) {
    return v / (e.precision == 1 ? 255.0 : 65535.0);
}

void RunA2BElements(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages,
                    const std::function<void(ColorRegisters&)>& toXYZ) {
    const TagElements& e = a2b.elements;
    RunA2BDeviceStages(reg, a2b, stages);  // the A curves
    Unit u{};
    if (!stages.clut) {
        toXYZ(reg);
        XYZtoLab(reg);
        u = LabUnit(reg.LabVal);
    } else if (e.hasClut) {
        std::array<int, 3> index{};
        for (int d = 0; d < 3; ++d)
            index[static_cast<size_t>(d)] =
                static_cast<int>((uint32_t{reg.DevRGB[static_cast<size_t>(d)]} *
                                  static_cast<uint32_t>(e.grid[static_cast<size_t>(d)])) >>
                                 16);
        for (int ch = 0; ch < 3; ++ch)
            u[static_cast<size_t>(ch)] = NodeUnit(e, a2b.clut[ch][index[2]][index[1]][index[0]]);
    } else {
        u = DeviceUnit(reg);
    }
    if (stages.matrix) {
        ApplyCurves(e.m, u);
        ApplyMatrix(e, u);
    }
    if (stages.outTable)
        ApplyCurves(e.b, u);
    SetPcs(reg, u);
}

// The connection-space side of an mBA (B curves, matrix, M curves) on the registers' PCSVal.
void RunB2AElementsPcs(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages) {
    const TagElements& e = b2a.elements;
    if (!stages.inTable && !stages.matrix)
        return;
    Unit u = PcsUnit(reg);
    if (stages.inTable)
        ApplyCurves(e.b, u);
    if (stages.matrix) {
        ApplyMatrix(e, u);
        ApplyCurves(e.m, u);
    }
    SetPcs(reg, u);
}

void RunB2AElements(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages) {
    const TagElements& e = b2a.elements;
    RunB2AElementsPcs(reg, b2a, stages);
    Unit u{};
    if (!stages.clut) {
        PCStoRGB(reg);
        u = DeviceUnit(reg);
    } else if (e.hasClut) {
        const Unit in = PcsUnit(reg);
        std::array<int, 3> index{};
        for (int d = 0; d < 3; ++d) {
            const int g = e.grid[static_cast<size_t>(d)];
            index[static_cast<size_t>(d)] = NearestIndex(in[static_cast<size_t>(d)] * (g - 1), g);
        }
        for (int ch = 0; ch < 3; ++ch)
            u[static_cast<size_t>(ch)] = NodeUnit(e, b2a.clut[ch][index[2]][index[1]][index[0]]);
    } else {
        u = PcsUnit(reg);
    }
    if (stages.outTable && e.hasClut)
        ApplyCurves(e.a, u);
    reg.DevRGB = DeviceOf(u);
}

template <typename ToXYZ>
void RunA2BStages(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages, ToXYZ toXYZ) {
    if (a2b.HasTagElements())
        return RunA2BElements(reg, a2b, stages, toXYZ);
    RunA2BDeviceStages(reg, a2b, stages);
    if (!stages.clut)
        A2BFormulaStage(reg, toXYZ);
    else if (a2b.gridPoints > 0)
        A2BClutStage(reg, a2b);
    else
        A2BEmptyClutStage(reg);
    if (stages.outTable)
        PcsTableStage(reg.PCSVal, a2b.outTable, a2b.outEntries, a2b.SixteenBitValues());
}

}  // namespace

void RunA2BDeviceStages(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages) {
    if (a2b.HasTagElements()) {
        // Only the A curves lie before an mAB's CLUT.
        if (stages.inTable && a2b.elements.hasClut) {
            Unit u = DeviceUnit(reg);
            ApplyCurves(a2b.elements.a, u);
            reg.DevRGB = DeviceOf(u);
        }
        return;
    }
    if (stages.matrix && HasMatrix(a2b))
        A2BMatrixStage(reg, a2b);
    if (stages.inTable)
        DeviceTableStage(reg.DevRGB, a2b.inTable, a2b.inEntries, a2b.EightBitValues());
}

int A2BClutNode(const ColorRegisters& reg, const LutRecord& a2b) {
    const auto [iR, iG, iB] = A2BClutIndices(reg, a2b);
    return static_cast<int>((iB * a2b.gridPoints + iG) * a2b.gridPoints + iR);
}

void RunA2B(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages) {
    RunA2BStages(reg, a2b, stages, [](ColorRegisters& r) { RGBtoXYZ(r); });
}

void RunA2B(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages,
            const DeviceCurveTable& curve) {
    RunA2BStages(reg, a2b, stages, [&curve](ColorRegisters& r) { RGBtoXYZ(r, curve); });
}

void RunB2APcsStages(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages) {
    if (b2a.HasTagElements())
        return RunB2AElementsPcs(reg, b2a, stages);
    if (stages.matrix && HasMatrix(b2a))
        B2AMatrixStage(reg, b2a);
    if (stages.inTable)
        PcsTableStage(reg.PCSVal, b2a.inTable, b2a.inEntries, b2a.SixteenBitValues());
}

void RunB2A(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages) {
    if (b2a.HasTagElements())
        return RunB2AElements(reg, b2a, stages);
    RunB2APcsStages(reg, b2a, stages);
    if (!stages.clut)
        PCStoRGB(reg);
    else
        B2AClutStage(reg, b2a);
    if (stages.outTable)
        DeviceTableStage(reg.DevRGB, b2a.outTable, b2a.outEntries, b2a.EightBitValues());
}

bool StagesMissTheirTables(const LutRecord& record, StageSwitches stages) {
    return (stages.matrix && !record.HasMatrixStage()) ||
           (stages.inTable && !record.HasInTables()) || (stages.clut && !record.HasClut()) ||
           (stages.outTable && !record.HasOutTables());
}

}  // namespace huecast
