/*
 * Paints a button as two lines of text: its own text as a bold title and, beneath, a hint chosen
 * by comparing that text with cancelText. Changing the button text therefore changes the hint as
 * well, with no separate state to update.
 */
#include "profile_editor/AddSoundRow.h"

#include "profile_editor/KitWidgetPainting.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeState.h"

namespace KitEditorWidgets
{
juce::String AddSoundRow::hintFor (const juce::String& buttonText)
{
    return buttonText == cancelText ? "Play a key or MIDI pad. Click to cancel." : "Click to record a MIDI note";
}

void AddSoundRow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace KitWidgetPainting;
    using trovik::theme::roleColour;
    namespace role = trovik::theme::role;

    const auto r = outlineBounds (getWidth(), getHeight());
    const auto textColour = findColour (juce::TextButton::textColourOffId);
    // Disabled dims both texts; the fill and outline colours don't depend on it.
    const float alphaFactor = isEnabled() ? 1.0f : 0.4f;

    g.setColour (roleColour (role::mantle).interpolatedWith (textColour, down ? 0.2f : (highlighted ? 0.12f : 0.0f)));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (highlighted ? textColour : roleColour (role::surface2));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    drawFocusRing (g, *this, r, 4.0f, 1.5f);

    // Six pixels of margin on each side; a row narrower than 12 gets width 0, not a negative one.
    const int w = juce::jmax (getWidth() - 12, 0);
    // At height 40 the title takes 24 and the hint 16; at 24 or less the hint gets no height.
    const int titleHeight = juce::jmin (getHeight(), 24);
    g.setColour (withAlphaScaled (textColour, alphaFactor));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (getButtonText(), 6, 0, w, titleHeight, juce::Justification::centredLeft, false);

    const auto hint = hintFor (getButtonText());
    g.setColour (withAlphaScaled (roleColour (role::subtext1), alphaFactor));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (hint, 6, titleHeight, w, juce::jmax (getHeight() - titleHeight, 0), juce::Justification::centredLeft, false);
}
} // namespace KitEditorWidgets
