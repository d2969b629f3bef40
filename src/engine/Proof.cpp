/*
 * Builds a soft proof in two halves: ProofSource turns picture pixels into intended Lab through
 * their own profile, and ProofPrinter sends that Lab through the printer profile out and back,
 * scores each colour by CIEDE2000 against its intent, and encodes the result to screen sRGB or
 * paints it warning grey. ProofRows joins the two per band with a per-worker ColourCache, while
 * IntendedColours and PrintIntended split the same work so a whole picture's intended colours can
 * be kept and printed again. OverRows gives each worker its own ProofFigures and sums them
 * afterwards.
 */
#include "engine/Proof.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "common/ParallelFor.h"
#include "engine/CheckedProfile.h"
#include "engine/ColourCache.h"
#include "engine/DeltaE2000.h"

namespace huecast {
namespace {

// Deleters so unique_ptr can own Little CMS handles held as void pointers; contexts need the cast
// because cmsContext is a pointer type of its own.
struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
struct ContextDeleter {
    void operator()(void* c) const { cmsDeleteContext(static_cast<cmsContext>(c)); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;
using Context = std::unique_ptr<void, ContextDeleter>;

// Lab arrays go to transforms formatted TYPE_Lab_DBL, which read and write cmsCIELab, so the two
// must share a layout.
static_assert(sizeof(Lab) == sizeof(cmsCIELab));

// A chain of profiles as one transform, every link with `intent`, no black-point compensation,
// no optimisation, safe to share among threads.
Transform Chain(cmsContext context, std::initializer_list<cmsHPROFILE> profiles, int intent,
                cmsUInt32Number in, cmsUInt32Number out) {
    // cmsCreateExtendedTransform takes one intent, black-point flag and adaptation state per
    // profile in the chain, so each array matches the list's length.
    std::vector<cmsHPROFILE> list(profiles);
    std::vector<cmsUInt32Number> intents(list.size(), static_cast<cmsUInt32Number>(intent));
    std::vector<cmsBool> bpc(list.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(list.size(), 0);
    // cmsFLAGS_NOCACHE drops the transform's memory of its last colour, which is what lets several
    // threads call cmsDoTransform on it at once; cmsFLAGS_NOOPTIMIZE keeps the profiles' tables
    // from being merged or resampled.
    Transform t(cmsCreateExtendedTransform(
        context, static_cast<cmsUInt32Number>(list.size()), list.data(), bpc.data(), intents.data(),
        adaptation.data(), nullptr, 0, in, out, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!t)
        throw EngineError("Little CMS cannot link the picture's profile to the printer's");
    return t;
}

// Also the size of the stack buffers in both Print overloads, so no chunk may exceed it.
constexpr int kChunk = 256;  // pixels handed to Little CMS at a time

// Lab (D50) to 8-bit sRGB as Little CMS's own sRGB profile shows it, relative colorimetric: its
// D50 colorants inverted, and its tone curve inverted once into a table, which a proof refresh
// would otherwise evaluate, with a power, three times a pixel.
class ScreenEncoder {
  public:
    explicit ScreenEncoder(cmsContext context) {
        const Profile srgb(cmsCreate_sRGBProfileTHR(context));
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                         cmsSigBlueColorantTag};
        double m[3][3];
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), tags[c]));
            if (xyz == nullptr)
                throw EngineError("Little CMS gives no sRGB colorants");
            m[0][c] = xyz->X;
            m[1][c] = xyz->Y;
            m[2][c] = xyz->Z;
        }
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Adjugate entries: inverse_[r][c] is the cofactor of m[c][r] over the
                // determinant. For r = 0, c = 0 the indices pick rows 1, 2 and columns 1, 2,
                // giving m11 m22 - m12 m21.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inverse_[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
        // Only the red curve is read; it serves all three channels.
        const auto* trc = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), cmsSigRedTRCTag));
        if (trc == nullptr)
            throw EngineError("Little CMS gives no sRGB tone curve");
        cmsToneCurve* reversed = cmsReverseToneCurve(trc);
        if (reversed == nullptr)
            throw EngineError("Little CMS cannot reverse the sRGB tone curve");
        // kSteps + 1 samples cover linear 0 to 1 inclusive, so entry kSteps holds the value for
        // full intensity.
        for (int i = 0; i <= kSteps; ++i)
            encode_[static_cast<size_t>(i)] =
                255.0 * cmsEvalToneCurveFloat(reversed, static_cast<float>(i) / kSteps);
        cmsFreeToneCurve(reversed);
    }

    // One colour's blue, green and red (or red, green, blue) bytes.
    void Encode(const Lab& lab, uint8_t* out, bool bgr) const {
        const cmsCIELab in{lab[0], lab[1], lab[2]};
        cmsCIEXYZ xyz;
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &in);
        uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            const double linear =
                inverse_[c][0] * xyz.X + inverse_[c][1] * xyz.Y + inverse_[c][2] * xyz.Z;
            // Linear interpolation in the table. The index is capped one below kSteps so i + 1
            // stays inside: at linear 1, at = 4096, i = 4095 and f = 1, which reads entry 4096
            // exactly.
            const double at = std::clamp(linear, 0.0, 1.0) * kSteps;
            const int i = std::min(static_cast<int>(at), kSteps - 1);
            const double f = at - i;
            const double v =
                encode_[static_cast<size_t>(i)] * (1 - f) + encode_[static_cast<size_t>(i) + 1] * f;
            rgb[c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
        // Red and blue swap for BGR; green stays in the middle either way.
        out[0] = rgb[bgr ? 2 : 0];
        out[1] = rgb[1];
        out[2] = rgb[bgr ? 0 : 2];
    }

  private:
    static constexpr int kSteps = 4096;
    double inverse_[3][3];
    std::array<double, kSteps + 1> encode_;
};

}  // namespace

