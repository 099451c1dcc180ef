#pragma once

#include "editing/DrumGridPainter.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>

#include <vector>

/** What the grid drew apart from the playhead (which repaints its own cells): the paint state and
    the theme it was drawn in. */
struct GridDrawing
{
    GridPaintState state;
    trovik::theme::Palette palette;
    int appearance = -1;
    juce::uint32 accent = 0;

    /** The given state in the theme that stands now; its playhead is left out. */
    static GridDrawing inCurrentTheme (GridPaintState state);
};

namespace GridChanges
{
/** The areas whose pixels differ between two drawings of the grid: none when they draw the same;
    the cellRepaintArea of every cell whose step, base step, marks, row length or hover changed;
    the whole grid when the size, the column count or the theme changed. */
std::vector<juce::Rectangle<int>> areasToRepaint (const GridDrawing& before, const GridDrawing& after);
} // namespace GridChanges
