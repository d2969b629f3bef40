// huecast-cli build and previews: the CLUT generator from the command line.
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "clutgen/ClutBases.h"
#include "clutgen/ClutBuilder.h"
#include "clutgen/Previews.h"
#include "clutgen/SettingsFile.h"
#include "common/Errors.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"

namespace huecast::cli {

// Loads the profile at the chosen intent, reads the generator settings, builds a B2A CLUT and
// writes the encoded profile to OUT; a refused build returns exit code 1, with the refusal on
// stderr and no file written.
int RunBuild(const Args& options) {
    const ParsedArgs parsed = ParseOptions(
        options, "build", {{"--base", "formulas, profile or device"}, {"--intent", "0, 1 or 2"}});
    const Args& args = parsed.positional;
    RequireArguments(args, "build", "PROFILE SETTINGS.ini OUT.icm");
    // Without --base the build uses the formulas; a word ParseBuildBase does not know is a usage
    // error, exit 2.
    const std::string baseWord = parsed.Value("--base").value_or("formulas");
    const std::optional<BuildBase> base = ParseBuildBase(baseWord);
    if (!base)
        throw UsageError("build: --base takes formulas, profile or device, not '" + baseWord + "'");
    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    LoadProfile(args[0], *store, log, IntentOption(parsed, "build"));
    GeneratorSettings settings;
    StderrMessages messages;
    ReadSettingsFile(args[1], settings, messages);
    ColorRegisters reg;
    // Refusals are about the profile file, so stderr reads "huecast-cli: PROFILE: text" unless the
    // text already names it.
    FailureMessages refusal(args[0]);
    if (*base == BuildBase::kFormulas) {
        // The bytes before the build, so the round-trip note can compare the loaded profile with
        // the built one; a line is logged only when RoundTripWorseNote returns a note.
        const std::vector<uint8_t> before = CurrentProfileBytes(*store);
        if (!BuildB2AClut(reg, *store, settings, DeriveHueTables(settings), refusal))
            return 1;
        if (const auto note = RoundTripWorseNote(before, CurrentProfileBytes(*store)))
            log.Append(*note);
    } else {
        // The other bases start from the current profile's bytes and return the line to log, or
        // nothing on refusal.
        const std::optional<std::string> done =
            BuildB2AClutOnBase(*base, CurrentProfileBytes(*store), *store, settings,
                               DeriveHueTables(settings), refusal);
        if (!done)
            return 1;
        log.Append(*done);
    }
    // Only the B2A tag is rebuilt, so only its shared data is warned about.
    WarnAboutSharedData(store->buffer, {store->B2ATag()});
    EncodeProfile(*store);
    SaveProfileFile(args[2], store->buffer);
    return 0;
}

int RunPreviews(const Args& options) {
    // Options are parsed only so that any "--" word is refused, since previews takes none.
    const Args args = ParseOptions(options, "previews", {}).positional;
    if (args.size() != 1 && args.size() != 2)
        throw UsageError("previews takes 1 or 2 arguments ([SETTINGS.ini] OUTDIR), not " +
                         std::to_string(args.size()));
    GeneratorSettings settings;
    StderrMessages messages;
    // With only OUTDIR given, the default GeneratorSettings draw the previews.
    if (args.size() == 2)
        ReadSettingsFile(args[0], settings, messages);
    const std::filesystem::path outDir = args.back();
    // Created when missing, as generators do; a file of that name stays and is refused.
    std::error_code error;
    // The error code keeps create_directories from throwing; is_directory decides, and the error's
    // message is added only when there is one.
    std::filesystem::create_directories(outDir, error);
    if (!std::filesystem::is_directory(outDir))
        throw HueCastError(outDir.string() + " is not a folder" +
                           (error ? ": " + error.message() : ""));
    ColorRegisters reg;
    // All three rasters are drawn before anything is staged, so a drawing failure writes no file.
    const Raster gray = DrawGrayBalancePreview(reg, settings);
    const Raster saturation = DrawSaturationPreview(reg, settings);
    const Raster hue = DrawHuePreview(reg, settings, DeriveHueTables(settings));
    // All three or none: a failure on the last leaves the earlier two as they were.
    StagedWrites writes;
    StageWithQImage(writes, saturation, outDir / "saturation.png", "png");
    StageWithQImage(writes, hue, outDir / "hue.png", "png");
    StageWithQImage(writes, gray, outDir / "graybalance.png", "png");
    writes.Commit();
    return 0;
}

}  // namespace huecast::cli