// The context is declared before the transform, so the transform is destroyed first and never
// outlives the context it was made in.
struct ProofSource::State {
    Context context{cmsCreateContext(nullptr, nullptr)};
    Transform intended;
};

ProofSource::ProofSource(const std::vector<uint8_t>& source, int intent, ChannelOrder order)
    : state_(std::make_unique<State>()) {
    const auto context = static_cast<cmsContext>(state_->context.get());
    if (context == nullptr)
        throw EngineError("Little CMS cannot start");
    Profile src;
    // No picture profile means Little CMS's built-in sRGB.
    if (source.empty()) {
        src.reset(cmsCreate_sRGBProfileTHR(context));
    } else {
        src.reset(cmsOpenProfileFromMemTHR(context, source.data(),
                                           static_cast<cmsUInt32Number>(source.size())));
        if (!src)
            throw EngineError("the picture's profile: Little CMS cannot open it");
        if (cmsGetColorSpace(src.get()) != cmsSigRgbData)
            throw EngineError("the picture's profile: its device space is not RGB");
    }
    const Profile lab(cmsCreateLab2ProfileTHR(context, nullptr));
    // Picture RGB to v2 Lab; the output format writes doubles, so Intended fills one Lab per
    // pixel.
    state_->intended = Chain(context, {src.get(), lab.get()}, intent,
                             order == ChannelOrder::kBGR ? TYPE_BGR_8 : TYPE_RGB_8, TYPE_Lab_DBL);
}

ProofSource::~ProofSource() = default;
ProofSource::ProofSource(ProofSource&&) noexcept = default;
ProofSource& ProofSource::operator=(ProofSource&&) noexcept = default;

void ProofSource::Intended(const uint8_t* pixels, Lab* lab, int count) const {
    cmsDoTransform(state_->intended.get(), pixels, lab, static_cast<cmsUInt32Number>(count));
}

// checked comes first, so printed, made in its context, is destroyed before its profile and
// context close.
struct ProofPrinter::State {
    CheckedProfile checked;
    double limit = kDefaultGamutWarning;
    bool paint = false;
    bool bgr = true;
    Transform printed;
    std::unique_ptr<ScreenEncoder> screen;

