/*
 * Checks the arithmetic that divides a grid of six rows into cells and derives hit tests, bubble
 * positions, playhead steps and repaint areas from it. The expected bubble and repaint rectangles
 * build on the rounded edges tested first, so a change in rounding moves those numbers too. Hit
 * testing works from the unrounded cell size instead: x = 45.9 is already column 1 although that
 * column's rounded edge is 46.
 */
#include "editing/GridGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using GridGeometry::GridCell;

// Turns n + 1 edges into n sizes. An empty list skips the loop and gives no sizes, and the cast
// loses nothing as long as the edges are whole numbers.
std::vector<int> sizesBetween (const std::vector<float>& edges)
{
    std::vector<int> sizes;
    for (size_t i = 1; i < edges.size(); ++i)
        sizes.push_back ((int)(edges[i] - edges[i - 1]));
    return sizes;
}

TEST (GridGeometry, CellEdgesRoundHalvesAwayFromZero)
{
    // The third edge is 3 * 241 / 6 = 120.5, which rounds to 121, so the third row gets the spare
    // pixel: 121 - 80 = 41.
    EXPECT_EQ (sizesBetween (GridGeometry::cellEdges (6, 241.0f)), (std::vector<int>{40, 40, 41, 40, 40, 40}));

    const auto columns = GridGeometry::cellEdges (16, 733.0f);
    ASSERT_EQ (columns.size(), 17u);
    EXPECT_EQ (columns.front(), 0.0f);
    EXPECT_EQ (columns[1], 46.0f);  // 45.8125
    EXPECT_EQ (columns[8], 367.0f); // 366.5 rounds up
    EXPECT_EQ (columns.back(), 733.0f);

    // No cells means no edges at all, not a single edge at 0.
    EXPECT_TRUE (GridGeometry::cellEdges (0, 733.0f).empty());
}

