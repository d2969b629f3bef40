// The rendered view: every pixel device -> A2Bn -> PCS -> B2An -> device through Little CMS with
// interpolation, as a print of the picture through the profile's current tables would come out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/Raster.h"
#include "engine/TagPipelines.h"

namespace huecast {

class RenderedView {
  public:
    // The profile (its current bytes) as input and output of one transform of intent `intent`,
    // 8 bits in and out, no optimisation, no black-point compensation. Throws EngineError when
    // Little CMS refuses the profile or it lacks A2B<intent> or B2A<intent> ("no A2B1 tag: the
    // rendered view needs A2B1 and B2A1").
    // `order`: the byte order of the pixels given to RenderRows (Render takes BGR rasters).
    RenderedView(const std::vector<uint8_t>& profile, int intent,
                 ChannelOrder order = ChannelOrder::kBGR);
    ~RenderedView();
    RenderedView(RenderedView&&) noexcept;
    RenderedView& operator=(RenderedView&&) noexcept;

    // `output` (which may be `input`) takes the rendered picture; the rows are shared out over
    // the cores.
    // Each core keeps the colours it has met, from call to call: one call at a time.
    void Render(const Raster& input, Raster& output) const;
    // Rows [0, rows) of `band` in place, in the order the view was made for, over the cores.
    void RenderRows(Raster& band, int rows) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace huecast