    State(const std::vector<uint8_t>& printer, int intent)
        : checked(printer, intent, "the proof") {}
};

ProofPrinter::ProofPrinter(const std::vector<uint8_t>& printer, int intent,
                           std::optional<double> warning, ChannelOrder order)
    : state_(std::make_unique<State>(printer, intent)) {
    State& s = *state_;
    // Without a warning the default limit is still used for counting, but nothing is painted.
    s.limit = warning.value_or(kDefaultGamutWarning);
    s.paint = warning.has_value();
    s.bgr = order == ChannelOrder::kBGR;
    const cmsContext context = s.checked.context();
    const cmsHPROFILE prn = s.checked.profile();
    // Through v2 Lab identities, whose version forces no black-point compensation: the
    // printer's tables both ways and nothing else.
    const Profile lab(cmsCreateLab2ProfileTHR(context, nullptr));
    // A profile between two others in a chain is taken first as output, then as input, so the
    // first printer link applies B2A and the second A2B.
    s.printed =
        Chain(context, {lab.get(), prn, prn, lab.get()}, intent, TYPE_Lab_DBL, TYPE_Lab_DBL);
    s.screen = std::make_unique<ScreenEncoder>(context);
}

ProofPrinter::~ProofPrinter() = default;
ProofPrinter::ProofPrinter(ProofPrinter&&) noexcept = default;
ProofPrinter& ProofPrinter::operator=(ProofPrinter&&) noexcept = default;

double ProofPrinter::limit() const {
    return state_->limit;
}

// Works in chunks of kChunk so the printed Lab fits a stack buffer; each colour's CIEDE2000 is
// stored whether or not it is painted.
void ProofPrinter::Print(const Lab* intended, uint8_t* out, double* deltaE, int count) const {
    const State& s = *state_;
    Lab printed[kChunk];
    for (int done = 0; done < count; done += kChunk) {
        const int n = std::min(kChunk, count - done);
        const Lab* want = intended + done;
        uint8_t* to = out + 3 * static_cast<size_t>(done);
        cmsDoTransform(s.printed.get(), want, printed, static_cast<cmsUInt32Number>(n));
        for (int x = 0; x < n; ++x) {
            const double dE = DeltaE2000(want[x], printed[x]);
            deltaE[done + x] = dE;
            // Painting needs a warning to have been given and a difference strictly above the
            // limit; a colour exactly at the limit is encoded normally.
            if (s.paint && dE > s.limit)
                to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = kGamutWarningGrey;
            else
                s.screen->Encode(printed[x], to + 3 * x, s.bgr);
        }
    }
}

void ProofPrinter::Print(const Lab* intended, uint8_t* out, int count,
                         ProofFigures& figures) const {
    // Chunks again, so the per-chunk deltaE buffer never overflows; each inner Print call then
    // runs a single chunk.
    double deltaE[kChunk];
    for (int done = 0; done < count; done += kChunk) {
        const int n = std::min(kChunk, count - done);
        Print(intended + done, out + 3 * static_cast<size_t>(done), deltaE, n);
        for (int x = 0; x < n; ++x) {
            figures.sumDeltaE += deltaE[x];
            figures.outOfGamut += deltaE[x] > state_->limit ? 1 : 0;
        }
    }
    figures.pixels += count;
}

namespace {

// Rows shared out over the cores, each worker's figures summed at the end.
template <typename RowFn>
ProofFigures OverRows(int rows, const RowFn& row) {
    // Each worker writes only the ProofFigures at the worker number ParallelFor passes it, so the
    // sums need no lock and are combined after ParallelFor returns.
    const int workers = HardwareWorkers();
    std::vector<ProofFigures> each(static_cast<size_t>(workers));
    ParallelFor(rows, 8, workers, [&](int64_t begin, int64_t end, int worker) {
        for (int64_t y = begin; y < end; ++y)
            row(static_cast<int>(y), each[static_cast<size_t>(worker)], worker);
    });
    ProofFigures all;
    for (const ProofFigures& f : each)
        all.Add(f);
    return all;
}

}  // namespace

