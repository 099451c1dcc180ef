#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The kit buttons' focus-ring flag after focus arrived: a Tab shows the ring, a click hides
    it, a direct focus change leaves it as it was. */
bool focusRingAfterFocusGained (bool ringVisible, juce::Component::FocusChangeType cause);
} // namespace trovik