TEST (GridGeometry, ColumnCountIsTheLongestRowBetween16And32)
{
    // The limits apply after the longest row is found: six rows of 8 still give 16 columns, and a
    // row of 40 gives 32.
    const struct
    {
        GridGeometry::RowLengths lengths;
        int columns;
    } cases[] = {
        {{16, 16, 16, 16, 16, 16}, 16},
        {{16, 20, 16, 16, 16, 16}, 20},
        {{32, 16, 16, 16, 16, 24}, 32},
        {{8, 8, 8, 8, 8, 8}, 16},
        {{16, 16, 16, 16, 16, 40}, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GridGeometry::columnCount (c.lengths), c.columns);
}

TEST (GridGeometry, HitTestCellTruncatesAndRefusesPointsOffTheCells)
{
    const struct
    {
        float x, y;
        int columns;
        // A miss must equal a default GridCell, so the third value is what tells a hit on row 0,
        // column 0 from no hit.
        GridCell cell;
    } cases[] = {
        {0.0f, 0.0f, 16, {0, 0, true}},
        {732.9f, 240.9f, 16, {5, 15, true}},
        {733.0f, 100.0f, 16, {}},         // the right edge belongs to no cell
        {100.0f, 241.0f, 16, {}},         // nor does the bottom edge
        {45.8f, 40.1f, 16, {0, 0, true}}, // W / n = 45.8125, H / 6 = 40.17
        {45.9f, 40.2f, 16, {1, 1, true}},
        {733.0f * 19.0f / 20.0f + 0.01f, 10.0f, 20, {0, 19, true}},
        {732.99f, 10.0f, 20, {0, 19, true}},
        {733.0f, 10.0f, 20, {}},
        {-40.0f, 10.0f, 16, {0, 0, true}}, // truncation toward zero: less than a column left of the grid is column 0
        {-46.0f, 10.0f, 16, {}},
        {10.0f, -41.0f, 16, {}},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, 16, {}},
        {1.0e30f, 10.0f, 16, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GridGeometry::hitTestCell ({c.x, c.y}, 733.0f, 241.0f, c.columns), c.cell) << c.x << ", " << c.y << " with " << c.columns;

    // A grid without height or width has no cell size to divide by, and must answer with a miss.
    EXPECT_EQ (GridGeometry::hitTestCell ({1.0f, 1.0f}, 733.0f, 0.0f, 16), GridCell{});
    EXPECT_EQ (GridGeometry::hitTestCell ({1.0f, 1.0f}, 0.0f, 241.0f, 16), GridCell{});
}

TEST (GridGeometry, ChanceBubbleTargetIsTheCellInsetBy2)
{
    EXPECT_EQ (GridGeometry::chanceBubbleTarget (0, 0, 16, 733, 241), juce::Rectangle<int> (2, 2, 42, 36));
    // Column 15 spans 687 to 733 and row 2 spans 80 to 121. Taking 2 px off each side leaves 42 x
    // 37 at (689, 82).
    EXPECT_EQ (GridGeometry::chanceBubbleTarget (2, 15, 16, 733, 241), juce::Rectangle<int> (689, 82, 42, 37));
    // Cells narrower or lower than 5 px give no width or height.
    EXPECT_EQ (GridGeometry::chanceBubbleTarget (0, 0, 32, 100, 24), juce::Rectangle<int> (2, 2, 0, 0));
    // Cells of exactly 5 px keep 5 - 4 = 1 px, the smallest size that is not empty.
    EXPECT_EQ (GridGeometry::chanceBubbleTarget (0, 0, 16, 80, 30), juce::Rectangle<int> (2, 2, 1, 1));

    EXPECT_TRUE (GridGeometry::chanceBubbleGoesBelow (43));
    EXPECT_FALSE (GridGeometry::chanceBubbleGoesBelow (44));
}

// A beat is four steps, rounded down before wrapping: 4.6 beats is step 18, which is 2 in a row of
// 16 and 18 in a row of 20. Rounding down matters before zero, where -4.6 beats is step -19 and
// wraps to 1 of 20. The 1.0e12 case needs a step count wider than 32 bits.
TEST (GridGeometry, PlayheadStepWrapsEachRowOnItsOwnLength)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double beats;
        int length;
        int step;
    } cases[] = {
        {4.6, 16, 2},
        {4.6, 20, 18},
        {0.0, 16, 0},
        {3.999, 16, 15},
        {4.0, 16, 0},
        {5.0, 20, 0},
        {-0.1, 16, 15}, // pre-roll counts back from the row's end
        {-4.6, 20, 1},
        {nan, 16, -1},
        {inf, 16, -1},
        {1.0, 0, -1},
        {1.0e12 + 0.3, 16, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GridGeometry::playheadStep (c.beats, c.length), c.step) << c.beats << " beats, " << c.length << " steps";
}
TEST (GridGeometry, ThePlayheadRepaintsOnlyTheCellsThatChanged)
{
    using Steps = GridGeometry::PlayheadSteps;
    using Areas = std::vector<juce::Rectangle<int>>;
    // One entry per row; -1 stands for a row without a playhead step.
    const Steps none{-1, -1, -1, -1, -1, -1};
    const struct
    {
        Steps before, after;
        int columns;
        Areas areas;
        const char* why;
    } cases[] = {
        {{2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, 16, {}, "nothing moved"},
        {none, {0, -1, -1, -1, -1, -1}, 16, {{0, 0, 47, 41}}, "a first step, grown by 1 px and clipped at the top left"},
        {{0, -1, -1, -1, -1, -1}, {1, -1, -1, -1, -1, -1}, 16, {{0, 0, 47, 41}, {45, 0, 48, 41}}, "old cell, then new cell"},
        {{-1, -1, -1, -1, -1, 15}, none, 16, {{686, 200, 47, 41}}, "the last cell is clipped at the bottom right"},
        {{-1, -1, 3, -1, -1, -1}, {-1, -1, 4, -1, -1, -1}, 20, {{109, 79, 39, 43}, {146, 79, 38, 43}}, "rows of 20 columns"},
        {{-1, 25, -1, -1, -1, -1}, {-1, 0, -1, -1, -1, -1}, 20, {{0, 39, 38, 42}}, "a step past the columns is not repainted"},
    };
    // The order of the areas counts, since whole vectors are compared. Step 3 of 20 columns spans
    // 110 to 147, so growing it by 1 px gives x = 109 and width 39.
    for (const auto& c : cases)
        EXPECT_EQ (GridGeometry::playheadRepaintAreas (c.before, c.after, c.columns, 733, 241), c.areas) << c.why;
}
} // namespace
