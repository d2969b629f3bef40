#include "color/Pipelines.h"

#include "color/Formulas.h"
#include "color/TableStages.h"
#include "common/Rounding.h"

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

template <typename ToXYZ>
void RunA2BStages(ColorRegisters& reg, const LutRecord& a2b, StageSwitches stages, ToXYZ toXYZ) {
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
    if (stages.matrix && HasMatrix(b2a))
        B2AMatrixStage(reg, b2a);
    if (stages.inTable)
        PcsTableStage(reg.PCSVal, b2a.inTable, b2a.inEntries, b2a.SixteenBitValues());
}

void RunB2A(ColorRegisters& reg, const LutRecord& b2a, StageSwitches stages) {
    RunB2APcsStages(reg, b2a, stages);
    if (!stages.clut)
        PCStoRGB(reg);
    else
        B2AClutStage(reg, b2a);
    if (stages.outTable)
        DeviceTableStage(reg.DevRGB, b2a.outTable, b2a.outEntries, b2a.EightBitValues());
}

bool StagesMissTheirTables(const LutRecord& record, StageSwitches stages) {
    return (stages.matrix && !HasMatrix(record)) || (stages.inTable && record.inEntries <= 0) ||
           (stages.clut && record.gridPoints <= 0) || (stages.outTable && record.outEntries <= 0);
}

}  // namespace huecast
