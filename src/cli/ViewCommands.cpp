// huecast-cli curves and slice: the curve view and the CLUT slice views written as PNG files.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Options.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/ProfileFile.h"
#include "views/CurveView.h"
#include "views/SliceView.h"

namespace huecast::cli {
namespace {

// The views report nothing, so the load's log lines are not printed; a failed load still throws.
std::unique_ptr<ProfileStore> LoadForView(const std::string& path, int intent) {
    // Loading with `intent` selects the tag pair A2Bn/B2An that the views draw from.
    auto store = std::make_unique<ProfileStore>();
    LineLog discarded;
    LoadProfile(path, *store, discarded, intent);
    return store;
}

void RequirePng(const std::string& out, std::string_view command) {
    // The extension is compared in lower case, so "out.PNG" is accepted. A name with no extension
    // gives an empty string and is refused.
    std::string ext = std::filesystem::path(out).extension().string();
    // Each char goes through unsigned char, so bytes above 127 reach tolower as valid values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext != ".png") {
        std::string text(command);
        text += ": OUT must end in .png, not '";
        text += out;
        text += "'";
        throw UsageError(text);
    }
}

// A record without entries gives an empty image, which no PNG can hold: say so instead, and
// why the record is empty when its tag is missing or was refused.
void WriteView(const Raster& image, const std::string& out, const std::string& profile,
               const ProfileStore& store, const std::string& signature,
               const std::string& missing) {
    // An empty image is reported with the reason from the store instead of being written.
    if (image.empty())
        throw HueCastError(profile + ": " + NothingToDrawMessage(store, signature, missing));
    WriteWithQImage(image, out, "png");
}

// `a2b` picks the A2B or the B2A record; `input` picks its input or its output tables.
struct CurveChoice {
    const char* name;
    bool a2b;
    bool input;
};

constexpr CurveChoice kCurveChoices[] = {
    {"a2b-in", true, true},
    {"a2b-out", true, false},
    {"b2a-in", false, true},
    {"b2a-out", false, false},
};

// Returns a reference into the constexpr table, which stays valid for the whole run.
const CurveChoice& ParseCurveChoice(const std::string& name) {
    for (const auto& choice : kCurveChoices)
        if (name == choice.name)
            return choice;
    throw UsageError("curves: unknown tables '" + name + "' (a2b-in, a2b-out, b2a-in, b2a-out)");
}

int ParseLayer(const std::string& text) {
    int layer = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but no '+' or spaces. "3x" fails the stop != end test,
    // and a number too large for int fails with an error code.
    const auto [stop, error] = std::from_chars(text.data(), end, layer);
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError("slice: LAYER must be a whole number, not '" + text + "'");
    return layer;
}

}  // namespace

int RunCurves(const Args& options) {
    const ParsedArgs parsed = ParseOptions(options, "curves", {{"--intent", "0, 1 or 2"}});
    const Args& args = parsed.positional;
    RequireArguments(args, "curves", "PROFILE WHICH OUT.png");
    // Both the tables and the output name are checked before the profile is loaded, so usage
    // errors come before file errors.
    const CurveChoice& choice = ParseCurveChoice(args[1]);
    RequirePng(args[2], "curves");

    const auto store = LoadForView(args[0], IntentOption(parsed, "curves"));
    const LutRecord& record = choice.a2b ? store->a2b : store->b2a;
    const Raster image = choice.input ? PlotInputTables(record) : PlotOutputTables(record);
    // The tag name and the missing-entries text let WriteView explain an empty record.
    WriteView(image, args[2], args[0], *store, choice.a2b ? store->A2BTag() : store->B2ATag(),
              choice.input ? " has no input table entries" : " has no output table entries");
    return 0;
}

int RunSlice(const Args& args) {
    const ParsedArgs parsed =
        ParseOptions(args, "slice", {{"--xyz", ""}, {"--intent", "0, 1 or 2"}});
    const Args& positional = parsed.positional;
    // Lab is the default; only --xyz switches the A2B CLUT's values to XYZ.
    const bool labMode = !parsed.Has("--xyz");
    RequireArguments(positional, "slice", "PROFILE a2b|b2a LAYER OUT.png");
    const std::string& kind = positional[1];
    if (kind != "a2b" && kind != "b2a")
        throw UsageError("slice: unknown CLUT '" + kind + "' (a2b, b2a)");
    const int layer = ParseLayer(positional[2]);
    RequirePng(positional[3], "slice");

    const auto store = LoadForView(positional[0], IntentOption(parsed, "slice"));
    Raster image;
    if (kind == "a2b") {
        // Only the A2B slice takes registers, and only for the Lab/XYZ mode; the B2A slice takes
        // none.
        ColorRegisters reg;
        reg.LabMode = labMode;
        image = DrawA2BSlice(reg, store->a2b, layer);
    } else {
        image = DrawB2ASlice(store->b2a, layer);
    }
    WriteView(image, positional[3], positional[0], *store,
              kind == "a2b" ? store->A2BTag() : store->B2ATag(), " has no CLUT");
    return 0;
}

}  // namespace huecast::cli
