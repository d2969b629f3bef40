#include "color/StageTrace.h"

#include "color/Pipelines.h"
#include "common/FormatReal.h"

namespace huecast {
namespace {

std::string Integers(const std::array<uint16_t, 3>& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

std::string Reals(const std::array<double, 3>& v) {
    return FormatReal(v[0]) + " " + FormatReal(v[1]) + " " + FormatReal(v[2]);
}

// The switches of the stages up to and including `count` of the order matrix, in table, clut,
// out table, each as `stages` has it. Running a prefix from the same start shows the registers
// after that stage, without reaching into the pipelines.
StageSwitches Prefix(StageSwitches stages, int count) {
    return {stages.matrix && count >= 1, stages.inTable && count >= 2, stages.clut && count >= 3,
            stages.outTable && count >= 4};
}

}  // namespace

std::vector<std::string> TraceStages(ColorRegisters start, std::array<int, 3> rgb,
                                     const PipelineSetup& setup) {
    for (int ch = 0; ch < 3; ++ch)
        start.DevRGB[ch] = static_cast<uint16_t>((rgb[ch] & 0xFF) << 8);
    std::vector<std::string> lines;
    lines.push_back("A2B start: DevRGB " + Integers(start.DevRGB));
    const StageSwitches a2b = setup.a2bStages;
    if (a2b.matrix) {
        ColorRegisters r = start;
        RunA2BDeviceStages(r, setup.a2b, Prefix(a2b, 1));
        lines.push_back("A2B matrix: DevRGB " + Integers(r.DevRGB));
    }
    if (a2b.inTable) {
        ColorRegisters r = start;
        RunA2BDeviceStages(r, setup.a2b, Prefix(a2b, 2));
        lines.push_back("A2B in table: DevRGB " + Integers(r.DevRGB));
    }
    {
        // The third stage runs always: the CLUT, or the formulas in its place. Its output table
        // is left off here by clearing the fourth switch.
        ColorRegisters r = start;
        RunA2B(r, setup.a2b, Prefix(a2b, 3));
        if (a2b.clut)
            lines.push_back("A2B clut: Lab " + Reals(r.LabVal) + ", PCS " + Reals(r.PCSVal));
        else
            lines.push_back("A2B formulas (" + std::string(r.LabMode ? "Lab" : "XYZ") + "): XYZ " +
                            Reals(r.XYZVal) + ", PCS " + Reals(r.PCSVal));
    }
    ColorRegisters afterA2B = start;
    RunA2B(afterA2B, setup.a2b, a2b);
    if (a2b.outTable)
        lines.push_back("A2B out table: PCS " + Reals(afterA2B.PCSVal));

    const StageSwitches b2a = setup.b2aStages;
    if (b2a.matrix) {
        ColorRegisters r = afterA2B;
        RunB2APcsStages(r, setup.b2a, Prefix(b2a, 1));
        lines.push_back("B2A matrix: PCS " + Reals(r.PCSVal));
    }
    if (b2a.inTable) {
        ColorRegisters r = afterA2B;
        RunB2APcsStages(r, setup.b2a, Prefix(b2a, 2));
        lines.push_back("B2A in table: PCS " + Reals(r.PCSVal));
    }
    {
        ColorRegisters r = afterA2B;
        RunB2A(r, setup.b2a, Prefix(b2a, 3));
        if (b2a.clut)
            lines.push_back("B2A clut: DevRGB " + Integers(r.DevRGB));
        else
            lines.push_back("B2A formulas (" + std::string(r.LabMode ? "Lab" : "XYZ") + "): XYZ " +
                            Reals(r.XYZVal) + ", DevRGB " + Integers(r.DevRGB));
    }
    ColorRegisters result = afterA2B;
    RunB2A(result, setup.b2a, b2a);
    if (b2a.outTable)
        lines.push_back("B2A out table: DevRGB " + Integers(result.DevRGB));
    lines.push_back("Result RGB " + std::to_string(result.DevRGB[0] >> 8) + " " +
                    std::to_string(result.DevRGB[1] >> 8) + " " +
                    std::to_string(result.DevRGB[2] >> 8));
    return lines;
}

}  // namespace huecast
