#pragma once

#include <JuceHeader.h>

/** Small drawing steps shared by the editor's look-and-feels. */
namespace EditorPainting
{
constexpr float cornerRadius = 4.0f;

/** The component's area moved in by half a pixel, so a 1-pixel outline lands on whole pixels. */
juce::Rectangle<float> insetBounds (int width, int height);

/** The colour with its alpha multiplied by factor (rounded, at most 255). */
juce::Colour scaledAlpha (juce::Colour colour, float factor);

/** colour blended toward the theme's text colour (taken at colour's own alpha) by amount. */
juce::Colour blendTowardText (juce::Colour colour, float amount);
} // namespace EditorPainting
