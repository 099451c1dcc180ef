#pragma once

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** The theme picker's row height and bounds in its parent. */
struct ThemePickerPlacement
{
    int rowHeight = 24;
    juce::Rectangle<int> bounds;
};

/** Height the picker needs at a row height: ten family rows, or three mode rows above the
    buttons (and the share toggle when there are targets), inside the margins. */
int themePickerNeededHeight (int rowHeight, bool hasTargets);

/** Places the picker in a parent of the given size next to the button (bounds in the parent):
    below it when it fits, else above, else at the top; right-aligned with the button but never
    left of centre, always 4 px inside the parent. Rows shrink from 24 to 18 px in tight space.
    columnsWidth gives the width of both columns for a row height. */
ThemePickerPlacement placeThemePicker (int parentWidth, int parentHeight, juce::Rectangle<int> button, bool hasTargets,
                                       const std::function<int (int rowHeight)>& columnsWidth);
} // namespace trovik
