/*
 * Formats a RoundTripReport two ways: as aligned text that shows each figure before and after, and
 * as one JSON object with the same figures at six decimals. Both read the before and after
 * RoundTripFigures, their per-sector figures and the edit-effect figures. All numbers go through
 * one snprintf helper.
 */
#include "report/ReportText.h"

#include <cstdio>
#include <utility>

namespace huecast {
namespace {

std::string Fixed(double v, int decimals) {
    char text[64];
    // The precision is passed as the argument before the value, so one helper serves both the
    // two-decimal text and the six-decimal JSON.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string Row(const std::string& label, double before, double after) {
    std::string line = "  " + label;
    // The label column is padded to 24 characters so the figures line up under the "before ->
    // after" heading: "  mean" is 6 characters and gets 18 spaces.
    line.resize(24, ' ');
    return line + Fixed(before, 2) + " -> " + Fixed(after, 2) + "\n";
}

std::string LabText(const Lab& lab) {
    return Fixed(lab[0], 2) + " " + Fixed(lab[1], 2) + " " + Fixed(lab[2], 2);
}

// JSON numbers: six decimals, enough for ΔE figures and stable from run to run.
std::string Num(double v) {
    return Fixed(v, 6);
}

std::string LabJson(const Lab& lab) {
    std::string json = "[";
    for (int i = 0; i < 3; ++i)
        json.append(i ? ", " : "").append(Num(lab[i]));
    return json + "]";
}

std::string SectorsJson(const std::array<SectorFigures, kSectorCount>& sectors) {
    std::string json = "{";
    for (int s = 0; s < kSectorCount; ++s) {
        // The sector names become the object's keys, in sector order.
        json += std::string(s ? ", " : "") + "\"" + kSectorNames[s] +
                "\": {\"count\": " + std::to_string(sectors[s].count) +
                ", \"mean\": " + Num(sectors[s].mean) + ", \"max\": " + Num(sectors[s].max) + "}";
    }
    return json + "}";
}

std::string FiguresJson(const RoundTripFigures& f) {
    std::string json = "{\"colors\": " + std::to_string(f.colors) + ", \"mean\": " + Num(f.mean) +
                       ", \"median\": " + Num(f.median) + ", \"p95\": " + Num(f.p95) +
                       ", \"max\": " + Num(f.max) +
                       ", \"neutral_max_abs_a\": " + Num(f.neutralMaxA) +
                       ", \"neutral_max_abs_b\": " + Num(f.neutralMaxB) +
                       ", \"sectors\": " + SectorsJson(f.sectors) + ", \"worst\": [";
    // Each worst colour carries its device RGB, both Lab values and its ΔE.
    for (size_t i = 0; i < f.worst.size(); ++i) {
        const RoundTripColor& c = f.worst[i];
        json += std::string(i ? ", " : "") + "{\"device\": [" + std::to_string(c.device[0]) + ", " +
                std::to_string(c.device[1]) + ", " + std::to_string(c.device[2]) +
                "], \"lab1\": " + LabJson(c.lab1) + ", \"lab2\": " + LabJson(c.lab2) +
                ", \"delta_e\": " + Num(c.deltaE) + "}";
    }
    // neutral_ramp_lab2 holds one Lab triple per entry of neutralRamp.
    json += "], \"neutral_ramp_lab2\": [";
    for (size_t i = 0; i < f.neutralRamp.size(); ++i)
        json += std::string(i ? ", " : "") + LabJson(f.neutralRamp[i]);
    return json + "]}";
}

}  // namespace

std::string ReportAsText(const RoundTripReport& r) {
    const RoundTripFigures &b = r.before, &a = r.after;
    const std::string a2b = IntentTag("A2B", r.intent), b2a = IntentTag("B2A", r.intent);
    // The colour count in the heading is taken from the after figures.
    std::string text = "Round trip " + a2b + " -> " + b2a + " -> " + a2b +
                       " through Little CMS, CIEDE2000 over " + std::to_string(a.colors) +
                       " colours (" + std::to_string(kReportGridSteps) + "^3 grid and " +
                       std::to_string(kNeutralRampSteps) + " neutrals)\n";
    text += "                        before -> after\n";
    text += Row("mean", b.mean, a.mean);
    text += Row("median", b.median, a.median);
    text += Row("95th percentile", b.p95, a.p95);
    text += Row("max", b.max, a.max);
    text += Row("neutral max |a*|", b.neutralMaxA, a.neutralMaxA);
    text += Row("neutral max |b*|", b.neutralMaxB, a.neutralMaxB);
    text += "mean by hue sector:\n";
    for (int s = 0; s < kSectorCount; ++s)
        text += Row(kSectorNames[s], b.sectors[s].mean, a.sectors[s].mean);
    // Pointers to the before and after figures let one loop print both worst-colour lists, with
    // before first.
    for (const auto& [name, figures] : {std::pair{"before", &b}, std::pair{"after", &a}}) {
        text += std::string("worst colours (") + name + "):\n";
        for (const RoundTripColor& c : figures->worst) {
            text += "  RGB " + std::to_string(c.device[0]) + " " + std::to_string(c.device[1]) +
                    " " + std::to_string(c.device[2]) + ": Lab1 " + LabText(c.lab1) + ", Lab2 " +
                    LabText(c.lab2) + ", dE " + Fixed(c.deltaE, 2) + "\n";
        }
    }
    // The edit-effect section has no before/after pair: it gives one mean and max for all colours,
    // then one pair per sector.
    text += "edit effect, " + a2b + "(" + b2a + " before(Lab1)) against " + a2b + "(" + b2a +
            " after(Lab1)):\n";
    text += "  all                   mean " + Fixed(r.effect.mean, 2) + ", max " +
            Fixed(r.effect.max, 2) + "\n";
    // Sector rows are padded to the same 24 columns as Row.
    for (int s = 0; s < kSectorCount; ++s) {
        std::string line = "  " + std::string(kSectorNames[s]);
        line.resize(24, ' ');
        text += line + "mean " + Fixed(r.effect.sectors[s].mean, 2) + ", max " +
                Fixed(r.effect.sectors[s].max, 2) + "\n";
    }
    return text;
}

std::string ReportAsJson(const RoundTripReport& r) {
    // The keys are intent, before, after and edit_effect, and the effect object holds only mean,
    // max and sectors. The string ends with a newline.
    return "{\"intent\": " + std::to_string(r.intent) + ", \"before\": " + FiguresJson(r.before) +
           ", \"after\": " + FiguresJson(r.after) +
           ", \"edit_effect\": {\"mean\": " + Num(r.effect.mean) +
           ", \"max\": " + Num(r.effect.max) + ", \"sectors\": " + SectorsJson(r.effect.sectors) +
           "}}\n";
}

}  // namespace huecast
