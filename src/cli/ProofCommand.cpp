// huecast-cli proof: a picture as it will print through the profile, with a gamut warning.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "common/SafeFile.h"
#include "engine/Proof.h"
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
    given = false;
    std::optional<double> limit;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--gamut-warning")
            continue;
        given = true;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < args.size()) {
            double value = 0;
            const std::string& text = args[i];
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error == std::errc() && end == text.data() + text.size()) {
                if (!(value > 0) || !std::isfinite(value))
                    throw UsageError("proof: --gamut-warning takes a CIEDE2000 above 0, not '" +
                                     text + "'");
                limit = value;
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        --i;
    }
    return limit;
}

}  // namespace

int RunProof(const Args& given) {
    Args args = given;
    bool warn = false;
    const std::optional<double> limit = TakeGamutWarning(args, warn);
    const ParsedArgs parsed = ParseOptions(
        args, "proof", {{"--source", "a profile"}, {"--intent", "0, 1 or 2"}, {"--full-size", ""}});
    RequireArguments(parsed.positional, "proof", "PROFILE IMAGE OUT");
    const std::string& profilePath = parsed.positional[0];
    const std::string& imagePath = parsed.positional[1];
    const std::filesystem::path out = parsed.positional[2];
    const int intent = IntentOption(parsed, "proof");
    if (!ImageFileTypeFor(out))
        throw UsageError("proof: OUT must end in " + WrittenExtensionsText() + ", not '" +
                         out.string() + "'");

    auto store = std::make_unique<ProfileStore>();
    LineLog discarded;  // the proof prints its figures, not the load's log
    LoadProfile(profilePath, *store, discarded);
    std::vector<uint8_t> source;
    const std::optional<std::string> sourcePath = parsed.Value("--source");
    if (sourcePath)
        source = ReadFileBytes(*sourcePath, kMaxProfileBytes);

    Raster image;
    FailureMessages messages(imagePath);
    ReadingFile(imagePath, [&] { LoadRasterFromFile(imagePath, image, messages); });
    if (image.empty())
        throw IoError("no image could be loaded", imagePath);
    if (!parsed.Has("--full-size"))
        image = FitIntoBox(image);

    // Without --source the picture says what it means by the profile it carries, else sRGB.
    const bool embedded = !sourcePath;
    if (embedded)
        source = ReadEmbeddedProfile(imagePath);
    const std::vector<uint8_t> printer = CurrentProfileBytes(*store);
    const std::optional<double> warning =
        warn ? std::optional(limit.value_or(kDefaultGamutWarning)) : std::nullopt;
    ProofResult proof;
    try {
        proof = ProofPicture(printer, source, intent, warning, image);
    } catch (const EngineError& e) {
        const std::string what = e.what(), prefix = "the picture's profile: ";
        const bool aboutSource = what.rfind(prefix, 0) == 0;
        if (!aboutSource || !embedded)
            throw IoError(what, aboutSource ? *sourcePath : profilePath);
        ShowMessage("huecast-cli: " + imagePath +
                    ": warning: the profile it embeds cannot be used (" +
                    what.substr(prefix.size()) + "); sRGB is used");
        proof = ProofPicture(printer, {}, intent, warning, image);
    }
    WriteImageFile(proof.picture, out, ImageWriteOptions{});
    const double pixels = static_cast<double>(image.width) * image.height;
    char line[200];
    std::snprintf(line, sizeof line,
                  "proof: %lld of %.0f pixels (%.2f %%) out of gamut by more than %g CIEDE2000; "
                  "mean CIEDE2000 "
                  "between intended and printed %.2f",
                  static_cast<long long>(proof.outOfGamut), pixels,
                  100.0 * static_cast<double>(proof.outOfGamut) / pixels,
                  limit.value_or(kDefaultGamutWarning), proof.meanDeltaE);
    ShowMessage(line);
    return 0;
}

}  // namespace huecast::cli
