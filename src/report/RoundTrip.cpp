/*
 * Measures how well a profile's A2B and B2A tags of one intent invert each other, with Little CMS
 * evaluating them. Engine opens the tag pair once. FiguresOf then sends a fixed sample set (a
 * 17-step RGB grid, then a 33-step grey ramp) from device to Lab, back to device and to Lab again,
 * and reduces the CIEDE2000 differences to overall statistics, hue-sector figures, the ramp's
 * neutrality and the ten worst colours. ComputeReport does this for the profile before and after
 * an edit. It then measures the edit alone by running the grid through the old A2B around both the
 * old and the new B2A.
 */
#include "report/RoundTrip.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <numeric>

#include "engine/TagPipelines.h"
#include "profile/LutCodec.h"

namespace huecast {
namespace {

// The tags of one intent as applications evaluate them; device values leave B2An quantised to
// 16 bits, as an application stores them.
class Engine {
  public:
    // Any EngineError raised while opening the tags comes out as a ReportError with the same
    // message.
    Engine(const std::vector<uint8_t>& bytes, int intent) : tags_(Open(bytes, intent)) {}

    std::vector<Lab> ToLab(const std::vector<Device>& device) const {
        std::vector<Lab> lab(device.size());
        for (size_t i = 0; i < device.size(); ++i)
            lab[i] = tags_.ToLab(device[i]);
        return lab;
    }
    std::vector<Device> ToDevice(const std::vector<Lab>& lab) const {
        std::vector<Device> device(lab.size());
        for (size_t i = 0; i < lab.size(); ++i) {
            const Device d = tags_.ToDevice(lab[i]);
            for (int ch = 0; ch < 3; ++ch)
                device[i][ch] = std::round(d[ch] * 65535) / 65535;
        }
        return device;
    }

  private:
    static TagPipelines Open(const std::vector<uint8_t>& bytes, int intent) {
        try {
            return TagPipelines(bytes, intent);
        } catch (const EngineError& e) {
            throw ReportError(e.what());
        }
    }

