/*
 * Paints a row button from back to front: accent tint, focus ring, then the row name. It draws no
 * fill when idle, so whatever lies behind shows through.
 */
#include "profile_editor/SoundSelectButton.h"

#include "profile_editor/KitWidgetPainting.h"
#include "trovik/ui/ThemeState.h"

namespace KitEditorWidgets
{
void SoundSelectButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace KitWidgetPainting;
    if (highlighted || down)
    {
        // The pressed alpha 0x29 is the 41 used in RowAccentColour::backdropFor; change both
        // together.
        g.setColour (atAlpha (juce::Colour (trovik::theme::getState().accentColour), down ? 0x29 : 0x14));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }
    drawFocusRing (g, *this, {1.0f, 1.0f, (float)juce::jmax (getWidth() - 2, 0), (float)juce::jmax (getHeight() - 2, 0)}, 4.0f, 1.0f);

    const auto textColour = findColour (juce::TextButton::textColourOffId);
    g.setColour (isEnabled() ? textColour : withAlphaScaled (textColour, 0.48f));
    g.setFont (juce::Font (15.0f, getToggleState() ? juce::Font::bold : juce::Font::plain));
    // The name keeps to the top 18 px, with 6 px free on either side.
    g.drawText (getButtonText(), 6, 0, juce::jmax (getWidth() - 12, 0), 18, juce::Justification::centredLeft, true);
}
} // namespace KitEditorWidgets
