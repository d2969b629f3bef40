// huecast-cli process: "Load Image" and "PROCESS" from the command line.
#include <algorithm>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/StageOptions.h"
#include "color/Pipelines.h"
#include "color/ProcessImage.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "imagefile/LoadImage.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"

namespace huecast::cli {
namespace {

struct ProcessOptions {
    Args positional;
    StageSwitches a2b = kA2BStartupStages;
    StageSwitches b2a = kB2AStartupStages;
    bool labMode = true;
    bool fullSize = false;
};

ProcessOptions ParseProcessArgs(const Args& args) {
    ProcessOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--a2b" || a == "--b2a") {
            if (i + 1 == args.size()) throw UsageError(a + " needs a stage list");
            (a == "--a2b" ? options.a2b : options.b2a) = ParseStages(args[++i], a);
        } else if (a == "--xyz") {
            options.labMode = false;
        } else if (a == "--full-size") {
            options.fullSize = true;
        } else {
            options.positional.push_back(a);
        }
    }
    RequireArgCount(options.positional, 3, "process");
    return options;
}

// "png" or "bmp" by the output name's extension.
const char* OutputFormat(const std::filesystem::path& out) {
    std::string ext = out.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png") return "png";
    if (ext == ".bmp") return "bmp";
    throw UsageError("process: OUT must end in .png or .bmp, not '" + out.string() + "'");
}

}  // namespace

int RunProcess(const Args& args) {
    const ProcessOptions options = ParseProcessArgs(args);
    const std::filesystem::path out = options.positional[2];
    const char* format = OutputFormat(out);

    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    LoadProfile(options.positional[0], *store, log);

    Raster source;
    StderrMessages messages;
    LoadRasterFromFile(options.positional[1], source, messages);
    if (source.empty()) throw HueCastError("No image could be loaded from " + options.positional[1]);
    Raster image = options.fullSize ? std::move(source) : FitIntoBox(source);

    if (const std::string warning = UnusableStagesMessage(*store, options.a2b, options.b2a); !warning.empty())
        ShowMessage(warning);
    ColorRegisters reg;
    reg.LabMode = options.labMode;
    // The result replaces the image, so a full-size photograph is held once, not twice.
    ProcessRaster(reg, {store->a2b, options.a2b, store->b2a, options.b2a}, image, image);
    WriteWithQImage(image, out, format);
    return 0;
}

}  // namespace huecast::cli
