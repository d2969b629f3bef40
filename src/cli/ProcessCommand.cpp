// huecast-cli process: "Load Image" and "PROCESS" from the command line.
#include <charconv>
#include <memory>
#include <optional>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "cli/StageOptions.h"
#include "color/Pipelines.h"
#include "color/ProcessImage.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "engine/RenderedView.h"
#include "imagefile/BandedProcess.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/LoadImage.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"

namespace huecast::cli {
namespace {

// Everything the process command line sets, all parsed and checked before any file is read.
struct ProcessOptions {
    Args positional;
    StageSwitches a2b = kA2BStartupStages;
    StageSwitches b2a = kB2AStartupStages;
    bool labMode = true;
    bool fullSize = false;
    std::optional<TiffCompression> compression;  // --compress
    std::optional<int> quality;                  // --quality
    bool rendered = false;                       // --view rendered: through Little CMS
    int intent = 0;                              // --intent: the pair of tags either view reads
};

// Only the two lowercase words are accepted.
TiffCompression ParseCompression(const std::string& text) {
    if (text == "lzw")
        return TiffCompression::kLzw;
    if (text == "deflate")
        return TiffCompression::kDeflate;
    throw UsageError("process: --compress takes lzw or deflate, not '" + text + "'");
}

// from_chars must consume the whole text, so "80%" or " 80" is refused, as is any number outside 1
// to 100.
int ParseQuality(const std::string& text) {
    int quality = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quality);
    if (error != std::errc() || end != text.data() + text.size() || quality < 1 || quality > 100)
        throw UsageError("process: --quality takes a whole number from 1 to 100, not '" + text +
                         "'");
    return quality;
}

// Turns the parsed words into ProcessOptions; every invalid value is a usage error thrown here,
// before the profile or the image is opened.
ProcessOptions ParseProcessArgs(const Args& args) {
    const ParsedArgs parsed = ParseOptions(args, "process",
                                           {{"--a2b", "a stage list"},
                                            {"--b2a", "a stage list"},
                                            {"--xyz", ""},
                                            {"--full-size", ""},
                                            {"--compress", "lzw or deflate"},
                                            {"--quality", "a number from 1 to 100"},
                                            {"--view", "tester or rendered"},
                                            {"--intent", "0, 1 or 2"}});
    RequireArguments(parsed.positional, "process", "PROFILE IMAGE OUT");
    ProcessOptions options;
    options.positional = parsed.positional;
    if (const auto list = parsed.Value("--a2b"))
        options.a2b = ParseStages(*list, "--a2b");
    if (const auto list = parsed.Value("--b2a"))
        options.b2a = ParseStages(*list, "--b2a");
    options.labMode = !parsed.Has("--xyz");
    options.fullSize = parsed.Has("--full-size");
    if (const auto text = parsed.Value("--compress"))
        options.compression = ParseCompression(*text);
    if (const auto text = parsed.Value("--quality"))
        options.quality = ParseQuality(*text);
    // --view defaults to tester; any word other than tester or rendered is refused.
    const std::string view = parsed.Value("--view").value_or("tester");
    if (view != "tester" && view != "rendered")
        throw UsageError("process: --view takes tester or rendered, not '" + view + "'");
    options.rendered = view == "rendered";
    options.intent = IntentOption(parsed, "process");
    // The tester's stages and formulas have no place in a view through the colour engine.
    if (options.rendered) {
        for (const char* option : {"--a2b", "--b2a", "--xyz"})
            if (parsed.Has(option))
                throw UsageError(std::string("process: ") + option +
                                 " is for the tester view, not --view rendered");
    }
    return options;
}

// The output's type by its extension, and the options that type takes: a usage error before
// any work, so a long run never ends in a refusal.
ImageWriteOptions OutputOptions(const std::filesystem::path& out, const ProcessOptions& options) {
    // The output type comes from OUT's extension alone.
    const std::optional<ImageFileType> type = ImageFileTypeFor(out);
    if (!type)
        throw UsageError("process: OUT must end in " + WrittenExtensionsText() + ", not '" +
                         out.string() + "'");
    if (options.compression && type != ImageFileType::kTiff)
        throw UsageError("process: --compress applies to TIFF output (" +
                         ExtensionsText(FormatOf(ImageFileType::kTiff)) + ") only, not '" +
                         out.string() + "'");
    if (options.quality && type != ImageFileType::kJpeg)
        throw UsageError("process: --quality applies to JPEG output (" +
                         ExtensionsText(FormatOf(ImageFileType::kJpeg)) + ") only, not '" +
                         out.string() + "'");
    // Options not given fall back to no TIFF compression and the default JPEG quality.
    ImageWriteOptions write;
    write.compression = options.compression.value_or(TiffCompression::kNone);
    write.quality = options.quality.value_or(kDefaultJpegQuality);
    return write;
}

// Warns on stderr about stages the profile cannot run; the run goes on.
void ShowUnusableStages(const ProfileStore& store, const ProcessOptions& options) {
    if (const std::string warning = UnusableStagesMessage(store, options.a2b, options.b2a);
        !warning.empty())
        ShowMessage(warning);
}

}  // namespace

