#pragma once

#include <JuceHeader.h>

/** The lavender role as the current appearance maps it, made readable (4.5) against a background:
    the colour of the editor's icons. */
juce::Colour readableLavenderOn (juce::Colour background);

/** The icon colour of the header buttons and the row export buttons: readable against mantle. */
juce::Colour themeIconColour();
