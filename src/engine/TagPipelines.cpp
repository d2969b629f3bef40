#include "engine/TagPipelines.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

namespace huecast {
namespace {

cmsTagSignature Signature(const std::string& four) {
    return static_cast<cmsTagSignature>(
        uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 |
        uint32_t(uint8_t(four[2])) << 8 | uint32_t(uint8_t(four[3])));
}

void KeepLastError(cmsContext context, cmsUInt32Number, const char* text) {
    if (auto* last = static_cast<std::string*>(cmsGetContextUserData(context)))
        *last = text;
}

double Clamp01(double x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

}  // namespace

std::string IntentTag(const char* prefix, int intent) {
    return std::string(prefix) + char('0' + intent);
}

struct TagPipelines::State {
    std::string lastError;
    cmsContext context = nullptr;
    cmsHPROFILE profile = nullptr;
    cmsHPROFILE lab = nullptr;  // a v2 Lab identity: no black-point compensation is forced
    cmsHTRANSFORM toPcs = nullptr;
    cmsHTRANSFORM toDevice = nullptr;
    bool xyzPcs = false;

    ~State() {
        if (toPcs)
            cmsDeleteTransform(toPcs);
        if (toDevice)
            cmsDeleteTransform(toDevice);
        if (lab)
            cmsCloseProfile(lab);
        if (profile)
            cmsCloseProfile(profile);
        if (context)
            cmsDeleteContext(context);
    }

    [[noreturn]] void Refuse(const std::string& why) const { throw EngineError(why); }

    void RequireLut(const std::string& tag, const std::string& pair) const {
        if (!cmsIsTag(profile, Signature(tag)))
            Refuse("no " + tag + " tag: " + pair);
        auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, Signature(tag)));
        if (!pipeline)
            Refuse(tag + " cannot be read: " + (lastError.empty() ? "not a LUT" : lastError));
        if (cmsPipelineInputChannels(pipeline) != 3 || cmsPipelineOutputChannels(pipeline) != 3)
            Refuse(tag + " does not have 3 input and 3 output channels");
    }
};

// The tags are read as a colour engine reads them for a transform: Little CMS turns the v2 Lab
// encoding of lut16 tags into its own and interpolates a B2A CLUT fed with Lab trilinearly, as
// every transform of it does. Through a v2 Lab identity with no optimisation, the transforms
// are exactly A2Bn and B2An.
TagPipelines::TagPipelines(const std::vector<uint8_t>& bytes, int intent, const std::string& who)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.context = cmsCreateContext(nullptr, &s.lastError);
    if (!s.context)
        s.Refuse("Little CMS cannot open this profile: no context");
    cmsSetLogErrorHandlerTHR(s.context, KeepLastError);
    s.profile = cmsOpenProfileFromMemTHR(s.context, bytes.data(),
                                         static_cast<cmsUInt32Number>(bytes.size()));
    if (!s.profile)
        s.Refuse("Little CMS cannot open this profile: " +
                 (s.lastError.empty() ? "not a profile" : s.lastError));
    if (cmsGetColorSpace(s.profile) != cmsSigRgbData)
        s.Refuse("its device space is not RGB");
    const cmsColorSpaceSignature pcs = cmsGetPCS(s.profile);
    if (pcs != cmsSigLabData && pcs != cmsSigXYZData)
        s.Refuse("its PCS is neither Lab nor XYZ");
    const std::string a2b = IntentTag("A2B", intent), b2a = IntentTag("B2A", intent);
    const std::string pair = who + " needs " + a2b + " and " + b2a;
    s.xyzPcs = pcs == cmsSigXYZData;
    s.RequireLut(a2b, pair);
    s.RequireLut(b2a, pair);
    s.lab = cmsCreateLab2ProfileTHR(s.context, nullptr);
    const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    const auto unsignedIntent = static_cast<cmsUInt32Number>(intent);
    s.toPcs = cmsCreateTransformTHR(s.context, s.profile, TYPE_RGB_DBL, s.lab, TYPE_Lab_DBL,
                                    unsignedIntent, flags);
    if (!s.toPcs)
        s.Refuse(a2b + " cannot be evaluated: " + s.lastError);
    s.toDevice = cmsCreateTransformTHR(s.context, s.lab, TYPE_Lab_DBL, s.profile, TYPE_RGB_DBL,
                                       unsignedIntent, flags);
    if (!s.toDevice)
        s.Refuse(b2a + " cannot be evaluated: " + s.lastError);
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
    return state_->xyzPcs;
}

Device TagPipelines::ToDevice(const Lab& lab) const {
    const cmsCIELab in{lab[0], lab[1], lab[2]};
    double out[3];
    cmsDoTransform(state_->toDevice, &in, out, 1);
    return {Clamp01(out[0]), Clamp01(out[1]), Clamp01(out[2])};
}

}  // namespace huecast
