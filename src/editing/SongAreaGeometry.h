#pragma once

#include <JuceHeader.h>

/** The measures the section tabs and the pattern chips share, and the arithmetic both use for
    their insertion marker, their floating copy and their progress repaints. */
namespace SongAreaGeometry
{
/** A tab or chip is 124 px wide, 4 px from the next: one slot every 128 px. */
constexpr int itemWidth = 124;
constexpr int itemGap = 4;
constexpr int itemPitch = itemWidth + itemGap;

/** The insertion marker's left edge for a marker meant at x on a band `width` wide: it stays
    inside the band. */
float insertionMarkerLeft (float x, float width);

/** The left edge of an item `itemWidthToUse` wide dragged with its centre at centreX, kept inside
    a band `width` wide. */
float floatingItemLeft (float centreX, float itemWidthToUse, float width);

/** The whole-pixel columns to repaint when the progress drawn on an item at `left`, `itemWidthToUse`
    wide, moves between `from` and `to` (fractions): the band between them widened by 8 px, kept
    on the item and on the band 0..width. Empty when nothing needs painting. */
juce::Range<int> progressRepaintColumns (float left, float itemWidthToUse, float from, float to, int width);
} // namespace SongAreaGeometry