struct ProofRows::Cache {
    struct Value {
        uint8_t shown[3];
        double deltaE;
    };
    ColourCache<Value> colours;
    std::vector<Lab> intended;
    std::vector<uint8_t> shown;
    std::vector<double> deltaE;
};

ProofRows::ProofRows(const ProofSource& source, const ProofPrinter& printer)
    : source_(source), printer_(printer) {}

ProofRows::~ProofRows() = default;

// Caches are grown to the worker count and never cleared, so colours met in one band are found in
// the next; they are keyed on raw bytes, which is why every band must come in the byte order
// source and printer were built for.
ProofFigures ProofRows::Convert(Raster& band, int rows) {
    const int workers = HardwareWorkers();
    while (static_cast<int>(caches_.size()) < workers)
        caches_.push_back(std::make_unique<Cache>());
    const double limit = printer_.limit();
    return OverRows(rows, [&](int y, ProofFigures& figures, int worker) {
        Cache& cache = *caches_[static_cast<size_t>(worker)];
        // Runs only the colours the cache missed, all at once: source to intended Lab, printer to
        // screen bytes and CIEDE2000, then copies both into the values ThroughCache stores.
        const auto convert = [&](const uint8_t* pixels, int count, Cache::Value* values) {
            const auto n = static_cast<size_t>(count);
            cache.intended.resize(n);
            cache.shown.resize(3 * n);
            cache.deltaE.resize(n);
            source_.Intended(pixels, cache.intended.data(), count);
            printer_.Print(cache.intended.data(), cache.shown.data(), cache.deltaE.data(), count);
            for (size_t i = 0; i < n; ++i) {
                std::copy_n(cache.shown.data() + 3 * i, 3, values[i].shown);
                values[i].deltaE = cache.deltaE[i];
            }
        };
        // Called once for each pixel, found or converted, so the figures count every pixel and not
        // just the distinct colours.
        const auto use = [&](const Cache::Value& value, uint8_t* pixel) {
            figures.sumDeltaE += value.deltaE;
            figures.outOfGamut += value.deltaE > limit ? 1 : 0;
            std::copy_n(value.shown, 3, pixel);
        };
        ThroughCache(band.row(y), band.width, cache.colours, convert, use);
        figures.pixels += band.width;
    });
}

std::vector<Lab> IntendedColours(const ProofSource& source, const Raster& picture) {
    // One Lab per pixel, rows laid end to end; each worker writes only the slices of its own rows.
    std::vector<Lab> intended(static_cast<size_t>(picture.width) *
                              static_cast<size_t>(picture.height));
    ParallelFor(picture.height, 8, HardwareWorkers(), [&](int64_t begin, int64_t end, int) {
        for (int64_t y = begin; y < end; ++y)
            source.Intended(picture.row(static_cast<int>(y)), intended.data() + y * picture.width,
                            picture.width);
    });
    return intended;
}

ProofResult PrintIntended(const ProofPrinter& printer, const std::vector<Lab>& intended, int width,
                          int height) {
    ProofResult result;
    // An empty picture returns zero figures at once; otherwise intended must hold width * height
    // colours, row after row.
    result.picture.Reset(width, height, 0);
    if (result.picture.empty())
        return result;
    const ProofFigures figures = OverRows(height, [&](int y, ProofFigures& f, int) {
        printer.Print(intended.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                      result.picture.row(y), width, f);
    });
    result.outOfGamut = figures.outOfGamut;
    result.meanDeltaE = figures.meanDeltaE();
    return result;
}

ProofResult ProofPicture(const std::vector<uint8_t>& printer, const std::vector<uint8_t>& source,
                         int intent, std::optional<double> warning, const Raster& input) {
    // The printer first: its refusal is the one a caller expects when both are wrong.
    const ProofPrinter print(printer, intent, warning);
    const ProofSource from(source, intent);
    // The intended colours of the whole picture are built before any is printed.
    return PrintIntended(print, IntendedColours(from, input), input.width, input.height);
}

}  // namespace huecast
