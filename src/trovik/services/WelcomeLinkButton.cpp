/*
 * Draws the link as one line of bold text, in the button's own colour at rest and in a
 * contrast-adjusted hover colour under the mouse.
 */
#include "trovik/services/WelcomeLinkButton.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
juce::Colour hoverColour()
{
    // A mauve accent brightens to lavender, provided the theme resolves that role to itself; other
    // accents move 20% toward the text colour.
    if (theme::getState().accentRole == theme::role::mauve && theme::resolveAccentRole (theme::role::lavender) == theme::role::lavender)
        return theme::roleColour (theme::role::lavender);
    return dialogs::accentColour().interpolatedWith (theme::roleColour (theme::role::text), 0.2f);
}
} // namespace

void WelcomeLinkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = findColour (juce::HyperlinkButton::textColourId, false);
    // Being pressed matters just while highlighted, where it raises the opacity from 0.88 to 0.95.
    if (highlighted)
        colour = theme::readableOnBackground (hoverColour()).withAlpha (down ? 0.95f : 0.88f);

    const auto bounds = getLocalBounds();
    g.setColour (colour);
    g.setFont (juce::Font (13.5f, juce::Font::bold));
    g.drawText (getButtonText(), bounds.getX() + 1, bounds.getY(), juce::jmax (bounds.getWidth() - 2, 0),
                bounds.getHeight(), juce::Justification::centredLeft, true);
}
} // namespace trovik
