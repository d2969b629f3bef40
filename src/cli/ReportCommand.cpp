// huecast-cli report: the round-trip report of a profile, as text or JSON.
#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "profile/ProfileFile.h"
#include "report/ReportText.h"

namespace huecast::cli {
namespace {

std::vector<uint8_t> LoadedBytes(const std::string& path) {
    auto store = std::make_unique<ProfileStore>();
    LineLog discarded;  // the report prints figures, not the load's log
    LoadProfile(path, *store, discarded);
    return CurrentProfileBytes(*store);
}

}  // namespace

int RunReport(const Args& args) {
    Args positional;
    std::string against;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--against") {
            if (i + 1 == args.size())
                throw UsageError("report: --against needs a profile");
            against = args[++i];
        } else if (args[i].starts_with("--")) {
            throw UsageError("report: unknown option '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    RequireArgCount(positional, 1, "report");
    const std::vector<uint8_t> now = LoadedBytes(positional[0]);
    const std::vector<uint8_t> before = against.empty() ? now : LoadedBytes(against);
    const RoundTripReport report = ComputeReport(before, now);
    std::cout << (json ? ReportAsJson(report) : ReportAsText(report));
    return 0;
}

}  // namespace huecast::cli
