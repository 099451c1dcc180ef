#pragma once

#include <JuceHeader.h>

namespace trovik::theme
{
/** Clips painting to the part of the component that the nearest surrounding viewport shows,
    rounding the corners at the edges the viewport cuts. No change when nothing is cut. */
void clipToViewportVisibleArea (juce::Graphics& g, juce::Component& component);
} // namespace trovik::theme
