/*
 * Paints a button in two passes, background then label, from the button's size, properties and
 * colours and the current theme. The rounded fill shifts toward the text colour on hover or press,
 * an outline follows, and keyboard focus adds a second outline inside it. Nothing is stored
 * between calls, so a theme change shows at the next repaint.
 */
#include "trovik/services/WelcomeButtonLookAndFeel.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
void WelcomeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                     bool highlighted, bool down)
{
    // The half-pixel inset keeps the one-pixel outline inside the component: at width 88 its
    // centre line runs from 0.5 to 87.5, covering 0 to 88.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float)juce::jmax (button.getWidth() - 1, 0),
                                    (float)juce::jmax (button.getHeight() - 1, 0));

    // The pressed colour starts again from the background, not from the hover colour.
    auto fill = background;
    // Tested before the hover flag because a pressed button is usually highlighted too.
    if (down)
        fill = dialogs::towardText (background, 0.16f);
    else if (highlighted)
        fill = dialogs::towardText (background, 0.08f);

    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);
    const bool primary = (bool)button.getProperties().getWithDefault ("isPrimary", false);
    g.setColour (primary ? dialogs::accentColour() : theme::roleColour (theme::role::surface2));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    if (dialogs::showsFocusOutline (button))
    {
        // Sits 2 px inside the outer outline; its radius of 4 is 6 less those 2, which keeps the
        // corners concentric.
        const auto inner = juce::Rectangle<float> (r.getX() + 2.0f, r.getY() + 2.0f, juce::jmax (r.getWidth() - 4.0f, 0.0f),
                                                   juce::jmax (r.getHeight() - 4.0f, 0.0f));
        g.setColour (theme::roleColour (theme::role::text).withAlpha (0.82f));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    }
}

void WelcomeButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId, false));
    g.setFont (juce::Font (13.5f, juce::Font::bold));
    // Leaves 6 px free at each side, so a button 88 wide has 76 for one line of text.
    g.drawFittedText (button.getButtonText(), 6, 0, juce::jmax (button.getWidth() - 12, 0), button.getHeight(),
                      juce::Justification::centred, 1);
}
} // namespace trovik
