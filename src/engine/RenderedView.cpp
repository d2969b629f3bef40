#include "engine/RenderedView.h"

#include <lcms2.h>

#include <string>

#include "common/ParallelFor.h"

namespace huecast {
namespace {

void KeepLastError(cmsContext context, cmsUInt32Number, const char* text) {
    if (auto* last = static_cast<std::string*>(cmsGetContextUserData(context)))
        *last = text;
}

}  // namespace

struct RenderedView::State {
    std::string lastError;
    cmsContext context = nullptr;
    cmsHPROFILE profile = nullptr;
    cmsHTRANSFORM transform = nullptr;

    ~State() {
        if (transform)
            cmsDeleteTransform(transform);
        if (profile)
            cmsCloseProfile(profile);
        if (context)
            cmsDeleteContext(context);
    }
};

RenderedView::RenderedView(const std::vector<uint8_t>& profile, int intent)
    : state_(std::make_unique<State>()) {
    // The same checks and messages as every other use of the tags.
    const TagPipelines checked(profile, intent, "the rendered view");
    State& s = *state_;
    s.context = cmsCreateContext(nullptr, &s.lastError);
    if (!s.context)
        throw EngineError("Little CMS cannot open this profile: no context");
    cmsSetLogErrorHandlerTHR(s.context, KeepLastError);
    s.profile = cmsOpenProfileFromMemTHR(s.context, profile.data(),
                                         static_cast<cmsUInt32Number>(profile.size()));
    if (!s.profile)
        throw EngineError("Little CMS cannot open this profile: " + s.lastError);
    // Without cmsFLAGS_NOCACHE a transform keeps the last colour it converted and may not be
    // shared by threads.
    s.transform = cmsCreateTransformTHR(s.context, s.profile, TYPE_BGR_8, s.profile, TYPE_BGR_8,
                                        static_cast<cmsUInt32Number>(intent),
                                        cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    if (!s.transform)
        throw EngineError("the rendered view cannot link the profile to itself: " + s.lastError);
}

RenderedView::~RenderedView() = default;
RenderedView::RenderedView(RenderedView&&) noexcept = default;
RenderedView& RenderedView::operator=(RenderedView&&) noexcept = default;

void RenderedView::Render(const Raster& input, Raster& output) const {
    if (&output != &input) {
        output.width = input.width;
        output.height = input.height;
        output.bytes.resize(input.bytes.size());
    }
    if (input.empty())
        return;
    cmsHTRANSFORM transform = state_->transform;
    ParallelFor(input.height, 16, HardwareWorkers(), [&](int64_t begin, int64_t end, int) {
        for (int64_t y = begin; y < end; ++y)
            cmsDoTransform(transform, input.row(static_cast<int>(y)),
                           output.row(static_cast<int>(y)),
                           static_cast<cmsUInt32Number>(input.width));
    });
}

}  // namespace huecast
