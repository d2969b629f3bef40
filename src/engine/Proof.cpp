#include "engine/Proof.h"

#include <lcms2.h>

#include <memory>
#include <string>

#include "common/ParallelFor.h"
#include "engine/CheckedProfile.h"

namespace huecast {
namespace {

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile OpenSource(cmsContext context, const std::vector<uint8_t>& source) {
    if (source.empty())
        return Profile(cmsCreate_sRGBProfileTHR(context));
    Profile profile(cmsOpenProfileFromMemTHR(context, source.data(),
                                             static_cast<cmsUInt32Number>(source.size())));
    if (!profile)
        throw EngineError("the picture's profile: Little CMS cannot open it");
    if (cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        throw EngineError("the picture's profile: its device space is not RGB");
    return profile;
}

// A chain of profiles as one transform, each link with `intent` but the last one's, no
// black-point compensation, no optimisation, safe to share among threads.
Transform Chain(cmsContext context, std::initializer_list<cmsHPROFILE> profiles, int intent,
                cmsUInt32Number lastIntent, cmsUInt32Number in, cmsUInt32Number out) {
    std::vector<cmsHPROFILE> list(profiles);
    std::vector<cmsUInt32Number> intents(list.size(), static_cast<cmsUInt32Number>(intent));
    if (!intents.empty())
        intents[intents.size() - 1] = lastIntent;
    std::vector<cmsBool> bpc(list.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(list.size(), 0);
    Transform t(cmsCreateExtendedTransform(
        context, static_cast<cmsUInt32Number>(list.size()), list.data(), bpc.data(), intents.data(),
        adaptation.data(), nullptr, 0, in, out, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!t)
        throw EngineError("Little CMS cannot link the picture's profile to the printer's");
    return t;
}

}  // namespace

ProofResult ProofPicture(const std::vector<uint8_t>& printer, const std::vector<uint8_t>& source,
                         int intent, std::optional<double> warning, const Raster& input) {
    const CheckedProfile checked(printer, intent, "the proof");
    const cmsContext context = checked.context();
    const cmsHPROFILE prn = checked.profile();
    const Profile src = OpenSource(context, source);
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    const Profile lab(cmsCreateLab2ProfileTHR(context, nullptr));
    // The printed colour goes to the screen from its Lab: the heavy part, B2An then A2Bn, runs
    // once per pixel.
    const Transform toScreen = Chain(context, {lab.get(), srgb.get()}, INTENT_RELATIVE_COLORIMETRIC,
                                     INTENT_RELATIVE_COLORIMETRIC, TYPE_Lab_DBL, TYPE_BGR_8);
    const Transform printed = Chain(context, {src.get(), prn, prn, lab.get()}, intent,
                                    INTENT_RELATIVE_COLORIMETRIC, TYPE_BGR_8, TYPE_Lab_DBL);
    const Transform intended = Chain(context, {src.get(), lab.get()}, intent,
                                     INTENT_RELATIVE_COLORIMETRIC, TYPE_BGR_8, TYPE_Lab_DBL);

    ProofResult result;
    result.picture.width = input.width;
    result.picture.height = input.height;
    result.picture.bytes.resize(input.bytes.size());
    if (input.empty())
        return result;
    const double limit = warning.value_or(kDefaultGamutWarning);
    const int workers = HardwareWorkers();
    std::vector<int64_t> outside(static_cast<size_t>(workers), 0);
    std::vector<double> sums(static_cast<size_t>(workers), 0);
    ParallelFor(input.height, 8, workers, [&](int64_t begin, int64_t end, int worker) {
        std::vector<cmsCIELab> want(static_cast<size_t>(input.width)),
            got(static_cast<size_t>(input.width));
        for (int64_t y = begin; y < end; ++y) {
            const uint8_t* in = input.row(static_cast<int>(y));
            uint8_t* out = result.picture.row(static_cast<int>(y));
            const auto n = static_cast<cmsUInt32Number>(input.width);
            cmsDoTransform(intended.get(), in, want.data(), n);
            cmsDoTransform(printed.get(), in, got.data(), n);
            cmsDoTransform(toScreen.get(), got.data(), out, n);
            for (int x = 0; x < input.width; ++x) {
                const double dE = cmsCIE2000DeltaE(&want[static_cast<size_t>(x)],
                                                   &got[static_cast<size_t>(x)], 1, 1, 1);
                sums[static_cast<size_t>(worker)] += dE;
                if (dE > limit) {
                    ++outside[static_cast<size_t>(worker)];
                    if (warning)
                        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = kGamutWarningGrey;
                }
            }
        }
    });
    double sum = 0;
    for (int w = 0; w < workers; ++w) {
        result.outOfGamut += outside[static_cast<size_t>(w)];
        sum += sums[static_cast<size_t>(w)];
    }
    result.meanDeltaE = sum / (static_cast<double>(input.width) * input.height);
    return result;
}

}  // namespace huecast
