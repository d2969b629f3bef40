#include "color/StageTrace.h"

#include "color/Pipelines.h"
#include "color/PixelTest.h"

namespace huecast {
namespace {

// The switches of the stages up to and including `count` of the order matrix, in table, clut,
// out table, each as `stages` has it. Running a prefix from the same start shows the registers
// after that stage, without reaching into the pipelines.
StageSwitches Prefix(StageSwitches stages, int count) {
    return {stages.matrix && count >= 1, stages.inTable && count >= 2, stages.clut && count >= 3,
            stages.outTable && count >= 4};
}

// The A2B stages that run, from `start`; returns the registers after the whole pipeline.
ColorRegisters TraceA2B(const ColorRegisters& start, const PipelineSetup& setup,
                        std::vector<std::string>& lines) {
    lines.push_back("A2B start: DevRGB " + FormatTriple(start.DevRGB));
    const StageSwitches a2b = setup.a2bStages;
    if (a2b.matrix) {
        ColorRegisters r = start;
        RunA2BDeviceStages(r, setup.a2b, Prefix(a2b, 1));
        lines.push_back("A2B matrix: DevRGB " + FormatTriple(r.DevRGB));
    }
    if (a2b.inTable) {
        ColorRegisters r = start;
        RunA2BDeviceStages(r, setup.a2b, Prefix(a2b, 2));
        lines.push_back("A2B in table: DevRGB " + FormatTriple(r.DevRGB));
    }
    {
        // The third stage runs always: the CLUT, or the formulas in its place. Its output table
        // is left off here by clearing the fourth switch.
        ColorRegisters r = start;
        RunA2B(r, setup.a2b, Prefix(a2b, 3));
        if (a2b.clut)
            lines.push_back("A2B clut: Lab " + FormatTriple(r.LabVal) + ", PCS " +
                            FormatTriple(r.PCSVal));
        else
            lines.push_back("A2B formulas (" + std::string(r.LabMode ? "Lab" : "XYZ") + "): XYZ " +
                            FormatTriple(r.XYZVal) + ", PCS " + FormatTriple(r.PCSVal));
    }
    ColorRegisters afterA2B = start;
    RunA2B(afterA2B, setup.a2b, a2b);
    if (a2b.outTable)
        lines.push_back("A2B out table: PCS " + FormatTriple(afterA2B.PCSVal));
    return afterA2B;
}

// The B2A stages that run, from the A2B result; returns the registers after the pipeline.
ColorRegisters TraceB2A(const ColorRegisters& afterA2B, const PipelineSetup& setup,
                        std::vector<std::string>& lines) {
    const StageSwitches b2a = setup.b2aStages;
    if (b2a.matrix) {
        ColorRegisters r = afterA2B;
        RunB2APcsStages(r, setup.b2a, Prefix(b2a, 1));
        lines.push_back("B2A matrix: PCS " + FormatTriple(r.PCSVal));
    }
    if (b2a.inTable) {
        ColorRegisters r = afterA2B;
        RunB2APcsStages(r, setup.b2a, Prefix(b2a, 2));
        lines.push_back("B2A in table: PCS " + FormatTriple(r.PCSVal));
    }
    {
        ColorRegisters r = afterA2B;
        RunB2A(r, setup.b2a, Prefix(b2a, 3));
        if (b2a.clut)
            lines.push_back("B2A clut: DevRGB " + FormatTriple(r.DevRGB));
        else
            lines.push_back("B2A formulas (" + std::string(r.LabMode ? "Lab" : "XYZ") + "): XYZ " +
                            FormatTriple(r.XYZVal) + ", DevRGB " + FormatTriple(r.DevRGB));
    }
    ColorRegisters result = afterA2B;
    RunB2A(result, setup.b2a, b2a);
    if (b2a.outTable)
        lines.push_back("B2A out table: DevRGB " + FormatTriple(result.DevRGB));
    return result;
}

}  // namespace

std::vector<std::string> TraceStages(ColorRegisters start, std::array<int, 3> rgb,
                                     const PipelineSetup& setup) {
    for (int ch = 0; ch < 3; ++ch)
        start.DevRGB[ch] = static_cast<uint16_t>((rgb[ch] & 0xFF) << 8);
    std::vector<std::string> lines;
    const ColorRegisters result = TraceB2A(TraceA2B(start, setup, lines), setup, lines);
    lines.push_back("Result RGB " + std::to_string(result.DevRGB[0] >> 8) + " " +
                    std::to_string(result.DevRGB[1] >> 8) + " " +
                    std::to_string(result.DevRGB[2] >> 8));
    return lines;
}

}  // namespace huecast
