// huecast-cli proof: a picture as it will print through the profile, with a gamut warning.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "common/SafeFile.h"
#include "engine/Proof.h"
#include "imagefile/BandedProcess.h"
#include "imagefile/EmbeddedProfile.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/LoadImage.h"
#include "profile/ProfileBuffer.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"

namespace huecast::cli {
namespace {

// "--gamut-warning" may be followed by its limit: the number is taken with it, so that the
// limit is never read as a file name.
std::optional<double> TakeGamutWarning(Args& args, bool& given) {
    // The flag is reported through `given` even when no number follows it, so the caller can tell
    // a bare --gamut-warning (default limit) from no flag at all.
    given = false;
    std::optional<double> limit;
    // Every occurrence is removed, and a later number replaces an earlier one; a word after the
    // flag that is not a whole number (such as a file name) stays in `args` as a positional
    // argument.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--gamut-warning")
            continue;
        given = true;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < args.size()) {
            double value = 0;
            const std::string& text = args[i];
            // The number must fill the whole word: "3" is taken, but "3x" is not a number and is
            // left for the positionals.
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error == std::errc() && end == text.data() + text.size()) {
                // Written as !(value > 0) so that NaN is refused as well; "0", "-1" and "inf" are
                // refused with a usage error.
                if (!(value > 0) || !std::isfinite(value))
                    throw UsageError("proof: --gamut-warning takes a CIEDE2000 above 0, not '" +
                                     text + "'");
                limit = value;
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // After the erase, index i holds the next unseen word, so stepping back makes the loop's
        // ++i land on it again. At i == 0 the size_t wraps to its maximum and ++i wraps it back to
        // 0. Example: {"p.icc", "--gamut-warning", "3", "in.png", "out.png"} gives limit 3 and
        // leaves {"p.icc", "in.png", "out.png"}.
        --i;
    }
    return limit;
}

}  // namespace

int RunProof(const Args& given) {
    Args args = given;
    bool warn = false;
    // This has to run before ParseOptions, which is not told about --gamut-warning; by then the
    // flag and its number are gone from `args`.
    const std::optional<double> limit = TakeGamutWarning(args, warn);
    const ParsedArgs parsed = ParseOptions(
        args, "proof", {{"--source", "a profile"}, {"--intent", "0, 1 or 2"}, {"--full-size", ""}});
    RequireArguments(parsed.positional, "proof", "PROFILE IMAGE OUT");
    const std::string& profilePath = parsed.positional[0];
    const std::string& imagePath = parsed.positional[1];
    const std::filesystem::path out = parsed.positional[2];
    const int intent = IntentOption(parsed, "proof");
    // The output type is checked before anything is loaded, so a wrong OUT fails at once.
    if (!ImageFileTypeFor(out))
        throw UsageError("proof: OUT must end in " + WrittenExtensionsText() + ", not '" +
                         out.string() + "'");

    auto store = std::make_unique<ProfileStore>();
    LineLog discarded;  // the proof prints its figures, not the load's log
    LoadProfile(profilePath, *store, discarded);
    std::vector<uint8_t> source;
    const std::optional<std::string> sourcePath = parsed.Value("--source");
    // The source profile is read whole, up to kMaxProfileBytes.
    if (sourcePath)
        source = ReadFileBytes(*sourcePath, kMaxProfileBytes);

    const bool embedded = !sourcePath;
    const std::vector<uint8_t> printer = CurrentProfileBytes(*store);
    // The warning limit is set only when the flag was given; a bare flag uses
    // kDefaultGamutWarning.
    const std::optional<double> warning =
        warn ? std::optional(limit.value_or(kDefaultGamutWarning)) : std::nullopt;
    // Called once the picture has been opened. Without --source the picture says what it means
    // by the profile it carries, else sRGB.
    const auto sides = [&](ChannelOrder order) {
        // The embedded profile is read only here, after the picture has been opened, and it
        // replaces `source`.
        if (embedded)
            source = ReadEmbeddedProfile(imagePath);
        // The printer first: its refusal comes before the picture's.
        std::optional<ProofPrinter> print;
        try {
            // An engine refusal of the printer profile becomes an IoError that names the profile
            // file, so main prints that path.
            print.emplace(printer, intent, warning, order);
        } catch (const EngineError& e) {
            throw IoError(e.what(), profilePath);
        }
        try {
            return std::pair{std::move(*print), ProofSource(source, intent, order)};
        } catch (const EngineError& e) {
            // The engine's message is quoted with its leading "the picture's profile: " cut off.
            const std::string what = e.what(), prefix = "the picture's profile: ";
            // A profile given by --source that cannot be used is an error naming that file. Only
            // an embedded profile falls back.
            if (!embedded)
                throw IoError(what, *sourcePath);
            ShowMessage("huecast-cli: " + imagePath +
                        ": warning: the profile it embeds cannot be used (" +
                        what.substr(prefix.size()) + "); sRGB is used");
            // Empty source bytes: the warning above tells the user that sRGB is used.
            return std::pair{std::move(*print), ProofSource({}, intent, order)};
        }
    };

    ProofFigures figures;
    std::optional<BandReader> reader;
    // A band reader is opened only with --full-size. When one cannot be opened, the else branch
    // loads the picture whole.
    if (parsed.Has("--full-size"))
        reader = OpenBandReader(imagePath);
    if (reader) {
        // A file whose rows can be read a band at a time is proofed so, and never held whole.
        const auto [print, from] = sides(reader->storedOrder());
        ProofRows proof(from, print);
        ConvertInBands(
            BandsOf(*reader),
            [&](Raster& band, int rows, int, ChannelOrder) {
                // Each band's figures are added to the running totals, so the totals cover the
                // whole picture.
                figures.Add(proof.Convert(band, rows));
            },
            out, ImageWriteOptions{});
    } else {
        Raster image;
        FailureMessages messages(imagePath);
        ReadingFile(imagePath, [&] { LoadRasterFromFile(imagePath, image, messages); });
        if (image.empty())
            throw IoError("no image could be loaded", imagePath);
        // This branch is also reached with --full-size when no band reader was opened, so the flag
        // is tested again before shrinking.
        if (!parsed.Has("--full-size"))
            image = FitIntoBox(image);
        // A raster loaded whole is in BGR order.
        const auto [print, from] = sides(ChannelOrder::kBGR);
        // All rows are converted in place in one call, and the result gives the figures.
        figures = ProofRows(from, print).Convert(image, image.height);
        WriteImageFile(image, out, ImageWriteOptions{});
    }
    const double pixels = static_cast<double>(figures.pixels);
    char line[200];
    // The line is cut to fit the 200-character buffer. Example: 50 of 1000 pixels gives "(5.00
    // %)".
    std::snprintf(line, sizeof line,
                  "proof: %lld of %.0f pixels (%.2f %%) out of gamut by more than %g CIEDE2000; "
                  "mean CIEDE2000 "
                  "between intended and printed %.2f",
                  static_cast<long long>(figures.outOfGamut), pixels,
                  100.0 * static_cast<double>(figures.outOfGamut) / pixels,
                  limit.value_or(kDefaultGamutWarning), figures.meanDeltaE());
    ShowMessage(line);
    return 0;
}

}  // namespace huecast::cli
