#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** A mouse event at a point of the component, as its handlers receive it; the
 * left button is down unless other modifiers are given. */
inline juce::MouseEvent mouseEventAt (juce::Component& component,
                                      juce::Point<int> position,
                                      int numberOfClicks = 1,
                                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto point = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), point,
        mods, juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, point,
        now, numberOfClicks, false);
}
} // namespace vexla::test
