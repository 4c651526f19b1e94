/*
 * Exercises CUndoRing, which keeps at most eight undo steps of a picture held in a
 * std::unique_ptr. Submit stores a copy of the current picture made by the copy function it is
 * given, while Undo and Redo trade the caller's picture with a stored one, so no copy is made in
 * either direction. Level is the cursor position and Slot exposes a stored entry. The tests fix
 * the rules for overflow, cutting redo on a new step, and failed or refused copies.
 */
#include "app/undoring.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A one-int picture, enough to tell the stored steps apart by value.
struct Picture {
    int value;
};

// Copy always succeeds; FailCopy always returns null, so Submit sees a copy that failed.
std::unique_ptr<Picture> Copy(const Picture& p) { return std::make_unique<Picture>(p); }
std::unique_ptr<Picture> FailCopy(const Picture&) { return nullptr; }

// Runs n steps that each take an undo step and then change the picture to 1, 2, ...
void Steps(CUndoRing<Picture>& ring, std::unique_ptr<Picture>& current, int n)
{
    for (int i = 0; i < n; ++i) {
        // Submit copies the picture before the change, so after n steps the ring holds the values
        // 0 to n-1, minus any that overflowed.
        ASSERT_TRUE(ring.Submit(current.get(), Copy));
        current->value += 1;
    }
}

} // namespace

TEST(UndoRing, NineStepsKeepTheLastEight)
{
    CUndoRing<Picture> ring;
    auto current = std::make_unique<Picture>(Picture{0});
    Steps(ring, current, 9);
    EXPECT_EQ(ring.Level(), 8);
    EXPECT_FALSE(ring.CanRedo());

    std::vector<int> seen;
    while (ring.Undo(current)) seen.push_back(current->value);
    // Nine submits stored copies of 0 to 8, and only the newest eight fit, so undo yields 8 down
    // to 1.
    EXPECT_EQ(seen, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1})); // picture 0 is gone
    EXPECT_EQ(ring.Level(), 0);
    EXPECT_FALSE(ring.CanUndo());
}

TEST(UndoRing, RedoReturnsTheSamePicturesWithoutCopying)
{
    CUndoRing<Picture> ring;
    auto current = std::make_unique<Picture>(Picture{0});
    Steps(ring, current, 3);
    const Picture* latest = current.get();

    ASSERT_TRUE(ring.Undo(current));
    ASSERT_TRUE(ring.Undo(current));
    // Starting from 3, two undos give 2 and then 1.
    EXPECT_EQ(current->value, 1);
    ASSERT_TRUE(ring.Redo(current));
    ASSERT_TRUE(ring.Redo(current));
    // The redone picture is the very object that was current before the undos, which shows Undo
    // and Redo move pointers rather than copy.
    EXPECT_EQ(current.get(), latest);
    EXPECT_EQ(current->value, 3);
    EXPECT_FALSE(ring.Redo(current));
    EXPECT_EQ(ring.Level(), 3);
}

TEST(UndoRing, NewStepCutsRedo)
{
    CUndoRing<Picture> ring;
    auto current = std::make_unique<Picture>(Picture{0});
    Steps(ring, current, 4);
    ring.Undo(current);
    ring.Undo(current);
    ASSERT_TRUE(ring.CanRedo());
    Steps(ring, current, 1);
    EXPECT_FALSE(ring.CanRedo());
    // Four steps reach level 4, two undos bring it to 2, and the new step takes level 3 and clears
    // every slot above it.
    EXPECT_EQ(ring.Level(), 3);
    EXPECT_EQ(ring.Slot(3), nullptr);
}

TEST(UndoRing, FailedCopyDropsRedoButKeepsTheCursor)
{
    CUndoRing<Picture> ring;
    auto current = std::make_unique<Picture>(Picture{0});
    Steps(ring, current, 3);
    ring.Undo(current);

    EXPECT_FALSE(ring.Submit(current.get(), FailCopy));
    // The failed copy leaves the cursor at 2 but still throws away the redo entry that sat in slot
    // 2.
    EXPECT_EQ(ring.Level(), 2);
    EXPECT_FALSE(ring.CanRedo());
    EXPECT_EQ(ring.Slot(2), nullptr);

    // A null picture is refused without touching the ring.
    EXPECT_FALSE(ring.Submit(nullptr, Copy)); // no valid picture
    EXPECT_EQ(ring.Level(), 2);

    // A full ring that cannot copy still loses its oldest step to make room.
    Steps(ring, current, 6);
    ASSERT_EQ(ring.Level(), 8);
    EXPECT_FALSE(ring.Submit(current.get(), FailCopy));
    // Even though the copy fails, the oldest step has already been dropped, so the level falls
    // from 8 to 7.
    EXPECT_EQ(ring.Level(), 7);
    EXPECT_FALSE(ring.CanRedo());
}
