/*
 * Paints the category button as a normal text button, then strokes a small downward chevron over
 * it, centred in a square at the right edge. The square is 20 px wide, or the whole width of a
 * narrower button: at 220 px the chevron centres on x = 210.
 */
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ThemeState.h"

void PresetSelectOverlay::CategoryButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);

    const auto size = (float)juce::jmin (20, getWidth());
    const auto centreX = (float)getWidth() - size + size / 2.0f;
    const auto centreY = (float)getHeight() / 2.0f;

    juce::Path chevron;
    chevron.startNewSubPath (centreX - 4.0f, centreY - 2.0f);
    chevron.lineTo (centreX, centreY + 2.0f);
    chevron.lineTo (centreX + 4.0f, centreY - 2.0f);

    g.setColour (trovik::theme::roleColour (trovik::theme::role::subtext1));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
