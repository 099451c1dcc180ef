#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** A row of the theme picker: in the mode column or the family column; index -1 is no row. */
struct ThemePickerCell
{
    bool modeColumn = true;
    int index = -1;

    bool operator== (const ThemePickerCell& other) const { return modeColumn == other.modeColumn && index == other.index; }
    bool operator!= (const ThemePickerCell& other) const { return !operator== (other); }
};

/** Where everything inside the theme picker goes, for its size, row height and family column
    width: the families on the left, the modes and the buttons on the right. */
struct ThemePickerLayout
{
    ThemePickerLayout (int width, int height, int rowHeight, int familyColumnWidth, bool hasShareToggle);

    static constexpr int margin = 8;
    static constexpr int familyCount = 10;
    static constexpr int modeCount = 3;

    juce::Rectangle<int> familyRow (int index) const;
    juce::Rectangle<int> modeRow (int index) const;

    /** The mode row under the point, else the family row, else (true, -1). */
    ThemePickerCell cellAt (juce::Point<int> point) const;

    int width, height, rowHeight;
    int contentWidth, contentHeight;
    int familyWidth, columnGap, modeX, modeWidth;
    juce::Rectangle<int> applyButton, cancelButton, shareToggle;

private:
    juce::Rectangle<int> rowIn (int x, int columnWidth, int index) const;
};
} // namespace trovik
