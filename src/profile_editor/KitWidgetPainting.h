#pragma once

#include <JuceHeader.h>

/** Small drawing rules shared by the kit editor's widgets. */
namespace KitWidgetPainting
{
/** (0.5, 0.5, w - 1, h - 1), negative sizes taken as 0: a 1 px outline inside the bounds. */
juce::Rectangle<float> outlineBounds (int width, int height);

/** The colour with its alpha multiplied by factor, rounded, at most 255. */
juce::Colour withAlphaScaled (juce::Colour colour, float factor);

/** The colour's RGB with the given alpha. */
juce::Colour atAlpha (juce::Colour colour, juce::uint8 alpha);

/** Keyboard navigation is on and the component, or one inside it, has the keyboard focus. */
bool isKeyboardFocusShown (const juce::Component& component);

/** A rounded focus ring over the area, in the theme's focus colour, when focus is shown. */
void drawFocusRing (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float cornerSize, float lineWidth);
} // namespace KitWidgetPainting
