#pragma once

#include <JuceHeader.h>

namespace trovik::theme
{
/** Colours the stock JUCE widgets of a look-and-feel from the current palette. A LookAndFeel_V4
    first gets a matching colour scheme; the popup-menu background gets alpha FE, which keeps popup
    windows non-opaque and selects the rounded popup drawing. */
void applyToLookAndFeel (juce::LookAndFeel& lookAndFeel);
} // namespace trovik::theme
