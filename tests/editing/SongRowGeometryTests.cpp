#include "editing/SongRowGeometry.h"
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace SongRowGeometry;

TEST (SongRowGeometry, TheAddSlotFollowsTheLastChipUntilTheChainIsFull)
{
    EXPECT_EQ (chipIndexAt (15, 30, {1920, 0}), 15);
    EXPECT_EQ (chipIndexAt (15, 30, {1945, 29}), 15);
    EXPECT_EQ (chipIndexAt (15, 30, {1946, 10}), -1);
    EXPECT_EQ (chipIndexAt (16, 30, {2048, 10}), -1);
    EXPECT_EQ (chipIndexAt (16, 30, {1920, 10}), 15);

    EXPECT_EQ (chipIndexAt (3, 30, {123, 10}), 0);
    EXPECT_EQ (chipIndexAt (3, 30, {124, 10}), -1); // the gap between chips
    EXPECT_EQ (chipIndexAt (3, 30, {128, 10}), 1);
    EXPECT_EQ (chipIndexAt (3, 30, {10, 30}), -1);
    EXPECT_EQ (chipIndexAt (0, 30, {0, 0}), 0);
}

TEST (SongRowGeometry, ADropMovesTheChipUnlessItLandsOnItsOwnPlace)
{
    struct Case
    {
        int source, slot, count, target;
    };
    const Case cases[] = {
        {0, 3, 3, 2},  // to the far right
        {2, 0, 3, 0},  // to the front
        {0, 2, 3, 1},  // between chips 1 and 2
        {1, 1, 3, -1}, // before itself
        {1, 2, 3, -1}, // after itself
        {0, 9, 1, -1}, // a single chip cannot move
        {3, 0, 3, -1}, // a stale source
        {2, -4, 3, 0}, // a slot out of range is clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ (moveTarget (c.source, c.slot, c.count), c.target) << c.source << " to slot " << c.slot;

    EXPECT_EQ (dropSlotAt (3, 61.9f), 0);
    EXPECT_EQ (dropSlotAt (3, 62.0f), 1);
    EXPECT_EQ (dropSlotAt (3, 318.0f), 3);
}

TEST (SongRowGeometry, IndicesFollowAMovedChip)
{
    struct Case
    {
        int index, from, to, expected;
    };
    const Case cases[] = {
        {1, 0, 2, 0}, {0, 0, 2, 2}, {2, 0, 2, 1}, {3, 0, 2, 3}, {0, 2, 0, 1}, {1, 2, 0, 2}, {2, 2, 0, 0}, {-1, 0, 2, -1}, {-99, 0, 2, -99}};
    for (const auto& c : cases)
        EXPECT_EQ (renumberAfterMove (c.index, c.from, c.to), c.expected) << c.index << " after " << c.from << " to " << c.to;
}

TEST (SongRowGeometry, RowWidthIsTheViewOrMoreInWholeChips)
{
    EXPECT_EQ (rowWidth (4, 500), 628); // 538 px of content
    EXPECT_EQ (rowWidth (3, 500), 500);
    EXPECT_EQ (rowWidth (16, 500), 500 + 1664); // no add slot once full

    // In the editor's 802 px viewport the row is as wide as the editor's layout makes it.
    for (int chips = 0; chips <= maxChips; ++chips)
        EXPECT_EQ (rowWidth (chips, 802), EditorLayout::songRowWidth (chips)) << chips;
}

TEST (SongRowGeometry, ScrollingSettlesOnAChipBoundaryAndMovesOnFromTheLastOne)
{
    struct Case
    {
        int view, last, expected;
    };
    const Case cases[] = {{70, 0, 128}, {140, 128, 256}, {100, 128, 0}, {128, 128, 128}, {300, 0, 256}};
    for (const auto& c : cases)
        EXPECT_EQ (snappedScrollPosition (c.view, c.last), c.expected) << c.view << " after " << c.last;
}

TEST (SongRowGeometry, SelectingAChipOutOfViewScrollsJustFarEnoughInWholeChips)
{
    EXPECT_EQ (scrollPositionShowing (5, 0, 400), 384);   // 640..764 shown from 384
    EXPECT_EQ (scrollPositionShowing (2, 0, 400), 0);     // already whole in view
    EXPECT_EQ (scrollPositionShowing (1, 300, 400), 128); // left of the view
    EXPECT_EQ (scrollPositionShowing (3, 0, 400), 128);   // its right edge 508 just out
}

TEST (SongRowGeometry, RepeatButtonsSitAtTheRightOfTheirChip)
{
    EXPECT_EQ (repeatButtonBounds (0, 30), juce::Rectangle<int> (99, 3, 24, 24));
    EXPECT_EQ (repeatButtonBounds (2, 30).getRight(), chipBounds (2, 30).getRight() - 1);
    EXPECT_EQ (insertionMarkerX (1, 3), 126.0f);
    EXPECT_EQ (insertionMarkerX (3, 3), 382.0f);
}
} // namespace
