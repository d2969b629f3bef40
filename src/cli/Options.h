// The one option parser of huecast-cli: every command names its options, and an option it does
// not know, a value missing after an option, or a wrong number of arguments is said the same
// way for every command.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliSupport.h"

namespace huecast::cli {

struct KnownOption {
    std::string_view name;       // "--a2b"
    std::string_view valueNeed;  // what its value is, "a stage list"; empty for a flag
};

struct ParsedArgs {
    Args positional;
    std::map<std::string, std::string, std::less<>> given;  // option -> its value ("" for a flag)

    bool Has(std::string_view option) const { return given.find(option) != given.end(); }
    std::optional<std::string> Value(std::string_view option) const {
        const auto found = given.find(option);
        if (found == given.end())
            return std::nullopt;
        return found->second;
    }
};

// Splits `args` into positional arguments and the options `known`; an option given twice
// keeps its last value. Anything starting with "--" that is not among them is a usage error
// naming it: "process: unknown option '--ful-size'".
ParsedArgs ParseOptions(const Args& args, std::string_view command,
                        std::initializer_list<KnownOption> known);

// The value of --intent: 0 (the default, when it is not given), 1 or 2; anything else is a usage
// error: "report: --intent takes 0, 1 or 2, not '3'".
int IntentOption(const ParsedArgs& parsed, std::string_view command);

// The items of a comma list ("in,clut,out"), empty items kept so that they are refused.
std::vector<std::string> CommaItems(const std::string& list);

// The positional arguments must be the words of `names` ("PROFILE OUT.icm"), as many as there
// are: "save takes 2 arguments (PROFILE OUT.icm), not 1".
void RequireArguments(const Args& positional, std::string_view command, std::string_view names);

}  // namespace huecast::cli
