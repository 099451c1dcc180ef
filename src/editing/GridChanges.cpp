/*
 * Works out which parts of the grid must be redrawn by comparing two recorded drawings.
 * inCurrentTheme pairs a paint state with the theme in force, and areasToRepaint compares two such
 * records cell by cell. A new visual input to the painter must also be compared here, or its
 * changes will not cause a repaint.
 */
#include "editing/GridChanges.h"

namespace
{
bool hasBit (std::uint32_t bits, int step) { return ((bits >> step) & 1u) != 0; }

/** True when step s of two rows draws alike wherever the painter reads it. */
bool sameStepData (const Vexla::RowPattern& a, const Vexla::RowPattern& b, size_t s)
{
    return a.velocity[s] == b.velocity[s] && a.chance[s] == b.chance[s] && a.subHits[s] == b.subHits[s];
}

// Stored data counts even past the row's end, because the painter shows a velocity there as a
// muted block.
bool cellDiffers (const GridRowState& a, const GridRowState& b, int step)
{
    const auto s = (size_t)step;
    const auto inside = [step] (const Vexla::RowPattern& row)
    { return step < row.length; };

    return inside (a.live) != inside (b.live) || inside (a.base) != inside (b.base) || !sameStepData (a.live, b.live, s) || !sameStepData (a.base, b.base, s) || hasBit (a.edited, step) != hasBit (b.edited, step) || hasBit (a.fillChanged, step) != hasBit (b.fillChanged, step);
}

bool sameTheme (const GridDrawing& a, const GridDrawing& b)
{
    return a.appearance == b.appearance && a.accent == b.accent && a.palette.isDark == b.palette.isDark && a.palette.colours == b.palette.colours;
}
} // namespace

GridDrawing GridDrawing::inCurrentTheme (GridPaintState state)
{
    // Clearing the steps gives two drawings that differ only in playhead position the same state.
    state.playheadSteps.fill (-1);
    const auto& theme = trovik::theme::getState();
    return {std::move (state), theme.palette, theme.appearanceIndex, theme.accentColour};
}

namespace GridChanges
{
std::vector<juce::Rectangle<int>> areasToRepaint (const GridDrawing& before, const GridDrawing& after)
{
    const auto& was = before.state;
    const auto& now = after.state;
    // Cells can be matched one to one only when size and columns agree, so any difference here
    // returns the whole grid.
    if (was.width != now.width || was.height != now.height || was.columns != now.columns || !sameTheme (before, after))
        return {{0, 0, now.width, now.height}};

    std::vector<juce::Rectangle<int>> areas;
    const auto add = [&] (int row, int step)
    {
        // A hover of -1 yields an empty area and is dropped. A cell whose data and hover both
        // changed can be listed twice.
        if (const auto area = GridGeometry::cellRepaintArea (row, step, now.columns, now.width, now.height); !area.isEmpty())
            areas.push_back (area);
    };

    for (int row = 0; row < GridGeometry::rowCount; ++row)
        for (int step = 0; step < juce::jmin (now.columns, Vexla::RowPattern::maxSteps); ++step)
            if (cellDiffers (was.rows[(size_t)row], now.rows[(size_t)row], step))
                add (row, step);

    if (was.hoverRow != now.hoverRow || was.hoverStep != now.hoverStep)
    {
        add (was.hoverRow, was.hoverStep);
        add (now.hoverRow, now.hoverStep);
    }
    return areas;
}
} // namespace GridChanges
