// huecast-cli report: the round-trip report of a profile, as text or JSON.
#include <algorithm>
#include <cstdio>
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

// A CSV field: in double quotes, a quote doubled.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The figures of one profile as one line of a batch: text, or CSV with a header of its own.
std::string BatchLine(const std::string& path, int intent, const RoundTripFigures* f,
                      const std::string& problem, bool csv) {
    const auto fixed = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    if (csv) {
        std::string line = Quoted(path);
        line += ',';
        line += std::to_string(intent);
        if (f) {
            for (double v : {f->mean, f->median, f->p95, f->max, f->neutralMaxA, f->neutralMaxB}) {
                line += ',';
                line += fixed(v);
            }
            line += ',';
            return line;
        }
        line += ",,,,,,,";
        line += Quoted(problem);
        return line;
    }
    if (!f)
        return path + ": " + problem;
    return path + ": intent " + std::to_string(intent) + ", mean " + fixed(f->mean) + ", median " +
           fixed(f->median) + ", p95 " + fixed(f->p95) + ", max " + fixed(f->max) +
           ", neutral |a*| " + fixed(f->neutralMaxA) + ", |b*| " + fixed(f->neutralMaxB);
}

// Several profiles, or --csv: one line each; a profile that cannot be reported gets its line
// with the reason, and the status is 1 once every other line is out.
int RunBatch(const Args& paths, int intent, bool csv) {
    if (csv)
        std::cout << "path,intent,mean,median,p95,max,neutral_abs_a,neutral_abs_b,problem\n";
    int status = 0;
    for (const std::string& path : paths) {
        try {
            const ReportProfile profile = LoadForReport(path);
            const RoundTripFigures f = ComputeRoundTrip(profile.bytes, intent);
            std::cout << BatchLine(path, intent, &f, "", csv) << '\n';
        } catch (const HueCastError& e) {
            std::cout << BatchLine(path, intent, nullptr, e.what(), csv) << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace

int RunReport(const Args& args) {
    const ParsedArgs parsed = ParseOptions(
        args, "report",
        {{"--json", ""}, {"--against", "a profile"}, {"--intent", "0, 1 or 2"}, {"--csv", ""}});
    const Args& positional = parsed.positional;
    const int intent = IntentOption(parsed, "report");
    const bool csv = parsed.Has("--csv");
    if (positional.empty())
        throw UsageError("report takes at least 1 argument (PROFILE...), not 0");
    if (positional.size() > 1 || csv) {
        if (parsed.Has("--against") || parsed.Has("--json"))
            throw UsageError("report: --against and --json report one profile, not a batch");
        return RunBatch(positional, intent, csv);
    }
    const std::string against = parsed.Value("--against").value_or("");
    const bool json = parsed.Has("--json");
    const ReportProfile now = LoadForReport(positional[0]);
    const ReportProfile before = against.empty() ? now : LoadForReport(against);
    // Both are measured before anything is said: a refusal comes alone, naming its file.
    RoundTripReport report;
    try {
        report = ComputeReport(before.bytes, now.bytes, intent);
    } catch (const ReportError& e) {
        throw IoError(e.what(), e.aboutBefore() && !against.empty() ? against : positional[0]);
    }
    if (!against.empty())
        NoteAnotherLayout(positional[0], now, against, before);
    std::cout << (json ? ReportAsJson(report) : ReportAsText(report));
    return 0;
}

}  // namespace huecast::cli
