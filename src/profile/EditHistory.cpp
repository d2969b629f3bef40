/*
 * Keeps undo and redo for edits to a profile's A2B or B2A record: each step holds the record
 * before and after, plus the store's intent when pushed. `undone_` counts steps undone from the
 * end, and Push drops them, so a new edit ends any redo. Undo and Redo act only when the store's
 * intent matches the step's.
 */
#include "profile/EditHistory.h"

namespace huecast {
namespace {

LutRecord& RecordOf(ProfileStore& store, RecordKind kind) {
    return kind == RecordKind::kA2B ? store.a2b : store.b2a;
}

}  // namespace

void EditHistory::Push(const std::string& name, RecordKind kind, const LutRecord& before,
                       const ProfileStore& store) {
    // Undone steps are discarded: with 5 steps and `undone_` at 2, three remain and the new step
    // becomes the fourth.
    steps_.resize(steps_.size() - undone_);
    undone_ = 0;
    Step step{name, kind, store.intent, std::make_unique<LutRecord>(before),
              std::make_unique<LutRecord>(kind == RecordKind::kA2B ? store.a2b : store.b2a)};
    steps_.push_back(std::move(step));
    // The oldest steps go first; `undone_` is 0 here, so indexing from the end stays right.
    while (steps_.size() > kMaxSteps)
        steps_.pop_front();
}

std::string EditHistory::UndoName() const {
    return CanUndo() ? steps_[steps_.size() - undone_ - 1].name : "";
}

std::string EditHistory::RedoName() const {
    return CanRedo() ? steps_[steps_.size() - undone_].name : "";
}

int EditHistory::UndoIntent() const {
    return CanUndo() ? steps_[steps_.size() - undone_ - 1].intent : -1;
}

int EditHistory::RedoIntent() const {
    return CanRedo() ? steps_[steps_.size() - undone_].intent : -1;
}

bool EditHistory::Undo(ProfileStore& store) {
    // A step from another intent is refused rather than applied.
    if (!CanUndo() || UndoIntent() != store.intent)
        return false;
    const Step& step = steps_[steps_.size() - undone_ - 1];
    RecordOf(store, step.kind) = *step.before;
    lastKind_ = step.kind;
    ++undone_;
    return true;
}

bool EditHistory::Redo(ProfileStore& store) {
    if (!CanRedo() || RedoIntent() != store.intent)
        return false;
    const Step& step = steps_[steps_.size() - undone_];
    RecordOf(store, step.kind) = *step.after;
    lastKind_ = step.kind;
    --undone_;
    return true;
}

void EditHistory::Clear() {
    steps_.clear();
    undone_ = 0;
}

}  // namespace huecast
