#pragma once

#include <JuceHeader.h>

#include <array>

/** Drawing shared by the section tabs and the pattern chips. */
namespace SongAreaPainting
{
/** c with its alpha replaced by fraction × opacity (transparent at or below 0, opaque at or above 1). */
juce::Colour atAlpha (juce::Colour c, float fraction, float opacity);

/** c with its own alpha multiplied by opacity, at most opaque. */
juce::Colour timesOpacity (juce::Colour c, float opacity);

/** The bar that marks where a dragged item would go, with its glow, from `left` on a band `height` tall. */
void paintInsertionMarker (juce::Graphics& g, float left, float height, juce::Colour colour);

/** The text colour unchanged in the appearance it was made for ("catppuccin-mocha"), elsewhere
    made readable against each of the backgrounds it is drawn on. */
juce::Colour readableAgainstTints (juce::Colour text, const std::array<juce::Colour, 4>& backgrounds);
/** What a pattern chip shows under its texts: surface1, then with the hover tint, the progress
    tint, and both. */
std::array<juce::Colour, 4> chipBackgrounds();
} // namespace SongAreaPainting
