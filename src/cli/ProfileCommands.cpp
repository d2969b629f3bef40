// huecast-cli tags, save and wipe: the profile store from the command line.
#include <algorithm>
#include <memory>
#include <sstream>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "profile/TagDetails.h"

namespace huecast::cli {

// Each signature is checked on its own; an empty warning prints nothing.
void WarnAboutSharedData(const ProfileBuffer& buffer,
                         std::initializer_list<std::string> signatures) {
    for (const std::string& signature : signatures) {
        if (const std::string warning = SharedSaveWarning(buffer, signature); !warning.empty())
            ShowMessage(warning);
    }
}

// The load writes its log lines to stdout; --verbose adds the tag detail lines after them.
int RunTags(const Args& args) {
    const ParsedArgs parsed =
        ParseOptions(args, "tags", {{"--verbose", ""}, {"--intent", "0, 1 or 2"}});
    RequireArguments(parsed.positional, "tags", "PROFILE");
    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    LoadProfile(parsed.positional[0], *store, log, IntentOption(parsed, "tags"));
    if (parsed.Has("--verbose")) {
        for (const std::string& line : TagDetailLines(*store))
            log.Append(line);
    }
    return 0;
}

int RunSave(const Args& options) {
    const ParsedArgs parsed = ParseOptions(options, "save", {{"--intent", "0, 1 or 2"}});
    const Args& args = parsed.positional;
    RequireArguments(args, "save", "PROFILE OUT.icm");
    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    LoadProfile(args[0], *store, log, IntentOption(parsed, "save"));
    // The save re-encodes both tags of the chosen intent, so both are warned about.
    WarnAboutSharedData(store->buffer, {store->A2BTag(), store->B2ATag()});
    EncodeProfile(*store);
    SaveProfileFile(args[1], store->buffer);
    return 0;
}

namespace {

enum class Which { kA2BIn, kA2BOut, kB2AIn, kB2AOut };

// Each comma item names one table; an empty item, as in "a2b-in,", is unknown and refused, and an
// item named twice is kept twice, so that table is wiped twice.
std::vector<Which> ParseWhich(const std::string& list) {
    std::vector<Which> wipes;
    for (const std::string& item : CommaItems(list)) {
        if (item == "a2b-in")
            wipes.push_back(Which::kA2BIn);
        else if (item == "a2b-out")
            wipes.push_back(Which::kA2BOut);
        else if (item == "b2a-in")
            wipes.push_back(Which::kB2AIn);
        else if (item == "b2a-out")
            wipes.push_back(Which::kB2AOut);
        else
            throw UsageError("wipe: unknown table '" + item +
                             "' (a2b-in, a2b-out, b2a-in, b2a-out)");
    }
    // Reached only for an empty list, since every item either adds a table or throws.
    if (wipes.empty())
        throw UsageError("wipe: name at least one table");
    return wipes;
}

}  // namespace

int RunWipe(const Args& options) {
    const ParsedArgs parsed = ParseOptions(options, "wipe", {{"--intent", "0, 1 or 2"}});
    const Args& args = parsed.positional;
    RequireArguments(args, "wipe", "PROFILE WHICH OUT.icm");
    // The table list is parsed before the profile is loaded, so a bad list is refused without
    // reading the file.
    const std::vector<Which> wipes = ParseWhich(args[1]);
    auto store = std::make_unique<ProfileStore>();
    StdoutLog log;
    LoadProfile(args[0], *store, log, IntentOption(parsed, "wipe"));
    // A missing or refused tag has no tables: say so and write nothing at all.
    for (Which which : wipes) {
        // Every wipe's tag is checked before any record changes, so one missing or refused tag
        // stops them all.
        const std::string signature =
            (which == Which::kA2BIn || which == Which::kA2BOut) ? store->A2BTag() : store->B2ATag();
        if (const std::string why = WhyRecordIsEmpty(*store, signature); !why.empty())
            throw HueCastError(args[0] + ": " + why + ", nothing to wipe");
    }
    // One warning per tag touched: A2B when any wipe is in A2B, B2A when any wipe is not.
    const auto isA2B = [](Which w) { return w == Which::kA2BIn || w == Which::kA2BOut; };
    if (std::any_of(wipes.begin(), wipes.end(), isA2B))
        WarnAboutSharedData(store->buffer, {store->A2BTag()});
    if (!std::all_of(wipes.begin(), wipes.end(), isA2B))
        WarnAboutSharedData(store->buffer, {store->B2ATag()});
    for (Which which : wipes) {
        LutRecord& record =
            (which == Which::kA2BIn || which == Which::kA2BOut) ? store->a2b : store->b2a;
        // The message is shown before the wipe, from the record as it was loaded.
        ShowMessage(WipeMessage(record));
        if (which == Which::kA2BIn || which == Which::kB2AIn)
            WipeInLut(record);
        else
            WipeOutLut(record);
    }
    // The profile is encoded and written to OUT only after every wipe is done.
    EncodeProfile(*store);
    SaveProfileFile(args[2], store->buffer);
    return 0;
}

}  // namespace huecast::cli
