// Inside the engine: a profile opened by Little CMS in a context of its own, which keeps the
// library's last message, with what every use of its LUT tags needs checked first.
#pragma once

#include <lcms2.h>

#include <memory>
#include <string>
#include <vector>

namespace huecast {

class CheckedProfile {
  public:
    // Throws EngineError when Little CMS refuses the bytes ("Little CMS cannot open this
    // profile: ..."), when the device space is not RGB or the PCS neither Lab nor XYZ, or when
    // A2B<intent> or B2A<intent> is missing or not a 3 -> 3 LUT ("no A2B1 tag: <who> needs A2B1
    // and B2A1").
    CheckedProfile(const std::vector<uint8_t>& bytes, int intent, const std::string& who);
    ~CheckedProfile();
    CheckedProfile(const CheckedProfile&) = delete;
    CheckedProfile& operator=(const CheckedProfile&) = delete;

    cmsContext context() const { return context_; }
    cmsHPROFILE profile() const { return profile_; }
    // Little CMS's last message in this context ("" when none).
    const std::string& lastError() const { return *lastError_; }
    bool xyzPcs() const { return xyzPcs_; }

  private:
    std::unique_ptr<std::string> lastError_ =
        std::make_unique<std::string>();  // its address is the context's
    cmsContext context_ = nullptr;
    cmsHPROFILE profile_ = nullptr;
    bool xyzPcs_ = false;
};

}  // namespace huecast
