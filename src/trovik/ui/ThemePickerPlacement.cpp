/*
 * Settles the picker's row height first, then its width, then its position, because each step uses
 * the one before. The larger of the spaces above and below the button limits the height, and
 * columnsWidth is asked only for the row height finally chosen. The last clamps favour the top and
 * left margins when the parent is too small.
 */
#include "trovik/ui/ThemePickerPlacement.h"

namespace trovik
{
namespace
{
constexpr int edgeMargin = 4;
constexpr int fullRowHeight = 24;
// Equals themePickerNeededHeight at 24 px rows, with or without targets; change them together.
constexpr int fullHeight = 256;
constexpr int smallestRowHeight = 18;
constexpr int columnsPadding = 28;
} // namespace

int themePickerNeededHeight (int rowHeight, bool hasTargets)
{
    const auto belowModes = hasTargets ? 116 : 70;
    return juce::jmax (10 * rowHeight, 3 * rowHeight + belowModes) + 16;
}

ThemePickerPlacement placeThemePicker (int parentWidth, int parentHeight, juce::Rectangle<int> button, bool hasTargets,
                                       const std::function<int (int)>& columnsWidth)
{
    const auto availableWidth = juce::jmax (parentWidth - 2 * edgeMargin, 0);
    const auto availableHeight = juce::jmax (parentHeight - 2 * edgeMargin, 0);
    const auto buttonBottom = button.getBottom();
    // Leaves one margin between button and picker and one at the parent's edge.
    const auto spaceBelow = availableHeight - buttonBottom;
    const auto spaceAbove = button.getY() - 2 * edgeMargin;
    const auto mostSpace = juce::jmax (spaceAbove, spaceBelow);

    ThemePickerPlacement placement;
    int height = fullHeight;
    if (mostSpace < fullHeight)
    {
        // Zero marks that no row height has fitted yet. With 230 px of space, 22 px rows need 236
        // and 21 px rows need 226, so 21 is chosen.
        placement.rowHeight = 0;
        for (int rows = fullRowHeight - 1; rows >= smallestRowHeight; --rows)
            if (themePickerNeededHeight (rows, hasTargets) <= mostSpace)
            {
                placement.rowHeight = rows;
                height = themePickerNeededHeight (rows, hasTargets);
                break;
            }

        if (placement.rowHeight == 0)
        {
            placement.rowHeight = smallestRowHeight;
            height = juce::jmin (availableHeight, themePickerNeededHeight (smallestRowHeight, hasTargets));
        }
    }

    const auto width = juce::jmin (columnsWidth (placement.rowHeight) + columnsPadding, availableWidth);

    int y = edgeMargin;
    if (height <= spaceBelow)
        y = buttonBottom + edgeMargin;
    else if (height <= spaceAbove)
        y = button.getY() - height - edgeMargin;
    y = y < edgeMargin ? edgeMargin : juce::jmin (y, juce::jmax (edgeMargin, parentHeight - edgeMargin - height));

    // In a 400 px parent, a 200 px picker whose button ends at 150 gets x 100, the centred
    // position, instead of -50.
    const auto centredX = juce::jmax (availableWidth - width, 0) / 2 + edgeMargin;
    const auto rightAligned = button.getRight() - width;
    const auto x = juce::jmin (juce::jmax (rightAligned, centredX), juce::jmax (edgeMargin, parentWidth - edgeMargin - width));

    placement.bounds = {x, y, width, height};
    return placement;
}
} // namespace trovik
