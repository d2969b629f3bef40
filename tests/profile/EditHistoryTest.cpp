// Undo and redo of record edits: an edit and its undo leave the saved profile byte for byte as
// it would have been without them.
#include "profile/EditHistory.h"

#include <gtest/gtest.h>

#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using namespace huecast::test;

// EncodeProfile rebuilds store.buffer from the records; the bytes are returned by value, so later
// edits cannot change what a test holds.
std::vector<uint8_t> Encoded(ProfileStore& store) {
    EncodeProfile(store);
    return store.buffer.bytes;
}

TEST(EditHistory, UndoAndRedoRestoreTheRecordsExactly) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 9});
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "p.icm", *store, log);
    const std::vector<uint8_t> untouched = Encoded(*store);

    EditHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.UndoName(), "");
    // Push takes the record as it was before the edit and the store holding the edited one;
    // `before` is then reused for the second edit.
    auto before = std::make_unique<LutRecord>(store->b2a);
    WipeOutLut(store->b2a);
    history.Push("wipe b2a Out LUT", RecordKind::kB2A, *before, *store);
    *before = store->a2b;
    WipeInLut(store->a2b);
    history.Push("wipe a2b In LUT", RecordKind::kA2B, *before, *store);
    const std::vector<uint8_t> edited = Encoded(*store);
    ASSERT_NE(edited, untouched);

    EXPECT_EQ(history.UndoName(), "wipe a2b In LUT");
    // Undo goes newest first: it restores A2B0, reports its kind through LastKind, and the undone
    // step becomes the one Redo names.
    EXPECT_TRUE(history.Undo(*store));
    EXPECT_EQ(history.LastKind(), RecordKind::kA2B);
    EXPECT_EQ(history.UndoName(), "wipe b2a Out LUT");
    EXPECT_EQ(history.RedoName(), "wipe a2b In LUT");
    EXPECT_TRUE(history.Undo(*store));
    // With both steps undone, a third Undo returns false, and the encoded bytes must equal the
    // unedited profile.
    EXPECT_FALSE(history.Undo(*store));
    EXPECT_EQ(Encoded(*store), untouched);

    EXPECT_TRUE(history.Redo(*store));
    EXPECT_TRUE(history.Redo(*store));
    EXPECT_FALSE(history.Redo(*store));
    EXPECT_EQ(Encoded(*store), edited);

    // A new edit after an undo forgets what could have been redone.
    history.Undo(*store);
    *before = store->b2a;
    // After one undo, b2a still has its Out LUT wiped; pushing this edit on top empties the redo
    // list.
    WipeInLut(store->b2a);
    history.Push("wipe b2a In LUT", RecordKind::kB2A, *before, *store);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "wipe b2a In LUT");

    history.Clear();
    EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, KeepsTheNewestStepsBeyondItsLimit) {
    auto store = std::make_unique<ProfileStore>();
    auto before = std::make_unique<LutRecord>();
    EditHistory history;
    for (size_t i = 0; i < EditHistory::kMaxSteps + 10; ++i) {
        *before = store->b2a;
        // Step i sets gridPoints to i + 1, so its before record holds i; after 10 steps are
        // dropped the oldest kept is step 10, and undoing everything leaves 10.
        store->b2a.gridPoints = static_cast<int32_t>(i + 1);
        history.Push("step " + std::to_string(i), RecordKind::kB2A, *before, *store);
    }
    size_t undone = 0;
    while (history.Undo(*store))
        ++undone;
    EXPECT_EQ(undone, EditHistory::kMaxSteps);
    EXPECT_GE(undone, 32u);
    EXPECT_EQ(store->b2a.gridPoints, 10) << "back to the record before the oldest step kept";
}

}  // namespace
}  // namespace huecast
