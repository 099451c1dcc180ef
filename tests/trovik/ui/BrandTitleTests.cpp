/*
 * Checks the three-word header title: its font sizes, its preferred width, the colours it is
 * painted in and its repaint after an appearance change. The width case rebuilds the layout sum
 * from the prepared fonts, and the contrast case reuses the start of that sum to find the pixel
 * columns of each word. Painting goes into an in-memory image whose pixels are compared with theme
 * colours. The appearance is shared theme state, so expected colours are read after it has been
 * set.
 */
#include "support/HeadlessWindow.h"
#include "trovik/ui/BrandTitle.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using trovik::BrandTitle;

TEST (BrandTitle, FontsAtTheHeadersHeight)
{
    // Sizes chain from the product font: 30 x 0.72 = 21.6, then 21.6 x 0.66 = 14.256 for the maker
    // word and 21.6 x 0.95 = 20.52 for the separator.
    const auto fonts = BrandTitle::prepareFonts (30.0f);
    EXPECT_NEAR (fonts.makerFont.getHeight(), 14.256f, 1.0e-4f);
    EXPECT_NEAR (fonts.separatorFont.getHeight(), 20.52f, 1.0e-4f);
    EXPECT_NEAR (fonts.productFont.getHeight(), 21.6f, 1.0e-4f);
    EXPECT_TRUE (fonts.makerFont.isBold());
    EXPECT_FALSE (fonts.separatorFont.isBold());
    EXPECT_TRUE (fonts.productFont.isBold());
    EXPECT_NEAR (fonts.makerFont.getExtraKerningFactor(), 0.3f, 1.0e-6f);

    // 5 x 0.72 would be 3.6, so the lower limit decides here.
    EXPECT_NEAR (BrandTitle::prepareFonts (5.0f).productFont.getHeight(), 8.0f, 1.0e-6f) << "never below 8";
}

TEST (BrandTitle, NamesItselfAndTakesNoClicks)
{
    BrandTitle title ("Vexla");
    EXPECT_EQ (title.getName(), "TROVIK title");
    EXPECT_EQ (title.getTitle(), "TROVIK Vexla");

    // Both start as true, so the expectations hold only if the call writes false to them.
    bool self = true, children = true;
    title.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (BrandTitle, PreferredWidthAddsTheThreeWordsAndTheirGaps)
{
    BrandTitle title ("Vexla");
    // The product fonts are 21.6, 12.96 and 31.68 high, all above the limit of 8, so the gaps
    // scale too: 0.864 and 7.776 px at height 30.
    for (const auto height : {30.0f, 18.0f, 44.0f})
    {
        const auto fonts = BrandTitle::prepareFonts (height);
        const auto h = fonts.productFont.getHeight();
        const auto expected = fonts.makerFont.getStringWidthFloat ("TROVIK") + 0.04f * h + fonts.separatorFont.getStringWidthFloat ("//") + 0.36f * h + fonts.productFont.getStringWidthFloat ("Vexla");
        EXPECT_EQ (title.getPreferredWidth (height), juce::roundToInt (expected)) << height;
    }
    EXPECT_GT (BrandTitle ("Vexla Pro").getPreferredWidth (30.0f), title.getPreferredWidth (30.0f)) << "white space counts";
}

/** The title painted at height 30 on its background colour. */
juce::Image paintTitle (BrandTitle& title)
{
    title.setSize (title.getPreferredWidth (30.0f) + 10, 30);
    juce::Image image (juce::Image::ARGB, title.getWidth(), title.getHeight(), true);
    juce::Graphics g (image);
    // An opaque base lets glyph edges blend with the same colour the contrast is later measured
    // against.
    g.fillAll (trovik::theme::roleColour (trovik::theme::role::base));
    title.paintEntireComponent (g, false);
    return image;
}

// Takes the maximum because antialiased edge pixels are mixed with the background and understate
// the glyph colour. Keep the columns inside the image: getPixelAt gives transparent black outside
// it, and contrastRatio ignores alpha, so it would count as black.
float strongestContrastInColumns (const juce::Image& image, int fromX, int toX, juce::Colour background)
{
    float strongest = 1.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            strongest = juce::jmax (strongest, trovik::theme::contrastRatio (image.getPixelAt (x, y), background));
    return strongest;
}

TEST (BrandTitle, TheSeparatorIsReadableOnTheBaseInEveryAppearance)
{
    trovik::theme::getState().accentRole = trovik::theme::role::teal;
    BrandTitle title ("Vexla");
    const auto fonts = BrandTitle::prepareFonts (30.0f);
    const auto separatorX = fonts.makerFont.getStringWidthFloat ("TROVIK") + 0.04f * fonts.productFont.getHeight();
    const auto separatorEnd = separatorX + fonts.separatorFont.getStringWidthFloat ("//");

    int appearancesWithAWeakAccent = 0;
    for (int index = 0; index < trovik::theme::appearanceCount; ++index)
    {
        vexla::test::showAppearance (index);
        const auto base = trovik::theme::roleColour (trovik::theme::role::base);
        // Counts appearances whose unadjusted accent misses 3:1; the check after the loop needs at
        // least one.
        if (trovik::theme::contrastRatio (juce::Colour (trovik::theme::getState().accentColour), base) < 3.0f)
            ++appearancesWithAWeakAccent;

        const auto image = paintTitle (title);
        // 2.985 is the 3.0 target less a tolerance of 0.015. The end column is exclusive, so the +
        // 1 takes in the separator's last, partly covered column.
        EXPECT_GE (strongestContrastInColumns (image, (int)separatorX, (int)separatorEnd + 1, base), 2.985f)
            << trovik::theme::appearances[index].id;
        EXPECT_GE (strongestContrastInColumns (image, 0, (int)separatorX, base), 2.985f)
            << "maker word in " << trovik::theme::appearances[index].id;
    }
    EXPECT_GT (appearancesWithAWeakAccent, 0) << "some accent must need the adjustment for this to prove it";
}

TEST (BrandTitle, TheProductWordIsWrittenInTheTextColour)
{
    vexla::test::showAppearance ("catppuccin-latte");
    BrandTitle title ("Vexla");
    const auto image = paintTitle (title);
    const auto text = trovik::theme::roleColour (trovik::theme::role::text);

    // Only fully covered pixels equal the text colour exactly; blended edges do not count, hence
    // the low threshold.
    int textPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() / 2; x < image.getWidth(); ++x)
            textPixels += image.getPixelAt (x, y) == text ? 1 : 0;
    EXPECT_GT (textPixels, 10);
}

TEST (BrandTitle, ATitleOnScreenRepaintsWhenTheAppearanceChanges)
{
    vexla::test::HeadlessWindow window{{0, 0, 300, 60}};
    BrandTitle title ("Vexla");
    title.setBounds (10, 10, 200, 30);
    window.addAndMakeVisible (title);
    // Drops the areas recorded while the title was added, leaving only those the appearance change
    // causes.
    window.peer().repaintedAreas.clear();

    vexla::test::showAppearance ("dracula");

    bool repainted = false;
    // One area must cover the whole title. Its bounds are relative to the window, which is its
    // direct parent, so they compare with the peer's areas unconverted.
    for (const auto& area : window.peer().repaintedAreas)
        repainted = repainted || area.contains (title.getBounds());
    EXPECT_TRUE (repainted);
}
} // namespace
