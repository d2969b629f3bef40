// huecast-cli pixel: "Test pixel" from the command line.
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "cli/StageOptions.h"
#include "color/Pipelines.h"
#include "color/PixelTest.h"
#include "color/StageTrace.h"
#include "color/StageWarnings.h"
#include "common/Messages.h"
#include "profile/ProfileFile.h"

namespace huecast::cli {

int RunPixel(const Args& args) {
    const ParsedArgs parsed = ParseOptions(args, "pixel",
                                           {{"--a2b", "a stage list"},
                                            {"--b2a", "a stage list"},
                                            {"--trace", ""},
                                            {"--xyz", ""},
                                            {"--intent", "0, 1 or 2"}});
    const Args& positional = parsed.positional;
    RequireArguments(positional, "pixel", "PROFILE R G B");
    // A stage list that is not given falls back to the start-up switches.
    const StageSwitches stages =
        parsed.Has("--a2b") ? ParseStages(*parsed.Value("--a2b"), "--a2b") : kA2BStartupStages;
    const StageSwitches b2aStages =
        parsed.Has("--b2a") ? ParseStages(*parsed.Value("--b2a"), "--b2a") : kB2AStartupStages;
    const bool labMode = !parsed.Has("--xyz"), trace = parsed.Has("--trace"),
               b2aGiven = parsed.Has("--b2a");
    // Without --trace no B2A stage runs, so --b2a alone is refused.
    if (b2aGiven && !trace)
        throw UsageError("pixel: --b2a is for --trace; the pixel test runs no B2A stage");
    const std::array<int, 3> rgb = {ParseChannel(positional[1], "R"),
                                    ParseChannel(positional[2], "G"),
                                    ParseChannel(positional[3], "B")};

    auto store = std::make_unique<ProfileStore>();
    // The load's lines go to a LineLog and are not printed, so stdout carries only the pixel
    // test's lines and any trace.
    LineLog loadLog;  // the pixel test clears the log: only its own four lines are shown
    LoadProfile(positional[0], *store, loadLog, IntentOption(parsed, "pixel"));
    // The B2A switches are checked for unusable stages only when tracing, since only the trace
    // runs B2A stages.
    const std::optional<StageSwitches> traced = trace ? std::optional(b2aStages) : std::nullopt;
    if (const std::string warning = UnusableStagesMessage(*store, stages, traced); !warning.empty())
        ShowMessage(warning);

    ColorRegisters reg;
    reg.LabMode = labMode;
    // A copy taken before the test, so the trace starts from the registers RunPixelTest started
    // from, not the ones it leaves.
    const ColorRegisters before = reg;
    StdoutLog log;
    RunPixelTest(reg, store->a2b, stages, rgb, log);
    if (trace) {
        for (const std::string& line :
             TraceStages(before, rgb, {store->a2b, stages, store->b2a, b2aStages}))
            log.Append(line);
    }
    return 0;
}

}  // namespace huecast::cli
