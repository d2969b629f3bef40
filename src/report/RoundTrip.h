// The round-trip report: how the profile's A2B0 and B2A0 behave as applications evaluate them,
// with interpolation in a colour engine (Little CMS), on the current bytes (unsaved edits
// included). Figures are CIEDE2000 colour differences.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "engine/TagPipelines.h"
#include "profile/ProfileStore.h"

namespace huecast {

// The seven groups the figures are split into: the generator's six hue sectors (the nearest
// hue centre of Lab1's hue) and the neutrals (chroma of Lab1 below kNeutralChroma).
inline constexpr int kSectorCount = 7;
inline constexpr const char* kSectorNames[kSectorCount] = {"Yellow", "Red",   "Magenta", "Blue",
                                                           "Cyan",   "Green", "neutral"};
inline constexpr double kNeutralChroma = 5.0;
inline constexpr int kReportGridSteps = 17;  // device grid per channel
inline constexpr int kNeutralRampSteps = 33;

struct RoundTripColor {
    std::array<int, 3> device{};  // 8-bit device colour c
    Lab lab1{}, lab2{};           // A2B0(c), A2B0(B2A0(A2B0(c)))
    double deltaE = 0;            // CIEDE2000(lab1, lab2)
};

struct SectorFigures {
    int count = 0;
    double mean = 0, max = 0;
};

struct RoundTripFigures {
    int colors = 0;  // 17^3 grid colours plus the 33-step neutral ramp
    double mean = 0, median = 0, p95 = 0, max = 0;
    std::vector<RoundTripColor> worst;        // the ten largest differences, largest first
    double neutralMaxA = 0, neutralMaxB = 0;  // largest |a*| and |b*| of the ramp's Lab2
    std::vector<Lab> neutralRamp;             // Lab2 of the ramp, black to white
    std::array<SectorFigures, kSectorCount> sectors{};
    std::vector<double> deltas;  // every colour's difference, for the histogram
};

// How far an edit of B2A0 moves colours: CIEDE2000 between A2B0(B2A0_before(Lab1)) and
// A2B0(B2A0_after(Lab1)) over the device grid's Lab1, with A2B0 and Lab1 from "before".
struct EditEffect {
    double mean = 0, max = 0;
    std::array<SectorFigures, kSectorCount> sectors{};
};

struct RoundTripReport {
    int intent = 0;  // the pair reported: A2B<intent> and B2A<intent>
    RoundTripFigures before, after;
    EditEffect effect;
};

// The profile cannot be reported: what() says why ("Little CMS cannot open this profile: <its
// message>", "no A2B1 tag: the report needs A2B1 and B2A1", "its device space is not RGB").
class ReportError : public HueCastError {
  public:
    using HueCastError::HueCastError;
    // From ComputeReport: whether the refusal is about the profile before the edit (else after).
    bool aboutBefore() const { return aboutBefore_; }
    void MarkAboutBefore() { aboutBefore_ = true; }

  private:
    bool aboutBefore_ = false;
};

// The profile's bytes with both records encoded into a copy of its buffer: what a save would
// write, without writing anything.
std::vector<uint8_t> CurrentProfileBytes(const ProfileStore& store);

// The figures of one profile's A2B<intent> and B2A<intent>. Throws ReportError.
RoundTripFigures ComputeRoundTrip(const std::vector<uint8_t>& profile, int intent);

// Both profiles' figures and the edit's effect. Throws ReportError.
RoundTripReport ComputeReport(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              int intent);

// After a formulas build: when the round trip of intent 0 got worse by more than 2 CIEDE2000
// on the mean, the line the log shows ("Build Table on the formulas made the round trip worse:
// mean 0.59 -> 22.80 ..."); otherwise, or when the profile cannot be reported, nothing.
std::optional<std::string> RoundTripWorseNote(const std::vector<uint8_t>& before,
                                              const std::vector<uint8_t>& after);

}  // namespace huecast
