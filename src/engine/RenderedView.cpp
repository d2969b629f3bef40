#include "engine/RenderedView.h"

#include <lcms2.h>

#include <string>

#include "common/ParallelFor.h"
#include "engine/CheckedProfile.h"

namespace huecast {

struct RenderedView::State {
    CheckedProfile checked;
    cmsHTRANSFORM transform = nullptr;  // BGR, for whole rasters
    cmsHTRANSFORM bands = nullptr;      // the order bands come in (the same when BGR)

    State(const std::vector<uint8_t>& bytes, int intent)
        : checked(bytes, intent, "the rendered view") {}
    ~State() {
        if (bands && bands != transform)
            cmsDeleteTransform(bands);
        if (transform)
            cmsDeleteTransform(transform);
    }
};

RenderedView::RenderedView(const std::vector<uint8_t>& profile, int intent, ChannelOrder order)
    : state_(std::make_unique<State>(profile, intent)) {
    State& s = *state_;
    // Without cmsFLAGS_NOCACHE a transform keeps the last colour it converted and may not be
    // shared by threads.
    const auto link = [&s, intent](cmsUInt32Number format) {
        cmsHTRANSFORM t = cmsCreateTransformTHR(
            s.checked.context(), s.checked.profile(), format, s.checked.profile(), format,
            static_cast<cmsUInt32Number>(intent), cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        if (!t)
            throw EngineError("the rendered view cannot link the profile to itself: " +
                              s.checked.lastError());
        return t;
    };
    s.transform = link(TYPE_BGR_8);
    s.bands = order == ChannelOrder::kBGR ? s.transform : link(TYPE_RGB_8);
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

void RenderedView::RenderRows(Raster& band, int rows) const {
    cmsHTRANSFORM transform = state_->bands;
    ParallelFor(rows, 16, HardwareWorkers(), [&](int64_t begin, int64_t end, int) {
        for (int64_t y = begin; y < end; ++y) {
            uint8_t* row = band.row(static_cast<int>(y));
            cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(band.width));
        }
    });
}

}  // namespace huecast
