/*
 * Checks that SVG text with {fill} placeholders becomes a drawable in the wanted colour, by
 * rendering it and reading pixels.
 */
#include "editor/TintedIcon.h"

#include <gtest/gtest.h>

namespace
{
// Each square has its own placeholder, so replacing only the first would show in the right half.
const char* const twoShapes = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10" width="20" height="10">
<rect x="0" y="0" width="10" height="10" fill="{fill}"/><rect x="10" y="0" width="10" height="10" fill="{fill}"/></svg>)";

juce::Image paint (juce::Drawable& icon)
{
    // As large as the viewBox, so one SVG unit is one pixel.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    juce::Graphics g (image);
    icon.drawWithin (g, {0.0f, 0.0f, 20.0f, 10.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}
} // namespace

TEST (TintedIcon, EveryPlaceholderTakesTheOpaqueColour)
{
    // The alpha of 0x80 must not reach the icon.
    const auto icon = createTintedIcon (twoShapes, juce::Colour (0x80a1b2c3));
    ASSERT_NE (icon, nullptr);
    const auto image = paint (*icon);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffa1b2c3));
    EXPECT_EQ (image.getPixelAt (15, 5), juce::Colour (0xffa1b2c3));
}

TEST (TintedIcon, TextThatIsNotSvgGivesNoIcon)
{
    // The last text is well-formed XML with another root, so parsing alone is not enough to give
    // an icon.
    EXPECT_EQ (createTintedIcon ("not markup", juce::Colours::red), nullptr);
    EXPECT_EQ (createTintedIcon ({}, juce::Colours::red), nullptr);
    EXPECT_EQ (createTintedIcon ("<html/>", juce::Colours::red), nullptr);
}
