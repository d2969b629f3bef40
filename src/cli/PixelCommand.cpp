// huecast-cli pixel: "Test pixel" from the command line.
#include <memory>

#include "cli/CliSupport.h"
#include "cli/StageOptions.h"
#include "color/Pipelines.h"
#include "color/PixelTest.h"
#include "color/StageWarnings.h"
#include "common/Messages.h"
#include "profile/ProfileFile.h"

namespace huecast::cli {

int RunPixel(const Args& args) {
    Args positional;
    StageSwitches stages = kA2BStartupStages;
    bool labMode = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--a2b") {
            if (i + 1 == args.size()) throw UsageError("--a2b needs a stage list");
            stages = ParseStages(args[++i], "--a2b");
        } else if (args[i] == "--xyz") {
            labMode = false;
        } else {
            positional.push_back(args[i]);
        }
    }
    RequireArgCount(positional, 4, "pixel");
    const std::array<int, 3> rgb = {ParseChannel(positional[1], "R"), ParseChannel(positional[2], "G"),
                                    ParseChannel(positional[3], "B")};

    auto store = std::make_unique<ProfileStore>();
    LineLog loadLog;  // the pixel test clears the log: only its own four lines are shown
    LoadProfile(positional[0], *store, loadLog);
    if (const std::string warning = UnusableStagesMessage(*store, stages, std::nullopt); !warning.empty())
        ShowMessage(warning);

    ColorRegisters reg;
    reg.LabMode = labMode;
    StdoutLog log;
    RunPixelTest(reg, store->a2b, stages, rgb, log);
    return 0;
}

}  // namespace huecast::cli
