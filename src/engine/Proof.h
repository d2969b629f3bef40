// The proof: a picture as it will print. Its colours, taken as what they mean in their own
// profile, go through the printer profile's B2An to the device and back through its A2Bn, then to
// sRGB for the screen; where the print misses the intended colour by more than a limit, the
// pixel can be painted a flat warning grey.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/Raster.h"
#include "engine/TagPipelines.h"

namespace huecast {

inline constexpr double kDefaultGamutWarning = 2.0;  // CIEDE2000
inline constexpr uint8_t kGamutWarningGrey = 128;

// What a proof found, summed over the pixels it has converted.
struct ProofFigures {
    int64_t pixels = 0;
    int64_t outOfGamut = 0;  // printed more than the limit (default 2) from what they mean
    double sumDeltaE = 0;    // CIEDE2000 between intended and printed colour

    double meanDeltaE() const { return pixels > 0 ? sumDeltaE / static_cast<double>(pixels) : 0; }
    void Add(const ProofFigures& other) {
        pixels += other.pixels;
        outOfGamut += other.outOfGamut;
        sumDeltaE += other.sumDeltaE;
    }
};

// The picture's side of a proof: what its pixels mean, through its own RGB profile to Lab (D50)
// with intent `intent`. No edit of the printer changes it, so a window keeps it, and the colours
// it gives, while the printer's tables change. Safe to use from several threads at once.
class ProofSource {
  public:
    // `profile` empty: sRGB. `order`: the byte order of the pixels given. Throws EngineError
    // "the picture's profile: Little CMS cannot open it" or "...: its device space is not RGB".
    ProofSource(const std::vector<uint8_t>& profile, int intent,
                ChannelOrder order = ChannelOrder::kBGR);
    ~ProofSource();
    ProofSource(ProofSource&&) noexcept;
    ProofSource& operator=(ProofSource&&) noexcept;

    void Intended(const uint8_t* pixels, Lab* lab, int count) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The printer's side: intended Lab through B2A<intent> and A2B<intent> as they are (no
// optimisation, no black-point compensation), then to sRGB for the screen (relative
// colorimetric). Safe to use from several threads at once.
class ProofPrinter {
  public:
    // With `warning`, pixels printed more than it from what they mean are painted grey (128,
    // 128, 128); without, they are only counted, at the default limit. `order`: the byte order
    // of the screen pixels. Throws EngineError as CheckedProfile does ("no A2B1 tag: the proof
    // needs A2B1 and B2A1").
    ProofPrinter(const std::vector<uint8_t>& printer, int intent, std::optional<double> warning,
                 ChannelOrder order = ChannelOrder::kBGR);
    ~ProofPrinter();
    ProofPrinter(ProofPrinter&&) noexcept;
    ProofPrinter& operator=(ProofPrinter&&) noexcept;

    // `count` intended colours as printed, on the screen in `out`, the figures added to
    // `figures`.
    void Print(const Lab* intended, uint8_t* out, int count, ProofFigures& figures) const;
    // The same with each colour's CIEDE2000 in `deltaE` instead of the figures.
    void Print(const Lab* intended, uint8_t* out, double* deltaE, int count) const;
    double limit() const;  // above it a colour is out of gamut

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Proofs rows of pictures in place, over the cores. Each core keeps the colours it has met with
// what they print as, so a colour that comes again (photographs repeat theirs many times) is
// looked up, not computed: the bytes and figures are those of ProofSource and ProofPrinter.
class ProofRows {
  public:
    ProofRows(const ProofSource& source, const ProofPrinter& printer);
    ~ProofRows();
    ProofRows(const ProofRows&) = delete;
    ProofRows& operator=(const ProofRows&) = delete;

    // Rows [0, rows) of `band`, in the order the source and printer were made for.
    ProofFigures Convert(Raster& band, int rows);

  private:
    struct Cache;
    const ProofSource& source_;
    const ProofPrinter& printer_;
    std::vector<std::unique_ptr<Cache>> caches_;  // one per worker
};

// A whole picture's intended colours (ProofSource::Intended), over the cores; and the picture
// they make through `printer`, over the cores, in BGR order.
std::vector<Lab> IntendedColours(const ProofSource& source, const Raster& picture);
struct ProofResult {
    Raster picture;          // sRGB, what the print looks like
    int64_t outOfGamut = 0;  // pixels printed more than the limit from what they mean
    double meanDeltaE = 0;   // CIEDE2000 between intended and printed colour, over the picture
};
ProofResult PrintIntended(const ProofPrinter& printer, const std::vector<Lab>& intended, int width,
                          int height);

// The whole way at once, the picture in BGR order: source then printer.
ProofResult ProofPicture(const std::vector<uint8_t>& printer, const std::vector<uint8_t>& source,
                         int intent, std::optional<double> warning, const Raster& input);

}  // namespace huecast
