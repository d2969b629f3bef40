/*
 * Opens ICC profile bytes in a Little CMS context of its own and refuses, with an EngineError, any
 * profile its later users could not work with: a device space other than RGB, a PCS other than Lab
 * or XYZ, or an A2B/B2A pair for the intent that is missing, unreadable or not three channels in
 * and out. The context's user data is the lastError_ string, which KeepLastError fills, so each
 * refusal can quote the library's latest message.
 */
#include "engine/CheckedProfile.h"

#include "engine/TagPipelines.h"

namespace huecast {
namespace {

// Packs the first four characters big-endian into a tag signature, so the 'A' of "A2B1" lands in
// the top byte; the string needs at least four characters.
cmsTagSignature Signature(const std::string& four) {
    return static_cast<cmsTagSignature>(
        uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 |
        uint32_t(uint8_t(four[2])) << 8 | uint32_t(uint8_t(four[3])));
}

// Little CMS passes the user data given to cmsCreateContext; each message overwrites the one
// before, so only the latest is kept, and with no user data nothing is stored.
void KeepLastError(cmsContext context, cmsUInt32Number, const char* text) {
    if (auto* last = static_cast<std::string*>(cmsGetContextUserData(context)))
        *last = text;
}

}  // namespace

CheckedProfile::CheckedProfile(const std::vector<uint8_t>& bytes, int intent,
                               const std::string& who) {
    context_ = cmsCreateContext(nullptr, lastError_.get());
    if (!context_)
        throw EngineError("Little CMS cannot open this profile: no context");
    cmsSetLogErrorHandlerTHR(context_, KeepLastError);
    profile_ = cmsOpenProfileFromMemTHR(context_, bytes.data(),
                                        static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile_) {
        // An empty message means the library gave no reason of its own.
        const std::string why = lastError_->empty() ? "not a profile" : *lastError_;
        cmsDeleteContext(context_);
        throw EngineError("Little CMS cannot open this profile: " + why);
    }
    // A refusal below leaves the constructor: the destructor does not run, so close here.
    const auto refuse = [this](const std::string& why) {
        cmsCloseProfile(profile_);
        cmsDeleteContext(context_);
        throw EngineError(why);
    };
    if (cmsGetColorSpace(profile_) != cmsSigRgbData)
        refuse("its device space is not RGB");
    const cmsColorSpaceSignature pcs = cmsGetPCS(profile_);
    if (pcs != cmsSigLabData && pcs != cmsSigXYZData)
        refuse("its PCS is neither Lab nor XYZ");
    // Kept so later users know whether PCS values are XYZ rather than Lab.
    xyzPcs_ = pcs == cmsSigXYZData;
    const std::string a2b = IntentTag("A2B", intent), b2a = IntentTag("B2A", intent);
    const std::string pair = who + " needs " + a2b + " and " + b2a;
    for (const std::string& tag : {a2b, b2a}) {
        if (!cmsIsTag(profile_, Signature(tag)))
            refuse("no " + tag + " tag: " + pair);
        auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile_, Signature(tag)));
        if (!pipeline)
            refuse(tag + " cannot be read: " + (lastError_->empty() ? "not a LUT" : *lastError_));
        if (cmsPipelineInputChannels(pipeline) != 3 || cmsPipelineOutputChannels(pipeline) != 3)
            refuse(tag + " does not have 3 input and 3 output channels");
    }
}

CheckedProfile::~CheckedProfile() {
    cmsCloseProfile(profile_);
    cmsDeleteContext(context_);
}

}  // namespace huecast
