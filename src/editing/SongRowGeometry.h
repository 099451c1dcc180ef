#pragma once

#include <JuceHeader.h>

/** Where the song row puts its chips, its add slot and its repeat buttons, and how it scrolls. */
namespace SongRowGeometry
{
constexpr int maxChips = 16;
constexpr int addSlotWidth = 26;
constexpr int rowHeight = 30;
constexpr int repeatButtonSize = 24;
/** hoverIndex while the mouse is outside the row. */
constexpr int outside = -99;

juce::Rectangle<int> chipBounds (int chip, int height);
juce::Rectangle<int> repeatButtonBounds (int chip, int height);

/** The chip under the point, chipCount for the add slot (only while there is one), or -1. */
int chipIndexAt (int chipCount, int height, juce::Point<int> point);

/** The position a chip dragged to x would be inserted at: before the first chip whose middle is
    right of x, else chipCount. */
int dropSlotAt (int chipCount, float x);

/** Where the chip at `source` ends up when dropped at insertion slot `slot`, or -1 when the drop
    leaves the order as it is. */
int moveTarget (int source, int slot, int chipCount);

/** An index (chip, playing chip, hover) after the chip at `from` moved to `to`; negative
    indices stay. */
int renumberAfterMove (int index, int from, int to);

/** The chain's width with the add slot while there is one. */
int contentWidth (int chipCount);

/** The row's width in a view `viewWidth` wide: the view, or more in whole chips. */
int rowWidth (int chipCount, int viewWidth);

/** The view position a scroll at `viewX` settles on: the nearest chip boundary, one chip further
    on when that is where the row last settled and the view has moved from it. */
int snappedScrollPosition (int viewX, int lastScrollX);

/** The view position that shows the chip whole, from a view at viewX that is viewWidth wide. */
int scrollPositionShowing (int chip, int viewX, int viewWidth);

/** x of the insertion marker for a drop at slot (needs at least one chip). */
float insertionMarkerX (int slot, int chipCount);
} // namespace SongRowGeometry
