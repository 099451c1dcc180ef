/*
 * Colours the help dialog's buttons from the current theme and draws their backgrounds.
 * applyColours() stores its colours in the look-and-feel, so it has to run again after a theme
 * change, while drawButtonBackground() asks for the theme's roles at each paint.
 */
#include "trovik/services/HelpDialogLookAndFeel.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
void HelpDialogLookAndFeel::applyColours()
{
    // Comes first, so the colours set below win over what this call sets.
    theme::applyToLookAndFeel (*this);
    const auto text = theme::roleColour (theme::role::text);
    setColour (juce::TextButton::buttonColourId, theme::roleColour (theme::role::surface0));
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, theme::readableOnBackground (dialogs::accentColour()));
}

void HelpDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool highlighted, bool down)
{
    // The background colour passed in is ignored. Pressed is tested before hover, so a button that
    // is both gets the stronger shift.
    auto fill = theme::roleColour (theme::role::surface0);
    if (down)
        fill = dialogs::towardText (fill, 0.16f);
    else if (highlighted)
        fill = dialogs::towardText (fill, 0.08f);

    // The half-pixel inset keeps the 1-pixel outline inside the button: at a width of 100 it
    // covers 0 to 100.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float)button.getWidth() - 1.0f, (float)button.getHeight() - 1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (dialogs::showsFocusOutline (button) ? dialogs::accentColour()
                                                     : theme::roleColour (theme::role::surface2).withAlpha ((juce::uint8)0x99));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

juce::Font HelpDialogLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (13.0f);
}
} // namespace trovik
