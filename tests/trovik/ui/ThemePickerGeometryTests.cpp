/*
 * Checks the picker's geometry as plain arithmetic, without opening a window. Placement picks a
 * row height and bounds from the parent's size and the button's position; the layout then divides
 * a popup of a given size into family rows, mode rows and buttons, and maps points back to rows.
 */
#include "trovik/ui/ThemePickerLayout.h"
#include "trovik/ui/ThemePickerPlacement.h"

#include <gtest/gtest.h>

namespace
{
constexpr int bothColumns = 300;

// Fixes the columns at 300 px for any row height, so the expected width is 300 + 28 = 328 unless
// the parent is narrower.
trovik::ThemePickerPlacement place (int parentWidth, int parentHeight, juce::Rectangle<int> button, bool hasTargets = false)
{
    return trovik::placeThemePicker (parentWidth, parentHeight, button, hasTargets, [] (int)
                                     { return bothColumns; });
}
} // namespace

TEST (ThemePickerPlacement, RowHeightAndHeightFollowTheLargerSpaceBesideTheButton)
{
    struct Case
    {
        const char* name;
        int parentWidth, parentHeight;
        juce::Rectangle<int> button;
        int rowHeight;
        juce::Rectangle<int> bounds;
    };
    // With ten rows and 16 px of padding, the row height is (space - 16) / 10 rounded down,
    // between 18 and 24. For 230 px that is 21, and the popup is 10 * 21 + 16 = 226 high. The x
    // position is the larger of the centred one and the one that lines up the right edges.
    const Case cases[] = {
        // 476 px below: full size, 4 px under the button, right edge on the button's.
        {"room below", 960, 518, {800, 10, 80, 24}, 24, {552, 38, 328, 256}},
        // Left of centre the popup stays centred.
        {"near the left edge", 960, 518, {10, 10, 80, 24}, 24, {316, 38, 328, 256}},
        {"room only above", 960, 518, {800, 480, 80, 24}, 24, {552, 220, 328, 256}},
        // Exactly 256 below is enough; 255 is not.
        {"256 below", 960, 298, {800, 10, 80, 24}, 24, {552, 38, 328, 256}},
        {"255 below", 960, 297, {800, 10, 80, 24}, 23, {552, 38, 328, 246}},
        {"200 below", 960, 242, {800, 10, 80, 24}, 18, {552, 38, 328, 196}},
        {"230 below", 960, 272, {800, 10, 80, 24}, 21, {552, 38, 328, 226}},
        // Not even 18 px rows fit: the parent's height less the margins, from the top.
        {"too small", 400, 150, {300, 10, 60, 24}, 18, {36, 4, 328, 142}},
        {"narrow parent", 200, 518, {100, 10, 60, 24}, 24, {4, 38, 192, 256}},
        {"button at the right edge of a wide popup", 340, 518, {270, 10, 60, 24}, 24, {6, 38, 328, 256}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placement = place (c.parentWidth, c.parentHeight, c.button);
        EXPECT_EQ (placement.rowHeight, c.rowHeight);
        EXPECT_EQ (placement.bounds, c.bounds);
    }
}

TEST (ThemePickerPlacement, WidthIsBothColumnsAtTheChosenRowHeightPlusPadding)
{
    int askedRowHeight = 0;
    const auto placement = trovik::placeThemePicker (960, 242, {800, 10, 80, 24}, true, [&] (int rowHeight)
                                                     {
        askedRowHeight = rowHeight;
        return 10 * rowHeight; });
    // The column width depends on the font and so on the row height, which must be settled before
    // the callback is asked. The 200 px below the button give 18.
    EXPECT_EQ (askedRowHeight, 18);
    EXPECT_EQ (placement.bounds.getWidth(), 180 + 28);
}

TEST (ThemePickerPlacement, NeededHeightMakesRoomForTheButtonsAndTheShareToggle)
{
    // The taller column decides. At 24 px the family rows need 10 * 24 + 16 = 256, more than the
    // mode column with its buttons.
    EXPECT_EQ (trovik::themePickerNeededHeight (24, false), 256);
    EXPECT_EQ (trovik::themePickerNeededHeight (18, true), 196);
    // Below the three mode rows: 70 px for Apply and Cancel, 116 with the share toggle too.
    EXPECT_EQ (trovik::themePickerNeededHeight (10, false), 3 * 10 + 70 + 16);
    EXPECT_EQ (trovik::themePickerNeededHeight (10, true), 3 * 10 + 116 + 16);
}

TEST (ThemePickerLayout, ButtonsStackUpFromTheBottomOfTheModeColumn)
{
    // Padding is 8 px and the columns are 12 px apart, so the mode column starts at 8 + 200 + 12 =
    // 220. From the bottom, Apply starts at 256 - 8 - 26 = 222, and 6 px gaps separate it from
    // Cancel and Cancel from the toggle.
    const trovik::ThemePickerLayout withToggle (400, 256, 24, 200, true);
    EXPECT_EQ (withToggle.familyWidth, 200);
    EXPECT_EQ (withToggle.modeX, 220);
    EXPECT_EQ (withToggle.modeWidth, 172);
    EXPECT_EQ (withToggle.applyButton, juce::Rectangle<int> (220, 222, 172, 26));
    EXPECT_EQ (withToggle.cancelButton, juce::Rectangle<int> (220, 190, 172, 26));
    EXPECT_EQ (withToggle.shareToggle, juce::Rectangle<int> (220, 144, 172, 40));
    EXPECT_EQ (withToggle.familyRow (9), juce::Rectangle<int> (8, 224, 200, 24));
    EXPECT_EQ (withToggle.modeRow (2), juce::Rectangle<int> (220, 56, 172, 24));

    const trovik::ThemePickerLayout withoutToggle (400, 256, 24, 200, false);
    EXPECT_TRUE (withoutToggle.shareToggle.isEmpty());
    EXPECT_EQ (withoutToggle.cancelButton, withToggle.cancelButton);

    // Too small for anything: nothing gets a negative size.
    const trovik::ThemePickerLayout tiny (20, 30, 24, 200, true);
    // The requested 200 px are cut to 20 - 16 = 4. Apply gets the 14 px of height that remain,
    // which leaves none for the others.
    EXPECT_EQ (tiny.familyWidth, 4);
    EXPECT_EQ (tiny.modeWidth, 0);
    EXPECT_EQ (tiny.applyButton, juce::Rectangle<int> (12, 8, 0, 14));
    EXPECT_EQ (tiny.cancelButton.getHeight(), 0);
    EXPECT_EQ (tiny.shareToggle.getHeight(), 0);
}

TEST (ThemePickerLayout, CellAtFindsModeRowsThenFamilyRows)
{
    const trovik::ThemePickerLayout layout (400, 256, 24, 200, true);
    using Cell = trovik::ThemePickerCell;
    // Right and bottom edges are exclusive: x = 391 is still in the mode column and 392 is not.
    // Padding, the gap between columns and the space below the rows all give the same miss, {true,
    // -1}.
    const std::pair<juce::Point<int>, Cell> cases[] = {
        {{220, 8}, {true, 0}},
        {{391, 79}, {true, 2}},
        {{392, 8}, {true, -1}},
        {{300, 80}, {true, -1}},
        {{8, 8}, {false, 0}},
        {{207, 247}, {false, 9}},
        {{208, 8}, {true, -1}},
        {{8, 248}, {true, -1}},
        {{7, 30}, {true, -1}},
        {{100, 7}, {true, -1}},
    };
    for (const auto& [point, expected] : cases)
    {
        SCOPED_TRACE (point.toString());
        const auto cell = layout.cellAt (point);
        EXPECT_EQ (cell.modeColumn, expected.modeColumn);
        EXPECT_EQ (cell.index, expected.index);
    }
}
