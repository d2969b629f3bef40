// A profile's device-to-PCS and PCS-to-device tags of one intent (A2Bn and B2An), read by
// Little CMS and evaluated as applications evaluate them: input tables, interpolated CLUT,
// output tables, and the matrix or M curves of the v4 types. Nothing else of the profile (no
// matrix-shaper fallback, no black-point compensation) takes part.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Errors.h"

namespace huecast {

using Lab = std::array<double, 3>;
using Device = std::array<double, 3>;  // each channel 0..1

// The profile cannot be evaluated: what() says why, without the file's name, which the caller
// adds ("no A2B1 tag: the report needs A2B1 and B2A1").
class EngineError : public HueCastError {
  public:
    using HueCastError::HueCastError;
};

class TagPipelines {
  public:
    // Opens `bytes` and reads A2B<intent> and B2A<intent>. Throws EngineError when Little CMS
    // refuses the profile ("Little CMS cannot open this profile: ..."), when either tag is
    // missing ("no A2B1 tag: <who> needs A2B1 and B2A1"), or when the device space is not RGB
    // or the PCS is neither Lab nor XYZ.
    TagPipelines(const std::vector<uint8_t>& bytes, int intent,
                 const std::string& who = "the report");
    ~TagPipelines();
    TagPipelines(TagPipelines&&) noexcept;
    TagPipelines& operator=(TagPipelines&&) noexcept;

    // A2Bn of a device colour; the PCS as CIE Lab (D50), also where the PCS is XYZ.
    Lab ToLab(const Device& device) const;
    // B2An of a Lab colour; device channels 0..1 as the tag gives them.
    Device ToDevice(const Lab& lab) const;

    // Many colours at once, as one call of the engine.
    void ToLab(const Device* device, Lab* lab, size_t count) const;

    // Whether the PCS is XYZ (the tags' tables then hold XYZ; the calls above still speak Lab).
    bool XyzPcs() const;

    // Safe to call from several threads at once: evaluation reads the tags only.

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The four-character signature of intent `intent`'s tag: "A2B1".
std::string IntentTag(const char* prefix, int intent);

}  // namespace huecast
