/*
 * Turns the text of the stage-list and channel options into checked values. Anything else throws
 * UsageError, and the message names the option or value that was given.
 */
#include "cli/StageOptions.h"

#include "cli/Options.h"

namespace huecast::cli {

StageSwitches ParseStages(const std::string& list, const std::string& option) {
    StageSwitches stages;
    // "none" returns the switches as default-constructed.
    if (list == "none")
        return stages;
    // `any` catches a list that yields no items. Repeating a stage, as in "in,in", only sets the
    // same switch again.
    bool any = false;
    for (const std::string& item : CommaItems(list)) {
        if (item == "matrix")
            stages.matrix = true;
        else if (item == "in")
            stages.inTable = true;
        else if (item == "clut")
            stages.clut = true;
        else if (item == "out")
            stages.outTable = true;
        else
            throw UsageError(option + ": unknown stage '" + item +
                             "' (matrix, in, clut, out or none)");
        any = true;
    }
    if (!any)
        throw UsageError(option + ": name the stages, or none");
    return stages;
}

int ParseChannel(const std::string& text, const std::string& what) {
    // At most three plain digits, so stoi never sees a sign, a space or an overflow. "256" passes
    // this test but fails the range check; "0042" and "-1" are refused.
    const bool digits = !text.empty() && text.size() <= 3 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int value = digits ? std::stoi(text) : -1;
    if (value < 0 || value > 255)
        throw UsageError(what + " must be an integer from 0 to 255, not '" + text + "'");
    return value;
}

}  // namespace huecast::cli
