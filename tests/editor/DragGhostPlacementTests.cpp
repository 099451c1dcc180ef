/*
 * Checks the rectangle that the placement code returns for a given pointer, strip and target.
 * defaultInputs builds one standard set of inputs, and each case changes the few fields it is
 * about before place is called and the whole rectangle compared.
 */
#include "editor/DragGhostPlacement.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

/** The default editor: strip at (64, 64, 684, 30), song area (10, 59, 940, 80). */
DragGhostPlacement::Inputs defaultInputs (int sections, int current, juce::Point<int> pointer)
{
    DragGhostPlacement::Inputs in;
    in.pointer = pointer;
    in.stripBounds = {64, 64, 684, 30};
    in.stripLayout = SectionStripGeometry::computeLayout (sections, 684, current);
    in.songRowHeight = 30;
    in.songArea = {10, 59, 940, 80};
    in.contentBounds = {0, 0, 960, 518};
    return in;
}

TEST (DragGhostPlacement, SnapsOntoTheTargetTabOrGapElseFollowsThePointerOnTheStrip)
{
    struct Case
    {
        const char* what;
        int kind, tab, insert;
        juce::Point<int> pointer;
        Rect expected;
    };
    // Tabs are 124 wide and start every 128 px, so tab 2 begins at 64 + 2 * 128 = 320. Without a
    // tab or gap to snap to, the ghost is centred on the pointer: x 100 gives 100 - 124 / 2 = 38.
    const Case cases[] = {
        {"visible tab 2", 1, 2, -1, {300, 80}, {64 + 256, 64, 124, 30}},
        {"hidden tab 5", 1, 5, -1, {300, 120}, {238, 64, 124, 30}}, // pointer x, centred on the strip
        {"gap before 1", 2, -1, 1, {190, 70}, {64 + 128, 64, 124, 30}},
        {"gap after the last visible tab", 2, -1, 6, {500, 70}, {64 + 4 * 128, 64, 124, 30}},
        {"no target", 0, -1, -1, {100, 70}, {38, 64, 124, 30}},
        {"near the left end", 0, -1, -1, {20, 70}, {14, 64, 124, 30}},
        {"near the right end", 0, -1, -1, {930, 70}, {946 - 124, 64, 124, 30}}, // 4 px inside the area
    };
    for (const auto& c : cases)
    {
        auto in = defaultInputs (6, 0, c.pointer);
        in.targetKind = c.kind;
        in.targetTab = c.tab;
        in.insertIndex = c.insert;
        EXPECT_EQ (DragGhostPlacement::place (in), c.expected) << c.what;
    }
}

TEST (DragGhostPlacement, WithoutAStripOrALaidOutSongAreaTheFallbacksApply)
{
    auto noStrip = defaultInputs (3, 0, {200, 300});
    noStrip.stripBounds = {};
    noStrip.targetKind = 1;
    noStrip.targetTab = 0;
    // Centred on the pointer, y would be 300 - 15 = 285, below the song area's end at 139. The
    // bottom edge stops 2 px above that end, so y is 139 - 2 - 30 = 107.
    EXPECT_EQ (DragGhostPlacement::place (noStrip), Rect (138, 107, 124, 30)); // the row's height, kept inside the song area

    auto notLaidOut = noStrip;
    notLaidOut.songArea = {};
    EXPECT_EQ (DragGhostPlacement::place (notLaidOut), Rect (138, 285, 124, 30)); // centred on the pointer

    auto tiny = defaultInputs (3, 0, {500, 80});
    // The ghost shrinks to what the insets leave: 100 - 2 * 4 = 92 wide, while 3 - 2 * 2 is
    // negative and so becomes height 0.
    tiny.songArea = {400, 70, 100, 3};
    EXPECT_EQ (DragGhostPlacement::place (tiny), Rect (404, 72, 92, 0));

    auto noTabs = defaultInputs (0, 0, {300, 80});
    noTabs.targetKind = 2;
    noTabs.insertIndex = 0;
    EXPECT_EQ (DragGhostPlacement::place (noTabs), Rect (238, 64, 124, 30)); // the layout has no tab width: default
}
} // namespace
