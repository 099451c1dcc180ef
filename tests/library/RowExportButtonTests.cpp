/*
 * Renders the export button off screen and checks that its icon is drawn in a colour readable on
 * its background, in two appearances. A second test writes the same renderings to PNG files, and
 * is skipped unless an environment variable names the folder. Both choose the theme first, then
 * build the buttons, lend them the fixture's look and feel, and take it back before the buttons
 * go.
 */
#include "editor/ThemeIconColour.h"
#include "library/ExportFixture.h"
#include "library/RowExportButton.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace theme = trovik::theme;

namespace
{
/** The button painted on its own at the given size and scale. */
juce::Image paint (RowExportButton& button, int width, int height, float scale = 1.0f)
{
    // The size is in logical pixels and the scale multiplies the image: 28 x 28 at 2.0 gives 56 x
    // 56.
    button.setBounds (0, 0, width, height);
    return button.createComponentSnapshot (button.getLocalBounds(), true, scale);
}

/** The number of pixels within a small distance of the colour. */
int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Adds up the differences of the three channels and ignores alpha. Differences of 4, 4
            // and 3 make 11 and count; 4, 4 and 4 make 12 and do not. The tolerance absorbs
            // rounding while leaving out strongly blended edge pixels.
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 12)
                ++count;
        }
    return count;
}

class RowExportButtonLook : public vexla::test::ExportFixture
{
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        theme::applyToLookAndFeel (lookAndFeel);
    }

    juce::LookAndFeel_V4 lookAndFeel;
};
} // namespace

TEST_F (RowExportButtonLook, TheIconTakesTheReadableLavenderOfEachAppearance)
{
    for (const auto selection : {theme::Selection{0, 0}, theme::Selection{0, 1}})
    {
        theme::applySelection (selection, false);
        RowExportButton row (*processor, 0, {});
        RowExportButton all (*processor, -2, {});
        row.setLookAndFeel (&lookAndFeel);
        all.setLookAndFeel (&lookAndFeel);

        // The two buttons are held to different backgrounds, mantle for the row and surface0 for
        // the other, so each has its own expected colour.
        const auto rowColour = themeIconColour();
        const auto allColour = readableLavenderOn (theme::roleColour (theme::role::surface0));
        EXPECT_GE (theme::contrastRatio (rowColour, theme::roleColour (theme::role::mantle)), theme::readableContrastTarget);
        EXPECT_GE (theme::contrastRatio (allColour, theme::roleColour (theme::role::surface0)), theme::readableContrastTarget);
        // Drawn at double scale so that thin strokes have pixels of the full colour and not just
        // blended edges; more than 40 must match.
        EXPECT_GT (pixelsNear (paint (row, 28, 28, 2.0f), rowColour), 40) << "light=" << selection.mode;
        EXPECT_GT (pixelsNear (paint (all, 60, 26, 2.0f), allColour), 40) << "light=" << selection.mode;

        // JUCE expects no component to be using a look and feel when that is destroyed, so the
        // loan ends here.
        row.setLookAndFeel (nullptr);
        all.setLookAndFeel (nullptr);
    }
}

/** Paints the buttons into PNGs for a person to look at, when VEXLA_EXPORT_PNG_DIR names a folder. */
TEST_F (RowExportButtonLook, WritesTheButtonsInTheDefaultAndALightTheme)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_EXPORT_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_EXPORT_PNG_DIR to render";

    for (const auto selection : {theme::Selection{0, 0}, theme::Selection{0, 1}})
    {
        theme::applySelection (selection, false);
        // Applied again for each theme, because SetUp() filled the look and feel from whichever
        // theme was active then.
        theme::applyToLookAndFeel (lookAndFeel);
        RowExportButton row (*processor, 0, {});
        RowExportButton all (*processor, -2, {});
        row.setLookAndFeel (&lookAndFeel);
        all.setLookAndFeel (&lookAndFeel);

        const juce::String name (selection.mode == 0 ? "default" : "light");
        for (const auto& [button, file, width, height] :
             {std::tuple<RowExportButton*, juce::String, int, int>{&row, "row-", 28, 28}, {&all, "all-rows-", 60, 26}})
            for (const float scale : {1.0f, 4.0f})
            {
                // Gives names such as row-default.png and all-rows-light-x4.png, so no rendering
                // overwrites another.
                const auto target = juce::File (folder).getChildFile (file + name + (scale > 1.0f ? "-x4" : "") + ".png");
                // FileOutputStream appends to an existing file, so an earlier picture has to be
                // removed first.
                target.deleteFile();
                juce::FileOutputStream out (target);
                ASSERT_TRUE (out.openedOk());
                juce::PNGImageFormat().writeImageToStream (paint (*button, width, height, scale), out);
            }

        row.setLookAndFeel (nullptr);
        all.setLookAndFeel (nullptr);
    }
}
