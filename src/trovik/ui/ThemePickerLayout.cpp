/*
 * Turns the picker's size, row height and family column width into rectangles for the rows and
 * buttons, and maps a point back to a row. The constructor works out the columns and buttons once;
 * the row methods and cellAt derive rows from those stored values. Sizes stop at zero, so as
 * height runs out the toggle shrinks away first, then Cancel, then Apply.
 */
#include "trovik/ui/ThemePickerLayout.h"

namespace trovik
{
namespace
{
constexpr int buttonHeight = 26;
constexpr int buttonGap = 6;
constexpr int shareToggleHeight = 40;
constexpr int maximumColumnGap = 12;
} // namespace

// Members initialise in their declaration order and build on earlier ones, so that order must
// stay. With w 200 and a family column of 120, contentWidth is 184, columnGap 12, modeX 140 and
// modeWidth 52.
ThemePickerLayout::ThemePickerLayout (int w, int h, int rowHeightToUse, int familyColumnWidth, bool hasShareToggle)
    : width (w),
      height (h),
      rowHeight (rowHeightToUse),
      contentWidth (juce::jmax (w - 2 * margin, 0)),
      contentHeight (juce::jmax (h - 2 * margin, 0)),
      familyWidth (juce::jmin (contentWidth, familyColumnWidth)),
      columnGap (juce::jmin (contentWidth - familyWidth, maximumColumnGap)),
      modeX (margin + familyWidth + columnGap),
      modeWidth (contentWidth - familyWidth - columnGap)
{
    // The buttons stack up from the bottom of the mode column, each taking what is left.
    const auto applyHeight = juce::jmin (contentHeight, buttonHeight);
    applyButton = {modeX, margin + contentHeight - applyHeight, modeWidth, applyHeight};

    auto above = contentHeight - applyHeight;
    above -= juce::jmin (above, buttonGap);
    const auto cancelHeight = juce::jmin (above, buttonHeight);
    cancelButton = {modeX, margin + above - cancelHeight, modeWidth, cancelHeight};

    // At height 256, Apply starts at y 222, Cancel at 190 and the toggle at 144.
    if (hasShareToggle)
    {
        above -= cancelHeight;
        above -= juce::jmin (above, buttonGap);
        const auto toggleHeight = juce::jmin (above, shareToggleHeight);
        shareToggle = {modeX, margin + above - toggleHeight, modeWidth, toggleHeight};
    }
}

juce::Rectangle<int> ThemePickerLayout::rowIn (int x, int columnWidth, int index) const
{
    return {x, margin + index * rowHeight, columnWidth, juce::jmax (rowHeight, 0)};
}

juce::Rectangle<int> ThemePickerLayout::familyRow (int index) const
{
    return rowIn (margin, familyWidth, index);
}

juce::Rectangle<int> ThemePickerLayout::modeRow (int index) const
{
    return rowIn (modeX, modeWidth, index);
}

ThemePickerCell ThemePickerLayout::cellAt (juce::Point<int> point) const
{
    // The bottom edge is exclusive, so a point on a shared edge belongs to the lower row.
    const auto inRowSpan = [this, point] (int index)
    {
        const auto top = margin + index * rowHeight;
        return point.y >= top && point.y < top + juce::jmax (rowHeight, 0);
    };

    if (point.x >= modeX && point.x < contentWidth + margin)
        for (int k = 0; k < modeCount; ++k)
            if (inRowSpan (k))
                return {true, k};

    if (point.x >= margin && point.x < familyWidth + margin)
        for (int i = 0; i < familyCount; ++i)
            if (inRowSpan (i))
                return {false, i};

    return {};
}
} // namespace trovik
