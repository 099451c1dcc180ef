/*
 * Works out a focus-ring flag from how focus arrived: a click gives false, a Tab gives true, and a
 * direct change returns the flag passed in.
 */
#include "trovik/ui/FocusRing.h"

namespace trovik
{
bool focusRingAfterFocusGained (bool ringVisible, juce::Component::FocusChangeType cause)
{
    switch (cause)
    {
        case juce::Component::focusChangedByMouseClick:
            return false;
        case juce::Component::focusChangedByTabKey:
            return true;
        case juce::Component::focusChangedDirectly:
            break;
    }
    return ringVisible;
}
} // namespace trovik