// OUT's type and options are checked first; then the profile is loaded, and the image is either
// converted band by band or loaded whole, and shrunk with FitIntoBox unless --full-size is given.
int RunProcess(const Args& args) {
    const ProcessOptions options = ParseProcessArgs(args);
    const std::filesystem::path out = options.positional[2];
    const ImageWriteOptions writeOptions = OutputOptions(out, options);

    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    // The tester works on the intent's pair of records, the rendered view on its tags.
    LoadProfile(options.positional[0], *store, log, options.intent);

    // Builds the colour-engine view from the profile's current bytes for a channel order; an
    // engine failure becomes an IoError about the profile file.
    const auto renderedView = [&](ChannelOrder order) {
        try {
            return RenderedView(CurrentProfileBytes(*store), options.intent, order);
        } catch (const EngineError& e) {
            throw IoError(e.what(), options.positional[0]);
        }
    };
    std::optional<RenderedView> rendered;
    // Built up front in BGR order, so an engine refusal stops the run before the image is read;
    // the banded path builds another view in the reader's stored order.
    if (options.rendered)
        rendered.emplace(renderedView(ChannelOrder::kBGR));
    // The tester's pipeline: each record with its stage switches.
    const PipelineSetup setup{store->a2b, options.a2b, store->b2a, options.b2a};
    ColorRegisters reg;
    reg.LabMode = options.labMode;
    // A file whose rows can be read a band at a time is processed so, and never held whole.
    if (options.fullSize) {
        // When OpenBandReader gives no reader, control falls through to loading the image whole,
        // even with --full-size.
        if (const std::optional<BandReader> reader = OpenBandReader(options.positional[1])) {
            if (rendered) {
                const RenderedView view = renderedView(reader->storedOrder());
                ConvertInBands(
                    BandsOf(*reader),
                    [&view](Raster& band, int rows, int, ChannelOrder) {
                        view.RenderRows(band, rows);
                    },
                    out, writeOptions);
                return 0;
            }
            // The unusable-stage warning belongs to the tester path only; the rendered view runs
            // no tester stages.
            ShowUnusableStages(*store, options);
            ProcessInBands(reg, setup, *reader, out, writeOptions);
            return 0;
        }
    }

    Raster source;
    const std::string& imagePath = options.positional[1];
    FailureMessages messages(imagePath);
    // ReadingFile gives the image's path to a refusal that does not name it.
    ReadingFile(imagePath, [&] { LoadRasterFromFile(imagePath, source, messages); });
    // A load that throws nothing but leaves the raster empty still ends the run with an IoError.
    if (source.empty())
        throw IoError("no image could be loaded", imagePath);
    Raster image = options.fullSize ? std::move(source) : FitIntoBox(source);

    // The result replaces the image, so a full-size photograph is held once, not twice.
    if (rendered) {
        rendered->Render(image, image);
    } else {
        ShowUnusableStages(*store, options);
        ProcessRaster(reg, setup, image, image);
    }
    // Written with the options checked before the profile was loaded.
    WriteImageFile(image, out, writeOptions);
    return 0;
}

}  // namespace huecast::cli
