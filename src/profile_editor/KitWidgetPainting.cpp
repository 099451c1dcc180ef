/*
 * Keeps the kit widgets' outlines, alpha changes and focus rings alike. The functions hold no
 * state of their own; the focus check reads the global keyboard-navigation flag, and drawFocusRing
 * draws nothing unless that check passes.
 */
#include "profile_editor/KitWidgetPainting.h"

#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/ThemeColours.h"

namespace KitWidgetPainting
{
juce::Rectangle<float> outlineBounds (int width, int height)
{
    return {0.5f, 0.5f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 1, 0)};
}

juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    // Limited before the cast, which would otherwise wrap: 200 * 2 gives 400, stored as 255 and
    // not 144. 255 * 0.48 gives 122.
    return colour.withAlpha ((juce::uint8)juce::jlimit (0, 255, juce::roundToInt (colour.getAlpha() * factor)));
}

juce::Colour atAlpha (juce::Colour colour, juce::uint8 alpha)
{
    return colour.withAlpha (alpha);
}

bool isKeyboardFocusShown (const juce::Component& component)
{
    return trovik::KeyboardNavigationFocus::active && component.hasKeyboardFocus (true);
}

void drawFocusRing (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float cornerSize, float lineWidth)
{
    if (!isKeyboardFocusShown (component))
        return;
    g.setColour (trovik::theme::focusOutlineColour());
    g.drawRoundedRectangle (area, cornerSize, lineWidth);
}
} // namespace KitWidgetPainting
