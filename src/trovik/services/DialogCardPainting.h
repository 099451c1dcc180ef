#pragma once

#include <JuceHeader.h>

/** Drawing shared by the kit's service dialogs: each covers the editor with a dimmed backdrop and
    draws a card whose header and footer bands round only their outer corners. */
namespace trovik::dialogs
{
/** The theme's current accent colour. */
juce::Colour accentColour();

/** The card's rectangle moved by half a pixel and one pixel smaller, for crisp fills and outlines. */
juce::Rectangle<float> cardShape (juce::Rectangle<int> card);

/** Dims the whole area: mantle on a dark appearance, text on a light one, at the given alpha. */
void fillBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float darkAlpha, float lightAlpha);

/** Fills a band with only its top corners (or only its bottom corners) rounded. */
void fillBand (juce::Graphics& g, juce::Rectangle<float> band, float corner, bool roundTop, juce::Colour colour);

/** True when the component or one of its children has the keyboard focus and the user is
    navigating with the keyboard, the only time focus outlines show. */
bool showsFocusOutline (const juce::Component& component);

/** colour blended toward the palette's text (taken at colour's alpha) by the given proportion. */
juce::Colour towardText (juce::Colour colour, float proportion);
} // namespace trovik::dialogs
