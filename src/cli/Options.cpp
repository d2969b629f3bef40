#include "cli/Options.h"

#include <algorithm>

namespace huecast::cli {

ParsedArgs ParseOptions(const Args& args, std::string_view command,
                        std::initializer_list<OptionSpec> specs) {
    ParsedArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!a.starts_with("--")) {
            parsed.positional.push_back(a);
            continue;
        }
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&a](const OptionSpec& s) { return s.name == a; });
        if (spec == specs.end())
            throw UsageError(std::string(command) + ": unknown option '" + a + "'");
        if (spec->valueNeed.empty()) {
            parsed.given[a] = "";
            continue;
        }
        if (i + 1 == args.size())
            throw UsageError(a + " needs " + std::string(spec->valueNeed));
        parsed.given[a] = args[++i];
    }
    return parsed;
}

std::vector<std::string> CommaItems(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        items.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

void RequireArguments(const Args& positional, std::string_view command, std::string_view names) {
    const size_t count = 1 + static_cast<size_t>(std::count(names.begin(), names.end(), ' '));
    if (positional.size() == count)
        return;
    throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                     (count == 1 ? " argument (" : " arguments (") + std::string(names) +
                     "), not " + std::to_string(positional.size()));
}

}  // namespace huecast::cli
