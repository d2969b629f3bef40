// Undo and redo of the edits that change a LUT record (wipes, Build Table): each step keeps the
// record before and after, so undoing restores it exactly.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "profile/ProfileStore.h"

namespace huecast {

enum class RecordKind { kA2B, kB2A };

class EditHistory {
  public:
    // At least this many steps can be undone; older ones are forgotten.
    static constexpr size_t kMaxSteps = 64;

    // An edit named `name` ("Build Table", "wipe b2a In LUT") changed the store's record of
    // `kind` from `before` to what it holds now. Forgets what could have been redone.
    void Push(const std::string& name, RecordKind kind, const LutRecord& before,
              const ProfileStore& store);

    bool CanUndo() const { return undone_ < steps_.size(); }
    bool CanRedo() const { return undone_ > 0; }
    // The name of the step Undo or Redo would take, "" when there is none.
    std::string UndoName() const;
    std::string RedoName() const;

    // The intent pair the step Undo or Redo would take was made on (-1 when there is none): the
    // store must be on that pair for Undo or Redo to act.
    int UndoIntent() const;
    int RedoIntent() const;

    // Put the record back as it was before (Undo) or after (Redo) the step; false if none, or if
    // the store's records come from another pair than the step's.
    bool Undo(ProfileStore& store);
    bool Redo(ProfileStore& store);
    // The kind of record the last Undo or Redo changed.
    RecordKind LastKind() const { return lastKind_; }

    void Clear();

  private:
    struct Step {
        std::string name;
        RecordKind kind;
        int intent;                                // the pair the records came from
        std::unique_ptr<LutRecord> before, after;  // records are large: on the heap
    };
    std::deque<Step> steps_;  // oldest first
    size_t undone_ = 0;       // how many of the newest steps are undone
    RecordKind lastKind_ = RecordKind::kB2A;
};

}  // namespace huecast
