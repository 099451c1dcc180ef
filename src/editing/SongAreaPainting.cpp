/*
 * Blends theme colours and opacities and draws the insertion bar. chipBackgrounds produces an
 * array of the shape readableAgainstTints takes, so a text colour can be checked against all four
 * states of a chip at once.
 */
#include "editing/SongAreaPainting.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"

namespace SongAreaPainting
{
juce::Colour atAlpha (juce::Colour c, float fraction, float opacity)
{
    const auto alpha = fraction * opacity;
    // The two early returns keep the cast below within 0..255; 0.5 × 0.5 gives 63.75, stored as
    // 64.
    if (alpha <= 0.0f)
        return c.withAlpha ((juce::uint8)0);
    if (alpha >= 1.0f)
        return c.withAlpha ((juce::uint8)255);
    return c.withAlpha ((juce::uint8)juce::roundToInt (255.0f * alpha));
}

juce::Colour timesOpacity (juce::Colour c, float opacity)
{
    // Limited before the cast, since 200 at opacity 1.5 makes 300, which would wrap in eight bits.
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float)c.getAlpha() * opacity));
    return c.withAlpha ((juce::uint8)alpha);
}

void paintInsertionMarker (juce::Graphics& g, float left, float height, juce::Colour colour)
{
    // Leaves 3 px above and below the bar; bands under 10 px tall get the 4 px minimum instead.
    const auto barHeight = juce::jmax (height - 6.0f, 4.0f);
    g.setColour (colour.withAlpha ((juce::uint8)0xf2));
    g.fillRoundedRectangle (left, 3.0f, 3.0f, barHeight, 1.5f);
    g.setColour (colour.withAlpha ((juce::uint8)0x38));
    // The 11 px glow reaches 4 px past the 3 px bar on both sides.
    g.fillRoundedRectangle (left - 4.0f, 3.0f, 11.0f, barHeight, 3.0f);
}

juce::Colour readableAgainstTints (juce::Colour text, const std::array<juce::Colour, 4>& backgrounds)
{
    if (juce::String (trovik::theme::currentAppearance().id) == "catppuccin-mocha")
        return text;
    return trovik::theme::adjustForContrastAgainstAll (text, backgrounds.data(), (int)backgrounds.size());
}
std::array<juce::Colour, 4> chipBackgrounds()
{
    const auto surface1 = trovik::theme::roleColour (trovik::theme::role::surface1);
    const auto tint = [] (juce::Colour under, juce::uint8 alpha)
    { return under.overlaidWith (trovik::theme::roleColour (trovik::theme::role::mauve).withAlpha (alpha)); };
    const auto hovered = tint (surface1, 0x0d);
    // The last entry lays the progress tint over the already hovered colour, as blending does not
    // simply add the two alphas.
    return {surface1, hovered, tint (surface1, 0x29), tint (hovered, 0x29)};
}
} // namespace SongAreaPainting
