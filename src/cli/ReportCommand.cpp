// huecast-cli report: the round-trip report of a profile, as text or JSON.
#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "profile/ProfileFile.h"
#include "profile/TagDetails.h"
#include "report/ReportText.h"

namespace huecast::cli {
namespace {

struct ReportProfile {
    std::vector<uint8_t> bytes;
    std::vector<std::string> layout;  // the lines of tags --verbose
};

ReportProfile LoadForReport(const std::string& path) {
    auto store = std::make_unique<ProfileStore>();
    LineLog discarded;  // the report prints figures, not the load's log
    LoadProfile(path, *store, discarded);
    return {CurrentProfileBytes(*store), TagDetailLines(*store)};
}

// The profile before an edit has the layout of the profile after it. Another layout still
// gives figures, but of two different profiles: a note says so, naming the first difference.
void NoteAnotherLayout(const std::string& path, const ReportProfile& profile,
                       const std::string& againstPath, const ReportProfile& against) {
    if (against.layout == profile.layout)
        return;
    const std::string none = "no such line";
    for (size_t i = 0; i < std::max(profile.layout.size(), against.layout.size()); ++i) {
        const std::string& now = i < profile.layout.size() ? profile.layout[i] : none;
        const std::string& before = i < against.layout.size() ? against.layout[i] : none;
        if (now != before) {
            ShowMessage("huecast-cli: note: " + againstPath + " has another layout than " + path +
                        " (\"" + before + "\" against \"" + now +
                        "\"): the figures compare two different profiles");
            return;
        }
    }
}

}  // namespace

int RunReport(const Args& args) {
    const ParsedArgs parsed =
        ParseOptions(args, "report", {{"--json", ""}, {"--against", "a profile"}});
    const Args& positional = parsed.positional;
    const std::string against = parsed.Value("--against").value_or("");
    const bool json = parsed.Has("--json");
    RequireArguments(positional, "report", "PROFILE");
    const ReportProfile now = LoadForReport(positional[0]);
    const ReportProfile before = against.empty() ? now : LoadForReport(against);
    if (!against.empty())
        NoteAnotherLayout(positional[0], now, against, before);
    const RoundTripReport report = ComputeReport(before.bytes, now.bytes);
    std::cout << (json ? ReportAsJson(report) : ReportAsText(report));
    return 0;
}

}  // namespace huecast::cli
