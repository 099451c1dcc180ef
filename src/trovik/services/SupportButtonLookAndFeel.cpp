/*
 * Draws the support dialog's buttons in layers: a fill, a thin outline, an inner focus ring and
 * then the label. The fill starts from the background colour the button passes in, so buttons
 * sharing this look can differ in colour. Hover, press and disabled states are derived from that
 * colour at paint time.
 */
#include "trovik/services/SupportButtonLookAndFeel.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
void SupportButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                     bool highlighted, bool down)
{
    auto fill = background;
    if (down)
        fill = dialogs::towardText (background, 0.16f);
    else if (highlighted)
        fill = dialogs::towardText (background, 0.08f);
    // Applied after the hover and press shift, so the fade works on whichever fill was chosen.
    if (!button.isEnabled())
        fill = fill.withMultipliedAlpha (0.45f);

    const juce::Rectangle<float> r (0.5f, 0.5f, (float)button.getWidth() - 1.0f, (float)button.getHeight() - 1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (theme::roleColour (theme::role::surface2).withAlpha (highlighted ? 0.7f : 0.42f));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    // The ring lies 2 pixels inside the button with a smaller corner, so it adds to the normal
    // outline instead of replacing it.
    if (dialogs::showsFocusOutline (button))
    {
        g.setColour (dialogs::accentColour().withAlpha (0.82f));
        g.drawRoundedRectangle (2.0f, 2.0f, (float)button.getWidth() - 4.0f, (float)button.getHeight() - 4.0f, 5.0f, 1.0f);
    }
}

void SupportButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    const auto colour = button.findColour (colourId);
    g.setColour (button.isEnabled() ? colour : colour.withMultipliedAlpha (0.48f));
    g.setFont (juce::Font (12.5f, juce::Font::bold));
    // Leaves 8 pixels free on each side; a button narrower than 16 gets a text width of 0, not a
    // negative one.
    g.drawText (button.getButtonText(), 8, 0, juce::jmax (button.getWidth() - 16, 0), button.getHeight(),
                juce::Justification::centred, true);
}
} // namespace trovik
