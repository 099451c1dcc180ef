/*
 * Paints the preset browser's cards and preview panel into images and compares single pixels with
 * the theme's colours. A Preview holds the velocities, paintCard and paintPreview turn it into an
 * image, and near absorbs small rounding differences. The pixel positions follow from
 * PresetBrowserGeometry for a card of 356 x 38 and a panel of 444 x 256, so a change to that
 * layout moves them as well.
 */
#include "library/PresetBrowserGeometry.h"
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = trovik::theme;
using Preview = PresetSelectOverlay::PatternPreview;

// Compares red, green and blue one by one, each within the tolerance, and ignores alpha.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    const auto diff = [] (juce::uint8 x, juce::uint8 y)
    { return std::abs ((int)x - (int)y); };
    return diff (a.getRed(), b.getRed()) <= tolerance && diff (a.getGreen(), b.getGreen()) <= tolerance && diff (a.getBlue(), b.getBlue()) <= tolerance;
}

juce::Colour role (int r)
{
    return theme::roleColour (r);
}

Preview previewWith (int row, int length, std::uint8_t velocity)
{
    Preview preview;
    preview.length = length;
    for (int step = 0; step < length; ++step)
        preview.velocities[(size_t)row][(size_t)step] = velocity;
    return preview;
}

juce::Image paintCard (const Preview& preview, bool selected = false)
{
    PresetSelectOverlay::PatternButton card (3, "Card", "Category", preview);
    card.isSelected = selected;
    card.setSize (356, 38);
    // At scale 1 one image pixel is one layout unit, so the tests can use the geometry's
    // coordinates as they are.
    return card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
}

juce::Image paintPreview (const Preview& preview)
{
    PresetSelectOverlay::PreviewPanel panel;
    panel.hasSelection = true;
    panel.name = "Pattern";
    panel.preview = preview;
    panel.setSize (444, 256);
    return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
}

struct PresetBrowserPaint : ::testing::Test
{
    // The theme is shared by the whole process, so each test selects it again rather than rely on
    // what ran before.
    void SetUp() override { theme::applySelection ({0, 0}, false); }
};
} // namespace

TEST_F (PresetBrowserPaint, CardLanesHaveOneCellPerStepWithTheGapOfTheirLength)
{
    const auto lit = role (theme::role::subtext0), fill = role (theme::role::surface0);

    const auto sixteen = paintCard (previewWith (0, 16, 127));
    for (int c = 0; c < 16; ++c)
    {
        // Cells are 4 wide with a gap of 2, so cell c starts at 250 + 6c. Pixel 251 + 6c lies
        // inside it, and 254 + 6c and 255 + 6c are the gap.
        EXPECT_TRUE (near (sixteen.getPixelAt (251 + 6 * c, 13), lit)) << "cell " << c;
        if (c < 15)
        {
            EXPECT_TRUE (near (sixteen.getPixelAt (254 + 6 * c, 13), fill)) << "gap " << c;
            EXPECT_TRUE (near (sixteen.getPixelAt (255 + 6 * c, 13), fill)) << "gap " << c;
        }
    }

    const auto layout = PresetBrowserGeometry::cardLayout (356, 38, 32, false);
    const auto thirtyTwo = paintCard (previewWith (0, 32, 127));
    for (int c = 0; c < 32; ++c)
    {
        const auto centre = PresetBrowserGeometry::cardCell (layout, 0, c).getCentre().toInt();
        // Here a cell is only (94 - 31) / 32, about 1.97, wide. Its edges fall between pixels and
        // blend with the gap, hence the wide tolerance.
        EXPECT_TRUE (near (thirtyTwo.getPixelAt (centre.x, 13), lit, 40)) << "cell " << c;
    }
    EXPECT_TRUE (near (thirtyTwo.getPixelAt (248, 13), fill)) << "the strip starts at 250";
    EXPECT_TRUE (near (thirtyTwo.getPixelAt (345, 13), fill)) << "and ends at 344";
}