    TagPipelines tags_;
};

double DeltaE2000(const Lab& x, const Lab& y) {
    const cmsCIELab a{x[0], x[1], x[2]}, b{y[0], y[1], y[2]};
    return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
}

// The nearest of the generator's hue centres (hue measured from +b towards +a, Yellow at 0,
// one sixth of a turn apart), or the neutral group.
int SectorOf(const Lab& lab) {
    // Chroma below kNeutralChroma goes to the last group, index 6, before any hue angle is taken.
    if (std::hypot(lab[1], lab[2]) < kNeutralChroma)
        return kSectorCount - 1;
    double turn = std::atan2(lab[1], lab[2]) / (2 * std::numbers::pi);
    if (turn < 0)
        turn += 1;
    // With a* = b* = 10 the turn is 0.125, and 0.125 × 6 = 0.75 rounds to sector 1. A turn of 0.95
    // gives 5.7, which rounds to 6, and % 6 folds it back to sector 0.
    return static_cast<int>(std::lround(turn * 6)) % 6;
}

struct Samples {
    std::vector<std::array<int, 3>> colors;
    size_t gridCount = 0;  // the first gridCount are the device grid, the rest the ramp
};

// Grid first, then the ramp, so gridCount marks where the ramp starts. A channel takes 255·i/16
// rounded (i = 1 gives 16), so each runs from 0 to 255. That makes 17³ = 4913 grid colours plus 33
// greys, 4946 samples in all.
Samples ReportColors() {
    Samples s;
    const auto step = [](int i, int steps) {
        return static_cast<int>(std::lround(255.0 * i / (steps - 1)));
    };
    for (int r = 0; r < kReportGridSteps; ++r)
        for (int g = 0; g < kReportGridSteps; ++g)
            for (int b = 0; b < kReportGridSteps; ++b)
                s.colors.push_back({step(r, kReportGridSteps), step(g, kReportGridSteps),
                                    step(b, kReportGridSteps)});
    s.gridCount = s.colors.size();
    for (int i = 0; i < kNeutralRampSteps; ++i) {
        const int v = step(i, kNeutralRampSteps);
        s.colors.push_back({v, v, v});
    }
    return s;
}

std::vector<Device> On16Bits(const std::vector<std::array<int, 3>>& colors) {
    std::vector<Device> device;
    device.reserve(colors.size());
    for (const auto& c : colors)
        device.push_back({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
    return device;
}

// Sorts its own copy, so callers may pass unsorted values. With five values and q = 0.95, at =
// 3.8, and the result is sorted[3] + 0.8·(sorted[4] − sorted[3]). Capping above at size − 1 lets q
// = 1 return the last value.
double Quantile(std::vector<double> sorted, double q) {
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty())
        return 0;
    // Linear between the closest ranks, as spreadsheets and numpy do by default.
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(at));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

void AddToSector(SectorFigures& sector, double deltaE) {
    sector.mean += deltaE;  // a sum until FinishSectors
    sector.max = std::max(sector.max, deltaE);
    ++sector.count;
}

void FinishSectors(std::array<SectorFigures, kSectorCount>& sectors) {
    for (auto& s : sectors)
        if (s.count > 0)
            s.mean /= s.count;
}

}  // namespace

// Works on a copy, so the store keeps its bytes. Only decoded records are re-encoded. resize then
// cuts the bytes to ProfileSize or pads them with zeros, and a negative size gives an empty
// vector.
std::vector<uint8_t> CurrentProfileBytes(const ProfileStore& store) {
    ProfileBuffer copy = store.buffer;
    if (store.a2b.Decoded())
        EncodeLut(store.a2b, copy);
    if (store.b2a.Decoded())
        EncodeLut(store.b2a, copy);
    copy.bytes.resize(static_cast<size_t>(std::max(0, copy.ProfileSize)));
    return copy.bytes;
}

// The figures of the tags `engine` evaluates.
RoundTripFigures FiguresOf(const Engine& engine) {
    const Samples samples = ReportColors();
    const std::vector<Lab> lab1 = engine.ToLab(On16Bits(samples.colors));
    // lab2 takes lab1 through B2A, with 16-bit rounding, and back through A2B, so each difference
    // is that colour's round-trip error.
    const std::vector<Lab> lab2 = engine.ToLab(engine.ToDevice(lab1));

    RoundTripFigures f;
    f.colors = static_cast<int>(samples.colors.size());
    std::vector<RoundTripColor> all;
    for (size_t i = 0; i < samples.colors.size(); ++i) {
        const double dE = DeltaE2000(lab1[i], lab2[i]);
        all.push_back({samples.colors[i], lab1[i], lab2[i], dE});
        f.deltas.push_back(dE);
        AddToSector(f.sectors[SectorOf(lab1[i])], dE);
        if (i >= samples.gridCount) {
            f.neutralRamp.push_back(lab2[i]);
            f.neutralMaxA = std::max(f.neutralMaxA, std::abs(lab2[i][1]));
            f.neutralMaxB = std::max(f.neutralMaxB, std::abs(lab2[i][2]));
        }
    }
    FinishSectors(f.sectors);
    f.mean = std::accumulate(f.deltas.begin(), f.deltas.end(), 0.0) /
             static_cast<double>(f.deltas.size());
    f.median = Quantile(f.deltas, 0.5);
    f.p95 = Quantile(f.deltas, 0.95);
    f.max = *std::max_element(f.deltas.begin(), f.deltas.end());
    // A stable sort keeps equal differences in sample order, so the ten worst always come out the
    // same.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& x, const auto& y) { return x.deltaE > y.deltaE; });
    f.worst.assign(all.begin(), all.begin() + std::min<size_t>(10, all.size()));
    return f;
}

std::optional<std::string> RoundTripWorseNote(const std::vector<uint8_t>& before,
                                              const std::vector<uint8_t>& after) {
    try {
        // Only intent 0 is compared. A mean that rises by 2 or less, or falls, gives no note; 0.59
        // → 22.80 gives one.
        const double was = ComputeRoundTrip(before, 0).mean, now = ComputeRoundTrip(after, 0).mean;
        if (now - was <= 2)
            return std::nullopt;
        char text[200];
        std::snprintf(
            text, sizeof text,
            "Build Table on the formulas made the round trip worse: mean %.2f -> %.2f (CIEDE2000); "
            "the profile and device bases keep what the device does",
            was, now);
        return std::string(text);
    } catch (const ReportError&) {
        return std::nullopt;
    }
}

RoundTripFigures ComputeRoundTrip(const std::vector<uint8_t>& profile, int intent) {
    return FiguresOf(Engine(profile, intent));
}

RoundTripReport ComputeReport(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              int intent) {
    RoundTripReport report;
    report.intent = intent;
    // "after" is opened first, so a refusal of it propagates unmarked. For "before", throw;
    // rethrows the same caught object, so the mark reaches the caller's aboutBefore().
    const Engine now(after, intent);
    const Engine was = [&] {
        try {
            return Engine(before, intent);
        } catch (ReportError& e) {
            e.MarkAboutBefore();
            throw;
        }
    }();
    report.before = FiguresOf(was);
    report.after = FiguresOf(now);

    // Both paths return through the old A2B, so the difference comes from B2A alone; an unchanged
    // B2A gives 0 everywhere. The ramp is left out.
    const Samples samples = ReportColors();
    const std::vector<std::array<int, 3>> grid(samples.colors.begin(),
                                               samples.colors.begin() + samples.gridCount);
    const std::vector<Lab> lab1 = was.ToLab(On16Bits(grid));
    const std::vector<Lab> throughBefore = was.ToLab(was.ToDevice(lab1));
    const std::vector<Lab> throughAfter = was.ToLab(now.ToDevice(lab1));
    double sum = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const double dE = DeltaE2000(throughBefore[i], throughAfter[i]);
        sum += dE;
        report.effect.max = std::max(report.effect.max, dE);
        AddToSector(report.effect.sectors[SectorOf(lab1[i])], dE);
    }
    report.effect.mean = grid.empty() ? 0 : sum / static_cast<double>(grid.size());
    FinishSectors(report.effect.sectors);
    return report;
}

}  // namespace huecast
