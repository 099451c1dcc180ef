/*
 * Draws a translucent rounded tag with the pattern's name and a short accent bar near its lower
 * edge. paint derives the whole drawing from the current bounds and reads the name through
 * labelText each time, so a changed pattern shows at the next repaint.
 */
#include "editor/PatternDragGhost.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

VexlaAudioProcessorEditor::PatternDragGhost::PatternDragGhost()
{
    setInterceptsMouseClicks (false, false);
}

float VexlaAudioProcessorEditor::PatternDragGhost::fontHeightFor (int width)
{
    // Widths up to 64 get the small font; 65 is the first to get 13.
    return width - 1 < 64 ? 10.5f : 13.0f;
}

juce::String VexlaAudioProcessorEditor::PatternDragGhost::labelText() const
{
    const auto name = juce::String::fromUTF8 (pattern.name.data(), (int)pattern.name.size()).trim();
    return name.isNotEmpty() ? name : juce::String ("Pattern");
}

void VexlaAudioProcessorEditor::PatternDragGhost::paint (juce::Graphics& g)
{
    namespace theme = trovik::theme;
    const int w = getWidth(), h = getHeight();
    // The half-pixel offset lets the 1 px outline cover whole pixels instead of blurring across
    // two.
    const juce::Rectangle<float> body (0.5f, 0.5f, (float)juce::jmax (w - 1, 0), (float)juce::jmax (h - 1, 0));
    const auto accentText = theme::readableOnBackground (juce::Colour (theme::getState().accentColour));

    g.setColour (theme::roleColour (theme::role::mantle).withAlpha ((juce::uint8)0xEB));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (accentText.withAlpha ((juce::uint8)0x9E));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    g.setColour (accentText.withAlpha ((juce::uint8)0xF2));
    // A bar 24 wide, centred: at w = 101 it runs from 38.5 to 62.5.
    g.fillRoundedRectangle ((float)((w - 1) / 2) + 0.5f - 12.0f, (float)(h - 1) - 3.5f, 24.0f, 2.0f, 1.0f);

    g.setColour (accentText);
    g.setFont (juce::Font (fontHeightFor (w), juce::Font::bold));
    g.drawFittedText (labelText(), 6, 4, juce::jmax (w - 11, 0), juce::jmax (h - 7, 0), juce::Justification::centred, 1, 0.45f);
}