TEST_F (PresetBrowserPaint, ADrumOneOnlyPatternLeavesTheCardEmptyAndLightsItsPreviewRow)
{
    // Row 2 feeds none of the card's three lanes but has a row of its own in the preview.
    auto preview = previewWith (2, 16, 127);
    const auto card = paintCard (preview);
    // These are one pixel below the lane tops at 12, 17 and 22.
    for (const auto y : {13, 18, 23})
        for (int c = 0; c < 16; ++c)
        {
            EXPECT_TRUE (near (card.getPixelAt (251 + 6 * c, y), role (theme::role::surface1))) << y << " " << c;
        }

    const auto panel = paintPreview (preview);
    const auto layout = PresetBrowserGeometry::previewLayout (444, 256, 16);
    const auto cellCentre = [&layout] (int row, int column)
    { return PresetBrowserGeometry::previewCell (layout, row, column).getCentre().toInt(); };
    EXPECT_TRUE (near (panel.getPixelAt (cellCentre (2, 5).x, cellCentre (2, 5).y), role (theme::role::mauve)));
    // An empty cell in column 4, on a beat, has a different shade from its neighbour in column 5.
    EXPECT_TRUE (near (panel.getPixelAt (cellCentre (0, 4).x, cellCentre (0, 4).y), role (theme::role::surface1))) << "a beat";
    EXPECT_TRUE (near (panel.getPixelAt (cellCentre (0, 5).x, cellCentre (0, 5).y), role (theme::role::surface0)));
}

TEST_F (PresetBrowserPaint, VelocitiesTakeTheirColoursOnASelectedCardAndInThePreview)
{
    Preview preview;
    // Neighbouring steps take one velocity for each colour: 127 gives mauve, 110 the highlight
    // colour and 60 teal.
    preview.velocities[0][0] = 127;
    preview.velocities[0][1] = 110;
    preview.velocities[0][2] = 60;
    preview.velocities[5][3] = 127; // the hat lane shows the louder hat

    const auto card = paintCard (preview, true);
    EXPECT_TRUE (near (card.getPixelAt (251, 13), role (theme::role::mauve)));
    EXPECT_TRUE (near (card.getPixelAt (257, 13), theme::distinctHighlightColour()));
    EXPECT_TRUE (near (card.getPixelAt (263, 13), role (theme::role::teal)));
    // Step 3 is at 251 + 3 x 6 = 269, and 23 is in the third lane, which draws on row 5 here.
    EXPECT_TRUE (near (card.getPixelAt (269, 23), role (theme::role::mauve)));
    // An empty cell on a selected card is a blend of two roles, so the expected colour is mixed in
    // the same way.
    const auto empty = role (theme::role::surface1).overlaidWith (role (theme::role::surface2).withAlpha ((juce::uint8)0x8C));
    EXPECT_TRUE (near (card.getPixelAt (275, 13), empty));
    EXPECT_TRUE (near (card.getPixelAt (2, 19), juce::Colour (theme::getState().accentColour))) << "the selection bar";

    const auto panel = paintPreview (preview);
    // Preview cells start at 94 and repeat every 21.06, so 103, 124 and 145 are near the middle of
    // the first three. The first lane's cells run from 71 to 91, with 81 halfway.
    EXPECT_TRUE (near (panel.getPixelAt (103, 81), role (theme::role::mauve)));
    EXPECT_TRUE (near (panel.getPixelAt (124, 81), theme::distinctHighlightColour()));
    EXPECT_TRUE (near (panel.getPixelAt (145, 81), role (theme::role::teal)));
}

TEST_F (PresetBrowserPaint, AUserCardCarriesTheBadgeBesideItsText)
{
    auto preview = previewWith (0, 16, 0);
    preview.isUserPattern = true;
    const auto card = paintCard (preview);
    const auto fill = role (theme::role::surface0);
    // The badge covers x from 200 to 240 and y from 10 to 28. This pixel is near its lower left
    // corner, and the next two are just outside its sides.
    EXPECT_TRUE (near (card.getPixelAt (203, 25), fill.overlaidWith (role (theme::role::blue).withAlpha ((juce::uint8)0x29)))) << "inside the badge";
    EXPECT_TRUE (near (card.getPixelAt (196, 25), fill)) << "left of the badge";
    EXPECT_TRUE (near (card.getPixelAt (244, 25), fill)) << "right of the badge";
    // The same pixel on a card without the flag shows that the tint comes from the badge.
    EXPECT_TRUE (near (paintCard (previewWith (0, 16, 0)).getPixelAt (203, 25), fill)) << "a factory card has none";
}
