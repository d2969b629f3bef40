// huecast-cli pixel: "Test pixel" from the command line.
#include <memory>

#include "cli/CliSupport.h"
#include "cli/StageOptions.h"
#include "color/Pipelines.h"
#include "color/PixelTest.h"
#include "color/StageTrace.h"
#include "color/StageWarnings.h"
#include "common/Messages.h"
#include "profile/ProfileFile.h"

namespace huecast::cli {

int RunPixel(const Args& args) {
    Args positional;
    StageSwitches stages = kA2BStartupStages;
    StageSwitches b2aStages = kB2AStartupStages;
    bool labMode = true, trace = false, b2aGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--a2b") {
            if (i + 1 == args.size()) throw UsageError("--a2b needs a stage list");
            stages = ParseStages(args[++i], "--a2b");
        } else if (args[i] == "--b2a") {
            if (i + 1 == args.size()) throw UsageError("--b2a needs a stage list");
            b2aStages = ParseStages(args[++i], "--b2a");
            b2aGiven = true;
        } else if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--xyz") {
            labMode = false;
        } else {
            positional.push_back(args[i]);
        }
    }
    RequireArgCount(positional, 4, "pixel");
    if (b2aGiven && !trace) throw UsageError("pixel: --b2a is for --trace; the pixel test runs no B2A stage");
    const std::array<int, 3> rgb = {ParseChannel(positional[1], "R"), ParseChannel(positional[2], "G"),
                                    ParseChannel(positional[3], "B")};

    auto store = std::make_unique<ProfileStore>();
    LineLog loadLog;  // the pixel test clears the log: only its own four lines are shown
    LoadProfile(positional[0], *store, loadLog);
    const std::optional<StageSwitches> traced = trace ? std::optional(b2aStages) : std::nullopt;
    if (const std::string warning = UnusableStagesMessage(*store, stages, traced); !warning.empty())
        ShowMessage(warning);

    ColorRegisters reg;
    reg.LabMode = labMode;
    const ColorRegisters before = reg;
    StdoutLog log;
    RunPixelTest(reg, store->a2b, stages, rgb, log);
    if (trace) {
        for (const std::string& line : TraceStages(before, rgb, {store->a2b, stages, store->b2a, b2aStages}))
            log.Append(line);
    }
    return 0;
}

}  // namespace huecast::cli
