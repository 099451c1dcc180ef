#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** Width the three dots span. */
constexpr int themeDotsWidth = 25;

/** Three dots in the current palette's base, mauve and the family's teal
   stand-in, centred on the given band: the theme buttons draw them in front of
   their text. */
void drawThemeDots (juce::Graphics& g, float x, float top, float height);
} // namespace trovik
