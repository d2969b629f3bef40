// Per-pixel cost of the colour pipelines.
#include <benchmark/benchmark.h>

#include <memory>

#include "color/Pipelines.h"

namespace huecast {
namespace {

// A spread of 8-bit colours, so that branches of the curves and tables are all taken.
std::vector<std::array<uint16_t, 3>> SampleColours() {
    std::vector<std::array<uint16_t, 3>> colours;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                colours.push_back({uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8)});
    return colours;
}

// The slowest combination: every stage off, so both CLUT stages are the formulas.
void BM_A2BThenB2A_AllStagesOff(benchmark::State& state) {
    auto a2b = std::make_unique<LutRecord>();
    auto b2a = std::make_unique<LutRecord>();
    const auto colours = SampleColours();
    ColorRegisters reg;
    reg.LabMode = state.range(0) != 0;
    for (auto _ : state) {
        for (const auto& c : colours) {
            reg.DevRGB = c;
            RunA2B(reg, *a2b, StageSwitches{});
            RunB2A(reg, *b2a, StageSwitches{});
            benchmark::DoNotOptimize(reg.DevRGB);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colours.size()));
}
BENCHMARK(BM_A2BThenB2A_AllStagesOff)->Arg(1)->Arg(0)->ArgName("lab");

}  // namespace
}  // namespace huecast
