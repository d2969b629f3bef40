/*
 * Builds the warnings shown before a pipeline command runs. UnusableStagesMessage asks RecordLine
 * about the A2B record and, when `b2a` is given, the B2A record. RecordLine collects the
 * switched-on stages whose table is missing, opens with the tag's own problem from
 * WhyRecordIsEmpty or else a "has no ..." list, and then says what those stages do instead.
 * Without a loaded profile, fixed texts replace those lines. NothingToDrawMessage uses the same
 * WhyRecordIsEmpty reason for views.
 */
#include "color/StageWarnings.h"

#include <vector>

#include "common/Messages.h"
#include "profile/LutCodec.h"

namespace huecast {
namespace {

// Joins words as an English list: {"matrix", "in table", "clut"} gives "matrix, in table and
// clut"; one word stands alone; an empty list gives "".
std::string JoinWithAnd(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

// The line for one record, or "" when its switched-on stages all have their tables.
std::string RecordLine(const ProfileStore& store, const LutRecord& record,
                       const std::string& signature, const char* pipeline, StageSwitches stages,
                       bool a2b) {
    // `lacks` names what the record misses and `passing` the stages that pass colours unchanged;
    // they differ only for a CLUT that reads the zero node.
    std::vector<std::string> lacks, passing;
    if (stages.matrix && !record.HasMatrixStage()) {
        lacks.push_back("matrix");
        passing.push_back("matrix");
    }
    if (stages.inTable && !record.HasInTables()) {
        lacks.push_back("input tables");
        passing.push_back("in table");
    }
    // The B2A CLUT stage of a lut tag reads only a 16-bit CLUT.
    const bool clutMissing =
        a2b || record.HasTagElements() ? !record.HasClut() : !record.HasSixteenBitClut();
    // A lut A2B without a CLUT reads a node of zeros; an mAB without one passes its values on.
    const bool zeroNode = stages.clut && clutMissing && a2b && !record.HasTagElements();
    // A missing CLUT is always listed in `lacks`, as "16-bit CLUT" when a plain CLUT exists but
    // this stage needs the 16-bit one; it counts as passing only when it does not read the zero
    // node.
    if (stages.clut && clutMissing) {
        lacks.push_back(!record.HasClut() ? "CLUT" : "16-bit CLUT");
        if (!zeroNode)
            passing.push_back("clut");
    }
    if (stages.outTable && !record.HasOutTables()) {
        lacks.push_back("output tables");
        passing.push_back("out table");
    }
    if (lacks.empty())
        return "";

    // A tag problem such as "A2B0 refused: ..." takes the place of the generic "has no" wording.
    std::string line = WhyRecordIsEmpty(store, signature);
    if (line.empty())
        line = std::string(signature) + " has no " + JoinWithAnd(lacks);
    line += ": ";
    // The zero-node clause comes first, joined to the passing clause by "; ".
    if (zeroNode) {
        line += "the checked ";
        line += pipeline;
        line += " clut stage reads a node of zeros (L 0, a -100, b -100)";
        if (!passing.empty())
            line += "; ";
    }
    if (!passing.empty()) {
        line += "the checked ";
        line += JoinWithAnd(passing);
        line += passing.size() == 1 ? " stage passes" : " stages pass";
        line += " colours through unchanged";
    }
    return line + ".";
}

}  // namespace

// The missing profile is reported before any tag problem; a tag that TagProblem finds no fault
// with gives "".
std::string WhyRecordIsEmpty(const ProfileStore& store, std::string_view signature) {
    if (!ProfileLoaded(store))
        return "No profile loaded";
    return TagProblem(store.buffer, signature).value_or("");
}

// With signature "B2A0", missing " has no CLUT" and no reason, this gives "B2A0 has no CLUT,
// nothing to draw".
std::string NothingToDrawMessage(const ProfileStore& store, std::string_view signature,
                                 const std::string& missing) {
    const std::string why = WhyRecordIsEmpty(store, signature);
    return std::string(signature) + missing + (why.empty() ? "" : " (" + why + ")") +
           ", nothing to draw";
}

std::string UnusableStagesMessage(const ProfileStore& store, StageSwitches a2b,
                                  std::optional<StageSwitches> b2a) {
    // Only the A2B call passes true, which picks the A2B rule for when a CLUT counts as missing.
    std::string a2bLine = RecordLine(store, store.a2b, store.A2BTag(), "A2B", a2b, true);
    std::string b2aLine =
        b2a ? RecordLine(store, store.b2a, store.B2ATag(), "B2A", *b2a, false) : "";
    if (a2bLine.empty() && b2aLine.empty())
        return "";
    // This is checked only once some line is non-empty. With A2B clut off, the text is
    // kNoProfileTables; otherwise it is the zero-node text, with kNoProfileOthersPass added when
    // another listed switch is on.
    if (!ProfileLoaded(store)) {
        if (!a2b.clut)
            return msg::kNoProfileTables;
        // Without a profile there is no CLUT either: the A2B clut stage reads a node of zeros.
        const bool othersChecked = a2b.matrix || a2b.inTable || a2b.outTable ||
                                   (b2a && (b2a->inTable || b2a->clut || b2a->outTable));
        return std::string(msg::kNoProfileZeroNode) +
               (othersChecked ? msg::kNoProfileOthersPass : "") + ".";
    }
    if (a2bLine.empty())
        return b2aLine;
    if (b2aLine.empty())
        return a2bLine;
    // CR separates the two lines, as message boxes expect.
    return a2bLine + "\r" + b2aLine;
}

}  // namespace huecast
