/*
 * Shows pixels as the printer profile renders them: device RGB through the profile's A2B to the
 * PCS and back through its B2A, in a transform from the profile to itself. Render handles whole
 * BGR rasters and RenderRows handles bands in place, both through RenderThroughCaches, where
 * per-worker ColourCaches convert each colour missing from the cache once per row; caches persist
 * from call to call and are kept apart by byte order.
 */
#include "engine/RenderedView.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/ParallelFor.h"
#include "engine/CheckedProfile.h"
#include "engine/ColourCache.h"

namespace huecast {

// checked is the first member, so ~State deletes the transforms before the profile and context
// they were made in are closed.
struct RenderedView::State {
    CheckedProfile checked;
    cmsHTRANSFORM transform = nullptr;  // BGR, for whole rasters
    cmsHTRANSFORM bands = nullptr;      // the order bands come in (the same when BGR)
    // Per worker, the colours met: kept from call to call, as bands of one picture follow.
    std::vector<std::unique_ptr<ColourCache<std::array<uint8_t, 3>>>> caches, bandCaches;

    State(const std::vector<uint8_t>& bytes, int intent)
        : checked(bytes, intent, "the rendered view") {}
    ~State() {
        // When bands is transform itself it is deleted once, through transform.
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
    // BGR bands share the whole-raster transform; only RGB bands need a second one.
    s.bands = order == ChannelOrder::kBGR ? s.transform : link(TYPE_RGB_8);
}

RenderedView::~RenderedView() = default;
RenderedView::RenderedView(RenderedView&&) noexcept = default;
RenderedView& RenderedView::operator=(RenderedView&&) noexcept = default;

namespace {

void RenderThroughCaches(cmsHTRANSFORM transform,
                         std::vector<std::unique_ptr<ColourCache<std::array<uint8_t, 3>>>>& caches,
                         const Raster& input, Raster& output, int rows) {
    const int workers = HardwareWorkers();
    while (static_cast<int>(caches.size()) < workers)
        caches.push_back(std::make_unique<ColourCache<std::array<uint8_t, 3>>>());
    ParallelFor(rows, 16, workers, [&](int64_t begin, int64_t end, int worker) {
        auto& cache = *caches[static_cast<size_t>(worker)];
        const auto convert = [transform](const uint8_t* pixels, int count,
                                         std::array<uint8_t, 3>* values) {
            // values is written as packed three-byte pixels, which needs a three-byte array to
            // carry no padding.
            static_assert(sizeof(std::array<uint8_t, 3>) == 3);
            cmsDoTransform(transform, pixels, values->data(), static_cast<cmsUInt32Number>(count));
        };
        const auto use = [](const std::array<uint8_t, 3>& value, uint8_t* pixel) {
            std::copy_n(value.data(), 3, pixel);
        };
        for (int64_t y = begin; y < end; ++y) {
            uint8_t* row = output.row(static_cast<int>(y));
            // Rows are copied into the output first and then converted there in place; when input
            // and output are the same raster the copy is skipped.
            if (&output != &input)
                std::copy_n(input.row(static_cast<int>(y)), input.stride(), row);
            ThroughCache(row, output.width, cache, convert, use);
        }
    });
}

}  // namespace

void RenderedView::Render(const Raster& input, Raster& output) const {
    // Output takes the input's size and byte count before any row is written.
    if (&output != &input) {
        output.width = input.width;
        output.height = input.height;
        output.bytes.resize(input.bytes.size());
    }
    // An empty raster converts nothing and creates no caches.
    if (input.empty())
        return;
    RenderThroughCaches(state_->transform, state_->caches, input, output, input.height);
}

void RenderedView::RenderRows(Raster& band, int rows) const {
    // Colours met in the other byte order mean other colours here.
    State& s = *state_;
    // When bands is the BGR transform its colours mean what Render's do, so the two share caches.
    RenderThroughCaches(s.bands, s.bands == s.transform ? s.caches : s.bandCaches, band, band,
                        rows);
}

}  // namespace huecast
