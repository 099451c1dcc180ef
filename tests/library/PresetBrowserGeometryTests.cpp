/*
 * Checks the preset browser's layout functions with plain numbers, without creating a component.
 * The layout functions turn a size into rectangles and measures, and the tests pass the results of
 * cardLayout and previewLayout on to the helpers that place single cells, labels and step numbers.
 * The sizes are linked: the list viewport of 370 x 256 from the first test is the input for the
 * card and list content tests.
 */
#include "library/PresetBrowserGeometry.h"

#include <gtest/gtest.h>

namespace geometry = PresetBrowserGeometry;
using Rect = juce::Rectangle<int>;

TEST (PresetBrowserGeometry, TheOverlayAtTheEditorsSizePlacesEveryControl)
{
    // The right edges meet at 895: 813 + 82, 451 + 444 and 771 + 124. Between list and preview lie
    // 451 - (65 + 370) = 16.
    const auto layout = geometry::overlayLayout (960, 518);
    EXPECT_EQ (layout.searchBox, Rect (65, 90, 510, 34));
    EXPECT_EQ (layout.categoryButton, Rect (585, 90, 220, 34));
    EXPECT_EQ (layout.recentButton, Rect (813, 90, 82, 34));
    EXPECT_EQ (layout.listViewport, Rect (65, 170, 370, 256));
    EXPECT_EQ (layout.previewPanel, Rect (451, 170, 444, 256));
    EXPECT_EQ (layout.cancelButton, Rect (679, 436, 84, 32));
    EXPECT_EQ (layout.loadButton, Rect (771, 436, 124, 32));

    EXPECT_EQ (geometry::listHeadingLabelArea (960, 518), Rect (65, 148, 370, 16));
    EXPECT_EQ (geometry::listHeadingCountArea (960, 518), Rect (65, 148, 352, 16));
}

TEST (PresetBrowserGeometry, ATinyOverlayGivesEmptyRectanglesNeverNegativeOnes)
{
    for (const auto& [w, h] : {std::pair{0, 0}, {60, 60}, {130, 200}, {300, 140}})
    {
        const auto layout = geometry::overlayLayout (w, h);
        for (const auto& r : {layout.searchBox, layout.categoryButton, layout.recentButton, layout.listViewport,
                              layout.previewPanel, layout.cancelButton, layout.loadButton})
        {
            // Zero is accepted, so a control may vanish when there is no room for it.
            EXPECT_GE (r.getWidth(), 0) << w << "x" << h;
            EXPECT_GE (r.getHeight(), 0) << w << "x" << h;
        }
    }
}

TEST (PresetBrowserGeometry, CardsStack44ApartAndTheContentCoversTheViewport)
{
    // A card is 14 narrower than the viewport, 370 - 14 = 356, and its height of 38 leaves a gap
    // of 6 before the next one.
    EXPECT_EQ (geometry::cardBounds (0, 370), Rect (0, 0, 356, 38));
    EXPECT_EQ (geometry::cardBounds (3, 370), Rect (0, 132, 356, 38));
    EXPECT_EQ (geometry::cardBounds (0, 15).getWidth(), 1);

    EXPECT_EQ (geometry::listContentSize (0, 370, 256), Rect (0, 0, 356, 256));
    // Five cards need only 4 x 44 + 38 = 214, so the viewport's 256 wins. Ten need 9 x 44 + 38 =
    // 434.
    EXPECT_EQ (geometry::listContentSize (5, 370, 256), Rect (0, 0, 356, 256));
    EXPECT_EQ (geometry::listContentSize (10, 370, 256), Rect (0, 0, 356, 434));
}

TEST (PresetBrowserGeometry, TheCardStripLanesAndBadgeAtTheBrowsersCardSize)
{
    const auto plain = geometry::cardLayout (356, 38, 16, false);
    EXPECT_EQ (plain.stripX, 250);
    EXPECT_EQ (plain.laneY[0], 12);
    EXPECT_EQ (plain.laneY[1], 17);
    EXPECT_EQ (plain.laneY[2], 22);
    EXPECT_EQ (plain.textWidth, 228);
    EXPECT_TRUE (plain.badge.isEmpty());

    const auto user = geometry::cardLayout (356, 38, 16, true);
    // The badge ends at 240, 10 before the strip, and costs the text 228 - 180 = 48: its own 40
    // and 8 more.
    EXPECT_EQ (user.badge, Rect (200, 10, 40, 18));
    EXPECT_EQ (user.textWidth, 180);
}

