/*
 * Drawing helpers that a dialog's paint code calls with its own Graphics and rectangles. Nothing
 * is stored here: colours come from the theme state at the time of each call, so a repaint picks
 * up a changed theme.
 */
#include "trovik/services/DialogCardPainting.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/ThemeState.h"

namespace trovik::dialogs
{
juce::Colour accentColour()
{
    return juce::Colour (theme::getState().accentColour);
}

// A one-pixel line centred on the half pixel fills whole pixels. A card at x 10 and 100 wide
// becomes 10.5 to 109.5, and its outline covers exactly 10 to 110.
juce::Rectangle<float> cardShape (juce::Rectangle<int> card)
{
    return {(float)card.getX() + 0.5f, (float)card.getY() + 0.5f, (float)juce::jmax (card.getWidth() - 1, 0),
            (float)juce::jmax (card.getHeight() - 1, 0)};
}

void fillBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float darkAlpha, float lightAlpha)
{
    const bool dark = theme::getState().palette.isDark;
    g.setColour (dark ? theme::roleColour (theme::role::mantle).withAlpha (darkAlpha)
                      : theme::roleColour (theme::role::text).withAlpha (lightAlpha));
    g.fillRect (area);
}

void fillBand (juce::Graphics& g, juce::Rectangle<float> band, float corner, bool roundTop, juce::Colour colour)
{
    if (band.isEmpty())
        return;
    juce::Path path;
    // The last four flags run top left, top right, bottom left, bottom right.
    path.addRoundedRectangle (band.getX(), band.getY(), band.getWidth(), band.getHeight(), corner, corner,
                              roundTop, roundTop, !roundTop, !roundTop);
    g.setColour (colour);
    g.fillPath (path);
}

bool showsFocusOutline (const juce::Component& component)
{
    return KeyboardNavigationFocus::active && component.hasKeyboardFocus (true);
}

juce::Colour towardText (juce::Colour colour, float proportion)
{
    // Matching the alpha first makes the blend shift the colour but not the opacity.
    const auto text = theme::roleColour (theme::role::text).withAlpha (colour.getFloatAlpha());
    return colour.interpolatedWith (text, proportion);
}
} // namespace trovik::dialogs
