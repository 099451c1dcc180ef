/*
 * Paints the preset browser's buttons: a rounded fill that shifts towards the text colour on hover
 * and press, an optional accent bar at the left, an outline and one line of text. Accent and
 * outline are switched on per button by setting their colour ids on it.
 */
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"

namespace
{
/** The button's own colour for the id, transparent when it has none. */
juce::Colour ownColour (const juce::Component& button, int colourId)
{
    // findColour alone would fall back to the look-and-feel's colour, so a button without its own
    // would not come out transparent.
    return button.isColourSpecified (colourId) ? button.findColour (colourId) : juce::Colours::transparentBlack;
}
} // namespace

void PresetSelectOverlay::BrowserButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                          bool highlighted, bool down)
{
    namespace theme = trovik::theme;
    const int w = button.getWidth(), h = button.getHeight();
    // The half-pixel inset puts a 1-pixel outline on whole pixels.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float)juce::jmax (0, w - 1), (float)juce::jmax (0, h - 1));

    const auto text = theme::roleColour (theme::role::text);
    auto fill = button.findColour (juce::TextButton::buttonColourId);
    if (highlighted)
        fill = theme::blendToward (fill, text, 0.08f);
    // Applied on top of the hover blend, so a button both hovered and pressed gets both.
    if (down)
        fill = theme::blendToward (fill, text, 0.16f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);

    auto thickness = 1.0f;
    if (const auto bar = ownColour (button, accentBarColourId); !bar.isTransparent())
    {
        g.setColour (bar);
        g.fillRoundedRectangle (0.5f, 4.5f, 3.0f, (float)juce::jmax (0, h - 9), 1.5f);
        thickness = 1.4f;
    }

    g.setColour (ownColour (button, outlineColourId));
    g.drawRoundedRectangle (bounds, 4.0f, thickness);
}

void PresetSelectOverlay::BrowserButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int width = juce::jmax (0, button.getWidth() - 20);
    // A width of 100 leaves 80 after the margins; a trailingSpace of 30 then leaves 50 for text.
    // The cap stops the text width from going negative.
    const int trailing = juce::jmin ((int)button.getProperties().getWithDefault ("trailingSpace", 0), width);

    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.setFont (juce::Font (12.5f, juce::Font::plain));
    g.drawFittedText (button.getButtonText(), {10, 1, width - trailing, juce::jmax (0, button.getHeight() - 2)},
                      juce::Justification::centredLeft, 1);
}
