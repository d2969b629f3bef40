#include "engine/TagPipelines.h"

#include "engine/CheckedProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

namespace huecast {
namespace {

double Clamp01(double x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

}  // namespace

std::string IntentTag(const char* prefix, int intent) {
    return std::string(prefix) + char('0' + intent);
}

struct TagPipelines::State {
    CheckedProfile checked;
    cmsHPROFILE lab = nullptr;  // a v2 Lab identity: no black-point compensation is forced
    cmsHTRANSFORM toPcs = nullptr;
    cmsHTRANSFORM toDevice = nullptr;

    State(const std::vector<uint8_t>& bytes, int intent, const std::string& who)
        : checked(bytes, intent, who) {}
    ~State() {
        if (toPcs)
            cmsDeleteTransform(toPcs);
        if (toDevice)
            cmsDeleteTransform(toDevice);
        if (lab)
            cmsCloseProfile(lab);
    }
};

// The tags are read as a colour engine reads them for a transform: Little CMS turns the v2 Lab
// encoding of lut16 tags into its own and interpolates a B2A CLUT fed with Lab trilinearly, as
// every transform of it does. Through a v2 Lab identity with no optimisation, the transforms
// are exactly A2Bn and B2An.
TagPipelines::TagPipelines(const std::vector<uint8_t>& bytes, int intent, const std::string& who)
    : state_(std::make_unique<State>(bytes, intent, who)) {
    State& s = *state_;
    const cmsContext context = s.checked.context();
    const cmsHPROFILE profile = s.checked.profile();
    s.lab = cmsCreateLab2ProfileTHR(context, nullptr);
    const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    const auto unsignedIntent = static_cast<cmsUInt32Number>(intent);
    s.toPcs = cmsCreateTransformTHR(context, profile, TYPE_RGB_DBL, s.lab, TYPE_Lab_DBL,
                                    unsignedIntent, flags);
    if (!s.toPcs)
        throw EngineError(IntentTag("A2B", intent) +
                          " cannot be evaluated: " + s.checked.lastError());
    s.toDevice = cmsCreateTransformTHR(context, s.lab, TYPE_Lab_DBL, profile, TYPE_RGB_DBL,
                                       unsignedIntent, flags);
    if (!s.toDevice)
        throw EngineError(IntentTag("B2A", intent) +
                          " cannot be evaluated: " + s.checked.lastError());
}

TagPipelines::~TagPipelines() = default;
TagPipelines::TagPipelines(TagPipelines&&) noexcept = default;
TagPipelines& TagPipelines::operator=(TagPipelines&&) noexcept = default;

Lab TagPipelines::ToLab(const Device& device) const {
    const double in[3] = {Clamp01(device[0]), Clamp01(device[1]), Clamp01(device[2])};
    cmsCIELab lab;
    cmsDoTransform(state_->toPcs, in, &lab, 1);
    return {lab.L, lab.a, lab.b};
}

void TagPipelines::ToLab(const Device* device, Lab* lab, size_t count) const {
    static_assert(sizeof(Device) == 3 * sizeof(double) && sizeof(Lab) == sizeof(cmsCIELab));
    cmsDoTransform(state_->toPcs, device, lab, static_cast<cmsUInt32Number>(count));
}

bool TagPipelines::XyzPcs() const {
    return state_->checked.xyzPcs();
}

Device TagPipelines::ToDevice(const Lab& lab) const {
    const cmsCIELab in{lab[0], lab[1], lab[2]};
    double out[3];
    cmsDoTransform(state_->toDevice, &in, out, 1);
    return {Clamp01(out[0]), Clamp01(out[1]), Clamp01(out[2])};
}

}  // namespace huecast