TEST (PresetBrowserGeometry, StepCellsFillTheStripWithTheGapOfTheirLength)
{
    struct Case
    {
        int length, columns, gap;
    };
    // The columns stay between 1 and 32: length 0 still gives one cell, and 40 is cut to 32.
    for (const auto& c : {Case{16, 16, 2}, Case{32, 32, 1}, Case{24, 24, 1}, Case{0, 1, 2}, Case{40, 32, 1}})
    {
        const auto layout = geometry::cardLayout (356, 38, c.length, false);
        EXPECT_EQ (layout.columns, c.columns) << c.length;
        EXPECT_EQ (layout.gap, c.gap) << c.length;

        const auto first = geometry::cardCell (layout, 0, 0);
        const auto last = geometry::cardCell (layout, 2, layout.columns - 1);
        EXPECT_FLOAT_EQ (first.getX(), 250.0f) << c.length;
        // The strip is 94 wide for every length. With 16 columns, 15 gaps of 2 leave 64, so a cell
        // is 4 wide.
        EXPECT_NEAR (last.getRight(), 344.0f, 0.001f) << c.length;
        EXPECT_FLOAT_EQ (last.getY(), 22.0f);
        EXPECT_FLOAT_EQ (last.getHeight(), 3.0f);
        // A single column has no neighbour to measure a gap to.
        if (layout.columns > 1)
        {
            const auto second = geometry::cardCell (layout, 0, 1);
            EXPECT_NEAR (second.getX() - first.getRight(), (float)c.gap, 0.001f) << c.length;
        }
    }
}

TEST (PresetBrowserGeometry, ThePreviewPanelAtTheBrowsersSize)
{
    const auto layout = geometry::previewLayout (444, 256, 16);
    EXPECT_EQ (layout.name, Rect (16, 14, 412, 22));
    EXPECT_EQ (layout.info, Rect (16, 36, 412, 18));
    EXPECT_EQ (layout.lanesTop, 68);
    EXPECT_EQ (layout.laneHeight, 26);
    EXPECT_EQ (layout.gap, 3);
    // The cells run from 94 to 428. Fifteen gaps of 3 leave 334 - 45 = 289, and 289 / 16 is about
    // 18.06.
    EXPECT_NEAR (layout.cellWidth, 18.06f, 0.01f);

    // Row 5 starts at 68 + 5 x 26 = 198. A cell is 20 high, which leaves 3 free above and below it
    // in its lane.
    EXPECT_EQ (geometry::previewRowLabel (layout, 5), Rect (16, 198, 70, 26));
    const auto cell = geometry::previewCell (layout, 0, 15);
    EXPECT_NEAR (cell.getRight(), 428.0f, 0.01f);
    EXPECT_FLOAT_EQ (cell.getY(), 71.0f);
    EXPECT_FLOAT_EQ (cell.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (geometry::previewStepNumber (layout, 4).getY(), 226.0f);

    const auto wide = geometry::previewLayout (444, 256, 32);
    EXPECT_EQ (wide.gap, 2);
    EXPECT_NEAR (geometry::previewCell (wide, 0, 31).getRight(), 428.0f, 0.01f);

    const auto tiny = geometry::previewLayout (20, 30, 16);
    EXPECT_EQ (tiny.laneHeight, 0) << "no lanes rather than lanes of negative height";
}

TEST (PresetBrowserGeometry, ScrollingBringsACardIntoViewCentredWithinTheContent)
{
    struct Case
    {
        // An expected value of -1 means that the card is already in full view and nothing scrolls.
        int cardY, viewY, expected;
    };
    // View 256 high over content 2000 high; cards 38 high.
    for (const auto& c : {Case{44, 0, -1}, Case{218, 0, -1}, Case{220, 0, 111}, Case{0, 100, 0}, Case{1962, 0, 1744}, Case{88, 100, 0}})
    {
        // A card at 218 ends at 256 and just fits. One at 220 is centred: 220 + 19 - 128 = 111.
        // The target is kept between 0 and 2000 - 256 = 1744, so the card at 1962 gives 1744 and
        // not 1853.
        EXPECT_EQ (geometry::scrollTargetForCard ({0, c.cardY, 356, 38}, c.viewY, 256, 2000), c.expected) << c.cardY << " from " << c.viewY;
    }
}
