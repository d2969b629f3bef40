/*
 * Parses huecast-cli's arguments in one pass from left to right: a word starting with "--" must be
 * a known option, and an option that takes a value takes the next word whatever it is, so "--a2b
 * --xyz" gives --a2b the value "--xyz". The other helpers read the result or check counts, and
 * every error they raise is a UsageError.
 */
#include "cli/Options.h"

#include <algorithm>

namespace huecast::cli {

ParsedArgs ParseOptions(const Args& args, std::string_view command,
                        std::initializer_list<KnownOption> known) {
    ParsedArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!a.starts_with("--")) {
            parsed.positional.push_back(a);
            continue;
        }
        const auto option = std::find_if(known.begin(), known.end(),
                                         [&a](const KnownOption& s) { return s.name == a; });
        if (option == known.end())
            throw UsageError(std::string(command) + ": unknown option '" + a + "'");
        // A flag is stored with an empty value, so Has, not Value, tells whether it was given.
        if (option->valueNeed.empty()) {
            parsed.given[a] = "";
            continue;
        }
        if (i + 1 == args.size())
            throw UsageError(a + " needs " + std::string(option->valueNeed));
        parsed.given[a] = args[++i];
    }
    return parsed;
}

int IntentOption(const ParsedArgs& parsed, std::string_view command) {
    const std::optional<std::string> text = parsed.Value("--intent");
    if (!text)
        return 0;
    if (*text != "0" && *text != "1" && *text != "2")
        throw UsageError(std::string(command) + ": --intent takes 0, 1 or 2, not '" + *text + "'");
    // Only the three one-character strings get here, so the first character gives the number.
    return (*text)[0] - '0';
}

std::vector<std::string> CommaItems(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    // An empty list gives no items; otherwise n commas give n+1 items: "a,,b" gives "a", "" and
    // "b", and "a," gives "a" and a last empty item.
    while (start <= list.size() && !list.empty()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        items.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

void RequireArguments(const Args& positional, std::string_view command, std::string_view names) {
    // The count is one more than the spaces in `names`, so the names must be single-spaced:
    // "PROFILE OUT.icm" counts 2.
    const size_t count = 1 + static_cast<size_t>(std::count(names.begin(), names.end(), ' '));
    if (positional.size() == count)
        return;
    throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                     (count == 1 ? " argument (" : " arguments (") + std::string(names) +
                     "), not " + std::to_string(positional.size()));
}

}  // namespace huecast::cli
