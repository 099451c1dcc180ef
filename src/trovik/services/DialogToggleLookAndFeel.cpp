/*
 * Paints a toggle in layers: box, tick, label and keyboard focus outline. Colours are read from
 * the theme and the button at each paint, and only the text height is stored.
 */
#include "trovik/services/DialogToggleLookAndFeel.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
DialogToggleLookAndFeel::DialogToggleLookAndFeel (float height) : textHeight (height) {}

void DialogToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool enabled = button.isEnabled();
    const float strength = enabled ? 1.0f : 0.5f;
    const auto accent = dialogs::accentColour();

    // The box sits in a 16-pixel cell centred in a column of up to 20 pixels. At x 0 and height 24
    // it starts at (2.5, 4.5), and the half pixels let its one-pixel outline fill whole pixels.
    const int side = juce::jmin (w, 20);
    const float bx = (float)(x + (side - 16) / 2) + 0.5f;
    const float by = (float)(y + (h - 16) / 2) + 0.5f;
    const juce::Rectangle<float> box (bx, by, 15.0f, 15.0f);

    auto fill = theme::roleColour (theme::role::surface0);
    // The two tints stack: a button that is both hovered and pressed is first moved toward the
    // text colour, then toward the accent.
    if (highlighted)
        fill = dialogs::towardText (fill, 0.08f);
    if (down)
        fill = fill.interpolatedWith (accent, 0.14f);
    g.setColour (fill.withMultipliedAlpha (strength));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (theme::roleColour (theme::role::overlay2).withMultipliedAlpha (strength));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (button.getToggleState())
    {
        juce::Path tick;
        // The tick's points are offsets from the box's corner, so it moves with the box.
        tick.startNewSubPath (bx + 3.0f, by + 7.5f);
        tick.lineTo (bx + 6.5f, by + 11.8f);
        tick.lineTo (bx + 12.4f, by + 3.2f);
        g.setColour (theme::roleColour (theme::role::text).withMultipliedAlpha (strength));
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto textColour = button.findColour (juce::ToggleButton::textColourId, false);
    g.setColour (enabled ? textColour : textColour.withMultipliedAlpha (0.48f));
    g.setFont (juce::Font (textHeight, juce::Font::bold));
    // The label starts 4 pixels after the box column. On a button narrower than 24 pixels the
    // width would go negative, so it stops at 0.
    g.drawFittedText (button.getButtonText(), x + side + 4, y, juce::jmax (w - side - 4, 0), h,
                      juce::Justification::centredLeft, 1);

    if (dialogs::showsFocusOutline (button))
    {
        // Drawn last and around the whole button, label included, so no earlier layer covers it.
        g.setColour (accent.withAlpha (0.72f));
        g.drawRoundedRectangle ((float)x + 0.5f, (float)y + 0.5f, (float)juce::jmax (w - 1, 0),
                                (float)juce::jmax (h - 1, 0), 4.0f, 1.0f);
    }
}
} // namespace trovik
